#include "ui/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace kv::ui {

namespace {

// The text a box gives back for `text` once set: its document turns a "\r\n" pair, a lone "\r"
// and the paragraph separator each into one block, which reads back as "\n". The status texts
// end their lines with "\r\n".
QString AsPlainTextReadBack(const QString& text) {
    QString back = text;
    back.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    back.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    back.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return back;
}

}  // namespace

bool ShowEditText(QLineEdit& edit, const QString& text) {
    if (!edit.isModified() && edit.text() == text) {
        return false;
    }
    edit.setText(text);
    return true;
}

bool ShowPlainText(QPlainTextEdit& box, const QString& text) {
    if (box.toPlainText() == AsPlainTextReadBack(text)) {
        return false;
    }
    box.setPlainText(text);
    return true;
}

bool ShowLabelText(QLabel& label, const QString& text) {
    if (label.text() == text) {
        return false;
    }
    label.setText(text);
    return true;
}

bool ShowStyleSheet(QWidget& widget, const QString& styleSheet) {
    if (widget.styleSheet() == styleSheet) {
        return false;
    }
    widget.setStyleSheet(styleSheet);
    return true;
}

}  // namespace kv::ui
