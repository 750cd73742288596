#include "datafile/Jvp2xrDataFiles.h"

#include <exception>

#include "calibrate/Jvp2xrCalibrateModel.h"
#include "configure/Jvp2xrConfigureModel.h"
#include "datafile/DataFileSteps.h"
#include "datafile/DumpFile.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrHartCommands.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "monitor/MonitorDisplay.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

// Named, not anonymous: the library is built in unity batches.
namespace data_files {

constexpr char kTypeSection[] = "TYPE";
constexpr std::uint8_t kSetupMode = 0;  // "Mode" and "WriteMode"
// The commands whose fix-ups derive values from what a load set.
constexpr unsigned kLoadFixUps[] = {210, 211, 212, 216};

void TellDataFileUser(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

bool KnownDevice(const std::string& device) {
    return device == kDataFileDevice || device == kOlderDataFileDevice;
}

// A file of this family chosen in the dialog; empty when cancelled.
std::string ChooseDataFileToLoad(const DataFileHooks& hooks) {
    return kv::appkit::ChooseDumpFileToLoad(hooks.chooser, {}, &KnownDevice,
                                            std::string(kv::rc::ProgramText("sAP9")),
                                            &TellDataFileUser);
}

// One exchange of the restore (wait and error box on); true when answered with status 1.
bool RestoreExchange(int command) {
    CmdCtrlBlock block(1, 1);
    Jvp2xrMonitorModel::Send(command, block);
    return block.IsResponseOk();
}

bool WriteRestoreMode(std::uint8_t mode) {
    SetBound<std::uint8_t>("WriteMode", mode);
    return RestoreExchange(cmd::kWriteMode);
}

// The pages' own writes, each through a fresh page without a window: the Configure page's
// configuration, then the Calibrate page's tuning (173). Both run even when the first failed.
bool WriteLoadedValues(Jvp2xrConfigureModel& configure) {
    configure.LoadDeviceValues();
    const bool configured = configure.WriteDeviceValues();
    WindowlessCalibrateView noWindow;
    Jvp2xrCalibrateModel calibrate(noWindow);
    const bool tuned = calibrate.WriteTuning();
    return configured && tuned;
}

void SetCurrentDataFile(const std::string& path) {
    Jvp2xr().dataFilePath = path;
}

}  // namespace data_files

const std::string& CurrentDataFilePath() {
    return Jvp2xr().dataFilePath;
}

bool RestoreDeviceData(const DataFileHooks& hooks) {
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    Jvp2xrConfigureModel configure(nullptr);
    std::exception_ptr failure;
    bool complete = data_files::RestoreExchange(cmd::kReadMode);
    Monitor().marginalPower = BoundByte("SubMode") >> kMarginalPowerShift;
    const std::uint8_t mode = BoundByte("Mode");
    // Nothing is written unless the device's mode is known; the writes are taken in setup only.
    const bool modeChanged = complete && mode != data_files::kSetupMode;
    if (modeChanged) {
        // The device is in setup a moment after 135; a write before then would be refused.
        complete = data_files::WriteRestoreMode(data_files::kSetupMode) &&
                   WaitForDeviceMode(data_files::kSetupMode, false);
    }
    complete = complete && kv::appkit::GuardedStep(
                               failure, [&] { return data_files::WriteLoadedValues(configure); });
    if (modeChanged) {
        // Back to the device's mode whatever happened above, so a failed restore does not leave
        // the valve out of control in setup.
        complete =
            kv::appkit::GuardedStep(failure, [&] { return data_files::WriteRestoreMode(mode); }) &&
            complete;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!complete) {
        data_files::TellDataFileUser(kRestoreIncompleteText);
        // The bound values hold the file's; the pages must show what the device kept.
        configure.ReadDeviceValues();
    }
    return complete;
}

kv::appkit::DumpHeader DataFileHeader() {
    kv::appkit::DumpHeader header;
    header.device = kDataFileDevice;
    header.txRev = Bound<std::uint8_t>("TXRev");
    header.hwRev = Jvp2xr().boundValues.HWRev;
    header.swRev = Bound<std::uint8_t>("SWRev");
    return header;
}

int SaveDeviceDataFile(const DataFileHooks& hooks) {
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    if (hooks.readReportData) {
        hooks.readReportData();
    }
    const std::string path = kv::appkit::SaveDumpFile(
        DataFileHeader(), hooks.chooser, {},
        [](const std::string& written) { WriteDeviceDataKeys(written); },
        &data_files::TellDataFileUser);
    if (path.empty()) {
        return 0;
    }
    data_files::SetCurrentDataFile(path);
    return 1;
}

int LoadDeviceDataFile(const DataFileHooks& hooks, bool startup) {
    const Jvp2xrGlobals& g = Jvp2xr();
    std::string path;
    if (startup && g.launch.offlineFileRequested != 0) {
        path = g.launch.offlineFileName;
    } else {
        path = data_files::ChooseDataFileToLoad(hooks);
        if (path.empty()) {
            return 0;
        }
    }
    // Nothing is loaded from a file that is not whole: a restore would write the gaps as zeros.
    if (const kv::appkit::DataFileFaults faults = CheckDeviceDataKeys(path); !faults.Whole()) {
        data_files::TellDataFileUser(faults.Text(path));
        return 0;
    }
    data_files::SetCurrentDataFile(path);
    const bool online = !IsOffline();
    const KeptDeviceIdentity identity;
    if (online) {
        const int hwRev = kv::platform::GetPrivateProfileInt(data_files::kTypeSection, "HWRev", 0, path);
        const int txRev = kv::platform::GetPrivateProfileInt(data_files::kTypeSection, "TXRev", 0, path);
        if (hwRev != g.boundValues.HWRev || txRev != Bound<std::uint8_t>("TXRev")) {
            data_files::TellDataFileUser(std::string(kv::rc::ProgramText("sAP10")));
        }
    }
    ReadDeviceDataKeys(path);
    if (online) {
        identity.PutBack();
    }
    for (const unsigned command : data_files::kLoadFixUps) {
        PostProcessCommandData(command);
    }
    return 1;
}

}  // namespace kv::jvp2xr
