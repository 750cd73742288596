#include "datafile/Jvp1DataFile.h"

#include <array>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/Jvp1Conversions.h"
#include "datafile/BoundDataKeys.h"
#include "datafile/DataFileSteps.h"
#include "datafile/Jvp1DataKeys.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "hart/CommandCheck.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp1HartCommands.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

// Named, not anonymous: the library is built in unity batches.
namespace jvp1_data_file {

using std::chrono::milliseconds;

constexpr char kTypeSection[] = "TYPE";
constexpr std::uint8_t kPercentUnits = 57;
constexpr std::uint8_t kMilliampUnits = 39;

namespace write {
constexpr int kConfig = 165;
constexpr int kPid = kCmdWritePid;
constexpr int kLoopPid = 174;
constexpr int kErrorLimits = kCmdWriteErrorLimits;
constexpr int kLoopParam = kCmdWriteLoopParam;
constexpr int kRatio = 177;
constexpr int kCustom = 172;
constexpr int kLoopConfig = 179;
constexpr int kSignalRanges = 181;
constexpr int kScaling = 182;
}  // namespace write

// The commands whose conversions derive the pages' values from what a load set, in this order.
constexpr int kLoadConversions[] = {kCmdReadDiagData, kCmdReadLoopParam, kCmdReadConfigData,
                                    kCmdReadErrorLimits, kCmdReadPid};

// The positioner's settling times after the restore's mode commands and writes.
constexpr milliseconds kEnterManualPause{2000};
constexpr milliseconds kModePause{1000};
constexpr milliseconds kConfigurationPause{2000};
constexpr milliseconds kBeforeCalibratePause{5000};
constexpr milliseconds kCalibrationPause{1000};
constexpr milliseconds kBeforeControllerPause{3000};
constexpr milliseconds kControllerWritePause{2000};
constexpr milliseconds kControllerPidPause{1000};

// The connected positioner's identity and revisions, which a load online keeps: the server
// addresses the device by them and the pages' rules follow its revisions; the controller
// option is the device's hardware too.
constexpr std::string_view kIdentityNames[] = {"MfgID",  "DeviceType",     "DeviceID",
                                               "HWRev",  "SWRev",          "TXRev",
                                               "CmdRev", "PollingAddress", "CtrlEnable"};

// The modes a restore returns to, with their commands; any other mode stays in Manual.
struct ModeReturn {
    int mode;
    int command;
};
constexpr std::array kModeReturns = {ModeReturn{kModeOperating, cmd::kSetNormalMode},
                                     ModeReturn{kModeCalibrate, cmd::kSetCalibrateMode},
                                     ModeReturn{kModeConfigure, cmd::kSetConfigureMode}};

int Tell(const std::string& text, unsigned type = MB_OK) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

void TellText(const std::string& text) {
    (void)Tell(text);
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The connected device's identity with the revision derived from it.
class KeptIdentity {
public:
    KeptIdentity()
        : m_bytes(kIdentityNames, &Jvp1BoundSlot),
          m_hardwareRevision(Jvp1().derived.g_HardwareRevision) {}
    void PutBack() const {
        m_bytes.PutBack();
        Jvp1().derived.g_HardwareRevision = m_hardwareRevision;
    }

private:
    kv::appkit::KeptBoundValues m_bytes;
    std::uint8_t m_hardwareRevision;
};

void TellOtherRevision(const std::string& path) {
    const int hwRev = kv::platform::GetPrivateProfileInt(kTypeSection, "HWRev", 0, path);
    const int txRev = kv::platform::GetPrivateProfileInt(kTypeSection, "TXRev", 0, path);
    if (hwRev != Jvp1().derived.g_HardwareRevision || txRev != BoundValue<std::uint8_t>("TXRev")) {
        Tell(Text("sAP10"));
    }
}

// A device count (16 bits) and the page value derived from it.
template <class D>
struct DerivedCount {
    const char* count;
    D Jvp1Derived::*derived;
};

// The pages' values into the device's counts by `write`'s conversion, as a write sends them.
// A count whose page value is still the one `read`'s conversion gives keeps its own value: the
// dead zone's way back cuts a float product, which would turn 1638 into 1637 without anyone
// having changed it (the times' hundredths are rounded and come back whole; kept all the same).
template <class D>
void CountsForWrite(int read, int write, std::initializer_list<DerivedCount<D>> counts) {
    Jvp1Derived& d = Jvp1().derived;
    const Jvp1Derived pages = d;
    (void)PostProcessCommandData(read);
    const Jvp1Derived fromCounts = d;
    d = pages;
    std::vector<std::pair<const char*, std::int16_t>> kept;
    for (const DerivedCount<D>& count : counts) {
        if (fromCounts.*count.derived == pages.*count.derived) {
            kept.emplace_back(count.count, BoundValue<std::int16_t>(count.count));
        }
    }
    (void)PostProcessCommandData(write);
    for (const auto& [name, value] : kept) {
        SetBoundValue<std::int16_t>(name, value);
    }
}

void ErrorLimitCounts() {
    CountsForWrite<float>(kCmdReadErrorLimits, kCmdWriteErrorLimits,
                          {{"PositionTime1", &Jvp1Derived::g_PositionTime1Sec},
                           {"PositionTime2", &Jvp1Derived::g_PositionTime2Sec},
                           {"PressureTime", &Jvp1Derived::g_PressureTimeSec}});
}

// Below hardware revision 4 the dead zone has no percent of its own: the count stays.
void DeadZoneCount() {
    CountsForWrite<float>(kCmdReadPid, kCmdWritePid,
                          {{"DeadZone", &Jvp1Derived::g_DeadZonePercent}});
}

void RateLimitCount() {
    CountsForWrite<std::int16_t>(kCmdReadLoopParam, kCmdWriteLoopParam,
                                 {{"OutRateLimit", &Jvp1Derived::g_OutputRateLimit}});
}

// One command of the restore, waiting for its reply; its outcome goes to `check`.
void Send(kv::appkit::CommandCheck& check, int command) {
    CmdCtrlBlock block(1, 1);
    (void)check.Send(command, block);
}

void SendAll(kv::appkit::CommandCheck& check, std::initializer_list<int> commands) {
    for (const int command : commands) {
        Send(check, command);
    }
}

// Steps 2 to 8 of the restore from the positioner's `mode`.
void WriteValues(int mode, kv::appkit::CommandCheck& check) {
    namespace p = kv::platform;
    if (mode != kModeManual) {
        Send(check, cmd::kSetManualMode);
    }
    p::Sleep(kEnterManualPause);
    Send(check, cmd::kSetConfigureMode);
    p::Sleep(kModePause);
    ErrorLimitCounts();
    SendAll(check, {write::kConfig, write::kErrorLimits, write::kCustom, write::kLoopConfig});
    p::Sleep(kConfigurationPause);
    Send(check, cmd::kSetManualMode);
    p::Sleep(kBeforeCalibratePause);
    Send(check, cmd::kSetCalibrateMode);
    p::Sleep(kModePause);
    DeadZoneCount();
    SendAll(check, {write::kSignalRanges, write::kPid, write::kScaling});
    p::Sleep(kCalibrationPause);
    Send(check, cmd::kSetManualMode);
    p::Sleep(kBeforeControllerPause);
    RateLimitCount();
    Send(check, write::kLoopParam);
    p::Sleep(kControllerWritePause);
    Send(check, write::kRatio);
    p::Sleep(kControllerWritePause);
    Send(check, write::kLoopPid);
    p::Sleep(kControllerPidPause);
}

// Step 9: the mode the positioner was in.
void ReturnToMode(int mode, kv::appkit::CommandCheck& check) {
    for (const ModeReturn& back : kModeReturns) {
        if (back.mode == mode) {
            Send(check, back.command);
            kv::platform::Sleep(kModePause);
        }
    }
}

}  // namespace jvp1_data_file

kv::appkit::DumpFileOptions Jvp1DumpFileOptions() {
    return kv::appkit::PositionerDumpFileOptions(kDeviceDataKey, kDumpFileFilter,
                                                 kDumpFileExtension);
}

kv::appkit::DumpHeader Jvp1DataFileHeader() {
    kv::appkit::DumpHeader header;
    header.device = kDataFileDevice;
    header.txRev = BoundValue<std::uint8_t>("TXRev");
    header.hwRev = Jvp1().derived.g_HardwareRevision;
    header.swRev = BoundValue<std::uint8_t>("SWRev");
    return header;
}

bool SaveDeviceDataFile(const Jvp1DataFileHooks& hooks) {
    namespace f = jvp1_data_file;
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    if (hooks.readReportData) {
        hooks.readReportData();
    }
    return !kv::appkit::SaveDumpFile(Jvp1DataFileHeader(), hooks.chooser, Jvp1DumpFileOptions(),
                                     WriteJvp1DeviceData, &f::TellText)
                .empty();
}

void WriteJvp1DeviceData(const std::string& path) {
    namespace f = jvp1_data_file;
    f::ErrorLimitCounts();
    f::DeadZoneCount();
    f::RateLimitCount();
    WriteJvp1DataKeys(path);
}

bool LoadDeviceDataFile(const Jvp1DataFileHooks& hooks) {
    namespace f = jvp1_data_file;
    std::string path;
    for (;;) {
        path = kv::appkit::ChooseDumpFileToLoad(
            hooks.chooser, Jvp1DumpFileOptions(),
            [](const std::string& device) { return device == kDataFileDevice; }, f::Text("sAP9"),
            &f::TellText);
        if (path.empty()) {
            return false;
        }
        const std::optional<Jvp1DamagedKey> damaged = FirstDamagedJvp1DataKey(path);
        if (!damaged) {
            break;
        }
        f::TellText(kv::hartcmds::StringPrintf(kDamagedDataFileText, path.c_str(), damaged->key,
                                               damaged->value.c_str()));
    }
    // Nothing is loaded from a file that is not whole: a restore would write the gaps as zeros.
    if (const kv::appkit::DataFileFaults faults = CheckJvp1DataKeys(path); !faults.Whole()) {
        f::TellText(faults.Text(path));
        return false;
    }
    std::optional<f::KeptIdentity> identity;
    if (!IsOffline()) {
        f::TellOtherRevision(path);
        identity.emplace();
    }
    ReadJvp1DataKeys(path);
    if (identity) {
        identity->PutBack();
    }
    // The pages show position and signal in these units whatever the file holds.
    SetBoundValue<std::uint8_t>("PosUnits", f::kPercentUnits);
    SetBoundValue<std::uint8_t>("SignalUnits", f::kMilliampUnits);
    for (const int command : f::kLoadConversions) {
        (void)PostProcessCommandData(command);
    }
    return true;
}

bool WriteDeviceDataToDevice(const Jvp1DataFileHooks& hooks) {
    namespace f = jvp1_data_file;
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    kv::appkit::CommandCheck check(kRestoreNotTakenText, kProgramTitle);
    // Nothing is written unless the positioner's mode is known: the restore returns to it.
    f::Send(check, cmd::kReadMode);
    if (!check.AllTaken()) {
        (void)check.Report();
        return false;
    }
    const int mode = BoundValue<std::uint8_t>("Mode");
    std::exception_ptr failure;
    (void)kv::appkit::GuardedStep(failure, [&] {
        f::WriteValues(mode, check);
        return true;
    });
    // Back to the positioner's mode whatever happened, so that a failed restore does not leave
    // the valve held in Manual or a setup mode it was not in.
    (void)kv::appkit::GuardedStep(failure, [&] {
        f::ReturnToMode(mode, check);
        return true;
    });
    const bool complete = check.Report() && !failure;
    if (failure) {
        std::rethrow_exception(failure);
    }
    return complete;
}

}  // namespace kv::jvp
