#include "ui/ShownText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace kv::ui {

bool ShowEditText(QLineEdit& edit, const QString& text) {
    if (!edit.isModified() && edit.text() == text) {
        return false;
    }
    edit.setText(text);
    return true;
}

bool ShowPlainText(QPlainTextEdit& box, const QString& text) {
    if (box.toPlainText() == text) {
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
