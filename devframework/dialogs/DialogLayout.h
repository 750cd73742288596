#pragma once
// The layouts the shared dialogs are built from, so that all of them keep one look: a message
// area over a row of buttons, and a form of labelled fields over a row of buttons. UI thread.

#include <initializer_list>

class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace kv::dialogs {

// The space around a dialog's contents.
inline constexpr int kDialogMargin = 16;

// The buttons, centred in a row.
QLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// A word-wrapped message over `extra` (may be null) and the buttons.
void LayOutMessageDialog(QDialog& dialog, QLabel& message,
                         std::initializer_list<QPushButton*> buttons, QWidget* extra = nullptr);

}  // namespace kv::dialogs
