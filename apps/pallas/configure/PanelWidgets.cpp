/*
 * Builds named line edits and drop-down lists for the panels and converts their texts between
 * std::string and QString. A control created with a parent belongs to that parent in Qt, so
 * callers use the returned pointer without deleting it.
 */
#include "configure/PanelWidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace kv::pallas {

QLineEdit* PanelEdit(QWidget* parent, const char* name, int maxLength, EditKind kind) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    if (kind != EditKind::Text) {
        // The validator only keeps other characters from being typed; the number and its range
        // are checked when the entries are.
        const QRegularExpression pattern(kind == EditKind::Digits ? QStringLiteral("[0-9]*")
                                                                  : QStringLiteral("[0-9]*\\.?[0-9]*"));
        // The edit is the validator's parent, so both go together. Each pattern also matches an
        // empty text, so a field can be cleared while typing.
        edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    }
    return edit;
}

QComboBox* PanelCombo(QWidget* parent, const char* name, std::span<const char* const> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    return combo;
}

QString PanelText(const std::string& text) {
    return QString::fromStdString(text);
}

std::string EditText(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace kv::pallas
