/*
 * Qt side of the Configure page: it builds the widgets, passes user actions to the model and
 * carries out what the model asks through the view interface. Values travel both ways through one
 * binding table: Parse reads the widgets into a values struct, and ShowValues writes one back and
 * shows or hides the dependent controls. Handlers don't decide about the entries themselves; they
 * call the model, which answers through ShowValues, EnableControls and EnableApply. The curve
 * dialogs edit the model's own curve in place, so the entries are read into the model before a
 * dialog opens.
 */
#include "configure/Jvp1ConfigurePage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "configure/Jvp1CurveDialogs.h"
#include "helpers/TextTable.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/MonitorPageParts.h"
#include "startup/Jvp1Globals.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp {

namespace jvp1_configure_page {

// ShowPressureUnit treats every combo index from this one up as the extra entry, so it must equal
// the number of units the box is built with.
constexpr int kBaseUnits = 3;  // psi, bar, kPa; a fourth entry shows another unit of the device
constexpr int kLanguages = 2;
constexpr kv::appkit::ConfigureMenuEntry kMenu[] = {{kCmdCustomLinearization, "sCL5_45"},
                                                    {0, nullptr}};

kv::appkit::ConfigurePageOptions PageOptions() {
    kv::appkit::ConfigurePageOptions options;
    options.menuLeftOfClick = true;
    options.actionPrefix = "command";
    return options;
}

}  // namespace jvp1_configure_page

namespace cfp = jvp1_configure_page;

// The model gets this page as its view before any widget exists, so it can't be asked to show
// anything until the body has run. The order in the body matters too: the box builders create the
// widgets and button groups that the bindings and ConnectChanges then use.
Jvp1ConfigurePage::Jvp1ConfigurePage(Jvp1ConfigurePageLinks links, QWidget* parent)
    : kv::appkit::PositionerConfigurePage(cfp::PageOptions(), parent),
      m_sheetItems(std::move(links.sheetItems)),
      m_model(std::make_unique<Jvp1ConfigureModel>(this, std::move(links.model))) {
    QFormLayout* errorForm = nullptr;
    QFormLayout* limitsForm = nullptr;
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {kv::appkit::IdentityBox(m_identity), UnitsBox("Language and Units", false),
         LocalButtonsBox()},
        {CharacterizationBox({"Linear", "Equal % (50)", "Equal % (30)", "Quick Open", "Custom"}),
         AirActionBox(), ActingBox(), ActionBox()},
        {ErrorBox("sec", errorForm), LimitsBox(limitsForm)},
    };
    // limitsForm is null until LimitsBox has filled it in, so this row can only be added after the
    // columns are built.
    limitsForm->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    using V = Jvp1ConfigureValues;
    m_bindings = EntryBindings<V>();
    m_bindings.radios = {{m_characterization, &V::characterization},
                         {m_airAction, &V::airAction},
                         {m_acting, &V::acting},
                         {m_buttonLock, &V::buttonLock},
                         {m_direction, &V::direction},
                         {m_fail, &V::failChoice}};
    kv::appkit::LayOutConfigurePage(*this, columns, *m_apply);
    m_apply->setEnabled(false);
    ConnectChanges();
}

Jvp1ConfigurePage::~Jvp1ConfigurePage() = default;

QGroupBox* Jvp1ConfigurePage::ActionBox() {
    auto* box = new QGroupBox(QStringLiteral("Action"));
    auto* column = new QVBoxLayout(box);
    // The labels follow the order of Jvp1Direction, because the clicked button's id is cast to
    // that type: the third label must be id 2, kSoftwareReverse.
    column->addWidget(kv::appkit::RadioGroupBox(
        "Direct/Reverse", "direction", m_direction,
        {"Direct Acting Instrument", "Hardware Reverse", "Software Reverse"}));
    m_failBox = kv::appkit::RadioGroupBox("I/P Fail Direction", "fail", m_fail,
                                          {"Fail to Low I/P", "Fail to High I/P"});
    column->addWidget(m_failBox);
    column->addWidget(m_bumpless);
    return box;
}

void Jvp1ConfigurePage::ConnectChanges() {
    // The handlers below keep this reference, so m_model must not be replaced once they are
    // connected.
    Jvp1ConfigureModel& model = *m_model;
    ConnectEntries([&model] { model.OnFieldChanged(); }, {},
                   {m_characterization, m_airAction, m_acting, m_buttonLock, m_fail},
                   {m_bumpless, m_language},
                   {{m_time1Enable, [&model] { model.OnTime1Enable(); }},
                    {m_time2Enable, [&model] { model.OnTime2Enable(); }},
                    {m_tightEnable, [&model] { model.OnLimitCheck(); }},
                    {m_lowerEnable, [&model] { model.OnLimitCheck(); }},
                    {m_upperEnable, [&model] { model.OnLimitCheck(); }}});
    connect(m_units, &QComboBox::activated, this,
            [this] { RunGuardedHere([this] { m_model->OnPressureUnitChanged(); }); });
    // idClicked comes only from a user's click, so setting the group from ShowValues doesn't ask
    // the reverse question again. The direction group is left out of the plain change list above
    // because it has these handlers of its own.
    connect(m_direction, &QButtonGroup::idClicked, this, [this](int id) {
        RunGuardedHere([this, id] {
            if (id == kDirect) {
                m_model->OnDirect();
            } else {
                m_model->OnReverse(static_cast<Jvp1Direction>(id));
            }
        });
    });
    // The Custom radio opens the curve whatever was chosen before.
    ConnectButton(m_characterization->button(kCharacterizationCustom), [this] { OnCustom(); });
    ConnectButton(m_apply, [this] { OnApplyButton(); });
}

void Jvp1ConfigurePage::OnInitDialog() {
    const std::string_view names = kv::rc::ProgramText("sHC301");
    // Starting at the current count keeps a second call from adding the languages twice. A line
    // missing from the text table gives its number instead, so index 1 shows "2". The items must
    // exist before the model shows its values, as ShowValues checks the language against the
    // count.
    for (int i = m_language->count(); i < cfp::kLanguages; ++i) {
        m_language->addItem(QString::fromStdString(
            kv::devframework::TableLine(names, i).value_or(std::to_string(i + 1))));
    }
    RunGuardedHere([this] { m_model->OnInitDialog(); });
}

void Jvp1ConfigurePage::OnSetActive() {
    m_model->OnSetActive();
}

bool Jvp1ConfigurePage::OnKillActive() {
    return LeaveGuarded([this] { return m_model->OnKillActive(); });
}

void Jvp1ConfigurePage::OnApplyButton() {
    RunWithWaitCursor([this] { (void)m_model->OnApply(); });
}

void Jvp1ConfigurePage::OnCustom() {
    if (!m_model->ReadValues()) {
        return;
    }
    (void)RunJvp1CustomCharacterization(m_model->Values().custom, true, this);
    // Runs even when the dialog is cancelled; the model finds out whether the curve differs.
    m_model->AfterCustomCurve();
}

void Jvp1ConfigurePage::OnCustomLinearization() {
    // Unreadable entries or a cancelled calculator end here with the characterization untouched.
    // Once the calculator is accepted, the characterization becomes Custom whatever the curve
    // dialog returns.
    if (!m_model->ReadValues() || !RunJvp1LeverCalculator(m_model->Values().custom, this)) {
        return;
    }
    (void)RunJvp1CustomCharacterization(m_model->Values().custom, true, this);
    m_model->ChooseCustomCharacterization();
}

void Jvp1ConfigurePage::OnCommand(int id) {
    if (id == kCmdCustomLinearization) {
        RunGuardedHere([this] { OnCustomLinearization(); });
    }
}

void Jvp1ConfigurePage::BuildConfigureMenu(QMenu& menu) {
    const bool detached = kv::appkit::DetachedTrend() != nullptr;
    AddMenuEntries(menu, cfp::kMenu, true,
                   [this, detached](int id) { return m_model->IsCommandEnabled(id, detached); });
    if (m_sheetItems) {
        m_sheetItems(menu);
    }
}

std::optional<Jvp1ConfigureValues> Jvp1ConfigurePage::Parse(const Jvp1ConfigureValues& values,
                                                            bool report) {
    std::optional<Jvp1ConfigureValues> v =
        ReadEntries(m_bindings, values, report, kProgramTitle, [](auto&, auto&) {});
    if (v) {
        // With nothing selected the index is -1, which is kNoChoice.
        v->language = m_language->currentIndex();
        v->pressureUnit = m_units->currentText().toStdString();
    }
    return v;
}

// Selects the unit, adding it when the list lacks it. An extra entry from an earlier call is
// removed first, so at most one is kept: an unlisted unit goes in at index 3, and a later "psi"
// removes it again. The match is exact and case-sensitive.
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
    // Marks the widget changes up to the end of the function as the program's, not the user's.
    m_showing = true;
    ShowEntries(m_bindings, v);
    // Must follow ShowEntries, which sets the box from time2Enable alone. The second time counts
    // only with the first: with time1Enable false and time2Enable true the box is shown cleared.
    m_time2Enable->setChecked(v.time1Enable && v.time2Enable);
    ShowWidgets({{m_time1, shown.time1},
                 {m_time2, shown.time2},
                 {m_tight, shown.tightShutoff},
                 {m_lower, shown.lowerLimit},
                 {m_upper, shown.upperLimit},
                 {m_failBox, shown.failChoice}});
    ShowPressureUnit(v.pressureUnit);
    // A code past the list selects nothing: with two languages, 2 becomes -1.
    m_language->setCurrentIndex(v.language < m_language->count() ? v.language : -1);
    m_showing = false;
}

void Jvp1ConfigurePage::EnableControls(const Jvp1ConfigureEnabling& e) {
    EnableEntries(e.edits, e.bumpless, e.pollingAddress, e.apply, {},
                  {m_characterization, m_airAction, m_acting, m_buttonLock, m_direction, m_fail});
}

void Jvp1ConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

}  // namespace kv::jvp
