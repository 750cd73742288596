/*
 * Lays out the calibration parameter fields and connects them to the model in both directions. The
 * page operations and window events are passed on to GlmxCalParametersModel, which calls back
 * through the private view methods to read the fields, fill them, enable them or show the tag
 * data. The decisions about limits, changes and commands stay in the model; the page only converts
 * between widgets and GlmxCalParameters. The model belongs to the page and keeps a reference to
 * it.
 */
#include "calibrate/GlmxCalParametersPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "calibrate/GlmxCalibrationFields.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr int kCalParametersHelp = 9;

}  // namespace

// m_model is declared before the widgets and so is built before them. This works because the
// model's constructor only keeps the reference; a call to the view from there would meet
// uninitialised widget pointers.
GlmxCalParametersPage::GlmxCalParametersPage(GlmxPages& pages)
    : GlmxCalPageBase(QStringLiteral("Calibration Parameters"), "calibrationParametersPage",
                      kCalParametersHelp, pages),
      m_model(std::make_unique<GlmxCalParametersModel>(*this)),
      m_lowLevel(CalField("lowLevel")),
      m_highLevel(CalField("highLevel")),
      m_levelUnit(new QComboBox()),
      m_zeroShift(CalField("zeroShift")),
      m_reducedSpan(CalField("reducedSpan")),
      m_damping(CalField("damping")),
      m_lowCurrent(CalField("lowCurrent")),
      m_highCurrent(CalField("highCurrent")),
      m_sgLowerSer(CalField("sgLowerSer")),
      m_sgUpperSer(CalField("sgUpperSer")),
      m_sgSer(CalField("sgSer")) {
    m_levelUnit->setObjectName(QStringLiteral("levelUnit"));
    // Stays disabled until the model's first ShowEnables says that the page is being edited.
    m_levelUnit->setEnabled(false);
    for (const char* unit : kCalLevelUnits) {
        m_levelUnit->addItem(QString::fromUtf8(unit));
    }

    auto* range = new QGroupBox(QStringLiteral("Level Range"));
    auto* rangeForm = new QFormLayout(range);
    rangeForm->addRow(QStringLiteral("Low level"), m_lowLevel);
    rangeForm->addRow(QStringLiteral("High level"), m_highLevel);
    rangeForm->addRow(QStringLiteral("Level units"), m_levelUnit);
    rangeForm->addRow(QStringLiteral("Zero shift (%)"), m_zeroShift);
    rangeForm->addRow(QStringLiteral("Reduce span (%)"), m_reducedSpan);
    rangeForm->addRow(QStringLiteral("Damping (seconds)"), m_damping);

    auto* output = new QGroupBox(QStringLiteral("Output"));
    auto* outputForm = new QFormLayout(output);
    outputForm->addRow(QStringLiteral("Low current (mA)"), m_lowCurrent);
    outputForm->addRow(QStringLiteral("High current (mA)"), m_highCurrent);

    auto* interface = new QGroupBox(QStringLiteral("Interface Transmitter"));
    auto* interfaceForm = new QFormLayout(interface);
    interfaceForm->addRow(QStringLiteral("Low SG Service"), m_sgLowerSer);
    interfaceForm->addRow(QStringLiteral("High SG Service"), m_sgUpperSer);

    auto* level = new QGroupBox(QStringLiteral("Level Transmitter"));
    auto* levelForm = new QFormLayout(level);
    levelForm->addRow(QStringLiteral("SG Service"), m_sgSer);

    auto* body = new QWidget();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    // The range group spans two rows beside the output and interface groups, and the level group
    // sits below them on the right. The empty row 3 takes the spare height, so the groups stay
    // together at the top.
    grid->addWidget(range, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(output, 0, 1, Qt::AlignTop);
    grid->addWidget(interface, 1, 1, Qt::AlignTop);
    grid->addWidget(level, 2, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    // Puts the body into the page's layout, which makes the page its parent and thereby the owner
    // of the groups and fields in it.
    SetBody(body);
}

GlmxCalParametersPage::~GlmxCalParametersPage() = default;

void GlmxCalParametersPage::OnInitDialog() {
    Guard("Calibration Parameters page", [this] { m_model->OnInitDialog(); });
}

// Fills the fields from the values the model already holds, without reading the bound variables
// again. Before OnInitDialog there is nothing to show yet.
void GlmxCalParametersPage::OnSetActive() {
    if (m_model->Initialised()) {
        ShowEntries(m_model->Values());
    }
}

bool GlmxCalParametersPage::OnKillActive() {
    return m_model->ValidateEntries();
}

bool GlmxCalParametersPage::TakeEntries(GlmxCalParameters& values, bool report) {
    // The fields are read into a copy, so a failure leaves `values` as it was. If low level reads
    // well and high level does not, neither reaches the caller.
    GlmxCalParameters taken = values;
    taken.levelUnit = m_levelUnit->currentText().toStdString();
    const std::pair<QLineEdit*, float*> numbers[] = {
        {m_lowLevel, &taken.lowLevel},       {m_highLevel, &taken.highLevel},
        {m_zeroShift, &taken.zeroShift},     {m_reducedSpan, &taken.reducedSpan},
        {m_damping, &taken.damping},         {m_lowCurrent, &taken.lowCurrent},
        {m_highCurrent, &taken.highCurrent},
    };
    // Stops at the first field that fails, so with `report` the user is told of one field at a
    // time.
    for (const auto& [field, value] : numbers) {
        if (!TakeNumber(*field, *value, report)) {
            return false;
        }
    }
    // The gravities stay texts: they must read as numbers, but the model converts them itself
    // where it checks, compares or stores them.
    const std::pair<QLineEdit*, std::string*> texts[] = {
        {m_sgLowerSer, &taken.sgLowerSer},
        {m_sgUpperSer, &taken.sgUpperSer},
        {m_sgSer, &taken.sgSer},
    };
    for (const auto& [field, text] : texts) {
        if (!TakeNumberText(*field, *text, report)) {
            return false;
        }
    }
    values = taken;
    return true;
}

void GlmxCalParametersPage::ShowEntries(const GlmxCalParameters& values) {
    const QString unit = QString::fromStdString(values.levelUnit);
    // A unit the list does not offer is shown as the transmitter holds it.
    if (m_levelUnit->findText(unit) < 0) {
        m_levelUnit->addItem(unit);
    }
    // The box is not editable, so this can only select an entry the list has; that is why a
    // missing unit is added first. An added unit stays in the list afterwards.
    m_levelUnit->setCurrentText(unit);
    ShowNumber(*m_lowLevel, values.lowLevel);
    ShowNumber(*m_highLevel, values.highLevel);
    ShowNumber(*m_zeroShift, values.zeroShift);
    ShowNumber(*m_reducedSpan, values.reducedSpan);
    ShowNumber(*m_damping, values.damping);
    ShowNumber(*m_lowCurrent, values.lowCurrent);
    ShowNumber(*m_highCurrent, values.highCurrent);
    m_sgLowerSer->setText(QString::fromStdString(values.sgLowerSer));
    m_sgUpperSer->setText(QString::fromStdString(values.sgUpperSer));
    m_sgSer->setText(QString::fromStdString(values.sgSer));
}

void GlmxCalParametersPage::ShowEnables(const GlmxCalParametersEnables& enables) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_lowLevel, m_highLevel, m_levelUnit, m_lowCurrent,
                                         m_highCurrent, m_zeroShift, m_reducedSpan, m_damping}) {
        widget->setEnabled(enables.ranges);
    }
    // The model sets at most one of these two flags, so the level gravity and the interface pair
    // are never enabled together.
    m_sgSer->setEnabled(enables.levelService);
    m_sgLowerSer->setEnabled(enables.interfaceService);
    m_sgUpperSer->setEnabled(enables.interfaceService);
}

void GlmxCalParametersPage::ShowTagData(const GlmxTagData& data) {
    ShowTag(data);
}

void GlmxCalParametersPage::EnableControls(bool enable) {
    m_model->EnableControls(enable);
}

// Brings the gravities into the bound variables only; the fields change once LoadDeviceValues is
// called.
void GlmxCalParametersPage::ReadDeviceValues() {
    GlmxCalParametersModel::ReadSgData();
}

void GlmxCalParametersPage::LoadDeviceValues() {
    m_model->LoadDeviceValues();
}

void GlmxCalParametersPage::ReadInfoFields() {
    m_model->ReadInfoFields();
}

bool GlmxCalParametersPage::ValidateEntries() {
    return m_model->ValidateEntries();
}

// Although const, this takes the fields into the model's values when they read as numbers, so a
// later StoreVariables stores what was compared here.
bool GlmxCalParametersPage::IsModified() const {
    return m_model->IsModified();
}

void GlmxCalParametersPage::StoreVariables() {
    m_model->StoreVariables();
}

// One check collects the replies of the whole sequence, and Report runs once after the last
// command; its result tells the caller how the write went.
bool GlmxCalParametersPage::WriteToDevice() {
    GlmxCommandCheck check;
    m_model->WriteSgData(check);
    return check.Report();
}

void GlmxCalParametersPage::BuildToolsMenu(QMenu& tools) {
    FillPageMenu(tools);
}

}  // namespace kv::glmx
