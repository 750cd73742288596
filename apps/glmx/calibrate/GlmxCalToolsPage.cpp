/*
 * Builds the widgets for the loop current, the output trims and the coupling monitor, and joins
 * them to a GlmxCalToolsModel that decides what a press does. Button presses, timer ticks and page
 * events go down to the model. The model answers through the GlmxCalToolsView overrides, which
 * read the fields, set texts and enables, light the lamp and start or stop the timer. The sheet's
 * hooks reach the same model, so the page class itself keeps just the model and its widgets.
 */
#include "calibrate/GlmxCalToolsPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "calibrate/GlmxCalibrationFields.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"

namespace kv::glmx {

namespace {

constexpr int kCalToolsHelp = 7;
// A COLORREF holds its bytes as blue, green, red from the top. Grey and pure green read the same
// in both orders; another colour here must be written in that order.
constexpr std::uint32_t kLampOffColour = 0x808080;  // grey
constexpr std::uint32_t kLampOnColour = 0x00FF00;   // green

}  // namespace

// The model gets this page as its view before the widget pointers are set, so its constructor must
// not call the view. The fields and buttons are made without a parent; the layouts below hand them
// to their group boxes, which then own them.
GlmxCalToolsPage::GlmxCalToolsPage(GlmxPages& pages)
    : GlmxCalPageBase(QStringLiteral("Calibration Tools"), "calibrationToolsPage", kCalToolsHelp,
                      pages),
      m_model(std::make_unique<GlmxCalToolsModel>(*this)),
      m_fourMaReading(CalField("fourMaReading")),
      m_twentyMaReading(CalField("twentyMaReading")),
      m_current(CalField("current")),
      m_coupling(CalField("coupling")),
      m_fourMa(Button("4 mA ", "fourMa", &GlmxCalToolsModel::OnFourMa)),
      m_setZero(Button("Set", "setZero", &GlmxCalToolsModel::OnSetZero)),
      m_twentyMa(Button("20 mA", "twentyMa", &GlmxCalToolsModel::OnTwentyMa)),
      m_setGain(Button("Set", "setGain", &GlmxCalToolsModel::OnSetGain)),
      m_setCurrent(Button("Set Current", "setCurrent", &GlmxCalToolsModel::OnSetCurrent)),
      m_couplingMethod(
          Button("Coupling Method", "couplingMethod", &GlmxCalToolsModel::OnCouplingMethod)),
      m_lamp(new kv::ui::IndicatorLamp()) {
    m_coupling->setReadOnly(true);
    m_lamp->setObjectName(QStringLiteral("couplingLamp"));
    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kLampOffColour));
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(kLampOnColour));
    m_lamp->SetLit(false);

    auto* trim = new QGroupBox(QStringLiteral("Output Trim"));
    auto* trimGrid = new QGridLayout(trim);
    trimGrid->addWidget(new QLabel(QStringLiteral("Value from Current Loop")), 0, 1);
    trimGrid->addWidget(m_fourMa, 1, 0);
    trimGrid->addWidget(m_fourMaReading, 1, 1);
    trimGrid->addWidget(m_setZero, 1, 2);
    trimGrid->addWidget(m_twentyMa, 2, 0);
    trimGrid->addWidget(m_twentyMaReading, 2, 1);
    trimGrid->addWidget(m_setGain, 2, 2);

    auto* loop = new QGroupBox(QStringLiteral("Loop Current"));
    auto* loopGrid = new QGridLayout(loop);
    loopGrid->addWidget(m_setCurrent, 0, 0);
    loopGrid->addWidget(m_current, 0, 1);
    loopGrid->addWidget(new QLabel(QStringLiteral("mA")), 0, 2);

    auto* coupling = new QGroupBox(QStringLiteral("Coupling"));
    auto* couplingGrid = new QGridLayout(coupling);
    couplingGrid->addWidget(m_couplingMethod, 0, 0);
    couplingGrid->addWidget(m_coupling, 0, 1);
    // The unit stands in a label because the coupling text is the bare number, such as "12.50".
    couplingGrid->addWidget(new QLabel(QStringLiteral("%")), 0, 2);
    couplingGrid->addWidget(m_lamp, 0, 3);

    auto* body = new QWidget();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    // The trim box spans both rows of the left column, beside the loop box and the coupling box
    // stacked on the right.
    grid->addWidget(trim, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(loop, 0, 1, Qt::AlignTop);
    grid->addWidget(coupling, 1, 1, Qt::AlignTop);
    // The empty third row takes all spare height, so the boxes stay together at the top when the
    // page grows.
    grid->setRowStretch(2, 1);
    SetBody(body);
}

GlmxCalToolsPage::~GlmxCalToolsPage() = default;

QPushButton* GlmxCalToolsPage::Button(const char* text, const char* name,
                                      void (GlmxCalToolsModel::*run)()) {
    // The model is looked up at the press, not when the button is made. A unique_ptr has no ->*
    // operator, hence the get().
    return ActionButton(text, name, [this, run] { (m_model.get()->*run)(); });
}

void GlmxCalToolsPage::OnInitDialog() {
    Guard("Calibration Tools page", [this] { m_model->OnInitDialog(); });
}

void GlmxCalToolsPage::OnSetActive() {
    m_model->OnSetActive();
}

bool GlmxCalToolsPage::OnKillActive() {
    return m_model->OnKillActive();
}

void GlmxCalToolsPage::OnTimer(int /*id*/) {
    // The id is not tested: whatever timer reaches this page runs the coupling reading, so a
    // second timer would need a test here.
    m_model->OnTimer();
}

bool GlmxCalToolsPage::TakeEntries(GlmxCalToolsEntries& entries) {
    // Reading into a copy makes the take all or nothing. With 4.02 in the first field and a
    // refused entry in the current field, the copy holds 4.02 but the caller's entries stay as
    // they were.
    GlmxCalToolsEntries taken = entries;
    // The || stops at the first refused field, so the user gets one box and not one for each bad
    // entry.
    if (!TakeNumber(*m_fourMaReading, taken.fourMaReading) ||
        !TakeNumber(*m_twentyMaReading, taken.twentyMaReading) ||
        !TakeNumber(*m_current, taken.current)) {
        return false;
    }
    entries = taken;
    return true;
}

void GlmxCalToolsPage::ShowEntries(const GlmxCalToolsEntries& entries) {
    ShowNumber(*m_fourMaReading, entries.fourMaReading);
    ShowNumber(*m_twentyMaReading, entries.twentyMaReading);
    ShowNumber(*m_current, entries.current);
}

void GlmxCalToolsPage::ShowEnables(bool editing) {
    // The list names its type because line edits and buttons share no deducible pointer type. The
    // coupling field is enabled with the rest but stays read-only; the lamp is left out, as it
    // shows state and takes no input.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_twentyMaReading, m_fourMaReading, m_coupling, m_current, m_fourMa, m_twentyMa,
             m_setCurrent, m_setZero, m_setGain, m_couplingMethod}) {
        widget->setEnabled(editing);
    }
}

void GlmxCalToolsPage::ShowTagData(const GlmxTagData& data) {
    ShowTag(data);
}

void GlmxCalToolsPage::ShowCoupling(const std::string& text) {
    m_coupling->setText(QString::fromStdString(text));
}

void GlmxCalToolsPage::ShowLamp(bool lit) {
    m_lamp->SetLit(lit);
}

void GlmxCalToolsPage::SetTimer(int id, std::chrono::milliseconds period) {
    // The class name is needed: the bare name would find this override and call itself without
    // end.
    PropertyPage::SetTimer(id, period);
}

void GlmxCalToolsPage::KillTimer(int id) {
    PropertyPage::KillTimer(id);
}

void GlmxCalToolsPage::ResetTools() {
    Guard("Calibration Tools", [this] { m_model->ResetTools(); });
}

void GlmxCalToolsPage::EndFixedCurrentAndTrim() {
    // Only the fixed current and the monitor are ended; the trims have no step of their own here.
    Guard("Calibration Tools", [this] { m_model->StopFixedCurrent(); });
}

void GlmxCalToolsPage::EnableControls(bool enable) {
    m_model->EnableControls(enable);
}

void GlmxCalToolsPage::ReadInfoFields() {
    m_model->ReadInfoFields();
}

bool GlmxCalToolsPage::ValidateEntries() {
    return m_model->ValidateEntries();
}

void GlmxCalToolsPage::BuildToolsMenu(QMenu& tools) {
    FillPageMenu(tools);
}

}  // namespace kv::glmx
