#include "calibrate/GlmxCalibrationFields.h"

#include <QLineEdit>

#include "calibrate/GlmxCalibrationCommon.h"
#include "ui/NumericEdit.h"

namespace kv::glmx {

QLineEdit* CalField(const char* name) {
    auto* field = new QLineEdit();
    field->setObjectName(QString::fromUtf8(name));
    field->setEnabled(false);
    return field;
}

bool TakeNumber(QLineEdit& field, float& value) {
    return kv::ui::GetNumberFromEdit(field, value);
}

bool TakeNumberText(QLineEdit& field, std::string& text) {
    float value = 0.0f;
    if (!kv::ui::GetNumberFromEdit(field, value)) {
        return false;
    }
    text = field.text().trimmed().toStdString();
    return true;
}

void ShowNumber(QLineEdit& field, float value) {
    field.setText(QString::fromStdString(FieldText(value)));
}

}  // namespace kv::glmx
