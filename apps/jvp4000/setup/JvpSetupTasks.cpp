#include "setup/JvpSetupTasks.h"

#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::jvp4000 {

using kv::appkit::SetupRunner;
using End = SetupRunner::End;

namespace {

constexpr int kModeSetup = 0;

// The PID defaults of "Reset Configuration to Defaults", into slot 0.
constexpr kv::pallas::DeviceDefault kJvpPidDefaults[] = {
    {"PIDData P_0", 100},      {"PIDData I_0", 160},    {"PIDData D_0", 20},
    {"PIDData PADJ_0", 30},    {"PIDData BETA_0", -2},  {"PIDData POS_COMP_0", 13},
    {"PIDData DEADZONE_0", 0}, {"PIDData NOLIN1_0", 4},
};
constexpr double kJvpTightShutOff = 0.5;

// The tuning values the reset keeps in memory across its writes; the floats are kept as whole
// numbers.
constexpr const char* kKeptTuning[] = {
    "PIDData Selector", "Damping",   "PIDData D", "PIDData NONLIN1", "PIDData POS_COMP",
    "PIDData BETA",     "PIDData I", "PIDData P", "PIDData PADJ",
};

}  // namespace

kv::pallas::PallasSetupRequest SharedRequest(const JvpSetupRequest& r) {
    kv::pallas::PallasSetupRequest shared;
    shared.setTag = r.setTag;
    shared.tag = r.tag;
    shared.descriptor = r.descriptor;
    shared.message = r.message;
    shared.reset = r.reset;
    shared.resetToDefaults = r.resetToDefaults;
    shared.findStops = r.findStops;
    shared.autoTune = r.autoTune;
    shared.supplyPressure = r.supplyPressure;
    shared.tuningReadByPage = r.tuningReadByPage;
    shared.deviceTuning = r.deviceTuning;
    shared.reportAndBackup = r.reportAndBackup;
    shared.standardSignature = r.standardSignature;
    shared.speedLevel = r.speedLevel;
    shared.responseTest = r.responseTest;
    shared.stepTest = r.stepTest;
    shared.rampTest = r.rampTest;
    shared.start = r.rampStart;
    shared.end = r.rampEnd;
    shared.third = r.rampPoints;
    shared.extendedSignature = r.extendedSignature;
    shared.jmzTest = r.jmzTest;
    return shared;
}

std::vector<kv::appkit::SetupTask> JvpTaskList(const JvpSetupRequest& request) {
    // The rows and their order are Orlent Pallas's; only report and backup has another code.
    std::vector<kv::appkit::SetupTask> tasks = kv::pallas::PallasTaskList(SharedRequest(request));
    for (kv::appkit::SetupTask& task : tasks) {
        if (task.code == kv::pallas::kTaskReportAndBackup) {
            task.code = kJvpTaskReportAndBackup;
        }
    }
    return tasks;
}

JvpSetupTasks::JvpSetupTasks(kv::appkit::SetupDevice& device, kv::pallas::PallasSetupHooks hooks,
                             JvpSetupHooks jvpHooks, const JvpSetupRequest& request)
    : PallasSetupTasks(device, std::move(hooks), SharedRequest(request)),
      m_jvp(std::move(jvpHooks)),
      m_resetToDefaults(request.resetToDefaults),
      m_startingMode(DeviceMode()) {}

int JvpSetupTasks::DeviceMode() {
    return static_cast<int>(Device().Get("Device Mode"));
}

bool JvpSetupTasks::FinishesAtStart(int code) const {
    return code == kJvpTaskTag || code == kJvpTaskReset || code == kJvpTaskReportAndBackup;
}

void JvpSetupTasks::StartTask(SetupRunner& runner, int row, int code) {
    switch (code) {
        case kJvpTaskReset:
            ClearCommandFailure();
            ResetToDefaults(runner, row);
            break;
        case kJvpTaskReportAndBackup:
            ClearCommandFailure();
            CreateReportAndBackup(runner, row);
            break;
        default:
            PallasSetupTasks::StartTask(runner, row, code);
            break;
    }
}

bool JvpSetupTasks::StopProcess() {
    return kv::appkit::StopDeviceProcess(
        Device(), [this] { return IsDeviceIdle(); }, Hooks().message);
}

bool JvpSetupTasks::BeforeTask(SetupRunner& runner, int row) {
    if (StopProcess()) {
        return true;
    }
    // The run cannot go on with the device busy: it ends here, failed, with only Continue left.
    // The device may still run what it ran: the pages write nothing under it.
    runner.StopGivenUp();
    runner.FailTask(row, kStopProcessorFailed);
    return false;
}

bool JvpSetupTasks::ReadResultStatus() {
    PallasSetupTasks::ReadResultStatus();
    if (!ResultRead()) {
        // The task's verdict counts the unread status as failed.
        return true;
    }
    RunnerStatus current{};
    RunnerStatus history{};
    for (std::size_t i = 0; i < kRunnerStatusBytes; ++i) {
        const std::optional<double> c = Device().GetAt("CurrentStatus", static_cast<int>(i));
        const std::optional<double> h = Device().GetAt("HistoryStatus", static_cast<int>(i));
        if (!c || !h) {
            return false;
        }
        current[i] = static_cast<std::uint8_t>(*c);
        history[i] = static_cast<std::uint8_t>(*h);
    }
    if (m_jvp.keepStatus) {
        m_jvp.keepStatus(current, history);
    }
    return true;
}

void JvpSetupTasks::ResetToDefaults(SetupRunner& runner, int row) {
    if (!EnsureSetupMode()) {
        runner.EndTask(row, End::Canceled);
        return;
    }
    if (m_resetToDefaults) {
        std::array<double, std::size(kKeptTuning)> kept{};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            kept[i] = static_cast<double>(static_cast<long long>(Device().Get(kKeptTuning[i])));
        }
        for (const kv::pallas::DeviceDefault& d :
             kv::pallas::ConfigurationDefaults(kJvpTightShutOff)) {
            Device().Set(d.name, d.value);
        }
        for (const kv::pallas::DeviceDefault& d : kJvpPidDefaults) {
            Device().Set(d.name, d.value);
        }
        if (Hooks().resetLanguage) {
            Hooks().resetLanguage();
        }
        SendDefaults();
        if (static_cast<int>(Device().Get("PIDData Selector")) == 0) {
            SendCanned("Write PID Slot 0");
            SendCanned("Read PID Slot 0");
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            Device().Set(kKeptTuning[i], kept[i]);
        }
    }
    // The pages are reloaded: the save step of the return to the starting mode has nothing of
    // the user's to ask about (BeforeResult arms its skip).
    m_pagesReloaded = true;
    if (Hooks().refreshPages) {
        Hooks().refreshPages();
    }
    runner.EndTask(row, CommandFailed() ? End::Failed : End::Finished);
}

void JvpSetupTasks::CreateReportAndBackup(SetupRunner& runner, int row) {
    const std::filesystem::path path = BackupPath(Hooks().tempFolder, Device().GetText("Tag"));
    const std::optional<std::string> error =
        Hooks().saveBackup ? Hooks().saveBackup(path) : std::optional<std::string>("");
    if (error) {
        Hooks().message(kv::hartcmds::StringPrintf(kJvpBackupFailed, error->c_str()));
        runner.EndTask(row, End::Failed);
        return;
    }
    const bool reported = Hooks().createReport && Hooks().createReport();
    runner.EndTask(row, reported ? End::Finished : End::Failed);
}

void JvpSetupTasks::BeforeResult(SetupRunner& runner, int resultRow) {
    runner.SetTaskState(resultRow, kv::appkit::kLampYellow, kReturningToStart);
    // Armed only here, just before the mode return that asks it: a run that ends without that
    // return (a lost line) leaves the engineer's next save question asked.
    if (m_pagesReloaded && m_startingMode != kModeSetup && m_jvp.skipNextSavePrompt) {
        m_jvp.skipNextSavePrompt();
    }
    RestoreStartingMode();
}

void JvpSetupTasks::RestoreStartingMode() {
    kv::appkit::ModeReturn hooks;
    hooks.mode = [this] { return DeviceMode(); };
    hooks.setupMode = [this] { return EnsureSetupMode(); };
    hooks.goNormal = m_jvp.goNormal;
    hooks.goManual = m_jvp.goManual;
    hooks.saveChanges = m_jvp.saveChanges;
    hooks.transferShown = m_jvp.transferRunning;
    hooks.pagesForSetup = m_jvp.enablePageControls;
    kv::appkit::ReturnToStartingMode(m_startingMode, hooks);
}

}  // namespace kv::jvp4000
