/*
 * Holds the message label for dialogs built on it. A derived constructor creates its buttons and
 * then calls LayOut; an OnInitDialog override must call this one, or the placeholder stays
 * visible.
 */
#include "dialogs/MessageDialog.h"

#include <QLabel>

#include "dialogs/DialogLayout.h"

namespace kv::dialogs {

MessageDialog::MessageDialog(QWidget* parent, Frame frame, int messageId,
                             const QString& placeholder)
    : DialogBase(parent, frame), m_messageLabel(Named(new QLabel(placeholder, this), messageId)) {}

void MessageDialog::LayOut(std::initializer_list<QPushButton*> buttons, QWidget* extra) {
    LayOutMessageDialog(*this, *m_messageLabel, buttons, extra);
}

void MessageDialog::OnInitDialog() {
    m_messageLabel->setText(QString::fromStdString(m_Message));
}

}  // namespace kv::dialogs
