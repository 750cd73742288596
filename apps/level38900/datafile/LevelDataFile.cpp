/*
 * Saves the device variables to a file, restores them from one into the transmitter, and refreshes
 * the pages from the device. A restore has two stages: the file is loaded into the variable map,
 * then the host's pages write those values in an order that depends on which page owns this
 * object. The second stage runs only after a successful load. Save, load and write failures are
 * caught here and go through one reporting function, so callers see at most a false result.
 */
#include "datafile/LevelDataFile.h"

#include <cstdlib>
#include <strings.h>
#include <utility>

#include "datafile/CDeviceBackup.h"
#include "datafile/DumpFile.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "report/SwitchScope.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {

namespace {

namespace df = kv::devframework;

constexpr char kSaveFailed[] = "Failure during save glmx data:\n";
constexpr char kLoadFailed[] = "Failure during load variables:\n";
constexpr char kDownloadFailed[] = "Failure during download:\n";
constexpr char kWrongFile[] = "Dp1 file is not correct for current device.";
constexpr char kUpdateQuestion[] =
    "This operation will load configuration data from device to \r\n"
    "synchronize Orlent and device.\r\n"
    "\r\nDo you want to continue? \r\n";
constexpr char kSwRevName[] = "SWRev";
constexpr std::uint8_t kRestoredMode = 0;
// 255 is the bitwise inverse of 0 in one byte. The two values are set as a pair, so a change to
// one needs the matching change to the other.
constexpr std::uint8_t kRestoredInvMode = 255;

std::string LevelDataText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Any nonzero mode counts as offline. A load then skips the revision check and does not ask to
// keep a connected identity.
bool Offline() {
    return kv::appkit::Shell().offlineMode != 0;
}

// The map is looked up again on each call, so callers work on the current one and should not hold
// the reference across a change of device.
CHartVariableMap& DeviceVariables() {
    return *CHartDevice::GetInstance(true)->GetCurrentVariableMap();
}

// Saving and checking use these options as they are and loading adds to them, which keeps the
// left-out names and the case rule the same for all three.
kv::appkit::DeviceBackupOptions LevelBackupOptions() {
    kv::appkit::DeviceBackupOptions options;
    options.leaveOut.push_back("BuildDate");
    options.leaveOut.push_back("Device Password");
    options.dataMarker = false;
    options.caseFreeNames = true;
    return options;
}

// The commands of the Basic and Advanced Setup pages' restore writes whose data the file brings.
constexpr kv::appkit::RestoreCommand kRestoreCommands[] = {
    {19}, {17}, {6}, {18}, {171, 157}, {171, 242}, {171, 155}, {171, 158}, {171, 1}, {150, 20},
    {150, 21}, {171, 2}, {35}, {203}, {150, 10}};
// Set by the restore itself, or never saved (the password and the build date stay the device's).
constexpr std::string_view kSetByRestore[] = {"Device Mode", "Device InvMode", "Device Password",
                                              "BuildDate"};

// A load checks the whole file first and needs every value the restore writes; online, the
// connected transmitter's identity stays its own.
kv::appkit::DeviceBackupOptions LevelLoadOptions() {
    kv::appkit::DeviceBackupOptions options = LevelBackupOptions();
    // The required names come from the command map, so they follow the commands listed in
    // kRestoreCommands. The password and build date must stay in the excluded list: saved files
    // leave them out, and requiring them would refuse such files.
    options.required = kv::appkit::RestoreRequestNames(
        *CHartDevice::GetInstance(true)->GetCurrentCmdMap(), kRestoreCommands, {},
        kSetByRestore);
    if (!Offline()) {
        options.keep = kv::appkit::DeviceBackupOptions::ConnectedIdentity();
    }
    return options;
}

// Logged always, shown once: a message the device layer already showed is not shown again.
void ReportOnce(const char* what, CKvDbException& error) {
    const std::string text = what + error.GetErrorMessage();
    df::FrameworkLog(kLogError, "%s", text.c_str());
    if (!error.IsReported()) {
        LevelMessageBox(text, MB_OK | MB_ICONERROR);
    }
    // The mark is put on the caller's exception object, so a later handler given the same object
    // logs it without a second box.
    error.SetReported(true);
}

// Changes the variable map alone; sending the value is left to the host's write calls that follow.
void SetRestoredByte(const char* name, std::uint8_t value) {
    CKvHartVariable* variable = DeviceVariables().FindVariableByName(name, true);
    variable->SetValue(value);
    variable->SetInitialized(true);
}

}  // namespace

LevelDataFile::LevelDataFile(LevelDataFileHost& host, kv::appkit::FileChooser chooser,
                             LevelDataFilePage page)
    : m_host(host), m_chooser(std::move(chooser)), m_page(page) {}

// Opening and saving share one folder key and one filter. An empty result means no file was
// chosen, and both callers then stop without a message.
std::string LevelDataFile::ChooseDataFile(bool open) {
    kv::appkit::DumpFileOptions options;
    options.folderKey = kLevelDumpKey;
    options.openFilter = kLevelDumpFilter;
    options.saveFilter = kLevelDumpFilter;
    options.tellDiagnostics = false;
    options.extensionsInBothCases = true;
    return kv::appkit::ChooseDumpFile(open, m_chooser, options);
}

void LevelDataFile::OnSaveData() {
    if (LevelMessageBox(LevelDataText("sCL102"), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
        return;
    }
    SaveDeviceData();
}

// False covers both a cancelled choice and a failed save. The failure has been reported by then,
// so OnSaveData can ignore the result.
bool LevelDataFile::SaveDeviceData() {
    kv::ui::HostWaitCursor wait(m_host);
    try {
        const std::string path = ChooseDataFile(false);
        if (path.empty()) {
            return false;
        }
        kv::appkit::CDeviceBackup backup(DeviceVariables(), LevelBackupOptions());
        backup.SaveToFile(path, true);
        return true;
    } catch (CKvDbException& error) {
        ReportOnce(kSaveFailed, error);
    }
    return false;
}

// Returns 0 when the file fits and 1 when it does not, the reverse of a bool. The callback accepts
// entries other than SWRev and compares that one as a number: with 5 expected, "5" passes and "6"
// fails. The name is matched without regard to case, in line with caseFreeNames.
int LevelDataFile::CheckDataFile(const std::string& path, int expectedSwRev) {
    kv::appkit::CDeviceBackup backup(DeviceVariables(), LevelBackupOptions());
    const bool fits = backup.CheckFile(
        path, [expectedSwRev](CKvHartVariable&, const std::string& name, const std::string& value) {
            return strcasecmp(name.c_str(), kSwRevName) != 0 ||
                   std::atoi(value.c_str()) == expectedSwRev;
        });
    return fits ? 0 : 1;
}

bool LevelDataFile::LoadDeviceData() {
    try {
        const std::string path = ChooseDataFile(true);
        if (path.empty()) {
            return false;
        }
        // The file must come from a transmitter of the same software revision.
        if (!Offline() && CheckDataFile(path, kv::pallas::DeviceByte(kSwRevName)) != 0) {
            LevelMessageBox(kWrongFile, MB_OK);
            return false;
        }
        kv::appkit::CDeviceBackup backup(DeviceVariables(), LevelLoadOptions());
        backup.LoadFromFile(path, true);
        return true;
    } catch (CKvDbException& error) {
        ReportOnce(kLoadFailed, error);
    }
    return false;
}

void LevelDataFile::OnRestoreData() {
    if (LevelMessageBox(LevelDataText("sCL103"), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
        return;
    }
    // Stopping here keeps a cancelled, refused or failed load from being followed by writes to the
    // transmitter.
    if (!LoadDeviceData()) {
        return;
    }
    RestoreDeviceData();
}

void LevelDataFile::RestoreDeviceData() {
    {
        // The Monitor page uses the busy flag in the shared state, the other page the object's
        // own. The inner block ends the flag's scope and the wait cursor before the pages are
        // refreshed below.
        bool& busy = m_page == LevelDataFilePage::Monitor ? LevelState().monitorBusy : m_busy;
        const kv::appkit::FlagScope busyScope(busy);
        kv::ui::HostWaitCursor wait(m_host);
        // Catching inside the block lets control reach the refresh calls after a failed write.
        try {
            WriteRestoredValues();
        } catch (CKvDbException& error) {
            ReportOnce(kDownloadFailed, error);
        }
    }
    // The pages show what the device now holds, and the page set follows the restored
    // controller status, also after a failed write.
    m_host.ShowHostValues();
    m_host.ShowAdvancedSetupThenFirstPage();
    m_host.ApplyRestoredControllerStatus();
}

void LevelDataFile::WriteRestoredValues() {
    // The restore writes in setup mode whatever mode the file was saved in.
    SetRestoredByte("Device Mode", kRestoredMode);
    SetRestoredByte("Device InvMode", kRestoredInvMode);
    // The two pages write in different orders: here the advanced configuration goes before the
    // user faults, below it goes last. No step is caught here, so an exception skips the remaining
    // ones and ends in RestoreDeviceData.
    if (m_page == LevelDataFilePage::Monitor) {
        m_host.BasicDiscardChanges();
        m_host.BasicWriteRestoredValues();
        m_host.AdvancedWriteRestoredConfig();
        m_host.FaultsRewriteUserFaults();
        return;
    }
    // Read before the first host call, so the controller step gets the units as they stood then,
    // whatever the earlier steps do to the variable.
    const std::uint8_t localSpUnits = kv::pallas::DeviceByte("LocalSP Units");
    m_host.BasicDiscardChanges();
    m_host.BasicWriteRestoredValues();
    m_host.FaultsRewriteUserFaults();
    m_host.ControllerWriteRestoredValues(localSpUnits);
    m_host.AdvancedWriteRestoredConfig();
}

void LevelDataFile::UpdateConfiguredData() {
    if (LevelMessageBox(kUpdateQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        return;
    }
    // Created after the question, so the wait cursor covers just the reading and the refresh.
    kv::ui::HostWaitCursor wait(m_host);
    // Reading comes first because the calls after it show device values; in another order they
    // would show the old ones.
    m_host.ReadAllConfiguration();
    m_host.BasicDiscardChanges();
    m_host.AdvancedShowDeviceValues();
    // The controller values and the host's own display are refreshed only when that page owns this
    // object.
    if (m_page == LevelDataFilePage::ControllerMonitor) {
        m_host.ControllerShowDeviceValues();
        m_host.ShowHostValues();
    }
}

}  // namespace kv::level38900
