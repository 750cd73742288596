#pragma once
// What the shared dialogs have in common: a modal run that goes through the modal-runner seam,
// the initialisation the dialogs are written in (OnInitDialog once, before the dialog first
// shows or runs), and the OK / Cancel paths (OnOK, OnCancel) that every way of closing takes:
// the OK button and Enter reach OnOK; the Cancel button, Esc and the close box reach OnCancel.
// A dialog ends with EndDialog(IDOK) or EndDialog(IDCANCEL), which DoModal returns. An exception
// from any of these handlers is reported and the dialog stays as it was. UI thread only.
//
// The dialogs that reach the device object also derive from the command worker's window layer
// (CHartCmdWorkerUi on the dialog class itself), built as in every owner: no thread, a command
// block that waits for the server's lock and shows errors. They start no job through it; the
// worker part stops and deletes a thread, should one exist, when the dialog goes.

#include <QDialog>
#include <functional>
#include <string>

#include "kv/platform/Notifier.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace kv::dialogs {

// The objectName of the control with dialog control id `id` ("idc1007").
QString ControlName(int id);

// F1 in a dialog: shows help `topic` through `show` (nothing when the topic is 0 or there is no
// `show`) and takes the key. False for other keys.
bool TakeHelpKey(QKeyEvent& event, int topic, const std::function<void(int topic)>& show);

class DialogBase : public QDialog {
    Q_OBJECT

public:
    enum class Frame { WithSystemMenu, WithoutSystemMenu };

    DialogBase(QWidget* parent, Frame frame);

    // Initialises the dialog (once) and runs it modally; IDOK or IDCANCEL.
    int DoModal();

    void accept() override;
    void reject() override;

protected:
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void EndDialog(int code) { done(code); }

    // A message box owned by this dialog, titled with the application's name.
    void ShowMessage(const std::string& text);
    // Puts `text` into a field that takes at most `maxChars` characters (0: no limit). A preset
    // that is already longer stays whole, so that the length check on reading refuses it
    // instead of the field cutting it short unseen.
    static void ShowText(QLineEdit& edit, const std::string& text, int maxChars = 0);
    // Reads a field into `text`; false, after the length message, when it holds more than
    // `maxChars` characters.
    bool ReadText(QLineEdit& edit, std::string& text, int maxChars = 0);

    // A push button with the control id and text, 50 dialog units wide like all of ours; IDOK
    // and IDCANCEL buttons take the OK and Cancel paths.
    QPushButton* MakeButton(int id, const QString& text, bool isDefault);
    template <class T>
    T* Named(T* widget, int id) {
        widget->setObjectName(ControlName(id));
        return widget;
    }

    // Gives F1 to help `topic`, shown through `show` (see TakeHelpKey); without it F1 passes on.
    void SetHelp(int topic, std::function<void(int topic)> show);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EnsureInitialized();

    bool m_initialized = false;
    bool m_helpSet = false;
    int m_helpTopic = 0;
    std::function<void(int topic)> m_showHelp;
};

}  // namespace kv::dialogs
