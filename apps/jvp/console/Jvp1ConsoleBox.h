#pragma once
// The HART console's controls on Orlent JVP's Monitor page: the list of commands, "Send Cmd" and
// the read-only reply, with the Input Value and Input Tag Data dialogs behind the console's
// requests. The page embeds the box and passes in what the console does to the page around it.
// UI thread only.

#include <QGroupBox>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kv::jvp {

struct Jvp1ConsoleBoxLinks {
    // After an accepted 17, 18 or 19: the sheet's pages and caption.
    std::function<void()> refreshPages;
    // After 211: the custom characterization, read-only.
    std::function<void()> showCustomCurve;
};

class Jvp1ConsoleBox final : public QGroupBox {
    Q_OBJECT

public:
    explicit Jvp1ConsoleBox(Jvp1ConsoleBoxLinks links, QWidget* parent = nullptr);

    QComboBox* Lines() const { return m_lines; }
    QPlainTextEdit* Output() const { return m_output; }
    // "Send Cmd" on the selected line.
    void OnSendCmd();

private:
    Jvp1ConsoleBoxLinks m_links;
    QComboBox* m_lines;
    QPushButton* m_send;
    QPlainTextEdit* m_output;
};

}  // namespace kv::jvp
