/*
 * Adapts Qt widgets to the text and number calls of the value exchange, each adapter reading and
 * writing the live widget without keeping a copy. Edits, combo boxes and labels work by text,
 * radio groups and check boxes by number. FocusAndSelect puts the user back on the field whose
 * value was refused.
 */
#include "dialogs/HartValueControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "ui/ShownText.h"

namespace kv::appkit {

bool LineEditValue::IsReadOnly() const {
    return m_edit.isReadOnly();
}

std::string LineEditValue::Text() const {
    return m_edit.text().toStdString();
}

void LineEditValue::SetText(const std::string& text) {
    (void)kv::ui::ShowEditText(m_edit, QString::fromStdString(text));
}

void LineEditValue::FocusAndSelect() {
    m_edit.setFocus();
    m_edit.selectAll();
}

// The id of the checked button, or -1 when none is checked.
double RadioGroupValue::Number() const {
    return m_group.checkedId();
}

void RadioGroupValue::SetNumber(double value) {
    // The number is rounded to the nearest id, so 1.6 checks button 2.
    QAbstractButton* button = m_group.button(static_cast<int>(std::lround(value)));
    if (button != nullptr) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked unless exclusivity is off while clearing.
    const bool exclusive = m_group.exclusive();
    // Without this, an exclusive group would refuse to uncheck its last checked button.
    m_group.setExclusive(false);
    for (QAbstractButton* each : m_group.buttons()) {
        each->setChecked(false);
    }
    m_group.setExclusive(exclusive);
}

void RadioGroupValue::FocusAndSelect() {
    QAbstractButton* button = m_group.checkedButton();
    // With nothing checked, the first button takes the focus so that the user still lands in the
    // group.
    if (button == nullptr && !m_group.buttons().isEmpty()) {
        button = m_group.buttons().front();
    }
    if (button != nullptr) {
        button->setFocus();
    }
}

double CheckBoxValue::Number() const {
    return m_box.isChecked() ? 1 : 0;
}

void CheckBoxValue::SetNumber(double value) {
    m_box.setChecked(value != 0);
}

void CheckBoxValue::FocusAndSelect() {
    m_box.setFocus();
}

std::string ComboTextValue::Text() const {
    return m_box.currentText().toStdString();
}

void ComboTextValue::SetText(const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    // MatchStartsWith without MatchCaseSensitive ignores case, so "ma" finds "mA". A box that is
    // not editable keeps its current entry when nothing matches.
    const int index = m_box.findText(wanted, Qt::MatchStartsWith);
    if (index >= 0) {
        m_box.setCurrentIndex(index);
    } else if (m_box.isEditable()) {
        m_box.setEditText(wanted);
    }
}

void ComboTextValue::FocusAndSelect() {
    m_box.setFocus();
    // Null for a box that is not editable, which then only takes the focus.
    if (QLineEdit* edit = m_box.lineEdit()) {
        edit->selectAll();
    }
}

std::string LabelValue::Text() const {
    return m_label.text().toStdString();
}

void LabelValue::SetText(const std::string& text) {
    (void)kv::ui::ShowLabelText(m_label, QString::fromStdString(text));
}

}  // namespace kv::appkit
