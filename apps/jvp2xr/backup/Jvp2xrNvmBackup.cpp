/*
 * Backs up the device's memory to a file through the shared NVM routines, and checks the layout
 * marker beforehand on request. Each operation builds its own link from the process's HART server
 * and the program's parameters. For a backup, the progress model gets a file chooser, a suggested
 * name and a callback that does the work, and the injected dialog runs that model and supplies the
 * result.
 */
#include "backup/Jvp2xrNvmBackup.h"

#include <filesystem>

#include "datafile/Jvp2xrDataFiles.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "nvm/CNvmProgressDlg.h"
#include "nvm/NvmBackup.h"
#include "nvm/NvmProgressModel.h"
#include "nvm/ServerNvmLink.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

kv::appkit::NvmBackupOptions BackupOptions() {
    Jvp2xrGlobals& g = Jvp2xr();
    kv::appkit::NvmBackupOptions options;
    options.wholeMemory = true;
    options.caption = kProgramTitle;
    options.deviceId = g.boundValues.DeviceID;
    options.hwRev = g.boundValues.HWRev;
    options.txRev = g.parameters.Value<std::uint8_t>("TXRev");
    options.swRev = g.parameters.Value<std::uint8_t>("SWRev");
    return options;
}

constexpr char kNvmExtension[] = ".nvm";

// The data file's folder and name with the image's extension: the data file itself is never
// offered, so a backup cannot overwrite it by a quick OK.
kv::appkit::NvmProgressModel::FileOptions FileOptionsFor(const std::string& current) {
    // Without a current data file the dialog gets default options, with neither folder nor name
    // suggested.
    if (current.empty()) {
        return {};
    }
    // For example "data/unit7.abc" gives the folder "data" and the name "unit7.nvm".
    std::filesystem::path path(current);
    const std::string folder = path.parent_path().string();
    path.replace_extension(kNvmExtension);
    return {folder, path.filename().string()};
}

}  // namespace

bool Jvp2xrNvmBackup::CheckNvmLayoutMarker() {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        return false;
    }
    kv::appkit::ServerNvmLink link(*server, Jvp2xr().parameters);
    return kv::appkit::CheckNvmLayoutMarker(link).value_or(false);
}

int Jvp2xrNvmBackup::RunNvmBackup() {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    // A missing server or dialog gives the same result as a cancelled dialog, so the caller sees
    // no backup in either case.
    if (!server || !m_links.runDialog) {
        return IDCANCEL;
    }
    kv::appkit::ServerNvmLink link(*server, Jvp2xr().parameters);
    // The callback holds the link by reference, and the model lives on this stack frame too, so
    // runDialog must be finished with both when it returns.
    kv::appkit::NvmProgressModel model(
        m_links.chooser,
        [&link](const std::string& path, const kv::appkit::NvmProgress& progress) {
            // The options are collected when the backup starts, not when the dialog opens, so the
            // identity is the one held at that moment.
            kv::appkit::NvmBackupOptions options = BackupOptions();
            options.progress = progress;
            return kv::appkit::BackupNvm(path, link, options);
        },
        kProgramTitle, FileOptionsFor(m_links.currentPath ? m_links.currentPath() : std::string()));
    return m_links.runDialog(model);
}

// The dialog callback keeps the plain `parent` pointer, so the widget must outlive the links.
NvmBackupLinks NvmBackupDialogLinks(QWidget* parent) {
    NvmBackupLinks links;
    links.chooser = kv::appkit::QtFileChooser(parent);
    links.currentPath = [] { return CurrentDataFilePath(); };
    links.runDialog = [parent](kv::appkit::NvmProgressModel& model) {
        kv::appkit::CNvmProgressDlg dialog(model, parent);
        return dialog.DoModal();
    };
    return links;
}

}  // namespace kv::jvp2xr
