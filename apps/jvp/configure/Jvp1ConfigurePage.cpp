#include "configure/Jvp1ConfigurePage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "configure/Jvp1CurveDialogs.h"
#include "helpers/TextTable.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/ConfigurePageParts.h"
#include "positioner/MonitorPageParts.h"
#include "startup/Jvp1Globals.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

namespace jvp1_configure_page {

constexpr char kWhere[] = "Configure";
constexpr int kBaseUnits = 3;  // psi, bar, kPa; a fourth entry shows another unit of the device
constexpr int kLanguages = 2;

}  // namespace jvp1_configure_page

namespace cfp = jvp1_configure_page;

Jvp1ConfigurePage::Jvp1ConfigurePage(Jvp1ConfigurePageLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Configure"), parent),
      m_sheetItems(std::move(links.sheetItems)),
      m_model(std::make_unique<Jvp1ConfigureModel>(this, std::move(links.model))),
      m_identity(kv::appkit::MakeIdentityEdits()),
      m_bumpless(kv::appkit::ConfigureCheck("Bumpless Transfer Enable", "bumplessCheck")),
      m_errorBand(kv::appkit::ConfigureEdit("errorBand")),
      m_time1Enable(kv::appkit::ConfigureCheck("Enable", "time1Check")),
      m_time1(kv::appkit::ConfigureEdit("time1")),
      m_time2Enable(kv::appkit::ConfigureCheck("Enable", "time2Check")),
      m_time2(kv::appkit::ConfigureEdit("time2")),
      m_tightEnable(kv::appkit::ConfigureCheck("Tight Shutoff Below (%)", "tightShutoffCheck")),
      m_tight(kv::appkit::ConfigureEdit("tightShutoff")),
      m_lowerEnable(kv::appkit::ConfigureCheck("Position Lower Limit (%)", "lowerLimitCheck")),
      m_lower(kv::appkit::ConfigureEdit("lowerLimit")),
      m_upperEnable(kv::appkit::ConfigureCheck("Position Upper Limit (%)", "upperLimitCheck")),
      m_upper(kv::appkit::ConfigureEdit("upperLimit")),
      m_nearClosed(kv::appkit::ConfigureEdit("nearClosed")),
      m_language(new QComboBox()),
      m_units(new QComboBox()),
      m_apply(new QPushButton(QStringLiteral("Apply"))) {
    setObjectName(QStringLiteral("configurePage"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_units->setObjectName(QStringLiteral("pressureUnits"));
    m_language->setObjectName(QStringLiteral("language"));
    for (const char* unit : {"psi", "bar", "kPa"}) {
        m_units->addItem(QString::fromUtf8(unit));
    }
    m_floats = {{{m_errorBand, &Jvp1ConfigureValues::errorBand},
                 {m_time1, &Jvp1ConfigureValues::time1},
                 {m_time2, &Jvp1ConfigureValues::time2},
                 {m_nearClosed, &Jvp1ConfigureValues::nearClosed},
                 {m_tight, &Jvp1ConfigureValues::tightShutoff},
                 {m_lower, &Jvp1ConfigureValues::lowerLimit},
                 {m_upper, &Jvp1ConfigureValues::upperLimit}}};
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {kv::appkit::IdentityBox(m_identity), UnitsBox(),
         kv::appkit::RadioGroupBox("Local Buttons", "buttonLock", m_buttonLock,
                                   {"Allow Local Buttons", "Lock out Local Cal-Config",
                                    "Lock out Local Manual", "Lock out all Buttons"})},
        {kv::appkit::RadioGroupBox(
             "Characterization", "characterization", m_characterization,
             {"Linear", "Equal % (50)", "Equal % (30)", "Quick Open", "Custom"}),
         kv::appkit::RadioGroupBox("Air Action", "airAction", m_airAction,
                                   {"Air-to-Open", "Air-to-Close"}),
         kv::appkit::RadioGroupBox("Actuator", "acting", m_acting,
                                   {"Single Acting", "Double Acting"}),
         ActionBox()},
        {ErrorBox(), LimitsBox()},
    };
    m_radios = {{{m_characterization, &Jvp1ConfigureValues::characterization},
                 {m_airAction, &Jvp1ConfigureValues::airAction},
                 {m_acting, &Jvp1ConfigureValues::acting},
                 {m_buttonLock, &Jvp1ConfigureValues::buttonLock},
                 {m_direction, &Jvp1ConfigureValues::direction},
                 {m_fail, &Jvp1ConfigureValues::failChoice}}};
    kv::appkit::LayOutConfigurePage(*this, columns, *m_apply);
    m_apply->setEnabled(false);
    ConnectChanges();
    ConnectChecks();
}

Jvp1ConfigurePage::~Jvp1ConfigurePage() = default;

QGroupBox* Jvp1ConfigurePage::ActionBox() {
    auto* box = new QGroupBox(QStringLiteral("Action"));
    auto* column = new QVBoxLayout(box);
    column->addWidget(kv::appkit::RadioGroupBox(
        "Direct/Reverse", "direction", m_direction,
        {"Direct Acting Instrument", "Hardware Reverse", "Software Reverse"}));
    m_failBox = kv::appkit::RadioGroupBox("I/P Fail Direction", "fail", m_fail,
                                          {"Fail to Low I/P", "Fail to High I/P"});
    column->addWidget(m_failBox);
    column->addWidget(m_bumpless);
    return box;
}

QGroupBox* Jvp1ConfigurePage::ErrorBox() {
    QFormLayout* form = nullptr;
    return kv::appkit::PositionErrorBox(
        m_errorBand,
        {{"Time 1 (sec)", {m_time1Enable, m_time1}}, {"Time 2 (sec)", {m_time2Enable, m_time2}}},
        form);
}

QGroupBox* Jvp1ConfigurePage::LimitsBox() {
    QFormLayout* form = nullptr;
    QGroupBox* box = kv::appkit::PositionLimitsBox(
        {{m_tightEnable, m_tight}, {m_lowerEnable, m_lower}, {m_upperEnable, m_upper}}, form);
    form->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    return box;
}

QGroupBox* Jvp1ConfigurePage::UnitsBox() {
    auto* box = new QGroupBox(QStringLiteral("Language and Units"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Language"), m_language);
    form->addRow(QStringLiteral("Pressure Units"), m_units);
    return box;
}

void Jvp1ConfigurePage::ConnectChanges() {
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded(cfp::kWhere, [this] { m_model->OnFieldChanged(); });
        }
    };
    for (QLineEdit* edit : {m_identity.tag, m_identity.descriptor, m_identity.message,
                            m_identity.date, m_identity.assembly, m_identity.polling, m_errorBand,
                            m_time1, m_time2, m_tight, m_lower, m_upper, m_nearClosed}) {
        connect(edit, &QLineEdit::textChanged, this, changed);
    }
    for (QButtonGroup* group : {m_characterization, m_airAction, m_acting, m_buttonLock, m_fail}) {
        connect(group, &QButtonGroup::idClicked, this, changed);
    }
    connect(m_bumpless, &QCheckBox::clicked, this, changed);
    connect(m_language, &QComboBox::activated, this, changed);
    connect(m_units, &QComboBox::activated, this,
            kv::ui::Guarded(cfp::kWhere, [this] { m_model->OnPressureUnitChanged(); }));
    connect(m_direction, &QButtonGroup::idClicked, this,
            kv::ui::Guarded(cfp::kWhere, [this](int id) {
                if (id == kDirect) {
                    m_model->OnDirect();
                } else {
                    m_model->OnReverse(static_cast<Jvp1Direction>(id));
                }
            }));
    // The Custom radio opens the curve whatever was chosen before.
    connect(m_characterization->button(kCharacterizationCustom), &QAbstractButton::clicked, this,
            kv::ui::Guarded(cfp::kWhere, [this] { OnCustom(); }));
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded(cfp::kWhere, [this] { OnApplyButton(); }));
}

void Jvp1ConfigurePage::ConnectChecks() {
    const std::pair<QCheckBox*, void (Jvp1ConfigureModel::*)()> checks[] = {
        {m_time1Enable, &Jvp1ConfigureModel::OnTime1Enable},
        {m_time2Enable, &Jvp1ConfigureModel::OnTime2Enable},
        {m_tightEnable, &Jvp1ConfigureModel::OnLimitCheck},
        {m_lowerEnable, &Jvp1ConfigureModel::OnLimitCheck},
        {m_upperEnable, &Jvp1ConfigureModel::OnLimitCheck}};
    for (const auto& [box, handler] : checks) {
        connect(box, &QCheckBox::clicked, this,
                kv::ui::Guarded(cfp::kWhere, [this, h = handler] { (m_model.get()->*h)(); }));
    }
}

void Jvp1ConfigurePage::OnInitDialog() {
    const std::string_view names = kv::rc::ProgramText("sHC301");
    for (int i = m_language->count(); i < cfp::kLanguages; ++i) {
        m_language->addItem(QString::fromStdString(
            kv::devframework::TableLine(names, i).value_or(std::to_string(i + 1))));
    }
    kv::ui::RunGuarded(cfp::kWhere, [this] { m_model->OnInitDialog(); });
}

void Jvp1ConfigurePage::OnSetActive() {
    m_model->OnSetActive();
}

bool Jvp1ConfigurePage::OnKillActive() {
    bool leave = true;
    kv::ui::RunGuarded(cfp::kWhere, [&] { leave = m_model->OnKillActive(); });
    return leave;
}

void Jvp1ConfigurePage::OnApplyButton() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    (void)kv::ui::RunGuarded(cfp::kWhere, [this] { (void)m_model->OnApply(); });
    QApplication::restoreOverrideCursor();
}

void Jvp1ConfigurePage::OnCustom() {
    if (!m_model->ReadValues()) {
        return;
    }
    (void)RunJvp1CustomCharacterization(m_model->Values().custom, true, this);
    m_model->AfterCustomCurve();
}

void Jvp1ConfigurePage::OnCustomLinearization() {
    if (!m_model->ReadValues() || !RunJvp1LeverCalculator(m_model->Values().custom, this)) {
        return;
    }
    (void)RunJvp1CustomCharacterization(m_model->Values().custom, true, this);
    m_model->ChooseCustomCharacterization();
}

void Jvp1ConfigurePage::BuildConfigureMenu(QMenu& menu) {
    QAction* action = menu.addAction(kv::appkit::ProgramQText("sCL5_45"));
    action->setObjectName(QStringLiteral("command%1").arg(kCmdCustomLinearization));
    action->setEnabled(
        m_model->IsCommandEnabled(kCmdCustomLinearization, kv::appkit::DetachedTrend() != nullptr));
    connect(action, &QAction::triggered, this,
            kv::ui::Guarded(cfp::kWhere, [this] { OnCustomLinearization(); }));
    menu.addSeparator();
    if (m_sheetItems) {
        m_sheetItems(menu);
    }
}

void Jvp1ConfigurePage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildConfigureMenu(menu);
    // Right-aligned at the click point.
    menu.exec(event->globalPos() - QPoint(menu.sizeHint().width(), 0));
}

std::optional<Jvp1ConfigureValues> Jvp1ConfigurePage::ReadValues(
    const Jvp1ConfigureValues& values) {
    return Parse(values, true);
}

std::optional<Jvp1ConfigureValues> Jvp1ConfigurePage::PeekValues(
    const Jvp1ConfigureValues& values) {
    return Parse(values, false);
}

std::optional<Jvp1ConfigureValues> Jvp1ConfigurePage::Parse(const Jvp1ConfigureValues& values,
                                                            bool report) {
    Jvp1ConfigureValues v = values;
    std::vector<kv::appkit::NumberEdit> edits;
    for (const FloatField& field : m_floats) {
        edits.push_back({field.edit, &(v.*field.member)});
    }
    edits.push_back({m_identity.polling, nullptr, &v.pollingAddress});
    edits.push_back({m_identity.assembly, nullptr, nullptr, &v.assembly});
    const char* message = nullptr;
    if (QLineEdit* refused = kv::appkit::ReadNumberEdits(edits, message)) {
        if (report) {
            kv::appkit::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    kv::appkit::ReadIdentityTexts(m_identity, v);
    for (const RadioField& radio : m_radios) {
        v.*radio.member = kv::appkit::CheckedRadioOr(*radio.group, v.*radio.member);
    }
    v.bumpless = m_bumpless->isChecked();
    v.time1Enable = m_time1Enable->isChecked();
    v.time2Enable = m_time2Enable->isChecked();
    v.tightShutoffEnable = m_tightEnable->isChecked();
    v.lowerLimitEnable = m_lowerEnable->isChecked();
    v.upperLimitEnable = m_upperEnable->isChecked();
    v.language = m_language->currentIndex();
    v.pressureUnit = m_units->currentText().toStdString();
    return v;
}

void Jvp1ConfigurePage::ShowPressureUnit(const std::string& unit) {
    while (m_units->count() > cfp::kBaseUnits) {
        m_units->removeItem(m_units->count() - 1);
    }
    const QString text = QString::fromStdString(unit);
    if (m_units->findText(text) < 0) {
        m_units->addItem(text);
    }
    m_units->setCurrentIndex(m_units->findText(text));
}

void Jvp1ConfigurePage::ShowValues(const Jvp1ConfigureValues& v, const Jvp1ConfigureShown& shown) {
    m_showing = true;
    for (const FloatField& field : m_floats) {
        field.edit->setText(kv::appkit::ConfigureFloatText(v.*field.member));
    }
    kv::appkit::ShowIdentity(m_identity, v);
    for (const RadioField& radio : m_radios) {
        kv::appkit::CheckRadio(*radio.group, v.*radio.member);
    }
    const std::pair<QCheckBox*, bool> checks[] = {{m_bumpless, v.bumpless},
                                                  {m_time1Enable, v.time1Enable},
                                                  {m_time2Enable, v.time1Enable && v.time2Enable},
                                                  {m_tightEnable, v.tightShutoffEnable},
                                                  {m_lowerEnable, v.lowerLimitEnable},
                                                  {m_upperEnable, v.upperLimitEnable}};
    for (const auto& [box, on] : checks) {
        box->setChecked(on);
    }
    const std::pair<QWidget*, bool> visible[] = {
        {m_time1, shown.time1},      {m_time2, shown.time2},      {m_tight, shown.tightShutoff},
        {m_lower, shown.lowerLimit}, {m_upper, shown.upperLimit}, {m_failBox, shown.failChoice}};
    for (const auto& [widget, on] : visible) {
        widget->setVisible(on);
    }
    ShowPressureUnit(v.pressureUnit);
    m_language->setCurrentIndex(v.language < m_language->count() ? v.language : -1);
    m_showing = false;
}

void Jvp1ConfigurePage::EnableControls(const Jvp1ConfigureEnabling& e) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_identity.tag, m_identity.descriptor, m_identity.message, m_identity.date,
             m_identity.assembly, m_errorBand, m_time1Enable, m_time1, m_time2Enable, m_time2,
             m_tightEnable, m_tight, m_lowerEnable, m_lower, m_upperEnable, m_upper, m_nearClosed,
             m_language, m_units}) {
        widget->setEnabled(e.edits);
    }
    for (const RadioField& radio : m_radios) {
        for (QAbstractButton* button : radio.group->buttons()) {
            button->setEnabled(e.edits);
        }
    }
    m_bumpless->setEnabled(e.bumpless);
    m_identity.polling->setEnabled(e.pollingAddress);
    m_apply->setEnabled(e.apply);
}

void Jvp1ConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

}  // namespace kv::jvp
