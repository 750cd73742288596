#pragma once
// What the trend page's three controller dialogs share: OK (7432) and Cancel (2) at the bottom,
// OK refused with "Device is busy now" while the autotune runs, then the dialog's own check;
// help topic 114 from the Help button and F1. The dialogs send nothing: the trend page writes
// what an accepted dialog leaves. UI thread only.

#include <QDialog>

class QVBoxLayout;
class QLineEdit;

namespace kv::level38900 {

inline constexpr int kControllerDialogHelp = 114;

class LevelControllerDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kOkId = 7432;
    static constexpr int kCancelId = 2;

    // The OK button's run: the busy refusal, then Apply; accepted when Apply takes the entry.
    void OnOk();

protected:
    LevelControllerDialog(const QString& title, const QString& objectName, QWidget* parent);
    // The controls go above the buttons.
    QVBoxLayout* Body() const { return m_body; }
    // The entry's check; false keeps the dialog open (its message shown).
    virtual bool Apply() = 0;
    // A refusal's message box, with the focus back on `focus` when given.
    static void Refuse(const std::string& text, QLineEdit* focus = nullptr);
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowDialogHelp();

    QVBoxLayout* m_body;
};

}  // namespace kv::level38900
