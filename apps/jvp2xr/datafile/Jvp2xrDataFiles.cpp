#include "datafile/Jvp2xrDataFiles.h"

#include "datafile/DumpFile.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

// Named, not anonymous: the library is built in unity batches.
namespace data_files {

constexpr char kTypeSection[] = "TYPE";
// The commands whose fix-ups derive values from what a load set.
constexpr unsigned kLoadFixUps[] = {210, 211, 212, 216};

void TellDataFileUser(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
}

class WaitCursor {
public:
    explicit WaitCursor(const DataFileHooks& hooks) : m_hooks(hooks) { Set(true); }
    ~WaitCursor() { Set(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    void Set(bool on) const {
        if (m_hooks.waitCursor) {
            m_hooks.waitCursor(on);
        }
    }
    const DataFileHooks& m_hooks;
};

// The generation of the positioner whose file was chosen last (its [DATA] DeviceType).
void TakeChosenGeneration() {
    Jvp2xr().deviceGeneration = static_cast<int>(kv::appkit::Diagnostics().dgnFileKind);
}

bool KnownDevice(const std::string& device) {
    return device == kDataFileDevice || device == kOlderDataFileDevice;
}

// A file of this family chosen in the dialog; empty when cancelled.
std::string ChooseDataFileToLoad(const DataFileHooks& hooks) {
    for (;;) {
        const std::string path = kv::appkit::ChooseDumpFile(true, hooks.chooser);
        if (path.empty()) {
            return {};
        }
        TakeChosenGeneration();
        if (KnownDevice(kv::platform::GetPrivateProfileString(kTypeSection, "Device", "", path))) {
            return path;
        }
        TellDataFileUser(std::string(kv::rc::ProgramText("sAP9")));
    }
}

}  // namespace data_files

int SaveDeviceDataFile(const DataFileHooks& hooks) {
    data_files::WaitCursor wait(hooks);
    if (hooks.readReportData) {
        hooks.readReportData();
    }
    kv::appkit::DumpHeader header;
    header.device = kDataFileDevice;
    header.txRev = Bound<std::uint8_t>("TXRev");
    header.hwRev = Jvp2xr().boundValues.HWRev;
    header.swRev = Bound<std::uint8_t>("SWRev");
    std::string path;
    try {
        path = kv::appkit::WriteDumpHeader(header, hooks.chooser);
        if (path.empty()) {
            return 0;
        }
        data_files::TakeChosenGeneration();
        WriteDeviceDataKeys(path);
    } catch (const CKvHartException& error) {
        data_files::TellDataFileUser(error.GetErrorMessage());
        return 0;
    } catch (const kv::appkit::DataFileWriteError& error) {
        data_files::TellDataFileUser(error.what());
        return 0;
    }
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
    if (!IsOffline()) {
        const int hwRev = kv::platform::GetPrivateProfileInt(data_files::kTypeSection, "HWRev", 0, path);
        const int txRev = kv::platform::GetPrivateProfileInt(data_files::kTypeSection, "TXRev", 0, path);
        if (hwRev != g.boundValues.HWRev || txRev != Bound<std::uint8_t>("TXRev")) {
            data_files::TellDataFileUser(std::string(kv::rc::ProgramText("sAP10")));
        }
    }
    ReadDeviceDataKeys(path);
    for (const unsigned command : data_files::kLoadFixUps) {
        PostProcessCommandData(command);
    }
    return 1;
}

}  // namespace kv::jvp2xr
