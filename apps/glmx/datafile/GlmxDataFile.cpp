#include "datafile/GlmxDataFile.h"

#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "datafile/BoundDataKeys.h"
#include "datafile/DataFileSteps.h"
#include "datafile/GlmxDataKeys.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

// Named, not anonymous: the library is built in unity batches.
namespace glmx_data_file {

using std::chrono::milliseconds;

constexpr char kTypeSection[] = "TYPE";

namespace cmd {
constexpr int kReadMode = 160;
constexpr int kSetOperating = 161;
constexpr int kSetManual = 163;
constexpr int kSetConfigure = 165;
constexpr int kSetCalibrate = 167;
constexpr int kWritePid = 185;
constexpr int kWriteControl = 187;
constexpr int kWriteControl2 = 189;
}  // namespace cmd

// The transmitter's settling times after the restore's mode commands and writes.
constexpr milliseconds kEnterManualPause{2000};
constexpr milliseconds kModePause{1000};
constexpr milliseconds kControllerWritePause{2000};
constexpr milliseconds kBeforeManualPause{2000};
constexpr milliseconds kManualPause{5000};
constexpr milliseconds kAfterCalibrationPause{1000};
constexpr milliseconds kLeaveManualPause{3000};

// The connected transmitter's identity and revisions, which a load online keeps: the server
// addresses the transmitter by them and the pages' rules follow its revisions.
constexpr std::string_view kIdentityNames[] = {"MfgID", "DeviceType", "DeviceID", "HWRev",
                                               "SWRev", "TXRev",      "CmdRev"};

// The modes a restore returns to, with their commands; any other mode ends in Manual.
struct ModeReturn {
    int mode;
    int command;
};
constexpr std::array kModeReturns = {ModeReturn{kOperatingMode, cmd::kSetOperating},
                                     ModeReturn{kCalibrateMode, cmd::kSetCalibrate},
                                     ModeReturn{kConfigureMode, cmd::kSetConfigure}};

int Tell(const std::string& text, unsigned type = MB_OK) {
    return kv::platform::GetNotifier().MessageBox(text, kProgramTitle, type);
}

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// One command of the restore, waiting for its reply; its outcome goes to `check`.
bool Send(GlmxCommandCheck& check, int command) {
    CmdCtrlBlock block(1, 0);
    return check.Send(command, block);
}

void TellText(const std::string& text) {
    (void)Tell(text);
}

void TellOtherRevision(const std::string& path) {
    const int hwRev = kv::platform::GetPrivateProfileInt(kTypeSection, "HWRev", 0, path);
    const int txRev = kv::platform::GetPrivateProfileInt(kTypeSection, "TXRev", 0, path);
    if (hwRev != Bound<std::uint8_t>("HWRev") || txRev != Bound<std::uint8_t>("TXRev")) {
        Tell(Text("sAP10"));
    }
}

// Loads the pages' fields from the loaded values, runs their writes (each page tells what it
// could not write) and shows their information fields; true when every write was taken.
bool WritePages(std::initializer_list<GlmxPageOps*> pages) {
    for (GlmxPageOps* page : pages) {
        page->LoadDeviceValues();
    }
    bool written = true;
    for (GlmxPageOps* page : pages) {
        written = page->WriteToDevice() && written;
    }
    for (GlmxPageOps* page : pages) {
        page->ReadInfoFields();
    }
    return written;
}

void WriteController(const GlmxPageSet& pages, GlmxCommandCheck& check) {
    for (GlmxControllerHooks* page : {pages.controller, pages.controllerParameters}) {
        if (page != nullptr) {
            page->LoadDeviceValues();
        }
    }
    PostProcessCommandData(cmd::kWritePid);
    (void)Send(check, cmd::kWritePid);
    kv::platform::Sleep(kModePause);
    PostProcessCommandData(cmd::kWriteControl);
    (void)Send(check, cmd::kWriteControl);
    kv::platform::Sleep(kControllerWritePause);
    (void)Send(check, cmd::kWriteControl2);
    kv::platform::Sleep(kControllerWritePause);
}

// Steps 1 to 5 of the restore, from the transmitter's `mode`: the configuration in
// Configuration mode, then the calibration in Calibration mode. False when a page did not
// write everything.
bool WriteValues(const GlmxPageSet& pages, int mode, GlmxCommandCheck& check) {
    bool pagesTook = true;
    const bool manual = mode == kManualMode || Send(check, cmd::kSetManual);
    kv::platform::Sleep(kEnterManualPause);
    if (manual && Send(check, cmd::kSetConfigure)) {
        kv::platform::Sleep(kModePause);
        pagesTook = WritePages({pages.configuration, pages.configurationDataBase});
        if (Glmx().controllerPresent) {
            WriteController(pages, check);
        }
    }
    kv::platform::Sleep(kBeforeManualPause);
    const bool backInManual = Send(check, cmd::kSetManual);
    kv::platform::Sleep(kManualPause);
    if (backInManual && Send(check, cmd::kSetCalibrate)) {
        kv::platform::Sleep(kModePause);
        pagesTook = WritePages({pages.calibration, pages.calibrationParameters}) && pagesTook;
        if (pages.calibrationTools != nullptr) {
            pages.calibrationTools->ReadInfoFields();
        }
        kv::platform::Sleep(kAfterCalibrationPause);
    }
    return pagesTook;
}

// Steps 6 and 7: Manual, then the mode the transmitter was in.
void ReturnToMode(int mode, GlmxCommandCheck& check) {
    (void)Send(check, cmd::kSetManual);
    kv::platform::Sleep(kLeaveManualPause);
    for (const ModeReturn& back : kModeReturns) {
        if (back.mode == mode) {
            (void)Send(check, back.command);
            kv::platform::Sleep(kModePause);
        }
    }
}

// After a restore the transmitter did not take whole: the pages read what it holds, so that
// neither they nor a later save show values it does not have.
void ReadBack(const GlmxPageSet& pages) {
    const std::array<GlmxPageOps*, 6> valuePages = {
        pages.configuration, pages.configurationDataBase,
        pages.calibration,   pages.calibrationParameters,
        pages.controller,    pages.controllerParameters};
    for (GlmxPageOps* page : valuePages) {
        if (page != nullptr) {
            page->ReadDeviceValues();
            page->LoadDeviceValues();
        }
    }
}

}  // namespace glmx_data_file

kv::appkit::DumpFileOptions GlmxDumpFileOptions() {
    kv::appkit::DumpFileOptions options;
    options.folderKey = kDumpFileKey;
    options.openFilter = kDumpFileFilter;
    options.saveFilter = kDumpFileFilter;
    options.defaultExtension = kDumpFileExtension;
    options.tellDiagnostics = false;
    return options;
}

kv::appkit::DumpHeader GlmxDataFileHeader() {
    kv::appkit::DumpHeader header;
    header.device = kDataFileDevice;
    header.txRev = Bound<std::uint8_t>("TXRev");
    header.hwRev = Bound<std::uint8_t>("HWRev");
    header.swRev = Bound<std::uint8_t>("SWRev");
    return header;
}

bool SaveDeviceDataFile(const GlmxDataFileHooks& hooks) {
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    return !kv::appkit::SaveDumpFile(
                GlmxDataFileHeader(), hooks.chooser, GlmxDumpFileOptions(),
                [](const std::string& path) { WriteGlmxDataKeys(path); }, &glmx_data_file::TellText)
                .empty();
}

bool LoadDeviceDataFile(const GlmxDataFileHooks& hooks) {
    namespace f = glmx_data_file;
    const std::string path = kv::appkit::ChooseDumpFileToLoad(
        hooks.chooser, GlmxDumpFileOptions(),
        [](const std::string& device) { return device == kDataFileDevice; }, f::Text("sAP9"),
        &f::TellText);
    if (path.empty()) {
        return false;
    }
    // Nothing is loaded from a file that is not whole: a restore would write the gaps as zeros.
    if (const kv::appkit::DataFileFaults faults = CheckGlmxDataKeys(path); !faults.Whole()) {
        f::TellText(faults.Text(path));
        return false;
    }
    std::optional<kv::appkit::KeptBoundValues> identity;
    if (!IsOffline()) {
        f::TellOtherRevision(path);
        identity.emplace(f::kIdentityNames, &GlmxBoundSlot);
    }
    ReadGlmxDataKeys(path);
    if (identity) {
        identity->PutBack();
    }
    return true;
}

bool WriteDeviceDataToDevice(const GlmxDataFileHooks& hooks) {
    namespace f = glmx_data_file;
    const GlmxPageSet pages = hooks.pages ? hooks.pages() : GlmxPageSet{};
    if (pages.configuration == nullptr || pages.configurationDataBase == nullptr ||
        pages.calibration == nullptr || pages.calibrationParameters == nullptr) {
        f::Tell(kRestoreNeedsPagesText);
        return false;
    }
    const kv::appkit::HookedWaitCursor wait(hooks.waitCursor);
    GlmxCommandCheck check;
    // Nothing is written unless the transmitter's mode is known: the restore returns to it.
    if (!f::Send(check, f::cmd::kReadMode)) {
        (void)check.Report();
        return false;
    }
    const int mode = Bound<std::uint8_t>("Mode");
    std::exception_ptr failure;
    const bool pagesTook =
        kv::appkit::GuardedStep(failure, [&] { return f::WriteValues(pages, mode, check); });
    // Back to the transmitter's mode whatever happened, so that a failed restore does not leave
    // the output fixed in Configuration or Calibration.
    (void)kv::appkit::GuardedStep(failure, [&] {
        f::ReturnToMode(mode, check);
        return true;
    });
    const bool complete = pagesTook && check.AllTaken() && !failure;
    if (!complete) {
        (void)kv::appkit::GuardedStep(failure, [&] {
            f::ReadBack(pages);
            return true;
        });
    }
    if (hooks.refreshMonitor) {
        hooks.refreshMonitor();
    }
    (void)check.Report();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return complete;
}

void OnSaveGlmxData(const GlmxDataFileHooks& hooks) {
    if (glmx_data_file::Tell(glmx_data_file::Text("sCL102"), MB_OKCANCEL) != IDOK) {
        return;
    }
    (void)SaveDeviceDataFile(hooks);
}

void OnRestoreGlmxData(const GlmxDataFileHooks& hooks) {
    if (glmx_data_file::Tell(glmx_data_file::Text("sCL103"), MB_OKCANCEL) != IDOK ||
        !LoadDeviceDataFile(hooks)) {
        return;
    }
    (void)WriteDeviceDataToDevice(hooks);
}

GlmxStartFileLoader::GlmxStartFileLoader(kv::appkit::FileChooser chooser) {
    m_hooks.chooser = std::move(chooser);
}

bool GlmxStartFileLoader::LoadDeviceDataFile() {
    return kv::glmx::LoadDeviceDataFile(m_hooks);
}

}  // namespace kv::glmx
