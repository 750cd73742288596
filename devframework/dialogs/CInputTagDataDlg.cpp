/*
 * Shows tag, descriptor and date in three fields and hands them back once they pass the checks. On
 * opening, the date text is composed from three bytes, taken either from the caller or from the
 * device object's variable. On OK, control runs from ReadFields, which copies the fields into the
 * members, to FirstRefusal, which checks those members. The members therefore change before the
 * checks run, and a refused entry remains in them while the dialog stays open.
 */
#include "dialogs/CInputTagDataDlg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "device/CHartDevice.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/PackedAsciiEntry.h"
#include "helpers/HartDate.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/rc/ExportedTexts.h"
#include "kv/rc/ProgramTexts.h"

namespace {

using kv::dialogs::kDialogMargin;

constexpr const char* kDateVariable = "Date";
// A date is typed with two-digit day and month ("05/01/2009") or with a month name
// ("05 JAN 2009", "05 JUNE 2009"); "5/1/2009" is refused before it is read.
constexpr int kMinDateChars = 10;
constexpr int kMaxDateChars = 11;
constexpr int kTagEditMinWidth = 150;

enum DateByte { kDayByte = 0, kMonthByte = 1, kYearByte = 2 };

void TrimTrailingBlanks(std::string& text) {
    // For an empty or all-blank text the search returns npos, and adding 1 wraps to 0, so
    // everything is erased. "AB  " gives 1 + 1 = 2 and keeps "AB".
    text.erase(text.find_last_not_of(' ') + 1);
}

std::uint8_t DateElement(const CKvHartVariable& date, int index) {
    std::uint8_t value = 0;
    date.GetValueAt(&value, index, 1);
    return value;
}

}  // namespace

CInputTagDataDlg::CInputTagDataDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_tagEdit(Named(new QLineEdit(this), kIdTag)),
      m_descriptorEdit(Named(new QLineEdit(this), kIdDescriptor)),
      m_dateEdit(Named(new QLineEdit(this), kIdDate)) {
    setObjectName(QStringLiteral("inputTagDataDialog"));
    setWindowTitle(tr("Input Tag Data"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(tr("Tag"), m_tagEdit);
    form->addRow(tr("Descriptor"), m_descriptorEdit);
    form->addRow(tr("Date"), m_dateEdit);
    m_tagEdit->setMinimumWidth(kTagEditMinWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->addLayout(form);
    column->addSpacing(kDialogMargin / 2);
    column->addLayout(kv::dialogs::ButtonRow(
        {MakeButton(IDOK, tr("OK"), true), MakeButton(IDCANCEL, tr("Cancel"), false)}));
    column->setSizeConstraint(QLayout::SetMinimumSize);
}

void CInputTagDataDlg::ShowFields() {
    ShowText(*m_tagEdit, m_Tag, kMaxTagChars);
    ShowText(*m_descriptorEdit, m_Descriptor, kMaxDescriptorChars);
    ShowText(*m_dateEdit, m_DateText);
}

// Stops at the first field that is too long; ReadText has by then shown its message and put the
// focus there. Fields after it are not read, so their members keep the old text.
bool CInputTagDataDlg::ReadFields() {
    return ReadText(*m_tagEdit, m_Tag, kMaxTagChars) &&
           ReadText(*m_descriptorEdit, m_Descriptor, kMaxDescriptorChars) &&
           ReadText(*m_dateEdit, m_DateText);
}

void CInputTagDataDlg::OnInitDialog() {
    if (m_TrimTrailingBlanks) {
        TrimTrailingBlanks(m_Tag);
        TrimTrailingBlanks(m_Descriptor);
    }
    // Fills the fields before the device object is asked for the date, so tag and descriptor are
    // already visible if that access throws.
    ShowFields();
    if (m_UseCallerDate) {
        m_DateText = kv::devframework::FormatHartDate(m_Day, m_Month, m_Year);
        ShowFields();
        return;
    }
    CHartVariableMap* variables = CHartDevice::GetInstance(true)->GetCurrentVariableMap();
    const CKvHartVariable& date = *variables->FindVariableByName(kDateVariable, true);
    m_DateText = kv::devframework::FormatHartDate(
        DateElement(date, kDayByte), DateElement(date, kMonthByte), DateElement(date, kYearByte));
    ShowFields();
}

const char* CInputTagDataDlg::FirstRefusal() {
    using namespace kv::rc::symbol;
    // The order decides which message the user sees when several entries are wrong. The date comes
    // last because ReadDate also writes the date bytes, which thus stay untouched while tag or
    // descriptor is refused.
    if (kv::dialogs::HoldsRefusedPackedChar(m_Tag)) {
        return kTagCharsRefused;
    }
    if (kv::dialogs::HoldsRefusedPackedChar(m_Descriptor)) {
        return kDescriptorCharsRefused;
    }
    if (!ReadDate()) {
        return kDateRefused;
    }
    return nullptr;
}

bool CInputTagDataDlg::ReadDate() {
    if (m_ParseDate != nullptr) {
        return m_ParseDate(m_Day, m_Month, m_Year, m_DateText) != 0;
    }
    // Counts QString characters, not the UTF-8 bytes of m_DateText, so an accented letter in the
    // text counts as one.
    const auto dateChars = QString::fromStdString(m_DateText).size();
    if (dateChars < kMinDateChars || dateChars > kMaxDateChars) {
        return false;
    }
    const std::optional<kv::devframework::HartDate> date =
        kv::devframework::ParseHartDate(m_DateText);
    if (!date) {
        return false;
    }
    // The bytes are written only after the whole text has parsed, so a date refused by this path
    // leaves the earlier ones intact.
    m_Day = date->day;
    m_Month = date->month;
    m_Year = date->year;
    return true;
}

void CInputTagDataDlg::OnOK() {
    if (!ReadFields()) {
        return;
    }
    if (const char* refusal = FirstRefusal()) {
        ShowMessage(std::string(kv::rc::ProgramText(refusal)));
        return;
    }
    EndDialog(IDOK);
}
