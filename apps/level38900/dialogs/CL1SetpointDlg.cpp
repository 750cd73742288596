/*
 * Lets the user set the controller's setpoint through two edits in different units and a gauge
 * pointer, and converts between them with one m_scaling taken from the device at construction.
 * Leaving an edit converts its value, moves the pointer and reports through OnPointerChange, where
 * m_editMoved keeps the typed texts from being rewritten; a drag fills both edits. A timer
 * refreshes the present level separately and does not touch the setpoint. Apply takes the level
 * edit as the source and stores the setpoint derived from it.
 */
#include "dialogs/CL1SetpointDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "controls/CRangeEdit.h"
#include "helpers/UnitsCode.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "trend/LevelTrend.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LinearGauge.h"

namespace kv::level38900 {

namespace {

// The count is positive, so these edits accept a sign, unlike the mA edit with its -3.
constexpr int kSetpointWholeDigits = 3;
constexpr int kSetpointDecimals = 2;

// The device value arrives as a float, so it is rounded to the whole units code before the code is
// turned into a name.
QString UnitsOf(const char* variable) {
    const auto code = static_cast<std::uint8_t>(std::lround(kv::pallas::DeviceFloat(variable)));
    return QString::fromStdString(kv::devframework::FormatUnitsCode(code));
}

// The range ends are taken both as text and as number: LevelSetpointScalingOf compares the texts
// to see whether the setpoint is scaled, and calculates with the numbers.
LevelSetpointDeviceValues SetpointDeviceValues() {
    LevelSetpointDeviceValues d;
    d.localSpUnits = kv::pallas::DeviceText("LocalSP Units");
    d.pvUnits = kv::pallas::DeviceText("PV_Units");
    d.lowerSpText = kv::pallas::DeviceText("Lower SP");
    d.pvLrvText = kv::pallas::DeviceText("PV_LRV");
    d.upperSpText = kv::pallas::DeviceText("Upper SP");
    d.pvUrvText = kv::pallas::DeviceText("PV_URV");
    d.lowerSp = kv::pallas::DeviceFloat("Lower SP");
    d.upperSp = kv::pallas::DeviceFloat("Upper SP");
    d.pvLrv = kv::pallas::DeviceFloat("PV_LRV");
    d.pvUrv = kv::pallas::DeviceFloat("PV_URV");
    d.lowerSpLimit = kv::pallas::DeviceFloat("Lower SP Limit");
    d.upperSpLimit = kv::pallas::DeviceFloat("Upper SP Limit");
    return d;
}

}  // namespace

CL1SetpointDlg::CL1SetpointDlg(QWidget* parent)
    : LevelControllerDialog(tr("Controller Setpoint Setting"), QStringLiteral("dialog138"),
                            parent),
      m_setpoint(new CRangeEdit(kSetpointWholeDigits, kSetpointDecimals, this)),
      m_level(new CRangeEdit(kSetpointWholeDigits, kSetpointDecimals, this)),
      m_position(new QLineEdit(this)),
      m_setpointLabel(new QLabel(tr("Setpoint"), this)),
      m_setpointUnits(new QLabel(this)),
      m_gauge(new kv::ui::LinearGauge(this)),
      m_scaling(LevelSetpointScalingOf(SetpointDeviceValues())) {
    m_setpoint->setObjectName(QStringLiteral("edit%1").arg(kSetpointId));
    m_level->setObjectName(QStringLiteral("edit%1").arg(kLevelId));
    m_position->setObjectName(QStringLiteral("edit%1").arg(kPositionId));
    m_position->setReadOnly(true);
    m_gauge->setObjectName(QStringLiteral("gauge%1").arg(kGaugeId));
    const QString pvUnits = UnitsOf("PV_Units");
    const QString inParentheses = QStringLiteral("(%1)").arg(pvUnits);
    m_setpointUnits->setText(QStringLiteral("(%1)").arg(UnitsOf("LocalSP Units")));
    auto* grid = new QGridLayout;
    grid->addWidget(m_setpointLabel, 0, 0);
    grid->addWidget(m_setpoint, 0, 1);
    grid->addWidget(m_setpointUnits, 0, 2);
    grid->addWidget(new QLabel(tr("Setpoint"), this), 1, 0);
    grid->addWidget(m_level, 1, 1);
    grid->addWidget(new QLabel(inParentheses, this), 1, 2);
    grid->addWidget(new QLabel(tr("Level"), this), 2, 0);
    grid->addWidget(m_position, 2, 1);
    grid->addWidget(new QLabel(inParentheses, this), 2, 2);
    Body()->addLayout(grid);
    Body()->addWidget(new QLabel(pvUnits, this));
    Body()->addWidget(m_gauge);

    ComputeTrendSetpointScaling();
    const double setpoint = kv::pallas::DeviceFloat("Local Setpoint");
    // There is no level when the scaling cannot be used; the level edit then starts empty and the
    // pointer is not placed.
    const std::optional<double> level = m_scaling.ToLevel(setpoint);
    m_setpoint->SetNumericText(Text(setpoint));
    m_level->SetNumericText(Text(level));
    // The gauge spans the whole PV range, while OnPointerChange holds the pointer between levelLow
    // and levelHigh, which can be narrower.
    m_gauge->SetRange(kv::pallas::DeviceFloat("PV_LRV"), kv::pallas::DeviceFloat("PV_URV"));
    m_gauge->SetPointersDraggable(true);
    if (level) {
        m_gauge->SetPointer(0, *level);
    }
    ShowPosition();
    // An unscaled setpoint equals the level, so this row would show the same number twice. The
    // hidden edit is still kept filled, because Apply checks it for empty text.
    for (QWidget* row : {static_cast<QWidget*>(m_setpointLabel),
                         static_cast<QWidget*>(m_setpointUnits), static_cast<QWidget*>(m_setpoint)}) {
        row->setVisible(m_scaling.scaled);
    }
    // The filter lets the dialog see both edits lose the focus without subclassing them.
    m_setpoint->installEventFilter(this);
    m_level->installEventFilter(this);
    connect(m_gauge, &kv::ui::LinearControl::PointerReleased, this,
            kv::ui::Guarded("setpoint pointer",
                            [this](int index, double value) { OnPointerChange(index, value); }));
    connect(m_gauge, &kv::ui::LinearControl::PointerMoving, this,
            kv::ui::Guarded("setpoint pointer",
                            [this](int index, double value) { OnPointerChange(index, value); }));
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this,
            kv::ui::Guarded("setpoint level", [this] { ShowPosition(); }));
    m_refresh.start();
}

// A missing, infinite or NaN value gives an empty text, which Apply later refuses as an empty
// entry.
QString CL1SetpointDlg::Text(std::optional<double> value) {
    return value && std::isfinite(*value) ? QString::asprintf("%.2f", *value) : QString();
}

bool CL1SetpointDlg::SetpointRowShown() const {
    // isHidden reports the explicit hiding done in the constructor; isVisible would also be false
    // before the dialog itself is shown.
    return !m_setpoint->isHidden();
}

// The gauge's bar shows this measured level; its pointer stands for the setpoint.
void CL1SetpointDlg::ShowPosition() {
    const float position = kv::pallas::DeviceFloat("Position");
    m_gauge->SetValue(position);
    m_position->setText(QString::asprintf("%.2f", static_cast<double>(position)));
}

void CL1SetpointDlg::OnPointerChange(int index, double position) {
    // Beyond the limits the pointer is put on the nearer one and the edits are left alone, so a
    // typed value out of range stays in view until Apply refuses it.
    if (position > m_scaling.levelHigh || position < m_scaling.levelLow) {
        m_gauge->SetPointer(index,
                            position > m_scaling.levelHigh ? m_scaling.levelHigh
                                                           : m_scaling.levelLow);
        return;
    }
    // After an edit both texts are already right, and writing them from the pointer would replace
    // what the user typed.
    if (!m_editMoved) {
        m_level->SetNumericText(Text(position));
        m_setpoint->SetNumericText(Text(m_scaling.ToSetpoint(position)));
    }
    m_editMoved = false;
}

// Converts the typed setpoint to a level. With a scale of 0.5 and an offset of 10, a setpoint of
// 50 fills the level edit with 35.00 and moves the pointer to 35. Text that is not a number
// changes nothing.
void CL1SetpointDlg::OnSetpointKillFocus() {
    bool number = false;
    const double value = m_setpoint->text().toDouble(&number);
    if (!number) {
        return;
    }
    m_editMoved = true;
    const std::optional<double> level = m_scaling.ToLevel(value);
    m_level->SetNumericText(Text(level));
    // Without a usable scaling the level edit has just been emptied, and there is no position to
    // move the pointer to.
    if (level) {
        m_gauge->SetPointer(0, *level);
        OnPointerChange(0, m_gauge->Pointer(0));
    }
}

// The reverse way: with the same scale and offset, a level of 35 fills the setpoint edit with
// 50.00. The pointer works in level units, so it takes the typed value directly.
void CL1SetpointDlg::OnLevelKillFocus() {
    bool number = false;
    const double value = m_level->text().toDouble(&number);
    if (!number) {
        return;
    }
    m_editMoved = true;
    m_setpoint->SetNumericText(Text(m_scaling.ToSetpoint(value)));
    m_gauge->SetPointer(0, value);
    OnPointerChange(0, m_gauge->Pointer(0));
}

bool CL1SetpointDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_setpoint) {
            kv::ui::RunGuarded("setpoint edit", [this] { OnSetpointKillFocus(); });
        } else if (watched == m_level) {
            kv::ui::RunGuarded("setpoint level edit", [this] { OnLevelKillFocus(); });
        }
    }
    // The event still goes on to the base class, so the edit does its own focus handling as well.
    return LevelControllerDialog::eventFilter(watched, event);
}

bool CL1SetpointDlg::Apply() {
    // Both edits must hold text, though the check below reads just the level.
    for (CRangeEdit* edit : {m_setpoint, m_level}) {
        if (edit->text().isEmpty()) {
            Refuse(std::string(kLevelEntryEmptyText), edit);
            return false;
        }
    }
    const LevelSetpointCheck check = CheckLevelSetpointEntry(m_level->text().toStdString(), m_scaling);
    if (check.refusal) {
        Refuse(*check.refusal);
        return false;
    }
    // The setpoint is calculated back from the level text, so it carries that text's two-decimal
    // rounding.
    m_accepted = check.setpoint;
    return true;
}

}  // namespace kv::level38900
