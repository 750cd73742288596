/*
 * Builds the Qt controls of the page and ties them to the model. Control signals run model
 * handlers inside an exception guard; the model answers through PushForm, which writes its form
 * into the controls, and PullForm, which reads them back. Both loop over the edit map filled by
 * AddEdit, so every group must be built before the first exchange. A flag set during a push keeps
 * programmatic text changes from looking like typing. PID texts and alarm lamps are shared with
 * the Controller Monitor page when the sheet has one.
 */
#include "controller/ControllerSetupPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/CRangeEdit.h"
#include "controls/LevelBadge.h"
#include "dialogs/LevelControllerEntry.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"

namespace kv::level38900 {

namespace controller_setup_page {

// StartReadyTimer starts the timer under this id and OnTimer compares against it, so both must use
// the same value.
constexpr int kCspReadyTimer = 1;
constexpr int kCspAlarmEditWidth = 120;

// Reads the bytes as UTF-8, the encoding toStdString produces in PullForm, so a text survives a
// push and a pull unchanged.
QString SetupQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sets the state only when it differs. setChecked does not emit clicked, the signal the handlers
// here are connected to, so a push cannot start them.
void SetupChecked(QAbstractButton& button, bool on) {
    if (button.isChecked() != on) {
        button.setChecked(on);
    }
}

// Finds the Controller Monitor page through one of its hook interfaces. The result is null without
// a sheet, and callers must test it before use.
template <class Hooks>
Hooks* ControllerMonitorOf() {
    return g_pBaseSheet != nullptr ? g_pBaseSheet->Pages().Find<Hooks>(LevelPage::ControllerMonitor)
                                   : nullptr;
}

// A radio button of `group` on `page`, named after its dialog id.
QRadioButton* AddRadio(QWidget* page, QButtonGroup* group, const char* caption, int id) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption), page);
    radio->setObjectName(QStringLiteral("radio%1").arg(id));
    group->addButton(radio);
    return radio;
}

QCheckBox* AddCheck(QWidget* page, const char* caption, int id) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), page);
    box->setObjectName(QStringLiteral("check%1").arg(id));
    return box;
}

}  // namespace controller_setup_page

using namespace controller_setup_page;

ControllerSetupPage::ControllerSetupPage(QWidget* parent)
    : PropertyPage(QStringLiteral("Controller Setup"), parent) {
    BuildLayout();
}

ControllerSetupPage::~ControllerSetupPage() = default;

// Creates the edit for one value and registers it in the map that the form exchange walks. With
// decimals above 0 it is a CRangeEdit, otherwise a CRangeIntEdit: P with 2 decimals gets the
// first, Kd with 0 the second.
CRangeEdit* ControllerSetupPage::AddEdit(SetupEdit edit, int id, int whole, int decimals) {
    CRangeEdit* field = decimals > 0 ? new CRangeEdit(whole, decimals, this)
                                     : new CRangeIntEdit(whole, this);
    field->setObjectName(QStringLiteral("edit%1").arg(id));
    m_edits[edit] = field;
    // Typing in Ratio Gain or Ratio Bias does not run UpdateModified; the other edits report each
    // text change.
    if (edit != SetupEdit::RatioGain && edit != SetupEdit::RatioBias) {
        // textChanged also fires for setText, so without the flag a push would run UpdateModified
        // while the controls are only partly updated.
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_pushing) {
                Run("Controller Setup", &ControllerSetupModel::UpdateModified);
            }
        });
    }
    return field;
}

// The common path from a control signal to a parameterless model handler; `where` is the label
// handed to the guard. Handlers with a result or an argument are called directly instead.
void ControllerSetupPage::Run(const char* where, void (ControllerSetupModel::*handler)()) {
    kv::ui::RunGuarded(where, [this, handler] { (m_model.*handler)(); });
}

// The order of the group calls matters: BuildSetpointGroup creates the units labels that
// BuildAlarmGroup places. Setpoint spans two rows beside PID and Controller Parameters, and the
// alarms span both columns below.
void ControllerSetupPage::BuildLayout() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildSetpointGroup(), 0, 0, 2, 1);
    layout->addWidget(BuildPidGroup(), 0, 1);
    layout->addWidget(BuildParameterGroup(), 1, 1);
    layout->addWidget(BuildAlarmGroup(), 2, 0, 1, 2);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("button1223"));
    connect(m_apply, &QPushButton::clicked, this,
            [this] { kv::ui::RunGuarded("Controller Setup Apply", [this] { m_model.WriteChanges(); }); });
    m_badge = new kv::ui::LabelControl(this);
    layout->addWidget(m_apply, 3, 0, Qt::AlignLeft);
    layout->addWidget(m_badge, 3, 1, Qt::AlignRight);
    // Row 4 holds no widget; it takes the spare height so the groups stay together at the top.
    layout->setRowStretch(4, 1);
}

QWidget* ControllerSetupPage::BuildSetpointGroup() {
    auto* box = new QGroupBox(QStringLiteral("Setpoint"), this);
    auto* form = new QFormLayout(box);
    // All units labels are made here although only the one at index 2 belongs to this group.
    // Indexes 0 and 1 go into the alarm grid later, and adding them to that layout moves them to
    // its box.
    for (QLabel*& label : m_unitsLabels) {
        label = new QLabel(box);
    }
    form->addRow(QStringLiteral("Low Setpoint Value"), AddEdit(SetupEdit::LowerSp, 5053, 4, 2));
    form->addRow(QStringLiteral("High Setpoint Value"), AddEdit(SetupEdit::UpperSp, 5054, 4, 2));
    form->addRow(QStringLiteral("Low Setpoint Limit"), AddEdit(SetupEdit::LowerSpLimit, 5055, 4, 2));
    form->addRow(QStringLiteral("High Setpoint Limit"), AddEdit(SetupEdit::UpperSpLimit, 5056, 4, 2));
    form->addRow(QStringLiteral("Initial Setpoint Value"), AddEdit(SetupEdit::InitialSp, 1053, 4, 2));
    m_units = new QComboBox(box);
    m_units->setObjectName(QStringLiteral("combo1228"));
    // activated comes only from a choice by the user, not from setCurrentIndex, so this connection
    // needs no check of the push flag.
    connect(m_units, &QComboBox::activated, this,
            [this] { Run("Setpoint Unit", &ControllerSetupModel::OnUnitChanged); });
    form->addRow(QStringLiteral("Setpoint Unit"), m_units);
    m_tracking = AddCheck(this, "Setpoint Tracking", 1279);
    connect(m_tracking, &QCheckBox::clicked, this,
            [this] { Run("Setpoint Tracking", &ControllerSetupModel::UpdateModified); });
    form->addRow(m_tracking);
    m_ratio = AddCheck(this, "Ratio Control Activation", 1280);
    connect(m_ratio, &QCheckBox::clicked, this,
            [this] { Run("Ratio Control", &ControllerSetupModel::OnRatioClicked); });
    form->addRow(m_ratio);
    auto* gainLabel = new QLabel(QStringLiteral("Ratio Gain"), box);
    auto* biasLabel = new QLabel(QStringLiteral("Ratio Bias"), box);
    CRangeEdit* gain = AddEdit(SetupEdit::RatioGain, 5057, 6, 2);
    CRangeEdit* bias = AddEdit(SetupEdit::RatioBias, 5058, 6, 2);
    // Captions and edits are kept together so that PushForm shows or hides the ratio rows as a
    // unit; the units label at index 2 is switched separately with the same form flag.
    m_ratioControls = {gainLabel, gain, biasLabel, bias};
    form->addRow(gainLabel, gain);
    form->addRow(biasLabel, bias);
    form->addRow(QString(), m_unitsLabels[2]);
    return box;
}

QWidget* ControllerSetupPage::BuildPidGroup() {
    auto* box = new QGroupBox(QStringLiteral("PID"), this);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("P"), AddEdit(SetupEdit::P, 1064, -2, 2));
    form->addRow(QStringLiteral("I (s)"), AddEdit(SetupEdit::I, 1065, -3, 1));
    form->addRow(QStringLiteral("D (ms)"), AddEdit(SetupEdit::D, 1066, -4, 0));
    form->addRow(QStringLiteral("Kd"), AddEdit(SetupEdit::Kd, 1067, -3, 0));
    form->addRow(QStringLiteral("Beta"), AddEdit(SetupEdit::Beta, 1068, 1, 0));
    // Radio buttons under one parent would otherwise exclude each other as a single set. Two
    // groups keep Direct/Reverse and PV/Error as independent choices within the same box.
    auto* action = new QButtonGroup(box);
    m_direct = AddRadio(this, action, "Direct", 7427);
    m_reverse = AddRadio(this, action, "Reverse", 7428);
    auto* derivative = new QButtonGroup(box);
    m_pv = AddRadio(this, derivative, "PV", 7429);
    m_error = AddRadio(this, derivative, "Error", 7430);
    for (QRadioButton* radio : {m_direct, m_reverse, m_pv, m_error}) {
        connect(radio, &QRadioButton::clicked, this,
                [this] { Run("Controller action", &ControllerSetupModel::UpdateModified); });
    }
    auto* actionRow = new QHBoxLayout();
    actionRow->addWidget(m_direct);
    actionRow->addWidget(m_reverse);
    form->addRow(QStringLiteral("Action"), actionRow);
    auto* derivativeRow = new QHBoxLayout();
    derivativeRow->addWidget(m_pv);
    derivativeRow->addWidget(m_error);
    form->addRow(QStringLiteral("Derivative on"), derivativeRow);
    return box;
}

QWidget* ControllerSetupPage::BuildParameterGroup() {
    auto* box = new QGroupBox(QStringLiteral("Controller Parameters"), this);
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Controller Dead Zone (%)"), AddEdit(SetupEdit::DeadZone, 1199, -3, 3));
    CRangeEdit* rateLimit = AddEdit(SetupEdit::RateLimit, 1200, -3, 3);
    form->addRow(QStringLiteral("Output Rate Limit (%/s)"), rateLimit);
    // Shown with two decimals, so its edit takes them.
    form->addRow(QStringLiteral("Manual Reset Bias (%)"), AddEdit(SetupEdit::ResetBias, 1201, -3, 2));
    CRangeEdit* rate = AddEdit(SetupEdit::ControllerRate, 1202, -2, 2);
    form->addRow(QStringLiteral("Controller Rate (s)"), rate);
    // This comes in addition to the textChanged connection from AddEdit: UpdateModified runs per
    // change, this handler once the entry is finished. Qt emits editingFinished on Return as well
    // as on focus loss, so the edit may still have the focus when it runs.
    connect(rateLimit, &QLineEdit::editingFinished, this,
            [this] { Run("Output Rate Limit", &ControllerSetupModel::OnRateLimitKillFocus); });
    connect(rate, &QLineEdit::editingFinished, this,
            [this] { Run("Controller Rate", &ControllerSetupModel::OnControllerRateKillFocus); });
    return box;
}

QWidget* ControllerSetupPage::BuildAlarmGroup() {
    auto* box = new QGroupBox(QStringLiteral("Controller Alarms"), this);
    auto* grid = new QGridLayout(box);
    auto* type = new QButtonGroup(box);
    m_absolute = AddRadio(this, type, "Absolute", 7431);
    m_deviation = AddRadio(this, type, "Deviation", 7432);
    // The two alarm types have handlers of their own instead of UpdateModified, and so do the
    // alarm boxes below.
    connect(m_absolute, &QRadioButton::clicked, this,
            [this] { Run("Absolute", &ControllerSetupModel::OnAbsolute); });
    connect(m_deviation, &QRadioButton::clicked, this,
            [this] { Run("Deviation", &ControllerSetupModel::OnDeviation); });
    m_lowAlarm = AddCheck(this, "Low Controller Alarm", 1281);
    m_highAlarm = AddCheck(this, "High Controller Alarm", 1282);
    for (QCheckBox* check : {m_lowAlarm, m_highAlarm}) {
        connect(check, &QCheckBox::clicked, this,
                [this] { Run("Controller alarm", &ControllerSetupModel::OnAlarmBoxClicked); });
    }
    grid->addWidget(m_absolute, 0, 0);
    grid->addWidget(m_deviation, 1, 0);
    grid->addWidget(m_lowAlarm, 0, 1);
    grid->addWidget(AddEdit(SetupEdit::LowAlarm, 1203, 6, 2), 0, 2);
    grid->addWidget(m_unitsLabels[0], 0, 3);
    grid->addWidget(m_highAlarm, 1, 1);
    grid->addWidget(AddEdit(SetupEdit::HighAlarm, 1204, 6, 2), 1, 2);
    grid->addWidget(m_unitsLabels[1], 1, 3);
    grid->setColumnStretch(4, 1);
    // Must follow the AddEdit calls above, because indexing the map for an edit not yet added
    // would insert a null pointer.
    for (const SetupEdit edit : {SetupEdit::LowAlarm, SetupEdit::HighAlarm}) {
        m_edits[edit]->setMaximumWidth(kCspAlarmEditWidth);
    }
    return box;
}

// Writes the whole form into the controls: texts first, then the unit list and checks, then the
// enabled and visible states. The push flag stays set throughout, so no text change made here
// reaches UpdateModified.
void ControllerSetupPage::PushForm(const ControllerSetupForm& form) {
    m_pushing = true;
    for (const auto& [which, edit] : m_edits) {
        const QString text = SetupQt(form.Text(which));
        // setText moves the cursor and drops the selection, so an unchanged text is left alone; a
        // push during typing then does not disturb the user's position.
        if (edit->text() != text) {
            edit->setText(text);
        }
    }
    QStringList names;
    for (const std::string& name : form.unitNames) {
        names.append(SetupQt(name));
    }
    // The names now in the list are collected for comparison, so the list is emptied and refilled
    // only when the set of units or its order has changed.
    QStringList shown;
    for (int i = 0; i < m_units->count(); ++i) {
        shown.append(m_units->itemText(i));
    }
    if (shown != names) {
        m_units->clear();
        m_units->addItems(names);
    }
    // Must come after the refill, which resets the selection. A name that is not in the list makes
    // findText return -1, and index -1 leaves the combo box showing nothing.
    m_units->setCurrentIndex(m_units->findText(SetupQt(form.unitSelected)));
    SetupChecked(*m_tracking, form.tracking);
    SetupChecked(*m_ratio, form.ratio);
    SetupChecked(*m_lowAlarm, form.lowAlarm);
    SetupChecked(*m_highAlarm, form.highAlarm);
    // Only the button to be selected is touched, and its exclusive group clears the partner.
    // Unchecking the selected button directly would have no effect in such a group.
    SetupChecked(form.direct ? *m_direct : *m_reverse, true);
    SetupChecked(form.errorDerivative ? *m_error : *m_pv, true);
    SetupChecked(form.deviation ? *m_deviation : *m_absolute, true);
    for (QLabel* label : m_unitsLabels) {
        label->setText(SetupQt(form.unitsText));
    }
    for (const auto& [which, edit] : m_edits) {
        // The two alarm edits are left out because each follows its own enable flag below, not the
        // general one.
        if (which != SetupEdit::LowAlarm && which != SetupEdit::HighAlarm) {
            edit->setEnabled(form.editsEnabled);
        }
    }
    // The High Controller Alarm box follows the general flag, while the Low box has a separate one
    // and is therefore missing from this list.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_units, m_tracking, m_direct, m_reverse, m_pv, m_error, m_absolute, m_deviation,
             m_highAlarm}) {
        control->setEnabled(form.editsEnabled);
    }
    m_lowAlarm->setEnabled(form.lowAlarmBoxEnabled);
    m_edits[SetupEdit::LowAlarm]->setEnabled(form.lowAlarmValueEnabled);
    m_edits[SetupEdit::HighAlarm]->setEnabled(form.highAlarmValueEnabled);
    // Both flags must hold. A default form has ratioBoxEnabled true but editsEnabled false, so the
    // box starts disabled.
    m_ratio->setEnabled(form.ratioBoxEnabled && form.editsEnabled);
    m_ratio->setVisible(form.ratioBoxVisible);
    for (QWidget* control : m_ratioControls) {
        control->setVisible(form.ratioControlsVisible);
    }
    m_unitsLabels[2]->setVisible(form.ratioControlsVisible);
    m_apply->setEnabled(form.applyEnabled);
    m_pushing = false;
}

// Reads back the texts, selection, checks and Apply's enabled state. The other members, such as
// the unit names, the units text and the remaining enable and visibility flags, keep what the
// model put there, so a pull followed by a push does not lose them.
void ControllerSetupPage::PullForm(ControllerSetupForm& form) {
    for (const auto& [which, edit] : m_edits) {
        form.Text(which) = edit->text().toStdString();
    }
    // The counterpart of the selection in PushForm: index -1 becomes an empty name.
    form.unitSelected = m_units->currentIndex() >= 0 ? m_units->currentText().toStdString() : "";
    form.tracking = m_tracking->isChecked();
    form.ratio = m_ratio->isChecked();
    form.lowAlarm = m_lowAlarm->isChecked();
    form.highAlarm = m_highAlarm->isChecked();
    form.direct = m_direct->isChecked();
    form.errorDerivative = m_error->isChecked();
    form.deviation = m_deviation->isChecked();
    form.applyEnabled = m_apply->isEnabled();
}

// Selects the whole text so that the next key typed replaces it. at() throws for an edit that was
// never added, where indexing would insert a null pointer.
void ControllerSetupPage::FocusEdit(SetupEdit edit) {
    m_edits.at(edit)->setFocus();
    m_edits.at(edit)->selectAll();
}

void ControllerSetupPage::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

void ControllerSetupPage::StartReadyTimer(std::chrono::milliseconds delay) {
    SetTimer(kCspReadyTimer, delay);
}

void ControllerSetupPage::OnTimer(int id) {
    if (id == kCspReadyTimer) {
        // Stopping the timer on its first tick makes it a single shot: OnReadyTimer runs once per
        // StartReadyTimer.
        KillTimer(kCspReadyTimer);
        m_model.OnReadyTimer();
    }
}

// Prefers the texts in the monitor page's edits, which may differ from the device. Without that
// page the texts are formed from the device variables, in the same order of P, I, D, Kd, Beta.
std::array<std::string, 5> ControllerSetupPage::MonitorPidTexts() {
    if (auto* monitor = ControllerMonitorOf<ControllerPidTextHooks>()) {
        return monitor->PidEditTexts();
    }
    const auto count = [](const char* name) {
        return static_cast<std::int32_t>(kv::pallas::DeviceNumber(name));
    };
    return LevelPidTextsOf({count("P"), count("I"), count("D"), count("Kd"), count("Beta")});
}

// Does nothing when there is no monitor page.
void ControllerSetupPage::ShowMonitorAlarmIndicators() {
    if (auto* monitor = ControllerMonitorOf<ControllerAlarmRefreshHooks>()) {
        monitor->ShowAlarmIndicators();
    }
}

void ControllerSetupPage::ShowDeviceValues() {
    Run("Controller Setup", &ControllerSetupModel::ShowDeviceValues);
}

void ControllerSetupPage::EnableEditing(bool on) {
    m_model.EnableEditing(on);
}

// Unlike the Apply button, this call has no guard around it: the caller receives the result, and
// also any exception the model throws.
bool ControllerSetupPage::WriteChanges() {
    return m_model.WriteChanges();
}

void ControllerSetupPage::ShowAlarmValues() {
    m_model.ShowAlarmValues();
}

void ControllerSetupPage::ShowPidTexts() {
    m_model.ShowPidTexts();
}

// The order P, I, D, Kd, Beta is a contract with TakePidEditTexts and the monitor page; the array
// carries no names, so a change here must be made in each of them.
std::array<std::string, 5> ControllerSetupPage::PidEditTexts() const {
    return {Edit(SetupEdit::P).text().toStdString(), Edit(SetupEdit::I).text().toStdString(),
            Edit(SetupEdit::D).text().toStdString(), Edit(SetupEdit::Kd).text().toStdString(),
            Edit(SetupEdit::Beta).text().toStdString()};
}

// The push flag is not set here, so each text that really changes runs UpdateModified as if it had
// been typed. Equal texts emit no signal.
void ControllerSetupPage::TakePidEditTexts(const std::array<std::string, 5>& texts) {
    const SetupEdit pid[] = {SetupEdit::P, SetupEdit::I, SetupEdit::D, SetupEdit::Kd,
                             SetupEdit::Beta};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        m_edits[pid[k]]->setText(SetupQt(texts[k]));
    }
}

QLineEdit& ControllerSetupPage::Edit(SetupEdit edit) const {
    return *m_edits.at(edit);
}

void ControllerSetupPage::OnInitDialog() {
    ShowLevelBadge(*m_badge);
    kv::ui::RunGuarded("Controller Setup", [this] { m_model.OnInitDialog(); });
}

void ControllerSetupPage::OnSetActive() {
    Run("Controller Setup", &ControllerSetupModel::OnSetActive);
}

// Hands the PID texts to the monitor page, if there is one, so unsaved entries carry over, then
// lets the model keep Apply's state. It returns true in every case, so this page does not refuse
// to be left.
bool ControllerSetupPage::OnKillActive() {
    if (auto* monitor = ControllerMonitorOf<ControllerPidTextHooks>()) {
        monitor->TakePidEditTexts(PidEditTexts());
    }
    m_model.RememberApply();
    return true;
}

void ControllerSetupPage::contextMenuEvent(QContextMenuEvent* event) {
    ShowPageContextMenu(this, *event);
}

}  // namespace kv::level38900
