/*
 * Lays out three groups of gravity fields and buttons side by side and passes work on to
 * GlmxCalibrationModel. Calls run both ways: the page's hooks and button clicks go to the model,
 * and the model reads and fills the widgets through the GlmxCalibrationView methods implemented
 * here. The page keeps no calibration state of its own beyond the text in its fields. A device
 * write relies on the snapshot the model reports through ParametersBeforeStore, which has to date
 * from before the new values were stored.
 */
#include "calibrate/GlmxCalibrationPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibrate/GlmxCalibrationFields.h"
#include "sheet/GlmxSheet.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr int kCalibrationHelp = 8;

}  // namespace

// m_model is declared ahead of the widget pointers, so it is built first and receives the page as
// its view while those pointers are still unset. Keep the declaration order, and let the model
// call the view only once the constructor body has been reached.
GlmxCalibrationPage::GlmxCalibrationPage(GlmxPages& pages, GlmxCalParametersModel& parameters)
    : GlmxCalPageBase(QStringLiteral("Calibration"), "calibrationPage", kCalibrationHelp, pages),
      m_model(std::make_unique<GlmxCalibrationModel>(*this, parameters)),
      m_sgCal(CalField("sgCal")),
      m_sgLowerCal(CalField("sgLowerCal")),
      m_sgUpperCal(CalField("sgUpperCal")),
      m_sgMeterCal(CalField("sgMeterCal")),
      m_levelZero(Button("ZERO", "levelZero", &GlmxCalibrationModel::OnLevelZero)),
      m_levelSpan(Button("SPAN", "levelSpan", &GlmxCalibrationModel::OnLevelSpan)),
      m_recordSg(Button("Record SG", "recordSg", &GlmxCalibrationModel::OnRecordSg)),
      m_interfaceZero(Button("ZERO", "interfaceZero", &GlmxCalibrationModel::OnInterfaceZero)),
      m_interfaceSpan(Button("SPAN", "interfaceSpan", &GlmxCalibrationModel::OnInterfaceSpan)),
      m_recordSgLowHigh(Button("Record SG Low/High", "recordSgLowHigh",
                               &GlmxCalibrationModel::OnRecordSgLowHigh)),
      m_meterZero(Button("ZERO", "meterZero", &GlmxCalibrationModel::OnMeterZero)),
      m_meterSpan(Button("SPAN", "meterSpan", &GlmxCalibrationModel::OnMeterSpan)),
      m_resetToFactory(
          Button("Reset to Factory", "resetToFactory", &GlmxCalibrationModel::OnResetToFactory)) {
    auto* level = new QGroupBox(QStringLiteral("Level Transmitter"));
    auto* levelGrid = new QGridLayout(level);
    levelGrid->addWidget(new QLabel(QStringLiteral("SG  Calibration")), 0, 0);
    levelGrid->addWidget(m_sgCal, 0, 1);
    levelGrid->addWidget(m_levelZero, 1, 0);
    levelGrid->addWidget(m_levelSpan, 1, 1);
    // Row 2, column 0, one row high and two columns wide: the button runs under both ZERO and
    // SPAN.
    levelGrid->addWidget(m_recordSg, 2, 0, 1, 2);

    auto* interface = new QGroupBox(QStringLiteral("InterfaceTransmitter"));
    auto* interfaceGrid = new QGridLayout(interface);
    interfaceGrid->addWidget(new QLabel(QStringLiteral("Low SG\nCalibration")), 0, 0);
    interfaceGrid->addWidget(m_sgLowerCal, 0, 1);
    interfaceGrid->addWidget(new QLabel(QStringLiteral("High SG\nCalibration")), 1, 0);
    interfaceGrid->addWidget(m_sgUpperCal, 1, 1);
    interfaceGrid->addWidget(m_interfaceZero, 2, 0);
    interfaceGrid->addWidget(m_interfaceSpan, 2, 1);
    interfaceGrid->addWidget(m_recordSgLowHigh, 3, 0, 1, 2);

    auto* meter = new QGroupBox(QStringLiteral("Specific Gravity Meter"));
    auto* meterGrid = new QGridLayout(meter);
    meterGrid->addWidget(new QLabel(QStringLiteral("SG  Calibration")), 0, 0);
    meterGrid->addWidget(m_sgMeterCal, 0, 1);
    meterGrid->addWidget(m_meterZero, 1, 0);
    meterGrid->addWidget(m_meterSpan, 1, 1);
    meterGrid->addWidget(m_resetToFactory, 2, 0, 1, 2);

    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    // The equal stretch of 1 shares the width among the groups. AlignTop keeps the two three-row
    // groups from being pulled to the height of the four-row interface group.
    for (QGroupBox* group : {level, interface, meter}) {
        row->addWidget(group, 1, Qt::AlignTop);
    }
    SetBody(body);
    // Comes last because the model answers through ShowEnables, which touches all the fields and
    // buttons made above.
    m_model->EnableControls(false);
}

GlmxCalibrationPage::~GlmxCalibrationPage() = default;

// The lambda looks up m_model when the button is clicked and calls the given member on it, so one
// helper serves all nine procedures.
QPushButton* GlmxCalibrationPage::Button(const char* text, const char* name,
                                         void (GlmxCalibrationModel::*run)()) {
    return ActionButton(text, name, [this, run] { (m_model.get()->*run)(); });
}

void GlmxCalibrationPage::OnInitDialog() {
    Guard("Calibration page", [this] { m_model->OnInitDialog(); });
}

// Outside editing the answer is true without calling ValidateEntries, so no failure message can
// come up. While editing, the entries have to pass first.
bool GlmxCalibrationPage::OnKillActive() {
    return !m_model->Editing() || m_model->ValidateEntries();
}

// The && chain stops at the first refused field, so the user hears of one at a time. On false,
// fields ahead of the refused one may already be in `entries`, so a caller must not treat it as
// unchanged.
bool GlmxCalibrationPage::TakeEntries(GlmxCalibrationEntries& entries) {
    return TakeNumberText(*m_sgCal, entries.sgCal) &&
           TakeNumberText(*m_sgLowerCal, entries.sgLowerCal) &&
           TakeNumberText(*m_sgUpperCal, entries.sgUpperCal) &&
           TakeNumberText(*m_sgMeterCal, entries.sgMeterCal);
}

void GlmxCalibrationPage::ShowEntries(const GlmxCalibrationEntries& entries) {
    m_sgCal->setText(QString::fromStdString(entries.sgCal));
    m_sgLowerCal->setText(QString::fromStdString(entries.sgLowerCal));
    m_sgUpperCal->setText(QString::fromStdString(entries.sgUpperCal));
    m_sgMeterCal->setText(QString::fromStdString(entries.sgMeterCal));
}

// The groups switch independently of each other. Reset to Factory follows its own flag and not
// `meter`, although it sits in the meter group.
void GlmxCalibrationPage::ShowEnables(const GlmxCalibrationEnables& enables) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_sgCal, m_levelZero, m_levelSpan, m_recordSg}) {
        widget->setEnabled(enables.levelService);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_sgLowerCal, m_sgUpperCal, m_interfaceZero, m_interfaceSpan, m_recordSgLowHigh}) {
        widget->setEnabled(enables.interfaceService);
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_sgMeterCal, m_meterZero, m_meterSpan}) {
        widget->setEnabled(enables.meter);
    }
    m_resetToFactory->setEnabled(enables.resetToFactory);
}

void GlmxCalibrationPage::ShowTagData(const GlmxTagData& data) {
    ShowTag(data);
}

void GlmxCalibrationPage::EnableControls(bool enable) {
    m_model->EnableControls(enable);
}

void GlmxCalibrationPage::ReadDeviceValues() {
    GlmxCalibrationModel::ReadRangeData();
}

void GlmxCalibrationPage::LoadDeviceValues() {
    m_model->LoadDeviceValues();
}

void GlmxCalibrationPage::ReadInfoFields() {
    m_model->ReadInfoFields();
}

bool GlmxCalibrationPage::ValidateEntries() {
    return m_model->ValidateEntries();
}

void GlmxCalibrationPage::StoreVariables() {
    m_model->StoreVariables();
}

// `check` gathers the replies of the whole sequence, so Report comes after the last command. Its
// result tells the caller whether the write succeeded.
bool GlmxCalibrationPage::WriteToDevice() {
    GlmxCommandCheck check;
    GlmxCalibrationModel::WriteRangeData(check, m_model->ParametersBeforeStore());
    return check.Report();
}

void GlmxCalibrationPage::BuildToolsMenu(QMenu& tools) {
    FillPageMenu(tools);
}

}  // namespace kv::glmx
