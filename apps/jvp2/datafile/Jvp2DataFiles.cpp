#include "datafile/Jvp2DataFiles.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "datafile/BoundDataKeys.h"
#include "datafile/DataFileSteps.h"
#include "datafile/Jvp2DataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "datafile/RestoreSequence.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorDisplay.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_data_files {

constexpr char kTypeSection[] = "TYPE";
constexpr int kCmdReadMode = 249;
constexpr int kCmdManualMode = 135;
constexpr int kCmdSetupMode = 150;
constexpr int kCmdOperatingMode = 153;
// The device takes about a second to enter setup; its writes are refused until then.
constexpr int kSetupModeReads = 20;
// The commands whose fix-ups derive values from what a load set, in this order.
constexpr int kLoadFixUps[] = {210, 211, 212, 216, 137};
// The bound names of the connected device's identity, kept by a load online.
constexpr std::string_view kIdentityNames[] = {"MfgID", "DeviceType", "DeviceID", "HWRev",
                                               "SWRev", "TXRev",      "CmdRev",   "PollingAddress"};

int Tell(const std::string& text, unsigned type = MB_OK) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The connected device's identity and the program's values derived from it.
class KeptIdentity {
public:
    KeptIdentity()
        : m_bytes(kIdentityNames, &Jvp2BoundSlot),
          m_firmwareNumber(Jvp2().firmwareNumber),
          m_hwRevisionNumber(Jvp2().hwRevisionNumber) {}
    void PutBack() const {
        m_bytes.PutBack();
        Jvp2().firmwareNumber = m_firmwareNumber;
        Jvp2().hwRevisionNumber = m_hwRevisionNumber;
    }

private:
    kv::appkit::KeptBoundValues m_bytes;
    std::uint16_t m_firmwareNumber;
    std::uint8_t m_hwRevisionNumber;
};

void TellText(const std::string& text) {
    (void)Tell(text);
}

// A JVP2 file chosen in the dialog (another kind is refused and the dialog opens again);
// empty when cancelled.
std::string ChooseFileToLoad(const Jvp2DataFileHooks& hooks) {
    return kv::appkit::ChooseDumpFileToLoad(
        hooks.chooser, Jvp2DumpFileOptions(),
        [](const std::string& device) { return device == kDataFileDevice; }, Text("sAP9"),
        &TellText);
}

// The file "-o" names; empty (after telling) when it is not there to read.
std::string StartFile() {
    const kv::devframework::LaunchParameters& launch = Jvp2().launch;
    if (launch.offlineFileRequested == 0 || launch.offlineFileName.empty()) {
        return {};
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(launch.offlineFileName, error)) {
        return launch.offlineFileName;
    }
    char text[1024];
    std::snprintf(text, sizeof text, kStartFileMissingText, launch.offlineFileName.c_str());
    Tell(text);
    return {};
}

void TellOtherRevision(const std::string& path) {
    const int hwRev = kv::platform::GetPrivateProfileInt(kTypeSection, "HWRev", 0, path);
    const int txRev = kv::platform::GetPrivateProfileInt(kTypeSection, "TXRev", 0, path);
    if (hwRev != Jvp2().hwRevisionNumber || txRev != Bound<std::uint8_t>("TXRev")) {
        Tell(Text("sAP10"));
    }
}

// One exchange of the restore (wait and error box on); true when answered with success.
bool RestoreExchange(int command, int showErrors = 1) {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        return false;
    }
    CmdCtrlBlock block(1, showErrors);
    KvThrowIfFailed(server->HartCmd(command, &block), "HartCmd");
    return block.IsResponseOk();
}

bool WaitForSetupMode() {
    for (int i = 0; i < kSetupModeReads; ++i) {
        if (RestoreExchange(kCmdReadMode, 0) && Bound<std::uint8_t>("Mode") == kSetupMode) {
            return true;
        }
    }
    return false;
}

bool EnterSetupMode(int mode) {
    if (mode == kOperatingMode && !RestoreExchange(kCmdManualMode)) {
        return false;
    }
    return RestoreExchange(kCmdSetupMode) && WaitForSetupMode();
}

bool LeaveSetupMode(int mode) {
    const bool manual = RestoreExchange(kCmdManualMode);
    return mode == kOperatingMode ? RestoreExchange(kCmdOperatingMode) && manual : manual;
}

// The pages' own writes from the loaded values: the configuration, then the tuning; both run
// even when the first was not taken.
bool WritePages(EditPageHooks& configure, EditPageHooks& calibrate) {
    configure.LoadDeviceValues();
    const bool configured = configure.WriteToDevice();
    calibrate.LoadDeviceValues();
    const bool tuned = calibrate.WriteToDevice();
    return configured && tuned;
}

std::unique_ptr<EditPageHooks> WindowlessPage(const Jvp2DataFileHooks& hooks, Jvp2Page page) {
    return hooks.windowlessPage ? hooks.windowlessPage(page) : nullptr;
}

}  // namespace jvp2_data_files

kv::appkit::DumpFileOptions Jvp2DumpFileOptions() {
    return kv::appkit::PositionerDumpFileOptions(kDeviceDataKey, kDumpFileFilter,
                                                 kDumpFileExtension);
}

kv::appkit::DumpHeader Jvp2DataFileHeader() {
    kv::appkit::DumpHeader header;
    header.device = kDataFileDevice;
    header.txRev = Bound<std::uint8_t>("TXRev");
    header.hwRev = Jvp2().hwRevisionNumber;
    header.swRev = Bound<std::uint8_t>("SWRev");
    return header;
}

bool DataFilesAllowed() {
    return Jvp2().launch.userLevel >= kDataFileLevel;
}

int SaveDeviceDataFile(const Jvp2DataFileHooks& hooks) {
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    if (hooks.readReportData) {
        hooks.readReportData();
    }
    const std::string path = kv::appkit::SaveDumpFile(
        Jvp2DataFileHeader(), hooks.chooser, Jvp2DumpFileOptions(),
        [](const std::string& written) { WriteJvp2DataKeys(written); }, &jvp2_data_files::TellText);
    return path.empty() ? 0 : 1;
}

int LoadDeviceDataFile(const Jvp2DataFileHooks& hooks, bool offlineStart) {
    namespace f = jvp2_data_files;
    std::string path = offlineStart ? f::StartFile() : std::string();
    const bool checked = path.empty();
    if (checked) {
        path = f::ChooseFileToLoad(hooks);
        if (path.empty()) {
            return 0;
        }
    }
    // Nothing is loaded from a file that is not whole: a restore would write the gaps as zeros.
    if (const kv::appkit::DataFileFaults faults = CheckJvp2DataKeys(path); !faults.Whole()) {
        f::TellText(faults.Text(path));
        return 0;
    }
    std::optional<f::KeptIdentity> identity;
    if (!IsOffline()) {
        if (checked) {
            f::TellOtherRevision(path);
        }
        identity.emplace();
    }
    ReadJvp2DataKeys(path);
    if (identity) {
        identity->PutBack();
    }
    for (const int command : f::kLoadFixUps) {
        PostProcessCommandData(command);
    }
    return 1;
}

bool RestoreDeviceData(const Jvp2DataFileHooks& hooks) {
    namespace f = jvp2_data_files;
    const std::unique_ptr<EditPageHooks> configure = f::WindowlessPage(hooks, Jvp2Page::Configure);
    const std::unique_ptr<EditPageHooks> calibrate = f::WindowlessPage(hooks, Jvp2Page::Calibrate);
    if (configure == nullptr || calibrate == nullptr) {
        f::Tell(kRestoreNotAvailableText);
        return false;
    }
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    // Nothing is written unless the device's mode is known.
    if (!f::RestoreExchange(f::kCmdReadMode)) {
        return false;
    }
    const int mode = Bound<std::uint8_t>("Mode");
    const bool modeChanged = mode != kSetupMode;
    std::exception_ptr failure;
    bool complete = !modeChanged || f::EnterSetupMode(mode);
    complete = complete && kv::appkit::GuardedStep(
                               failure, [&] { return f::WritePages(*configure, *calibrate); });
    if (modeChanged) {
        // Back to the device's mode whatever happened above, so a failed restore does not leave
        // the valve out of control in setup.
        complete =
            kv::appkit::GuardedStep(failure, [&] { return f::LeaveSetupMode(mode); }) && complete;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!complete) {
        f::Tell(kv::appkit::kRestoreIncompleteText);
    }
    return complete;
}

void OnSaveJvpData(const Jvp2DataFileHooks& hooks, const Jvp2DataFileMonitor& monitor) {
    namespace f = jvp2_data_files;
    if (Bound<std::uint8_t>("Mode") == kSetupMode && monitor.saveChanges &&
        monitor.saveChanges() == 0) {
        return;
    }
    if (f::Tell(f::Text("sAP1"), MB_OKCANCEL) != IDOK) {
        return;
    }
    if (SaveDeviceDataFile(hooks) != 0) {
        f::Tell(f::Text("sAP1a"));
    }
}

void OnRestoreJvpData(const Jvp2DataFileHooks& hooks, const Jvp2DataFileMonitor& monitor) {
    namespace f = jvp2_data_files;
    if (f::Tell(kRestoreQuestion, MB_YESNO) != IDYES ||
        f::Tell(f::Text("sAP4"), MB_OKCANCEL) != IDOK || LoadDeviceDataFile(hooks, false) == 0) {
        return;
    }
    kv::appkit::RestoreSequence sequence;
    sequence.write = [&hooks] { (void)RestoreDeviceData(hooks); };
    sequence.readAfter = hooks.readReportData;
    sequence.waitCursor = hooks.waitCursor;
    sequence.refresh = monitor.refreshAfterRestore;
    kv::appkit::RunRestoreSequence(sequence);
}

}  // namespace kv::jvp2
