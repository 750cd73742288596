/*
 * One line edit serves all three kinds of value, and m_ValueType selects how it is filled and
 * read. The caller sets the members after construction, so whatever depends on them is done in
 * OnInitDialog and not in the constructor. On OK, ReadFields converts the field, CheckEntry
 * applies the caller's options and the packed-ASCII check follows; the first failure leaves the
 * dialog open.
 */
#include "dialogs/CInputValueDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogLayout.h"
#include "dialogs/PackedAsciiEntry.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/NumericEdit.h"

namespace {

using kv::dialogs::kDialogMargin;

// The framework's float formatting: six significant digits, "%g" style, C locale.
constexpr int kFloatDigits = 6;
constexpr int kValueEditMinWidth = 180;
constexpr int kEditFrameChars = 4;  // frame and margins of the field, in characters

}  // namespace

CInputValueDlg::CInputValueDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_promptLabel(Named(new QLabel(tr("Enter Value"), this), kIdPrompt)),
      m_valueEdit(Named(new QLineEdit(this), kIdValue)),
      m_okButton(MakeButton(IDOK, tr("OK"), true)) {
    setObjectName(QStringLiteral("inputValueDialog"));
    setWindowTitle(tr("Input Value"));
    QPushButton* cancel = MakeButton(IDCANCEL, tr("Cancel"), false);
    m_valueEdit->setMinimumWidth(kValueEditMinWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->addWidget(m_promptLabel);
    column->addWidget(m_valueEdit);
    column->addSpacing(kDialogMargin / 2);
    column->addLayout(kv::dialogs::ButtonRow({m_okButton, cancel}));
    column->setSizeConstraint(QLayout::SetMinimumSize);
    // "OK" comes first in the tab order, so it has the focus when the dialog opens.
    setTabOrder(m_okButton, cancel);
    setTabOrder(cancel, m_valueEdit);
}

void CInputValueDlg::OnInitDialog() {
    m_valueEdit->setReadOnly(m_ReadOnly != 0);
    if (m_TextMode) {
        // Room for a whole message, so that the user sees what the device will get.
        m_valueEdit->setMinimumWidth(m_valueEdit->fontMetrics().averageCharWidth() *
                                     (kv::dialogs::kMaxPackedMessageChars + kEditFrameChars));
    }
    ShowFields();
    // Must follow ShowFields, because ShowText sets a length limit of its own that would replace
    // this one. Qt cuts a text that is already longer down to the new limit.
    if (m_MaxChars > 0) {
        m_valueEdit->setMaxLength(m_MaxChars);
    }
    // Runs after the preset and the length limit are in place, so the caller's set-up has the last
    // word on the field.
    if (m_PrepareEdit) {
        m_PrepareEdit(*m_valueEdit);
    }
    m_okButton->setFocus(Qt::OtherFocusReason);
}

void CInputValueDlg::ShowFields() {
    m_promptLabel->setText(QString::fromStdString(m_Prompt));
    ShowText(*m_valueEdit, m_Text, m_TextMode ? kv::dialogs::kMaxPackedMessageChars : 0);
    // For the two number types this replaces the m_Text just shown, so a preset in m_Text has no
    // effect there.
    if (m_ValueType == kIntegerType) {
        m_valueEdit->setText(QString::number(m_IntValue));
    } else if (m_ValueType == kFloatType) {
        // With six digits 0.1F shows as "0.1" and 1234567 as "1.23457e+06".
        m_valueEdit->setText(
            QString::asprintf("%.*g", kFloatDigits, static_cast<double>(m_FloatValue)));
    }
}

bool CInputValueDlg::ReadFields() {
    // m_Text receives the typed text for numbers too, which lets CheckEntry test it whatever the
    // type. A number that does not parse ends the reading here, before any of the caller's own
    // messages can appear.
    if (!ReadText(*m_valueEdit, m_Text, m_TextMode ? kv::dialogs::kMaxPackedMessageChars : 0)) {
        return false;
    }
    if (m_ValueType == kIntegerType) {
        return kv::ui::GetIntegerFromEdit(*m_valueEdit, m_IntValue);
    }
    if (m_ValueType == kFloatType) {
        return kv::ui::GetNumberFromEdit(*m_valueEdit, m_FloatValue);
    }
    return true;
}

bool CInputValueDlg::CheckEntry() {
    if (!m_EmptyMessage.empty() && m_Text.empty()) {
        ShowMessage(m_EmptyMessage);
        return false;
    }
    // An empty text passes, since it has no character to refuse; only m_EmptyMessage stops it.
    if (!m_AllowedChars.empty() && m_Text.find_first_not_of(m_AllowedChars) != std::string::npos) {
        ShowMessage(m_CharsRefusedMessage);
        return false;
    }
    // Both ends belong to the range: with {0, 15} the values 0 and 15 pass and 16 is refused.
    if (m_ValueType == kIntegerType && m_IntRange &&
        (m_IntValue < m_IntRange->first || m_IntValue > m_IntRange->second)) {
        ShowMessage(m_RangeMessage);
        return false;
    }
    return true;
}

void CInputValueDlg::OnOK() {
    if (!ReadFields() || !CheckEntry()) {
        return;
    }
    if (m_TextMode && kv::dialogs::HoldsRefusedPackedChar(m_Text)) {
        ShowMessage(std::string(kv::rc::ProgramText(kv::rc::symbol::kMessageCharsRefused)));
        return;
    }
    EndDialog(IDOK);
}
