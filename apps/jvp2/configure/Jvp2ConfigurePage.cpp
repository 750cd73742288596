/*
 * Builds the widgets of the Configure page and carries values between them and the model. The
 * constructor creates the boxes, records in m_bindings which control belongs to which value, and
 * connects the signals last. A user's change then goes to a model method, and the model works on
 * the widgets through the view functions Parse, ShowValues, EnableControls and EnableApply. The
 * switch, the units and the language are handled by hand in both Parse and ShowValues, so a change
 * to one of these usually needs its counterpart in the other.
 */
#include "configure/Jvp2ConfigurePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/CCustomCharDlg.h"
#include "dialogs/Jvp2Dialogs.h"
#include "positioner/ConfigurePageParts.h"
#include "positioner/MonitorPageParts.h"
#include "startup/Jvp2Globals.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp2 {

namespace jvp2_configure_page {

constexpr kv::appkit::ConfigureMenuEntry kConfigureMenu[] = {
    {kCmdCustomLinearization, "sCL5_45"},
    {0, nullptr},
    {kCmdConfigureDetachTrend, "sCL5_28"},
    {kCmdConfigureHelp, "sCL5_23"},
};

// Called from the constructor's initializer list before the base class exists, so it must not
// depend on the page object.
kv::appkit::ConfigurePageOptions PageOptions() {
    kv::appkit::ConfigurePageOptions options;
    options.transferLabel = "Transfer Time\n(sec/100%)";
    return options;
}

}  // namespace jvp2_configure_page

namespace cp = jvp2_configure_page;

// Members are built in the header's order, so the model receives the page as its view before the
// switch widgets exist. The model's constructor must therefore not call the view.
Jvp2ConfigurePage::Jvp2ConfigurePage(Jvp2ConfigureLinks links, QWidget* parent)
    : kv::appkit::PositionerConfigurePage(cp::PageOptions(), parent),
      m_model(std::make_unique<Jvp2ConfigureModel>(this, std::move(links))),
      m_autoRezero(kv::appkit::ConfigureCheck("Automatic Pressure Rezero", "autoRezeroCheck")),
      m_noSwitch(new QLabel()),
      m_switchFunction(new QComboBox()),
      m_switchValue(kv::appkit::ConfigureEdit("switchValue")),
      m_switchValueLabel(new QLabel(QStringLiteral("Value (%)"))) {
    m_switchFunction->setObjectName(QStringLiteral("switchFunction"));
    m_noSwitch->setObjectName(QStringLiteral("noSwitchText"));
    m_language->addItems({QStringLiteral("1. English"), QStringLiteral("2. French")});
    // The order of the items is the encoding: Parse stores the index as the switch function, while
    // the checks read the number that opens the text. Both must agree, as with item 5,
    // kSwitchLowLimit, and item 6, kSwitchHighLimit.
    m_switchFunction->addItems(
        {QStringLiteral("0. Always Normal Position"), QStringLiteral("1. Failsafe"),
         QStringLiteral("2. Reset"), QStringLiteral("3. Position Error"),
         QStringLiteral("4. Tight Shutoff Active"), QStringLiteral("5. Position Low Limit"),
         QStringLiteral("6. Position Upper Limit"), QStringLiteral("7. Manual Mode")});
    QFormLayout* errorForm = nullptr;
    QFormLayout* limitsForm = nullptr;
    // Evaluating this list builds the boxes. LimitsBox sets limitsForm, used just below, and
    // SwitchBox creates m_switchNormally and m_switchControls, so the list has to come before the
    // bindings and the connections. "Custom" must stay the fifth name, because its radio is looked
    // up by id kCustomCharacterization, which is 4.
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {kv::appkit::IdentityBox(m_identity), ActingBox(), AirActionBox()},
        {CharacterizationBox(
             {"Linear", "Equal % (30)", "Equal % (50)", "Quick Open", "Custom", "Kelprox %"}),
         LocalButtonsBox(), TransferBox(m_autoRezero)},
        {ErrorBox("s", errorForm), LimitsBox(limitsForm), UnitsBox("Language and Units", false),
         SwitchBox()},
    };
    limitsForm->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    using V = Jvp2ConfigureValues;
    m_bindings = EntryBindings<V>();
    m_bindings.wholes = {{m_transferTime, &V::transferTime}};
    m_bindings.radios = {{m_characterization, &V::characterization},
                         {m_airAction, &V::airAction},
                         {m_acting, &V::acting},
                         {m_buttonLock, &V::buttonLock}};
    // Added to the list, not assigned like the wholes and radios above, so that check boxes
    // already bound by EntryBindings stay bound.
    m_bindings.checks.push_back({m_autoRezero, &V::autoRezero});
    kv::appkit::LayOutConfigurePage(*this, columns, *m_apply);
    // The template keeps the rezero choice hidden; its state still travels in "ConfigFlags2".
    m_autoRezero->setVisible(false);
    m_apply->setEnabled(false);
    // Connected last: it needs the button groups and switch controls made above, and nothing set
    // during construction can reach the model.
    ConnectChanges();
}

Jvp2ConfigurePage::~Jvp2ConfigurePage() = default;

// Puts the "not installed" text and a container with the real controls in one box, so that
// ShowValues can swap them by hiding one. The radio ids follow the order of the texts, 0 Closed
// and 1 Open, which is the encoding of Jvp2SwitchValues::normally.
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

// Plain entries only report a change, while check boxes that other controls depend on go to their
// own model method; the three limit boxes share one. The lambdas refer to the model itself, which
// m_model owns as long as the page lives.
void Jvp2ConfigurePage::ConnectChanges() {
    Jvp2ConfigureModel& model = *m_model;
    ConnectEntries([&model] { model.OnFieldChanged(); }, {m_switchValue},
                   {m_characterization, m_airAction, m_acting, m_buttonLock, m_switchNormally},
                   {m_autoRezero, m_units, m_language},
                   {{m_bumpless, [&model] { model.OnBumplessTransferEnable(); }},
                    {m_time1Enable, [&model] { model.OnTime1Enable(); }},
                    {m_time2Enable, [&model] { model.OnTime2Enable(); }},
                    {m_tightEnable, [&model] { model.OnLimitCheck(); }},
                    {m_lowerEnable, [&model] { model.OnLimitCheck(); }},
                    {m_upperEnable, [&model] { model.OnLimitCheck(); }}});
    // QComboBox emits activated only for a user's choice, so setting the index in ShowValues does
    // not come back here.
    connect(m_switchFunction, &QComboBox::activated, this,
            [this] { RunGuardedHere([this] { m_model->OnSwitchFunctionChanged(); }); });
    // The Custom radio opens the curve whatever was chosen before.
    ConnectButton(m_characterization->button(kCustomCharacterization), [this] { OnCustom(); });
    ConnectButton(m_apply, [this] { OnApplyButton(); });
}

void Jvp2ConfigurePage::OnInitDialog() {
    RunGuardedHere([this] { m_model->OnInitDialog(); });
    m_noSwitch->setText(kv::appkit::ProgramQText("sHC312a").trimmed());
}

bool Jvp2ConfigurePage::OnKillActive() {
    return LeaveGuarded([this] { return m_model->OnKillActive(); });
}

void Jvp2ConfigurePage::OnApplyButton() {
    RunWithWaitCursor([this] { m_model->OnApply(); });
}

// Modal, so it returns once the editor is closed. The dialog's result is not needed, because both
// callers report a change to the model afterwards in either case.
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

// The radio has already selected Custom, so reporting a change is enough at the end. Where the
// options rule the curve out, the entries are not even read; where they cannot be read, the editor
// stays closed.
void Jvp2ConfigurePage::OnCustom() {
    if (!Jvp2ConfigureModel::CustomCurveAllowed() || !m_model->ReadValues()) {
        return;
    }
    RunCurveEditor();
    m_model->OnFieldChanged();
}

// Starts from the menu with any characterization selected, so it has to choose Custom itself at
// the end. A false result from the lever calculator stops before that and leaves the
// characterization as it was.
void Jvp2ConfigurePage::OnCustomLinearization() {
    if (!m_model->ReadValues() || !RunLeverCalculator(m_model->Values().custom, this)) {
        return;
    }
    RunCurveEditor();
    m_model->ChooseCustomCharacterization();
}

void Jvp2ConfigurePage::OnCommand(int id) {
    if (id == kCmdCustomLinearization) {
        RunGuardedHere([this] { OnCustomLinearization(); });
        return;
    }
    (void)RunSheetCommand(id);
}

void Jvp2ConfigurePage::BuildConfigureMenu(QMenu& menu) {
    // Taken once, so that the entries of one menu are judged by the same state.
    const bool detached = kv::appkit::DetachedTrend() != nullptr;
    AddMenuEntries(menu, cp::kConfigureMenu, true,
                   [this, detached](int id) { return m_model->IsCommandEnabled(id, detached); });
}

// Lays the page's entries over `values`: a field whose control is hidden or has no selection
// mostly keeps what the caller passed in. When ReadEntries gives nothing, its empty result is
// passed on at once.
std::optional<Jvp2ConfigureValues> Jvp2ConfigurePage::Parse(const Jvp2ConfigureValues& values,
                                                            bool report) {
    std::optional<Jvp2ConfigureValues> v =
        ReadEntries(m_bindings, values, report, kProgramTitle,
                    [this](Jvp2ConfigureValues& read, std::vector<kv::appkit::NumberEdit>& edits) {
                        edits.push_back({m_switchValue, &read.switches[0].value});
                    });
    if (!v) {
        return v;
    }
    // With nothing selected the index is -1, which is read as 0, the first language.
    v->language = std::max(m_language->currentIndex(), 0);
    // isHidden tells only whether the widget itself was hidden. isVisible would also be false
    // while the whole page is covered by another, and the entries would then be skipped.
    if (!m_units->isHidden()) {
        v->pressureUnit = m_units->currentText().toStdString();
    }
    // A stored function beyond the list, such as 9, has no selection (-1), so the block is skipped
    // and the 9 survives a read of the page.
    if (!m_switchControls->isHidden() && m_switchFunction->currentIndex() >= 0) {
        Jvp2SwitchValues& first = v->switches[0];
        first.function = m_switchFunction->currentIndex();
        first.functionText = m_switchFunction->currentText().toStdString();
        first.normally = kv::appkit::CheckedRadioOr(*m_switchNormally, first.normally);
    }
    return v;
}

void Jvp2ConfigurePage::ShowValues(const Jvp2ConfigureValues& v, const Jvp2ConfigureShown& shown) {
    // setText and setChecked emit change signals just as a user's edit does; the flag marks them
    // as the page's own. Leaving the function early would keep it raised.
    m_showing = true;
    ShowEntries(m_bindings, v);
    m_switchValue->setText(kv::appkit::ConfigureFloatText(v.switches[0].value));
    kv::appkit::CheckRadio(*m_switchNormally, v.switches[0].normally);
    // Has to follow ShowEntries, to have the last word on the box: time1Enable false with
    // time2Enable true ends unticked.
    m_time2Enable->setChecked(v.time1Enable && v.time2Enable);
    // Hiding also steers Parse, which leaves the unit alone while m_units is hidden and the switch
    // function while m_switchControls is.
    ShowWidgets({{m_transferTime, shown.transferTime},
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
                 {m_unitsLabel, shown.pressureUnits}});
    // findText gives -1 for a unit the list lacks, which shows a blank instead of a wrong unit.
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(v.pressureUnit)));
    m_language->setCurrentIndex(v.language);
    m_switchFunction->setCurrentIndex(
        v.switches[0].function < m_switchFunction->count() ? v.switches[0].function : -1);
    m_showing = false;
}

// The two single buttons come after EnableEntries, which receives their whole groups; in the other
// order the group's state could overwrite theirs.
void Jvp2ConfigurePage::EnableControls(const Jvp2ConfigureEnabling& e) {
    EnableEntries(e.edits, e.bumpless, e.pollingAddress, e.apply,
                  {m_switchFunction, m_switchValue, m_autoRezero},
                  {m_characterization, m_airAction, m_acting, m_buttonLock, m_switchNormally});
    m_characterization->button(kCustomCharacterization)->setEnabled(e.customRadio);
    m_acting->button(1)->setEnabled(e.doubleActing);
}

void Jvp2ConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

}  // namespace kv::jvp2
