/*
 * Builds the Configure page's widgets and passes values between them and the model, which makes
 * the decisions. Entries travel both ways through m_bindings: ShowValues fills the widgets from a
 * ConfigureValues, and Parse reads them back into one. Long tag, pressure unit and language sit
 * outside the bindings, so both methods handle them by hand. The handlers that open a dialog first
 * need ReadValues to succeed, then let the dialog work on the model's values or on a copy of them.
 * After that the model refreshes the page, and the user may be reminded to press Apply.
 */
#include "configure/Jvp2xrConfigurePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "configure/Jvp2xrCurveDialogs.h"
#include "dialogs/CBurstSettingsDlg.h"
#include "kv/platform/Notifier.h"
#include "positioner/ConfigurePageParts.h"
#include "positioner/MonitorPageParts.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/TrendGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr kv::appkit::ConfigureMenuEntry kXrConfigureMenu[] = {
    {kCmdCustomLinearization, "sCL5_45", false},  {0, nullptr, true},
    {kCmdConfigureUpdateData, "sMenu_1", true},   {0, nullptr, false},
    {kCmdConfigureDetachTrend, "sCL5_28", false}, {kCmdConfigureHelp, "sCL5_23", false},
};

kv::appkit::ConfigurePageOptions XrConfigurePageOptions() {
    kv::appkit::ConfigurePageOptions options;
    options.bumplessText = "Bumpless Transfer";
    options.time2 = false;
    options.transferLabel = "Transfer time (s/100 %)";
    options.typedChangesOnly = true;
    return options;
}

}  // namespace

// The model is built from m_links.model, because the links parameter has already been moved from
// by then. Members initialise in declaration order, so m_links must stay declared ahead of m_model
// in the header.
Jvp2xrConfigurePage::Jvp2xrConfigurePage(ConfigurePageLinks links, QWidget* parent)
    : kv::appkit::PositionerConfigurePage(XrConfigurePageOptions(), parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp2xrConfigureModel>(this, m_links.model)),
      m_longTag(kv::appkit::ConfigureEdit("longTag", 32)),
      m_longTagLabel(new QLabel(QStringLiteral("Long Tag"))),
      m_burst(new QPushButton(QStringLiteral("Burst Settings"))),
      m_allowOverride(
          kv::appkit::ConfigureCheck("Allow diag/tune to override limits", "allowOverrideCheck")),
      m_configureIO(new QPushButton(QStringLiteral("Configure I/O"))) {
    m_burst->setObjectName(QStringLiteral("burstSettingsButton"));
    m_configureIO->setObjectName(QStringLiteral("configureIOButton"));
    // The position of a name in this list is the language number itself: ShowValues and Parse
    // exchange it as the combo index, so the third line of the text is language 2. Reordering the
    // text would change the meaning of stored values.
    for (const QString& name : kv::appkit::ProgramQText("sHC301").split(QLatin1Char('\n'))) {
        m_language->addItem(name);
    }
    QGroupBox* identity = kv::appkit::IdentityBox(m_identity);
    // Kept as a member because ApplyLayout later hides rows of this form. The cast gives null if
    // the box's layout is not a QFormLayout, and the next line relies on it being one.
    m_identityForm = qobject_cast<QFormLayout*>(identity->layout());
    m_identityForm->addRow(m_longTagLabel, m_longTag);
    m_identityForm->addRow(QString(), m_burst);
    // Both pointers stay null until ErrorBox and LimitsBox set them while the columns are built,
    // so the extra rows can be added only after that.
    QFormLayout* errorForm = nullptr;
    QFormLayout* limitsForm = nullptr;
    // Three columns of frames, each as tall as its fields: without the long tag the
    // identification frame is shorter.
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {identity, ActingBox(), ErrorBox("s", errorForm)},
        {CharacterizationBox(
             {"Linear", "Equal % (30)", "Equal % (50)", "Quick Open", "Custom", "Kelprox %"}),
         AirActionBox(), LimitsBox(limitsForm)},
        {LocalButtonsBox(), TransferBox(), UnitsBox("Units and Language", true)},
    };
    errorForm->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    limitsForm->addRow(m_allowOverride);
    using V = ConfigureValues;
    // The shared entries come first. The whole-number and radio lists are then replaced outright,
    // while the check box is appended, so whatever checks EntryBindings supplied stay bound.
    m_bindings = EntryBindings<V>();
    m_bindings.wholes = {{m_transferTime, &V::transferTime}};
    m_bindings.radios = {{m_characterization, &V::characterization},
                         {m_airAction, &V::airAction},
                         {m_buttonLock, &V::buttonLock}};
    m_bindings.checks.push_back({m_allowOverride, &V::allowOverride});
    kv::appkit::LayOutConfigurePage(*this, columns, *m_apply, m_configureIO);
    // Acting is display only: ShowValues checks the matching button, but the radio bindings have
    // no entry for it, so Parse does not read it back.
    for (QAbstractButton* acting : m_acting->buttons()) {
        acting->setEnabled(false);
    }
    // Connected last, so that filling the language list above does not reach the model as a
    // change.
    ConnectChanges();
}

Jvp2xrConfigurePage::~Jvp2xrConfigurePage() = default;

void Jvp2xrConfigurePage::ConnectChanges() {
    // The lambdas refer to the object m_model owns, not to this local name, so they outlive the
    // function but need m_model to keep the same object.
    Jvp2xrConfigureModel& model = *m_model;
    // Plain entries only refresh the Apply button. The check boxes that switch other fields on or
    // off get a model handler of their own, and tight shutoff, lower and upper limit share one.
    ConnectEntries([&model] { model.UpdateApplyButton(); }, {m_longTag},
                   {m_characterization, m_airAction, m_buttonLock},
                   {m_allowOverride, m_units, m_language},
                   {{m_bumpless, [&model] { model.OnBumplessTransferEnable(); }},
                    {m_time1Enable, [&model] { model.OnEnablePositionTime1(); }},
                    {m_tightEnable, [&model] { model.OnLimitCheck(); }},
                    {m_lowerEnable, [&model] { model.OnLimitCheck(); }},
                    {m_upperEnable, [&model] { model.OnLimitCheck(); }}});
    // The Custom radio opens the curve whatever was chosen before.
    ConnectButton(m_characterization->button(kCharacterizationCustom), [this] { OnCustom(); });
    ConnectButton(m_apply, [this] { OnApplyButton(); });
    ConnectButton(m_configureIO, [this] { OnConfigureIO(); });
    ConnectButton(m_burst, [this] { OnBurstSettings(); });
}

void Jvp2xrConfigurePage::OnInitDialog() {
    RunGuardedHere([this] { m_model->OnInitDialog(); });
}

void Jvp2xrConfigurePage::OnSetActive() {
    RunGuardedHere([this] { m_model->OnSetActive(); });
}

bool Jvp2xrConfigurePage::OnKillActive() {
    return LeaveGuarded([this] { return m_model->OnKillActive(); });
}

void Jvp2xrConfigurePage::OnApplyButton() {
    if (!m_model->ValidateEdits()) {
        return;
    }
    // With nothing changed no command is sent; only the button's state is brought up to date.
    // Otherwise StoreEdits goes first, so that the write works from what was just typed.
    if (!m_model->IsModified()) {
        m_model->UpdateApplyButton();
        return;
    }
    RunWithWaitCursor([this] {
        m_model->StoreEdits();
        (void)m_model->WriteDeviceValues();
    });
}

void Jvp2xrConfigurePage::Remind() {
    (void)kv::platform::GetNotifier().MessageBox(kApplyReminderText, kProgramTitle,
                                                 MB_OK | MB_ICONINFORMATION);
}

// The dialog edits the model's curve in place. Its result is not looked at, so the Apply button is
// refreshed after a cancel too.
void Jvp2xrConfigurePage::OnCustom() {
    if (!m_model->ReadValues()) {
        return;
    }
    (void)RunCustomCharacterization(m_model->Values().custom, true, this, m_links.showHelp);
    m_model->UpdateApplyButton();
}

void Jvp2xrConfigurePage::OnConfigureIO() {
    if (!m_model->ReadValues()) {
        return;
    }
    // A reference into the model, so the editing flag set here travels into the dialog with the
    // values, and an accepted dialog updates the model directly. After a cancel the && skips
    // AfterDialog and the reminder.
    kv::appkit::IOConfigValues& io = m_model->Values().io;
    io.editing = m_model->Editable();
    if (RunIOConfigure(io, Jvp2xrConfigureModel::IOBits(), m_links.showHelp, this) &&
        m_model->AfterDialog()) {
        Remind();
    }
}

void Jvp2xrConfigurePage::OnBurstSettings() {
    // Availability is tested first, so the entries are not read at all when burst settings cannot
    // be opened.
    if (!Jvp2xrConfigureModel::BurstSettingsAvailable() || !m_model->ReadValues()) {
        return;
    }
    ConfigureValues& v = m_model->Values();
    CBurstSettingsDlg dialog(this, m_links.showHelp);
    dialog.m_editable = m_model->Editable() ? 1 : 0;
    dialog.m_burstCommand = v.burstIndex;
    dialog.m_burstMode = v.burstMode;
    // The loop runs over the model's slots, so the dialog's array must have at least as many
    // elements.
    for (std::size_t i = 0; i < v.burstSlots.size(); ++i) {
        dialog.m_burstSlot[i] = v.burstSlots[i];
    }
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // Copied back only after OK, so a cancelled dialog leaves the model's burst values as they
    // were.
    v.burstIndex = dialog.m_burstCommand;
    v.burstMode = dialog.m_burstMode;
    for (std::size_t i = 0; i < v.burstSlots.size(); ++i) {
        v.burstSlots[i] = static_cast<std::uint8_t>(dialog.m_burstSlot[i]);
    }
    if (m_model->AfterDialog()) {
        Remind();
    }
}

void Jvp2xrConfigurePage::OnCustomLinearization() {
    if (!m_model->ReadValues()) {
        return;
    }
    // Both dialogs work on this one curve: the calculator first, then Custom Characterization to
    // look at the outcome. Cancelling the calculator ends the command, while the second dialog's
    // result does not affect the choice of the custom characterization.
    kv::appkit::CustomCurve& curve = m_model->Values().custom;
    if (!RunLeverCalculator(curve, m_links.showHelp, this)) {
        return;
    }
    (void)RunCustomCharacterization(curve, true, this, m_links.showHelp);
    m_model->ChooseCustomCharacterization();
}

void Jvp2xrConfigurePage::OnCommand(int id) {
    if (id == kCmdCustomLinearization) {
        RunGuardedHere([this] { OnCustomLinearization(); });
        return;
    }
    // Without a manualMode link the id falls through to the sheet's commands like any other.
    if (id == kCmdConfigureManualMode && m_links.manualMode) {
        m_links.manualMode();
        return;
    }
    (void)RunSheetCommand(id);
}

void Jvp2xrConfigurePage::BuildConfigureMenu(QMenu& menu, bool toolsMenu) {
    const bool detached = kv::appkit::DetachedTrend() != nullptr;
    AddMenuEntries(menu, kXrConfigureMenu, toolsMenu, [this, toolsMenu, detached](int id) {
        return m_model->IsCommandEnabled(id, toolsMenu, detached);
    });
}

std::optional<ConfigureValues> Jvp2xrConfigurePage::Parse(const ConfigureValues& values,
                                                          bool report) {
    std::optional<ConfigureValues> v =
        ReadEntries(m_bindings, values, report, kProgramTitle, [](auto&, auto&) {});
    // An empty result, meaning the entries could not be read, is passed on untouched. With no item
    // selected the unit becomes an empty text and the language -1.
    if (v) {
        v->longTag = m_longTag->text().toStdString();
        v->pressureUnit = m_units->currentText().toStdString();
        v->language = m_language->currentIndex();
    }
    return v;
}

void Jvp2xrConfigurePage::ShowValues(const ConfigureValues& v) {
    // Raised while the widgets are filled, because setText and setCurrentIndex emit change signals
    // just as a user's edit can. It has to drop again only after the last widget is set.
    m_showing = true;
    ShowEntries(m_bindings, v);
    m_longTag->setText(QString::fromStdString(v.longTag));
    kv::appkit::CheckRadio(*m_acting, v.acting);
    ShowWidgets({{m_transferTime, v.bumpless},
                 {m_transferLabel, v.bumpless},
                 {m_time1, v.time1Enable},
                 {m_tight, v.tightShutoffEnable},
                 {m_lower, v.lowerLimitEnable},
                 {m_upper, v.upperLimitEnable}});
    // A unit that is not in the list gives index -1, which clears the selection instead of leaving
    // the previous unit showing.
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(v.pressureUnit)));
    m_language->setCurrentIndex(v.language);
    m_showing = false;
}

void Jvp2xrConfigurePage::EnableControls(const ConfigureEnabling& e) {
    EnableEntries(e.edits, e.bumpless, e.pollingAddress, e.apply, {m_longTag, m_allowOverride},
                  {m_characterization, m_airAction, m_buttonLock});
}

void Jvp2xrConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

void Jvp2xrConfigurePage::ApplyLayout(const ConfigureLayout& layout) {
    // Hiding the row hides the label together with its field, so m_longTagLabel needs no call of
    // its own.
    m_identityForm->setRowVisible(m_longTag, layout.longTag);
    m_identityForm->setRowVisible(m_burst, layout.burstSettings);
}

}  // namespace kv::jvp2xr
