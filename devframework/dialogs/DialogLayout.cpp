/*
 * Arranges widgets the dialogs have already created; it makes no controls itself. The message
 * dialog's column ends in the same button row that other dialogs add to their own layouts.
 */
#include "dialogs/DialogLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::dialogs {

namespace {

// A message area of about 130 by 35 dialog units: room for three lines of a short message.
constexpr int kMessageMinWidth = 220;
constexpr int kMessageMinHeight = 48;
constexpr int kSpacing = 12;

}  // namespace

// The row has no parent yet; the caller must add it to a layout, which then owns it.
QLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // Equal stretches on both sides keep the buttons centred.
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

void LayOutMessageDialog(QDialog& dialog, QLabel& message,
                         std::initializer_list<QPushButton*> buttons, QWidget* extra) {
    message.setWordWrap(true);
    message.setMinimumSize(kMessageMinWidth, kMessageMinHeight);
    message.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(kSpacing);
    // Only the message has a stretch factor, so it takes the extra height when the dialog grows.
    column->addWidget(&message, 1);
    if (extra != nullptr) {
        column->addWidget(extra);
    }
    column->addLayout(ButtonRow(buttons));
    column->setSizeConstraint(QLayout::SetMinimumSize);
}

}  // namespace kv::dialogs
