#include "configure/Jvp2ConfigurePage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/CCustomCharDlg.h"
#include "dialogs/Jvp2Dialogs.h"
#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "positioner/ConfigurePageParts.h"
#include "positioner/MonitorPageParts.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2Globals.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2 {

namespace jvp2_configure_page {

constexpr char kWhere[] = "Configure";

constexpr int kMenuSeparator = 0;
struct ConfigureMenuEntry {
    int id;
    const char* symbol;
};
constexpr ConfigureMenuEntry kConfigureMenu[] = {
    {kCmdCustomLinearization, "sCL5_45"},
    {kMenuSeparator, nullptr},
    {kCmdConfigureDetachTrend, "sCL5_28"},
    {kCmdConfigureHelp, "sCL5_23"},
};

}  // namespace jvp2_configure_page

namespace cp = jvp2_configure_page;

Jvp2ConfigurePage::Jvp2ConfigurePage(Jvp2ConfigureLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Configure"), parent),
      m_model(std::make_unique<Jvp2ConfigureModel>(this, std::move(links))),
      m_identity(kv::appkit::MakeIdentityEdits()),
      m_bumpless(kv::appkit::ConfigureCheck("Bumpless Transfer Enable", "bumplessCheck")),
      m_transferTime(kv::appkit::ConfigureEdit("transferTime")),
      m_transferLabel(new QLabel(QStringLiteral("Transfer Time\n(sec/100%)"))),
      m_autoRezero(kv::appkit::ConfigureCheck("Automatic Pressure Rezero", "autoRezeroCheck")),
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
      m_unitsLabel(new QLabel(QStringLiteral("Pressure Units"))),
      m_units(new QComboBox()),
      m_noSwitch(new QLabel()),
      m_switchFunction(new QComboBox()),
      m_switchValue(kv::appkit::ConfigureEdit("switchValue")),
      m_switchValueLabel(new QLabel(QStringLiteral("Value (%)"))),
      m_apply(new QPushButton(QStringLiteral("Apply"))) {
    setObjectName(QStringLiteral("configurePage"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_units->setObjectName(QStringLiteral("pressureUnits"));
    m_language->setObjectName(QStringLiteral("language"));
    m_switchFunction->setObjectName(QStringLiteral("switchFunction"));
    m_noSwitch->setObjectName(QStringLiteral("noSwitchText"));
    for (const char* unit : {"psi", "bar", "kPa"}) {
        m_units->addItem(QString::fromUtf8(unit));
    }
    m_language->addItems({QStringLiteral("1. English"), QStringLiteral("2. French")});
    m_switchFunction->addItems(
        {QStringLiteral("0. Always Normal Position"), QStringLiteral("1. Failsafe"),
         QStringLiteral("2. Reset"), QStringLiteral("3. Position Error"),
         QStringLiteral("4. Tight Shutoff Active"), QStringLiteral("5. Position Low Limit"),
         QStringLiteral("6. Position Upper Limit"), QStringLiteral("7. Manual Mode")});
    m_floats = {{{m_errorBand, &Jvp2ConfigureValues::errorBand},
                 {m_time1, &Jvp2ConfigureValues::time1},
                 {m_time2, &Jvp2ConfigureValues::time2},
                 {m_nearClosed, &Jvp2ConfigureValues::nearClosed},
                 {m_tight, &Jvp2ConfigureValues::tightShutoff},
                 {m_lower, &Jvp2ConfigureValues::lowerLimit},
                 {m_upper, &Jvp2ConfigureValues::upperLimit}}};
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {kv::appkit::IdentityBox(m_identity),
         kv::appkit::RadioGroupBox("Actuator", "acting", m_acting,
                                   {"Single Acting", "Double Acting"}),
         kv::appkit::RadioGroupBox("Air Action", "airAction", m_airAction,
                                   {"Air-to-Open", "Air-to-Close"})},
        {kv::appkit::RadioGroupBox(
             "Characterization", "characterization", m_characterization,
             {"Linear", "Equal % (30)", "Equal % (50)", "Quick Open", "Custom", "Kelprox %"}),
         kv::appkit::RadioGroupBox("Local Buttons", "buttonLock", m_buttonLock,
                                   {"Allow Local Buttons", "Lock out Local Cal-Config",
                                    "Lock out Local Manual", "Lock out all Buttons"}),
         TransferBox()},
        {ErrorBox(), LimitsBox(), UnitsBox(), SwitchBox()},
    };
    kv::appkit::LayOutConfigurePage(*this, columns, *m_apply);
    // The template keeps the rezero choice hidden; its state still travels in "ConfigFlags2".
    m_autoRezero->setVisible(false);
    m_apply->setEnabled(false);
    ConnectChanges();
    ConnectChecks();
}

Jvp2ConfigurePage::~Jvp2ConfigurePage() = default;

QGroupBox* Jvp2ConfigurePage::TransferBox() {
    auto* box = new QGroupBox(QStringLiteral("Bumpless Transfer"));
    auto* form = new QFormLayout(box);
    form->addRow(m_bumpless);
    form->addRow(m_transferLabel, m_transferTime);
    form->addRow(m_autoRezero);
    return box;
}

QGroupBox* Jvp2ConfigurePage::ErrorBox() {
    QFormLayout* form = nullptr;
    return kv::appkit::PositionErrorBox(
        m_errorBand,
        {{"Time 1 (s)", {m_time1Enable, m_time1}}, {"Time 2 (s)", {m_time2Enable, m_time2}}}, form);
}

QGroupBox* Jvp2ConfigurePage::LimitsBox() {
    QFormLayout* form = nullptr;
    QGroupBox* box = kv::appkit::PositionLimitsBox(
        {{m_tightEnable, m_tight}, {m_lowerEnable, m_lower}, {m_upperEnable, m_upper}}, form);
    form->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    return box;
}

QGroupBox* Jvp2ConfigurePage::UnitsBox() {
    auto* box = new QGroupBox(QStringLiteral("Language and Units"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Language"), m_language);
    form->addRow(m_unitsLabel, m_units);
    return box;
}

QGroupBox* Jvp2ConfigurePage::SwitchBox() {
    m_switchBox = new QGroupBox(QStringLiteral("Output Switch"));
    m_switchBox->setObjectName(QStringLiteral("switchFrame"));
    auto* outer = new QVBoxLayout(m_switchBox);
    m_noSwitch->setWordWrap(true);
    outer->addWidget(m_noSwitch);
    m_switchControls = new QWidget();
    auto* form = new QFormLayout(m_switchControls);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Function"), m_switchFunction);
    m_switchNormally = new QButtonGroup(m_switchBox);
    auto* normally = new QHBoxLayout();
    int id = 0;
    for (const char* text : {"Closed", "Open"}) {
        auto* radio = new QRadioButton(QString::fromUtf8(text));
        radio->setObjectName(QStringLiteral("switchNormally%1").arg(id));
        m_switchNormally->addButton(radio, id++);
        normally->addWidget(radio);
    }
    form->addRow(QStringLiteral("Normally"), normally);
    form->addRow(m_switchValueLabel, m_switchValue);
    outer->addWidget(m_switchControls);
    return m_switchBox;
}

void Jvp2ConfigurePage::ConnectChanges() {
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded(cp::kWhere, [this] { m_model->OnFieldChanged(); });
        }
    };
    for (QLineEdit* edit :
         {m_identity.tag, m_identity.descriptor, m_identity.message, m_identity.date,
          m_identity.assembly, m_identity.polling, m_transferTime, m_errorBand, m_time1, m_time2,
          m_tight, m_lower, m_upper, m_nearClosed, m_switchValue}) {
        connect(edit, &QLineEdit::textChanged, this, changed);
    }
    for (QButtonGroup* group :
         {m_characterization, m_airAction, m_acting, m_buttonLock, m_switchNormally}) {
        connect(group, &QButtonGroup::idClicked, this, changed);
    }
    connect(m_autoRezero, &QCheckBox::clicked, this, changed);
    for (QComboBox* combo : {m_units, m_language}) {
        connect(combo, &QComboBox::activated, this, changed);
    }
    connect(m_switchFunction, &QComboBox::activated, this, [this] {
        kv::ui::RunGuarded(cp::kWhere, [this] { m_model->OnSwitchFunctionChanged(); });
    });
    // The Custom radio opens the curve whatever was chosen before.
    connect(m_characterization->button(kCustomCharacterization), &QAbstractButton::clicked, this,
            kv::ui::Guarded(cp::kWhere, [this] { OnCustom(); }));
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded(cp::kWhere, [this] { OnApplyButton(); }));
}

void Jvp2ConfigurePage::ConnectChecks() {
    const std::pair<QCheckBox*, void (Jvp2ConfigureModel::*)()> checks[] = {
        {m_bumpless, &Jvp2ConfigureModel::OnBumplessTransferEnable},
        {m_time1Enable, &Jvp2ConfigureModel::OnTime1Enable},
        {m_time2Enable, &Jvp2ConfigureModel::OnTime2Enable},
        {m_tightEnable, &Jvp2ConfigureModel::OnLimitCheck},
        {m_lowerEnable, &Jvp2ConfigureModel::OnLimitCheck},
        {m_upperEnable, &Jvp2ConfigureModel::OnLimitCheck}};
    for (const auto& [box, handler] : checks) {
        connect(box, &QCheckBox::clicked, this,
                kv::ui::Guarded(cp::kWhere, [this, h = handler] { (m_model.get()->*h)(); }));
    }
}

void Jvp2ConfigurePage::OnInitDialog() {
    kv::ui::RunGuarded(cp::kWhere, [this] { m_model->OnInitDialog(); });
    m_noSwitch->setText(kv::appkit::ProgramQText("sHC312a").trimmed());
}

bool Jvp2ConfigurePage::OnKillActive() {
    bool leave = true;
    kv::ui::RunGuarded(cp::kWhere, [&] { leave = m_model->OnKillActive(); });
    return leave;
}

void Jvp2ConfigurePage::OnApplyButton() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    (void)kv::ui::RunGuarded(cp::kWhere, [this] { m_model->OnApply(); });
    QApplication::restoreOverrideCursor();
}

void Jvp2ConfigurePage::RunCurveEditor() {
    kv::appkit::CustomCharOptions options;
    options.saveQuestion = kSaveCurveQuestion;
    // A refused 172 has had the server's box; the curve then stays a change for Apply.
    options.afterSave = [](const kv::appkit::CustomCurve& saved) {
        (void)Jvp2ConfigureModel::SaveCustomCurve(saved);
    };
    kv::appkit::CCustomCharDlg dialog(m_model->Values().custom, this, std::move(options));
    dialog.readOnly = false;
    (void)dialog.DoModal();
}

void Jvp2ConfigurePage::OnCustom() {
    if (!Jvp2ConfigureModel::CustomCurveAllowed() || !m_model->ReadValues()) {
        return;
    }
    RunCurveEditor();
    m_model->OnFieldChanged();
}

void Jvp2ConfigurePage::OnCustomLinearization() {
    if (!m_model->ReadValues() || !RunLeverCalculator(m_model->Values().custom, this)) {
        return;
    }
    RunCurveEditor();
    m_model->ChooseCustomCharacterization();
}

void Jvp2ConfigurePage::OnCommand(int id) {
    if (id == kCmdCustomLinearization) {
        kv::ui::RunGuarded(cp::kWhere, [this] { OnCustomLinearization(); });
        return;
    }
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    if (sheet == nullptr) {
        return;
    }
    kv::ui::RunGuarded(cp::kWhere, [&] {
        if (id == kCmdConfigureDetachTrend) {
            sheet->DetachTrend();
        } else if (id == kCmdConfigureHelp) {
            sheet->ShowSheetHelp();
        }
    });
}

void Jvp2ConfigurePage::BuildConfigureMenu(QMenu& menu) {
    const bool detached = kv::appkit::DetachedTrend() != nullptr;
    for (const cp::ConfigureMenuEntry& entry : cp::kConfigureMenu) {
        if (entry.id == cp::kMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(kv::appkit::ProgramQText(entry.symbol));
        action->setObjectName(QStringLiteral("configure%1").arg(entry.id));
        action->setEnabled(m_model->IsCommandEnabled(entry.id, detached));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void Jvp2ConfigurePage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildConfigureMenu(menu);
    menu.exec(event->globalPos());
}

std::optional<Jvp2ConfigureValues> Jvp2ConfigurePage::ReadValues(
    const Jvp2ConfigureValues& values) {
    return Parse(values, true);
}

std::optional<Jvp2ConfigureValues> Jvp2ConfigurePage::PeekValues(
    const Jvp2ConfigureValues& values) {
    return Parse(values, false);
}

std::optional<Jvp2ConfigureValues> Jvp2ConfigurePage::Parse(const Jvp2ConfigureValues& values,
                                                            bool report) {
    Jvp2ConfigureValues v = values;
    std::vector<kv::appkit::NumberEdit> edits;
    for (const FloatField& field : m_floats) {
        edits.push_back({field.edit, &(v.*field.member)});
    }
    edits.push_back({m_switchValue, &v.switches[0].value});
    edits.push_back({m_identity.polling, nullptr, &v.pollingAddress});
    edits.push_back({m_transferTime, nullptr, &v.transferTime});
    edits.push_back({m_identity.assembly, nullptr, nullptr, &v.assembly});
    const char* message = nullptr;
    if (QLineEdit* refused = kv::appkit::ReadNumberEdits(edits, message)) {
        if (report) {
            kv::appkit::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    kv::appkit::ReadIdentityTexts(m_identity, v);
    v.characterization = kv::appkit::CheckedRadioOr(*m_characterization, v.characterization);
    v.airAction = kv::appkit::CheckedRadioOr(*m_airAction, v.airAction);
    v.acting = kv::appkit::CheckedRadioOr(*m_acting, v.acting);
    v.buttonLock = kv::appkit::CheckedRadioOr(*m_buttonLock, v.buttonLock);
    v.bumpless = m_bumpless->isChecked();
    v.autoRezero = m_autoRezero->isChecked();
    v.time1Enable = m_time1Enable->isChecked();
    v.time2Enable = m_time2Enable->isChecked();
    v.tightShutoffEnable = m_tightEnable->isChecked();
    v.lowerLimitEnable = m_lowerEnable->isChecked();
    v.upperLimitEnable = m_upperEnable->isChecked();
    v.language = std::max(m_language->currentIndex(), 0);
    if (!m_units->isHidden()) {
        v.pressureUnit = m_units->currentText().toStdString();
    }
    if (!m_switchControls->isHidden() && m_switchFunction->currentIndex() >= 0) {
        v.switches[0].function = m_switchFunction->currentIndex();
        v.switches[0].functionText = m_switchFunction->currentText().toStdString();
        v.switches[0].normally =
            kv::appkit::CheckedRadioOr(*m_switchNormally, v.switches[0].normally);
    }
    return v;
}

void Jvp2ConfigurePage::ShowValues(const Jvp2ConfigureValues& v, const Jvp2ConfigureShown& shown) {
    m_showing = true;
    for (const FloatField& field : m_floats) {
        field.edit->setText(kv::appkit::ConfigureFloatText(v.*field.member));
    }
    m_switchValue->setText(kv::appkit::ConfigureFloatText(v.switches[0].value));
    kv::appkit::ShowIdentity(m_identity, v);
    m_transferTime->setText(QString::number(v.transferTime));
    const std::pair<QButtonGroup*, int> radios[] = {{m_characterization, v.characterization},
                                                    {m_airAction, v.airAction},
                                                    {m_acting, v.acting},
                                                    {m_buttonLock, v.buttonLock},
                                                    {m_switchNormally, v.switches[0].normally}};
    for (const auto& [group, id] : radios) {
        kv::appkit::CheckRadio(*group, id);
    }
    const std::pair<QCheckBox*, bool> checks[] = {{m_bumpless, v.bumpless},
                                                  {m_autoRezero, v.autoRezero},
                                                  {m_time1Enable, v.time1Enable},
                                                  {m_time2Enable, v.time1Enable && v.time2Enable},
                                                  {m_tightEnable, v.tightShutoffEnable},
                                                  {m_lowerEnable, v.lowerLimitEnable},
                                                  {m_upperEnable, v.upperLimitEnable}};
    for (const auto& [box, on] : checks) {
        box->setChecked(on);
    }
    const std::pair<QWidget*, bool> visible[] = {{m_transferTime, shown.transferTime},
                                                 {m_transferLabel, shown.transferTime},
                                                 {m_time1, shown.time1},
                                                 {m_time2, shown.time2},
                                                 {m_tight, shown.tightShutoff},
                                                 {m_lower, shown.lowerLimit},
                                                 {m_upper, shown.upperLimit},
                                                 {m_switchControls, shown.switch1},
                                                 {m_noSwitch, !shown.switch1},
                                                 {m_switchValue, shown.switch1Value},
                                                 {m_switchValueLabel, shown.switch1Value},
                                                 {m_units, shown.pressureUnits},
                                                 {m_unitsLabel, shown.pressureUnits}};
    for (const auto& [widget, on] : visible) {
        widget->setVisible(on);
    }
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(v.pressureUnit)));
    m_language->setCurrentIndex(v.language);
    m_switchFunction->setCurrentIndex(
        v.switches[0].function < m_switchFunction->count() ? v.switches[0].function : -1);
    m_showing = false;
}

void Jvp2ConfigurePage::EnableControls(const Jvp2ConfigureEnabling& e) {
    for (QWidget* widget : std::initializer_list<QWidget*>{m_identity.tag,
                                                           m_identity.descriptor,
                                                           m_identity.message,
                                                           m_identity.date,
                                                           m_identity.assembly,
                                                           m_errorBand,
                                                           m_time1Enable,
                                                           m_time1,
                                                           m_time2Enable,
                                                           m_time2,
                                                           m_tightEnable,
                                                           m_tight,
                                                           m_lowerEnable,
                                                           m_lower,
                                                           m_upperEnable,
                                                           m_upper,
                                                           m_nearClosed,
                                                           m_language,
                                                           m_units,
                                                           m_switchFunction,
                                                           m_switchValue,
                                                           m_autoRezero}) {
        widget->setEnabled(e.edits);
    }
    for (QButtonGroup* group :
         {m_characterization, m_airAction, m_acting, m_buttonLock, m_switchNormally}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(e.edits);
        }
    }
    m_characterization->button(kCustomCharacterization)->setEnabled(e.customRadio);
    m_acting->button(1)->setEnabled(e.doubleActing);
    m_bumpless->setEnabled(e.bumpless);
    m_transferTime->setEnabled(e.bumpless);
    m_identity.polling->setEnabled(e.pollingAddress);
    m_apply->setEnabled(e.apply);
}

void Jvp2ConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

}  // namespace kv::jvp2
