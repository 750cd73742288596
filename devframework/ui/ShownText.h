#pragma once
// Texts and looks of standard Qt widgets, set only when they change. Qt repaints on every set
// even when nothing changed, and an edit's set also moves its cursor, drops its selection and
// undo history, and a text box's set scrolls back to the top; a page that shows every poll's
// values through these costs nothing while the values stand still. Each returns true when it
// changed the widget. UI thread only.

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QString;
class QWidget;

namespace kv::ui {

// An edit the user has changed (isModified) is set even to the text it holds, as setText does.
bool ShowEditText(QLineEdit& edit, const QString& text);
bool ShowPlainText(QPlainTextEdit& box, const QString& text);
bool ShowLabelText(QLabel& label, const QString& text);
bool ShowStyleSheet(QWidget& widget, const QString& styleSheet);

}  // namespace kv::ui
