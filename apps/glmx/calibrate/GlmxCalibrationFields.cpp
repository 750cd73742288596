/*
 * Makes the entry fields and moves numbers between them and the models' values; a value is
 * assigned only after its entry has parsed.
 */
#include "calibrate/GlmxCalibrationFields.h"

#include <QLineEdit>
#include <optional>

#include "calibrate/GlmxCalibrationCommon.h"
#include "helpers/NumericEntry.h"
#include "ui/NumericEdit.h"

namespace kv::glmx {

QLineEdit* CalField(const char* name) {
    auto* field = new QLineEdit();
    field->setObjectName(QString::fromUtf8(name));
    // The field stays disabled until the page's ShowEnables turns it on.
    field->setEnabled(false);
    return field;
}

bool TakeNumber(QLineEdit& field, float& value, bool report) {
    if (report) {
        return kv::ui::GetNumberFromEdit(field, value);
    }
    const std::optional<float> number =
        kv::devframework::ParseNumberEntry(field.text().toStdString());
    if (!number) {
        return false;
    }
    value = *number;
    return true;
}

bool TakeNumberText(QLineEdit& field, std::string& text, bool report) {
    float value = 0.0f;
    if (!TakeNumber(field, value, report)) {
        return false;
    }
    // The parsed value serves only as the check. The typed text is kept, so "0.870" does not turn
    // into "0.87" and still equals the text GravityText makes.
    text = field.text().trimmed().toStdString();
    return true;
}

void ShowNumber(QLineEdit& field, float value) {
    field.setText(QString::fromStdString(FieldText(value)));
}

}  // namespace kv::glmx
