/*
 * Builds a small form in code, fills it from the device variables and, on OK, puts the checked
 * entries back into those same variables. The constructor creates the controls and calls
 * OnInitDialog last, because that step writes into them. A click on a Fail High radio passes
 * through OnFailHigh, which may turn the choice back before OK reads it. OnOkButton works in two
 * stages, checking first and storing afterwards, so a refused timeout leaves the variables as they
 * were and the dialog open.
 */
#include "advsetup/CL1UserFaultDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

#include "controls/CRangeEdit.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "ui/ExceptionBoundary.h"

namespace kv::level38900 {

namespace {

constexpr int kUfEditWholeDigits = 5;
constexpr int kUfTimeoutDigits = 3;
constexpr unsigned kUfNoIsDefault = 0x100;  // the second button (No) is the default answer
// Indexed by the same fault number as the radio arrays and their ids, so the order of the two
// names must stay in step with them.
constexpr std::array<const char*, 2> kUfDirectionVariables = {"User Fault 1 FailLowHigh",
                                                              "User Fault 2 FailLowHigh"};

}  // namespace

CL1UserFaultDlg::CL1UserFaultDlg(QWidget* parent)
    : QDialog(parent), m_timeout(new CRangeIntEdit(kUfEditWholeDigits, this)) {
    setWindowTitle(QStringLiteral("Input Value"));
    setObjectName(QStringLiteral("dialog%1").arg(IDD));
    // Three digits make room for 100, but 101 to 999 fit as well, so OnOkButton still has to check
    // the range.
    m_timeout->SetMaxDigits(kUfTimeoutDigits);
    m_timeout->AllowNegative(false);
    m_timeout->setObjectName(QStringLiteral("edit%1").arg(kTimeoutId));

    auto* layout = new QVBoxLayout(this);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(new QLabel(QStringLiteral("Fault Timeout( x10 sec)"), this));
    timeoutRow->addWidget(m_timeout);
    layout->addLayout(timeoutRow);
    auto* faults = new QHBoxLayout;
    for (std::size_t fault = 0; fault < m_failHigh.size(); ++fault) {
        auto* group = new QGroupBox(QStringLiteral("User Fault %1").arg(fault + 1), this);
        auto* groupLayout = new QVBoxLayout(group);
        // Both radios have the group box as their parent, which makes Qt treat them as one
        // exclusive pair; the other fault's pair is independent of it.
        m_failHigh[fault] = new QRadioButton(QStringLiteral("Fail High"), group);
        m_failLow[fault] = new QRadioButton(QStringLiteral("Fail Low"), group);
        m_failHigh[fault]->setObjectName(QStringLiteral("radio%1").arg(kFailHighIds[fault]));
        m_failLow[fault]->setObjectName(QStringLiteral("radio%1").arg(kFailLowIds[fault]));
        groupLayout->addWidget(m_failHigh[fault]);
        groupLayout->addWidget(m_failLow[fault]);
        // The clicked signal comes from the user's action and not from setChecked, so loading a
        // stored Fail High in OnInitDialog does not raise the warning.
        connect(m_failHigh[fault], &QRadioButton::clicked, this,
                kv::ui::Guarded("Fail High", [this, fault] { OnFailHigh(fault); }));
        faults->addWidget(group);
    }
    layout->addLayout(faults);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("button%1").arg(kOkId));
    cancel->setObjectName(QStringLiteral("button%1").arg(kCancelId));
    ok->setDefault(true);
    // OK is not the dialog's accept: it closes only when its check passes.
    connect(ok, &QPushButton::clicked, this, kv::ui::Guarded("OK", [this] { OnOkButton(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    OnInitDialog();
}

void CL1UserFaultDlg::OnInitDialog() {
    m_timeout->SetNumericText(QString::fromStdString(kv::pallas::DeviceText("ErrorCounterLimit")));
    for (std::size_t fault = 0; fault < m_failHigh.size(); ++fault) {
        // Fail Low is matched exactly; a variable that holds 4, or a value that is neither
        // direction, shows as Fail High.
        const bool failLow = kv::pallas::DeviceByte(kUfDirectionVariables[fault]) == kUserFaultFailLow;
        (failLow ? m_failLow[fault] : m_failHigh[fault])->setChecked(true);
    }
}

void CL1UserFaultDlg::OnOkButton() {
    bool ok = false;
    // Empty or non-integer text leaves ok false and is refused with the same message as 0 or 101.
    const int timeout = m_timeout->GetValidText().toInt(&ok);
    std::string message(kUserFaultRangeText);
    if (!ok || timeout < kUserFaultMinTimeout || timeout > kUserFaultMaxTimeout) {
        message += kUserFaultTimeoutRangeText;
    }
    // The text starts as the bare heading and grows by a line for a failed check, so a changed
    // length is the sign of a refusal.
    if (message.size() != kUserFaultRangeText.size()) {
        LevelMessageBox(message, MB_OK);
        return;
    }
    m_faultTimeout = timeout;
    kv::pallas::SetDeviceNumber("ErrorCounterLimit", timeout);
    for (std::size_t fault = 0; fault < m_failLow.size(); ++fault) {
        kv::pallas::SetDeviceNumber(kUfDirectionVariables[fault], m_failLow[fault]->isChecked()
                                                                      ? kUserFaultFailLow
                                                                      : kUserFaultFailHigh);
    }
    accept();
}

void CL1UserFaultDlg::OnFailHigh(std::size_t fault) {
    // The radio has already switched when this runs, so a refusal has to select Fail Low again,
    // and the exclusive pair then clears Fail High.
    if (LevelMessageBox(std::string(kUserFaultFailHighQuestion),
                        MB_YESNO | MB_ICONQUESTION | kUfNoIsDefault) != IDYES) {
        m_failLow[fault]->setChecked(true);
    }
}

}  // namespace kv::level38900
