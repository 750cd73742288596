/*
 * Lays out the diagnostics page's widgets and connects them to GlmxDiagnosticsModel, which holds
 * the behaviour. Button clicks, timer ticks and the page's activation go down to the model. The
 * model answers through the view overrides, which fill, enable or light widgets, start timers or
 * open the Running Procedure dialog. The page owns the model and hands it a reference to itself,
 * so neither is used without the other.
 */
#include "diagnostics/GlmxDiagnosticsPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

#include "calibrate/GlmxCalibrationFields.h"
#include "dialogs/GlmxRunningProcedure.h"
#include "procedure/CL1RunningProcedureDlg.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"

namespace kv::glmx {

namespace {

constexpr int kDiagnosticsHelp = 43;
constexpr std::uint32_t kDiagLampOffColour = 0x808080;  // grey
constexpr std::uint32_t kDiagLampOnColour = 0x00FF00;   // green

QLabel* DiagCellLabel(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

}  // namespace

// Members are set in the order of their declaration, so the model receives *this while the widget
// pointers are still unset; its constructor must not call back into the view. The buttons come
// after m_model but look it up only when clicked.
GlmxDiagnosticsPage::GlmxDiagnosticsPage(GlmxPages& pages, GlmxDiagnosticsLinks links)
    : GlmxCalPageBase(QStringLiteral("Transmitter Diagnostics"), "diagnosticsPage",
                      kDiagnosticsHelp, pages),
      m_links(std::move(links)),
      m_model(std::make_unique<GlmxDiagnosticsModel>(*this)),
      m_wInteg(CalField("wInteg")),
      m_deadZone(CalField("deadZone")),
      m_wVal(CalField("wVal")),
      m_autoTune(Button("Auto Tune", "autoTune", &GlmxDiagnosticsModel::OnAutoTune)),
      m_saveCoef(Button("Save Coef.", "saveCoef", &GlmxDiagnosticsModel::OnSaveCoef)),
      m_sensorTest(Button("Sensor Test", "sensorTest", &GlmxDiagnosticsModel::OnSensorTest)),
      m_continuousData(new QPlainTextEdit()),
      m_resetData(Button("Reset Data", "resetData", &GlmxDiagnosticsModel::OnResetData)),
      m_meterOnOff(Button("Meter On/Off", "meterOnOff", &GlmxDiagnosticsModel::OnMeterOnOff)),
      m_meterReading(CalField("meterReading")),
      m_lamp(new kv::ui::IndicatorLamp()) {
    m_continuousData->setObjectName(QStringLiteral("continuousData"));
    m_continuousData->setReadOnly(true);
    // The data box starts disabled, as the lamp does, and stays so until ShowEnables(true).
    m_continuousData->setEnabled(false);
    // Read-only but enabled: the reading can't be typed over, and ShowEnables leaves this field
    // out, so it stays enabled when the other controls are switched off.
    m_meterReading->setReadOnly(true);
    m_meterReading->setEnabled(true);
    m_lamp->setObjectName(QStringLiteral("meterLamp"));
    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kDiagLampOffColour));
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(kDiagLampOnColour));
    m_lamp->SetLit(false);
    m_lamp->setEnabled(false);

    // Each group's grid is installed on its box, so the widgets added to it become the box's
    // children and are destroyed with it.
    auto* smoothing = new QGroupBox(QStringLiteral("Smoothing"));
    auto* smoothingGrid = new QGridLayout(smoothing);
    smoothingGrid->addWidget(DiagCellLabel("W Integ. (sec.)"), 0, 0);
    smoothingGrid->addWidget(m_wInteg, 0, 1);
    smoothingGrid->addWidget(DiagCellLabel("DZ Integ .(%)"), 1, 0);
    smoothingGrid->addWidget(m_deadZone, 1, 1);
    smoothingGrid->addWidget(DiagCellLabel("W Val (sec.)"), 2, 0);
    smoothingGrid->addWidget(m_wVal, 2, 1);
    smoothingGrid->addWidget(m_autoTune, 3, 0);
    smoothingGrid->addWidget(m_saveCoef, 3, 1);

    auto* sensor = new QGroupBox(QStringLiteral("Sensor"));
    auto* sensorGrid = new QGridLayout(sensor);
    sensorGrid->addWidget(m_sensorTest, 0, 0);

    auto* continuous = new QGroupBox(QStringLiteral("Continuous Diagnostic Data"));
    auto* continuousGrid = new QGridLayout(continuous);
    // The text spans both columns while the button sits in column 1; the stretch on column 0 keeps
    // the button at the right edge.
    continuousGrid->addWidget(m_continuousData, 0, 0, 1, 2);
    continuousGrid->addWidget(m_resetData, 1, 1);
    continuousGrid->setColumnStretch(0, 1);

    auto* meter = new QGroupBox(QStringLiteral("Specific Gravity Meter"));
    auto* meterGrid = new QGridLayout(meter);
    meterGrid->addWidget(m_meterOnOff, 0, 0);
    meterGrid->addWidget(m_meterReading, 0, 1);
    meterGrid->addWidget(m_lamp, 0, 2);

    auto* body = new QWidget();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(smoothing, 0, 0, Qt::AlignTop);
    // The data box spans the three rows of the left-hand groups. The stretch on row 2 takes the
    // spare height, so those groups stay together at the top.
    grid->addWidget(continuous, 0, 1, 3, 1);
    grid->addWidget(sensor, 1, 0, Qt::AlignTop);
    grid->addWidget(meter, 2, 0, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    SetBody(body);
}

GlmxDiagnosticsPage::~GlmxDiagnosticsPage() = default;

// Wraps a model method in a click handler. The handler captures the page and the method pointer,
// so each click runs on whatever m_model holds at that moment.
QPushButton* GlmxDiagnosticsPage::Button(const char* text, const char* name,
                                         void (GlmxDiagnosticsModel::*run)()) {
    return ActionButton(text, name, [this, run] { (m_model.get()->*run)(); });
}

void GlmxDiagnosticsPage::OnInitDialog() {
    Guard("Transmitter Diagnostics page", [this] { m_model->OnInitDialog(); });
}

void GlmxDiagnosticsPage::OnSetActive() {
    Guard("Transmitter Diagnostics page", [this] { m_model->OnSetActive(); });
}

// The model is told first, and the result is true whatever it does, so the page itself gives no
// reason to refuse being left.
bool GlmxDiagnosticsPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

// The id is ignored: every tick that reaches this page drives the meter, so a second timer here
// would need a check on the id.
void GlmxDiagnosticsPage::OnTimer(int /*id*/) {
    Guard("Specific gravity meter", [this] { m_model->OnTimer(); });
}

// All or nothing: the fields are read into a copy, and the first one that is refused ends the
// reading with `typed` untouched. If W Integ. is accepted and DZ Integ. is not, the new W Integ.
// is dropped too.
bool GlmxDiagnosticsPage::TakeCoefficients(GlmxCoefficients& typed) {
    GlmxCoefficients taken = typed;
    if (!TakeNumber(*m_wInteg, taken.wInteg) || !TakeNumber(*m_deadZone, taken.deadZone) ||
        !TakeNumber(*m_wVal, taken.wVal)) {
        return false;
    }
    typed = taken;
    return true;
}

void GlmxDiagnosticsPage::ShowCoefficients(const GlmxCoefficientTexts& texts) {
    m_wInteg->setText(QString::fromStdString(texts.wInteg));
    m_deadZone->setText(QString::fromStdString(texts.deadZone));
    m_wVal->setText(QString::fromStdString(texts.wVal));
}

void GlmxDiagnosticsPage::ShowEnables(bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_continuousData, m_wVal, m_wInteg, m_deadZone, m_autoTune, m_saveCoef, m_sensorTest,
             m_resetData, m_meterOnOff, m_lamp}) {
        widget->setEnabled(enabled);
    }
}

void GlmxDiagnosticsPage::ShowTagData(const GlmxTagData& data) {
    ShowTag(data);
}

void GlmxDiagnosticsPage::ShowContinuousData(const std::string& text) {
    // The console's texts end their lines with CR LF.
    QString shown = QString::fromStdString(text);
    // Only the pairs are replaced, so "A\r\nB" becomes "A\nB". setPlainText then replaces the
    // whole content, so the model must pass the full text each time and not just a new line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_continuousData->setPlainText(shown);
}

void GlmxDiagnosticsPage::ShowMeterReading(const std::string& text) {
    m_meterReading->setText(QString::fromStdString(text));
}

void GlmxDiagnosticsPage::ShowMeterLamp(bool lit) {
    m_lamp->SetLit(lit);
}

void GlmxDiagnosticsPage::SetWaitCursor(bool on) {
    SwitchWaitCursor(on);
}

// The qualified call reaches the base class's timer; without PropertyPage:: this override would
// call itself without end. KillTimer below has the same need.
void GlmxDiagnosticsPage::SetTimer(int id, std::chrono::milliseconds period) {
    PropertyPage::SetTimer(id, period);
}

void GlmxDiagnosticsPage::KillTimer(int id) {
    PropertyPage::KillTimer(id);
}

// Returns only when the modal dialog has closed. The links are passed as copies, so m_links still
// holds them for the next procedure.
void GlmxDiagnosticsPage::RunProcedure(const std::string& text) {
    kv::appkit::CL1RunningProcedureDlg dialog(
        this, GlmxRunningProcedureOptions(m_links.stopPolling, m_links.startPolling));
    dialog.SetText(text);
    (void)dialog.DoModal();
}

// Calling an empty std::function throws, so the link is tested first.
void GlmxDiagnosticsPage::ShowProcedureMode() {
    if (m_links.showProcedureMode) {
        m_links.showProcedureMode();
    }
}

void GlmxDiagnosticsPage::EnableControls(bool enable) {
    m_model->EnableControls(enable);
}

void GlmxDiagnosticsPage::LoadDeviceValues() {
    m_model->LoadDeviceValues();
}

void GlmxDiagnosticsPage::ReadInfoFields() {
    m_model->ReadInfoFields();
}

void GlmxDiagnosticsPage::BuildToolsMenu(QMenu& tools) {
    FillPageMenu(tools);
}

}  // namespace kv::glmx
