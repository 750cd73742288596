#pragma once
// The shared dialogs that show a caller's message (prompt, error, "don't show again"): the
// message field, its static control, and the layout of message over buttons. UI thread.

#include <initializer_list>
#include <string>

#include "dialogs/DialogBase.h"

class QLabel;

namespace kv::dialogs {

class MessageDialog : public DialogBase {
    Q_OBJECT

public:
    std::string m_Message;

protected:
    // `messageId`: the control id of the static that shows m_Message; `placeholder` its text
    // before the dialog initialises.
    MessageDialog(QWidget* parent, Frame frame, int messageId, const QString& placeholder);

    // Lays out the message over `extra` (may be null) and the buttons; call once.
    void LayOut(std::initializer_list<QPushButton*> buttons, QWidget* extra = nullptr);
    // Shows m_Message.
    void OnInitDialog() override;

private:
    QLabel* m_messageLabel;
};

}  // namespace kv::dialogs
