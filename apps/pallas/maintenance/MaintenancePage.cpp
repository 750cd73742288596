/*
 * Builds the Maintenance page in one of two forms and connects its controls to the device work.
 * The plain form shows the procedure buttons, each of which opens a step dialog; the positioner
 * form shows the information fields and the tuning, stop and calibration controls instead. The
 * widgets of both forms are always created, so the shared code needs no null checks. The
 * Positioner holds the device object, the procedures and the tuning state, and the procedures
 * reach the user through the callbacks from Hooks. Buttons and menu items for the positioner meet
 * in RunPositionerCommand.
 */
#include "maintenance/MaintenancePage.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CLiveTuningSettingsDlg.h"
#include "dialogs/CLiveTuningWizardDlg.h"
#include "dialogs/CPromptDlg.h"
#include "dialogs/CSensorCalDlg.h"
#include "dialogs/DialogBase.h"
#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"
#include "maintenance/CProcedureStepDlg.h"
#include "maintenance/MaintenanceModel.h"
#include "maintenance/MaintenanceTuning.h"
#include "settings/ApplicationRegistry.h"
#include "settings/CKvHelp.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

// One row of the procedure panel: the button with its id and text, the procedure it starts and the
// description beside it.
struct ProcedureButton {
    int id;
    Procedure procedure;
    const char* text;
    const char* description;
};

// The position in this table is both the grid row and the index in m_procedures, so an added row
// needs a larger array there.
constexpr std::array<ProcedureButton, 5> kProcedureButtons{{
    {MaintenancePage::kIdMasterReset, Procedure::MasterReset, "Master Reset",
     "Resets the Adapter"},
    {MaintenancePage::kIdSelfTest, Procedure::SelfTest, "Self Test",
     "Perform a self test on the Adapter"},
    {MaintenancePage::kIdFactoryReset, Procedure::FactoryReset, "Factory Reset",
     "Resets the Adapter back to the factory default configuration "},
    {MaintenancePage::kIdDisconnect, Procedure::Disconnect, "Disconnect device from network",
     "Disconnect a wirelessHART device from this network"},
    {MaintenancePage::kIdAdvertise, Procedure::Advertise, "Advertise to new device",
     "Advertise to new wirelessHART device trying to join this network "},
}};

// The information fields, hidden but in the positioner form.
constexpr std::array<int, 5> kInfoIds{1009, 1010, 1090, 1011, 1107};
// Paired by index with kInfoIds.
constexpr std::array<const char*, 5> kInfoLabels{"Tag", "Descriptor", "Message", "Date",
                                                 "Assembly Number"};
constexpr int kProcedureLevel = 2;

// The field comes back hidden and without a parent. The caller has to adopt it, and has to call
// show() if it is to appear, because an explicit hide() outlasts the showing of the parent.
QLineEdit* HiddenField(int id) {
    auto* edit = new QLineEdit;
    edit->setObjectName(kv::dialogs::ControlName(id));
    edit->setReadOnly(true);
    edit->hide();
    return edit;
}

// Returns the code of the button pressed. It serves the page itself and is also handed to the
// procedures and the tuning as their way to ask.
int AskUser(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, type);
}

struct PositionerButton {
    int id;
    const char* text;
};

// The hidden buttons of the positioner group, in the order the page lays them out.
constexpr auto kPositionerButtons = std::to_array<PositionerButton>({
    {MaintenancePage::kIdSetOpenStop, "Set Open Stop Adj."},
    {MaintenancePage::kIdCalibSignal, "Calib. Signal"},
    {MaintenancePage::kIdCalibPressure, "Calib. Pressure"},
    {MaintenancePage::kIdApply, "Apply"},
    {MaintenancePage::kIdAdvanced, "Advanced Parameters"},
    {MaintenancePage::kIdLiveTuning, "Live Tuning"},
});

// The order P, I, D, Padj is shared by kPidIds, m_pid and the field lists in ReadTuningEdits and
// ShowTuning. Index 3 is Padj, which is enabled and watched apart from the other three.
constexpr std::array<const char*, 4> kPidLabels{"P (%)", "I (1/10 s)", "D (ms)", "Padj (%)"};
constexpr std::array<int, 4> kPidIds{MaintenancePage::kIdP, MaintenancePage::kIdI,
                                     MaintenancePage::kIdD, MaintenancePage::kIdPadj};

constexpr char kLiveTuningSection[] = "JVP2XR";
constexpr int kLiveTuningHelp = 162;

}  // namespace

// The tuning dialogs the page opens, owned by the page's main window.
TuningDialogs MaintenancePage::PageTuningDialogs(MaintenancePage* page) {
    // Starts from the set without dialogs and replaces three entries. The constructor calls this
    // while the page is not yet built, so `page` may only be stored here; it is used when a dialog
    // opens.
    TuningDialogs dialogs = NoTuningDialogs();
    dialogs.advanced = [page](const TuningValues& values, bool editable) {
        DeviceObjectTuningVariables variables;
        // The owner window is asked for at each opening, because the page may have been placed in
        // another window since the callback was made.
        return kv::appkit::RunAdvancedTuning(variables, values, editable, page->window());
    };
    dialogs.liveTuningSettings = [page] {
        kv::appkit::CLiveTuningSettingsDlg dialog(kv::devframework::GetSettingsPath(),
                                                  kLiveTuningSection, page->window());
        dialog.DoModal();
    };
    dialogs.liveTuningWizard = [page] {
        // The two mode callbacks are read when the wizard opens, so SetLiveTuningModes works after
        // construction but has no effect on a wizard already open.
        DeviceObjectLiveTuning device(page->m_ensureSetup, page->m_ensureNormal);
        kv::appkit::CLiveTuningWizardDlg dialog(
            device, {kLiveTuningHelp, [](int topic) { CKvHelp::Instance()->ShowHelp(topic); }},
            page->window());
        dialog.DoModal();
    };
    return dialogs;
}

// The device object, the procedures over it and the tuning state, as long as the page lives.
struct MaintenancePage::Positioner {
    // The member order matters: the procedures are built over the device, and the tuning over
    // both. Members are initialised in declaration order and destroyed in reverse, so moving
    // `device` down would hand out an object not yet built.
    Positioner(PositionerHooks hooks, const TuningDialogs& dialogs, PositionerOptions options)
        : procedures(device, std::move(hooks), std::move(options)),
          tuning(device, procedures, &AskUser, dialogs) {}

    DeviceObjectPositioner device;
    PositionerProcedures procedures;
    MaintenanceTuning tuning;
};

// Runs one procedure in a modal step dialog and returns when it closes. The dialog must be
// configured before DoModal. Without an owner it opens with no parent window.
void RunMaintenanceProcedure(Procedure procedure, QWidget* owner, void* userData) {
    CProcedureStepDlg dialog(owner != nullptr ? owner->window() : nullptr);
    dialog.Model().Configure(SetupFor(procedure), userData);
    dialog.DoModal();
}

// Passes `this` before the object is built, which works because PageTuningDialogs merely keeps the
// pointer.
MaintenancePage::MaintenancePage(QWidget* parent)
    : MaintenancePage(PageTuningDialogs(this), parent) {}

void MaintenancePage::SetLiveTuningModes(std::function<bool()> ensureSetup,
                                         std::function<bool()> ensureNormal) {
    m_ensureSetup = std::move(ensureSetup);
    m_ensureNormal = std::move(ensureNormal);
}

MaintenancePage::MaintenancePage(const TuningDialogs& dialogs, QWidget* parent)
    : MaintenancePage(dialogs, MaintenanceForm{}, parent) {}

// The caption is read for the base class before `form` is moved from. The Positioner takes its
// options from m_form, so m_form has to be declared before m_positioner in the class. Hooks() runs
// this early too and may therefore only create callbacks, not touch widgets.
MaintenancePage::MaintenancePage(const TuningDialogs& dialogs, MaintenanceForm form,
                                 QWidget* parent)
    : PropertyPage(QString::fromUtf8(form.caption), parent),
      m_form(std::move(form)),
      m_positioner(std::make_unique<Positioner>(Hooks(), dialogs, m_form.procedures)),
      m_signal(HiddenField(kIdSignal)),
      m_pressureUnits(new QLabel) {
    setObjectName(QStringLiteral("maintenancePage"));
    m_pressureUnits->setObjectName(kv::dialogs::ControlName(kIdPressureUnits));
    m_pressureUnits->hide();
    auto* grid = new QGridLayout;
    int row = 0;
    for (const ProcedureButton& entry : kProcedureButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.text));
        button->setObjectName(kv::dialogs::ControlName(entry.id));
        // Copied so that the click handler, which outlives the loop, holds its own value.
        const Procedure procedure = entry.procedure;
        connect(button, &QPushButton::clicked, this, [this, procedure] {
            kv::ui::RunGuarded("Maintenance procedure", [&] { RunProcedure(procedure); });
        });
        grid->addWidget(button, row, 0);
        // The trimming removes the trailing blanks that some descriptions in the table carry.
        grid->addWidget(new QLabel(QString::fromUtf8(entry.description).trimmed()), row, 1);
        m_procedures[static_cast<std::size_t>(row)] = button;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    auto* procedures = new QWidget;
    procedures->setLayout(grid);
    // Opposite to the visibility of the positioner group, so one of the two panels is shown and
    // the other hidden.
    procedures->setVisible(!m_form.positioner);
    layout->addWidget(procedures);
    layout->addWidget(BuildInfoFields());
    layout->addWidget(m_pressureUnits);
    layout->addWidget(BuildPositionerControls());
    layout->addStretch(1);
}

// Defined here because the unique_ptr needs the complete Positioner type to delete it, and that
// type is known only in this source.
MaintenancePage::~MaintenancePage() = default;

QWidget* MaintenancePage::BuildInfoFields() {
    // The fields live in their own box, so that the positioner form shows them as children.
    auto* box = new QWidget(this);
    auto* fields = new QFormLayout(box);
    fields->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < kInfoIds.size(); ++i) {
        m_info[i] = HiddenField(kInfoIds[i]);
        m_info[i]->setParent(box);
        // In the plain form the fields stay hidden children of the box. They are still filled, so
        // code that finds them by object name gets current texts.
        if (m_form.positioner) {
            fields->addRow(QString::fromUtf8(kInfoLabels[i]), m_info[i]);
            m_info[i]->show();
        }
    }
    m_signal->setParent(box);
    if (m_form.positioner) {
        fields->addRow(QStringLiteral("Input Signal (mA)"), m_signal);
        m_signal->show();
    }
    return box;
}

// Creates the PID edits, the open stop row and the command buttons in either form and returns
// their group. It sets m_pid, m_openStop, m_apply and m_positionerButtons, which later methods use
// without testing them.
QWidget* MaintenancePage::BuildPositionerControls() {
    // Orlent Pallas shows none of these; the group keeps them together for the programs that do.
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("positionerGroup"));
    auto* pidBox = new QGroupBox(QStringLiteral("PID Parameters"));
    auto* pidRows = new QFormLayout(pidBox);
    for (std::size_t n = 0; n < m_pid.size(); ++n) {
        m_pid[n] = new QLineEdit;
        m_pid[n]->setObjectName(kv::dialogs::ControlName(kPidIds[n]));
        pidRows->addRow(QString::fromUtf8(kPidLabels[n]), m_pid[n]);
    }
    // textEdited reports typing but not setText, so ShowTuning can fill these edits without being
    // taken for a user's change. Padj has a handler of its own below.
    for (std::size_t n = 0; n < 3; ++n) {
        connect(m_pid[n], &QLineEdit::textEdited, this,
                [this] { kv::ui::RunGuarded("PID edit", [this] { OnEditChange(); }); });
    }
    connect(m_pid[3], &QLineEdit::textEdited, this,
            [this] { kv::ui::RunGuarded("PID edit", [this] { OnPadjChange(); }); });
    auto* openStopBox = new QGroupBox(QStringLiteral("Open Stop Adjustment"));
    auto* openStopRow = new QHBoxLayout(openStopBox);
    m_openStop = new QLineEdit;
    m_openStop->setObjectName(kv::dialogs::ControlName(kIdOpenStop));
    openStopRow->addWidget(m_openStop);
    openStopRow->addWidget(new QLabel(QStringLiteral("(%)")));
    auto* buttons = new QVBoxLayout;
    // Filled in step with kPositionerButtons, since EnablePositionerControls finds a button by its
    // index in that table.
    m_positionerButtons.clear();
    for (std::size_t n = 0; n < kPositionerButtons.size(); ++n) {
        const PositionerButton& entry = kPositionerButtons[n];
        auto* button = new QPushButton(QString::fromUtf8(entry.text));
        button->setObjectName(kv::dialogs::ControlName(entry.id));
        const int id = entry.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            kv::ui::RunGuarded("Maintenance positioner control", [&] { RunPositionerCommand(id); });
        });
        // The open stop button sits beside its edit; the others go into the column on the right.
        if (id == kIdSetOpenStop) {
            openStopRow->addWidget(button);
        } else {
            buttons->addWidget(button);
        }
        // The positioner programs have no pressure calibration and no live tuning.
        button->setVisible(!(m_form.positioner && (id == kIdCalibPressure || id == kIdLiveTuning)));
        m_positionerButtons.push_back(button);
        if (id == kIdApply) {
            m_apply = button;
            // Nothing has been changed yet. From here on the button follows the tuning's modified
            // state.
            m_apply->setEnabled(false);
        }
    }
    buttons->addStretch(1);
    auto* grid = new QGridLayout(group);
    grid->addWidget(pidBox, 0, 0);
    grid->addWidget(openStopBox, 1, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    // The group is built regardless and only its visibility depends on the form.
    group->setVisible(m_form.positioner);
    return group;
}

// Applies the controls flag to two buttons and to the edits. Advanced Parameters is left alone
// here and receives the flag when it is opened, and Apply depends on unsent changes instead.
void MaintenancePage::EnablePositionerControls() {
    const bool on = m_controlsEnabled;
    for (std::size_t n = 0; n < kPositionerButtons.size(); ++n) {
        const int id = kPositionerButtons[n].id;
        if (id == kIdSetOpenStop || id == kIdCalibSignal) {
            m_positionerButtons[n]->setEnabled(on);
        }
    }
    m_openStop->setEnabled(on);
    for (std::size_t n = 0; n < 3; ++n) {
        m_pid[n]->setEnabled(on);
    }
    // Padj belongs to slot 0's set only.
    m_pid[3]->setEnabled(on && static_cast<int>(m_positioner->device.Get("PIDData Selector")) == 0);
    m_apply->setEnabled(m_positioner->tuning.Modified());
}

// Gives the procedures their way to the user: questions, value entry, tasks, the page timer and
// prompts. The callbacks capture the page and run later, so each looks up what it needs at that
// time. A cancelled entry comes back as nullopt, which keeps it apart from an entered 0.
PositionerHooks MaintenancePage::Hooks() {
    PositionerHooks hooks;
    hooks.ask = &AskUser;
    hooks.inputValue = [this](const std::string& prompt, double value, bool integer,
                              bool readOnly) -> std::optional<double> {
        CInputValueDlg dialog(this);
        dialog.m_Prompt = prompt;
        // The type decides which of the two values counts, but both are preset. The integer one is
        // cut towards zero, so 12.7 is offered as 12 when an integer is asked for.
        dialog.m_ValueType = integer ? CInputValueDlg::kIntegerType : CInputValueDlg::kFloatType;
        dialog.m_IntValue = static_cast<std::int32_t>(value);
        dialog.m_FloatValue = static_cast<float>(value);
        dialog.m_ReadOnly = readOnly ? 1 : 0;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        // Reads back the member that belongs to the chosen type; the other one still holds its
        // preset.
        return integer ? static_cast<double>(dialog.m_IntValue) : dialog.m_FloatValue;
    };
    hooks.runTask = [this](int task, const std::string& caption, const std::string& done,
                           const std::string& failed, double supplyPressure,
                           const std::optional<TuningSnapshot>& deviceTuning) {
        // Without a runner from SetTaskRunner the task counts as cancelled and failed, so a
        // procedure does not take it for done. The runner is tested at each call and can be set
        // after construction.
        return m_runTask ? m_runTask(task, caption, done, failed, supplyPressure, deviceTuning)
                         : TaskRun{IDCANCEL, TaskEnd::Failed};
    };
    // Lets a procedure stop the page's signal timer and start it again with the normal period.
    // Starting it uses the same timer id as OnSetActive, so OnKillActive stops it in either case.
    hooks.setTimer3 = [this](bool running) {
        if (running) {
            SetTimer(kMaintenanceTimer, std::chrono::milliseconds{kMaintenanceTimerMs});
        } else {
            KillTimer(kMaintenanceTimer);
        }
    };
    hooks.prompt = [this](const std::string& text) {
        CPromptDlg dialog(this);
        dialog.m_Caption = "Manual Find Stops";
        dialog.m_Message = text;
        // True only for OK; any other way of closing the prompt counts as a refusal.
        return dialog.DoModal() == IDOK;
    };
    hooks.signalEntry = [this]() -> std::optional<PositionerHooks::SignalEntry> {
        kv::appkit::CSensorCalDlg dialog(this);
        dialog.Model().prompt = "Signal Value";
        dialog.Model().units = "mA";
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        // The second member tells whether the high point was chosen; any other result of the
        // dialog gives false.
        return PositionerHooks::SignalEntry{
            dialog.Model().Value(),
            dialog.Model().GetResult() == kv::appkit::SensorCalModel::kHigh};
    };
    return hooks;
}

void MaintenancePage::SetMarginalPower(std::function<bool()> marginalPower) {
    // Optional: as long as nothing is set, RunPositionerCommand takes the power as not marginal.
    m_marginalPower = std::move(marginalPower);
}

void MaintenancePage::SetTaskRunner(TaskRunner runner) {
    m_runTask = std::move(runner);
}

MaintenanceTuning& MaintenancePage::Tuning() {
    return m_positioner->tuning;
}

PositionerProcedures& MaintenancePage::Procedures() {
    return m_positioner->procedures;
}

void MaintenancePage::ShowOpenStop(const std::string& text) {
    m_openStop->setText(QString::fromStdString(text));
}

std::optional<TuningValues> MaintenancePage::ReadTuningEdits() const {
    // Starts from a copy of the current values, so members without an edit on the page keep their
    // contents and the tuning itself is not changed.
    TuningValues values = m_positioner->tuning.Values();
    int* const fields[] = {&values.p, &values.i, &values.d, &values.padj};
    for (std::size_t n = 0; n < m_pid.size(); ++n) {
        const std::optional<std::int32_t> value =
            kv::devframework::ParseIntegerEntry(m_pid[n]->text().toStdString());
        // One bad entry voids the whole set: with P "40", I "x", D "10" the result is nullopt, not
        // a mixture of new and old values.
        if (!value) {
            return std::nullopt;
        }
        *fields[n] = *value;
    }
    return values;
}

// Overwrites the four edits with the values held by the tuning, so typed text that was not taken
// over is lost. Apply is then set again from the modified state.
void MaintenancePage::ShowTuning() {
    const TuningValues& values = m_positioner->tuning.Values();
    const int fields[] = {values.p, values.i, values.d, values.padj};
    for (std::size_t n = 0; n < m_pid.size(); ++n) {
        m_pid[n]->setText(QString::number(fields[n]));
    }
    m_apply->setEnabled(m_positioner->tuning.Modified());
}

bool MaintenancePage::IsModified() {
    // Entries that do not parse are passed on as nullopt, and the tuning decides what that means
    // for the answer.
    return m_positioner->tuning.IsModified(ReadTuningEdits(), Editable());
}

void MaintenancePage::StoreTuningVariables() {
    // Without a window nullopt is passed, since the edits may not have been filled yet.
    m_positioner->tuning.StoreTuningVariables(HasWindow() ? ReadTuningEdits() : std::nullopt);
}

bool MaintenancePage::SendCmd173() {
    const bool taken = m_positioner->tuning.SendCmd173();
    // The send may change the modified state, so the button is refreshed whether or not the device
    // took the values.
    m_apply->setEnabled(m_positioner->tuning.Modified());
    return taken;
}

void MaintenancePage::OnEditChange() {
    m_apply->setEnabled(m_positioner->tuning.OnEditChange(ReadTuningEdits(), Editable()));
}

void MaintenancePage::OnPadjChange() {
    // The raw Padj text goes along with the parsed set, because a single unreadable edit makes the
    // set nullopt and would hide what was typed.
    m_apply->setEnabled(m_positioner->tuning.OnPadjChange(
        ReadTuningEdits(), m_pid[3]->text().toStdString(), Editable()));
}

void MaintenancePage::OnApplyTuning() {
    const std::optional<TuningValues> edits = ReadTuningEdits();
    // Checked before the button is disabled, so after the message the user can correct the entry
    // and press Apply again.
    if (!edits) {
        AskUser(kv::devframework::kIntegerEntryMessage, MB_OK);
        return;
    }
    // Off while the values are being applied, so a second press cannot start another pass.
    // Afterwards it comes back only if changes are still outstanding.
    m_apply->setEnabled(false);
    m_positioner->tuning.OnApply(edits, Editable());
    m_apply->setEnabled(m_positioner->tuning.Modified());
}

void MaintenancePage::OnAdvancedParameters() {
    // The edits are reloaded only when the tuning reports true; otherwise what the user has typed
    // stays in place.
    if (m_positioner->tuning.OnAdvancedParameters(m_controlsEnabled)) {
        ShowTuning();
    }
}

void MaintenancePage::OnLiveTuning() {
    if (m_positioner->tuning.OnLiveTuning()) {
        ShowTuning();
    }
}

std::optional<std::string> MaintenancePage::OnSetOpenStopAdj() {
    // The text in the edit is passed on as typed; checking and converting it is left to the
    // procedure.
    return m_positioner->procedures.OpenStopAdjustment(m_openStop->text().toStdString());
}

// Takes both the button ids of the positioner group and the command ids that OnCommand does not
// handle itself. Unknown ids do nothing, which OnCommand relies on.
void MaintenancePage::RunPositionerCommand(int id) {
    PositionerProcedures& procedures = m_positioner->procedures;
    // Asked for on each command, although only the two stop searches use the answer.
    const bool marginalPower = m_marginalPower && m_marginalPower();
    std::optional<std::string> openStop;
    switch (id) {
        case kCmdFullOpen:
            procedures.FullOpen();
            break;
        case kCmdFullClosed:
            procedures.FullClosed();
            break;
        case kCmdFindStops:
            openStop = procedures.FindStops(marginalPower);
            break;
        case kCmdManualFindStops:
            openStop = procedures.ManualFindStops(marginalPower);
            break;
        case kCmdAutoTune:
            // Tuning starts from the current values. An empty result leaves both the stored values
            // and the edits as they were.
            if (const auto tuned = procedures.AutoTune(m_positioner->tuning.Values())) {
                m_positioner->tuning.Load(*tuned);
                ShowTuning();
            }
            break;
        case kCmdSetMidScale:
            procedures.SetMidScale();
            break;
        case kCmdOpenStopAdjustment:
        case kIdSetOpenStop:
            // The returned text is not put into `openStop`, so the edit keeps what the user
            // entered.
            OnSetOpenStopAdj();
            break;
        case kCmdLiveTuningSetup:
            m_positioner->tuning.OnLiveTuningSetup();
            // Reads the pressure units again and starts the signal timer, as if the page had just
            // been opened.
            OnSetActive();
            break;
        case kIdCalibSignal:
            procedures.OnCalibSignal();
            break;
        case kIdCalibPressure:
            procedures.CalibratePressureZero();
            break;
        case kIdApply:
            OnApplyTuning();
            break;
        case kIdAdvanced:
            OnAdvancedParameters();
            break;
        case kIdLiveTuning:
            OnLiveTuning();
            break;
        default:
            break;
    }
    // Filled only by the two stop searches, and only when they produced a new text; otherwise the
    // edit is left alone.
    if (openStop) {
        ShowOpenStop(*openStop);
    }
}

void MaintenancePage::RunProcedure(Procedure procedure) {
    // The page goes along as user data only for procedures whose setup asks for it; the others get
    // null.
    RunMaintenanceProcedure(procedure, this, SetupFor(procedure).pageAsUserData ? this : nullptr);
}

void MaintenancePage::EnableControls(bool on) {
    // The flag is kept in both forms because the menus use it for their greying. The widgets
    // follow only in the positioner form and once the window exists; OnInitDialog calls this again
    // for a flag set earlier.
    m_controlsEnabled = MaintenanceControlsEnabled(on, Shell().launch.userLevel);
    if (m_form.positioner && HasWindow()) {
        EnablePositionerControls();
    }
}

void MaintenancePage::RefreshInfoFields() {
    ReadInfoFields();
}

void MaintenancePage::ReadInfoFields() {
    if (!HasWindow()) {
        return;
    }
    ShowInfoFields(m_info);
}

void MaintenancePage::ShowSignal() {
    m_signal->setText(QString::fromStdString(SignalText()));
}

void MaintenancePage::OnInitDialog() {
    // After an abandoned start the fields stay empty and the enabling below is skipped.
    if (Shell().startAbandoned) {
        return;
    }
    RefreshInfoFields();
    EnableControls(m_controlsEnabled);
    // The procedures change the device itself, so they need the user level that the other
    // Maintenance controls need, whatever the write state.
    for (QPushButton* button : m_procedures) {
        button->setEnabled(Shell().launch.userLevel >= kProcedureLevel);
    }
    ShowSignal();
    // Shows what the tuning already holds; nothing is requested from the device here.
    ShowTuning();
}

void MaintenancePage::OnSetActive() {
    m_pressureUnits->setText(QString::fromStdString(PressureUnitsText()));
    // The signal text is first renewed one period, 4000 ms, after the page becomes active.
    SetTimer(kMaintenanceTimer, std::chrono::milliseconds{kMaintenanceTimerMs});
}

bool MaintenancePage::OnKillActive() {
    KillTimer(kMaintenanceTimer);
    return true;
}

void MaintenancePage::OnDestroy() {
    // Also covers a window that is destroyed while the page is still active.
    KillTimer(kMaintenanceTimer);
}

void MaintenancePage::OnTimer(int id) {
    if (id == kMaintenanceTimer) {
        // A tick only formats the "Signal" variable again and sends no command, so unlike the
        // Check page it need not stop the timer meanwhile.
        ShowSignal();
    }
}

void MaintenancePage::BuildToolsMenu(QMenu& tools) {
    // The Tools menu includes the item for updating the configured data; the context menu below
    // passes false and leaves it out.
    FillPageMenu(tools, MaintenanceMenuItems(true, CurrentMaintenanceMenuState(m_controlsEnabled)),
                 [this](int id) { OnCommand(id); });
}

void MaintenancePage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillPageMenu(menu, MaintenanceMenuItems(false, CurrentMaintenanceMenuState(m_controlsEnabled)),
                 [this](int id) { OnCommand(id); });
    menu.exec(event->globalPos());
}

void MaintenancePage::OnCommand(int id) {
    kv::ui::RunGuarded("Maintenance command", [this, id] {
        switch (id) {
            case kCmdResetToFactory:
                ResetToFactory();
                break;
            case kCmdMaintenanceUpdateConfigured:
                ForwardToSheet(*this, SheetCommand::UpdateConfiguredData);
                break;
            case kCmdMaintenanceDetachTrend:
                ForwardToSheet(*this, SheetCommand::DetachTrend);
                break;
            case kCmdMaintenanceHelp:
                ForwardToSheet(*this, SheetCommand::Help);
                break;
            default:
                // Everything not listed above is tried as a positioner command, so a new menu id
                // must not equal one of the ids handled there.
                RunPositionerCommand(id);
                break;
        }
    });
}

}  // namespace kv::pallas
