/*
 * Keeps a mA edit, a gauge pointer and a percent text in step while the user picks a loop current.
 * Typing and dragging both end in OnPointerChange, which refreshes the percent and restarts the
 * bar timer; m_typed tells it that the mA text is the source and must stay as it is. Apply checks
 * the text, not the pointer, and keeps the result for the caller.
 */
#include "dialogs/CL1CtrlOutputDlg.h"

#include <QFormLayout>
#include <QLineEdit>

#include "controls/CRangeEdit.h"
#include "maintenance/DeviceValues.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LinearGauge.h"

namespace kv::level38900 {

namespace {
constexpr int kCurrentWholeDigits = -3;  // no sign
constexpr int kCurrentDecimals = 2;
}  // namespace

CL1CtrlOutputDlg::CL1CtrlOutputDlg(QWidget* parent)
    : LevelControllerDialog(tr("Controller Output Setting"), QStringLiteral("dialog140"), parent),
      m_percent(new QLineEdit(this)),
      m_current(new CRangeEdit(kCurrentWholeDigits, kCurrentDecimals, this)),
      m_gauge(new kv::ui::LinearGauge(this)) {
    m_percent->setObjectName(QStringLiteral("edit%1").arg(kPercentId));
    m_percent->setEnabled(false);
    m_current->setObjectName(QStringLiteral("edit%1").arg(kCurrentId));
    m_gauge->setObjectName(QStringLiteral("gauge%1").arg(kGaugeId));
    auto* form = new QFormLayout;
    form->addRow(tr("Controller Output (%)"), m_percent);
    form->addRow(tr("Controller Output (mA)"), m_current);
    Body()->addLayout(form);
    Body()->addWidget(m_gauge);

    // The range is read once; the handlers and Apply work from these copies, so they agree with
    // the gauge for as long as the dialog is open.
    m_low = kv::pallas::DeviceFloat("Output Current LRV");
    m_high = kv::pallas::DeviceFloat("Output Current URV");
    const double signal = kv::pallas::DeviceFloat("Signal");
    m_current->SetNumericText(QString::fromStdString(kv::pallas::DeviceText("Signal")));
    m_gauge->SetRange(m_low, m_high);
    m_gauge->SetUnits(QStringLiteral("mA"));
    m_gauge->SetPointersDraggable(true);
    m_gauge->SetPointer(0, signal);
    m_gauge->SetValue(m_gauge->Pointer(0));
    m_typed = true;

    m_barTimer.setSingleShot(true);
    m_barTimer.setInterval(kBarDelayMs);
    connect(&m_barTimer, &QTimer::timeout, this, [this] { m_gauge->SetValue(m_gauge->Pointer(0)); });
    // The signals are connected after the first values are in place, so filling the controls does
    // not run the handlers.
    connect(m_gauge, &kv::ui::LinearControl::PointerMoving, this,
            kv::ui::Guarded("output pointer",
                            [this](int index, double value) { OnPointerChange(index, value); }));
    connect(m_gauge, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("output pointer",
                            [this](int index, double value) { OnPointerChange(index, value); }));
    connect(m_current, &QLineEdit::textChanged, this,
            kv::ui::Guarded("output current", [this] { OnCurrentChange(); }));
}

void CL1CtrlOutputDlg::OnPointerChange(int index, double position) {
    // A report outside the range puts the pointer on the nearer end and leaves percent, text and
    // timer untouched.
    if (position > m_high || position < m_low) {
        m_gauge->SetPointer(index, position > m_high ? m_high : m_low);
        return;
    }
    // Starting a running timer restarts it, so the bar waits until no report has come for
    // kBarDelayMs.
    m_barTimer.start();
    m_percent->setText(QString::fromStdString(LevelOutputPercentText(position, m_low, m_high)));
    if (m_typed) {
        m_typed = false;
    } else {
        m_current->SetNumericText(QString::asprintf("%.2f", position));
    }
}

void CL1CtrlOutputDlg::OnCurrentChange() {
    if (!m_current->isEnabled()) {
        return;
    }
    bool number = false;
    const double mA = m_current->text().toDouble(&number);
    // textChanged comes while the user is still typing: on the way to 12, the lone 1 is below 4
    // and leaves the pointer where it is.
    if (!number || !LevelOutputTypingMovesPointer(mA)) {
        return;
    }
    // Set before the report below; otherwise a typed 12.5 would be rewritten as 12.50 under the
    // cursor.
    m_typed = true;
    m_gauge->SetPointer(0, mA);
    // The gauge reports a pointer the program moves as it reports a drag.
    OnPointerChange(0, m_gauge->Pointer(0));
}

bool CL1CtrlOutputDlg::Apply() {
    const LevelOutputCheck check =
        CheckLevelOutputEntry(m_current->text().toStdString(), m_low, m_high);
    if (check.refusal) {
        // The focus returns to the edit when it is empty; an out-of-range number leaves the focus
        // alone.
        Refuse(*check.refusal, m_current->text().isEmpty() ? m_current : nullptr);
        return false;
    }
    m_output = check;
    return true;
}

}  // namespace kv::level38900
