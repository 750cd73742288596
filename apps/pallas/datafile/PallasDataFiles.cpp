/*
 * Saves the device's variables to a file, loads such a file back into them, and writes loaded
 * values to the device in a fixed order of commands. Load and restore meet in the device's current
 * variable map: LoadPallasData fills it and RestorePallasData sends what it holds, so the load has
 * to succeed first. OnSavePallasData and OnRestorePallasData put the questions and the window
 * handling around these steps. Failures travel as exceptions, which the save, load and restore
 * routines turn into a log entry and a message.
 */
#include "datafile/PallasDataFiles.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "datafile/CDeviceBackup.h"
#include "datafile/DumpFile.h"
#include "datafile/KeyedDataFile.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasCommon.h"
#include "startup/PallasStartup.h"
#include "startup/PallasState.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

namespace df = kv::devframework;
using kv::hartcmds::StringPrintf;

constexpr int kGatewayRetries = 50;
constexpr int kLineRetries = 6;
constexpr int kReadDeviceStatus = 48;
constexpr int kWriteProtectCommand = 143;
constexpr int kExtendedCommand = 31;
constexpr int kLutTables = 8;
constexpr std::uint8_t kDeviceVariableTv = 2;
constexpr int kDataFileOpenError = 10023;

}  // namespace

// The format must take exactly one string. The log entry is written in any case, but the box
// appears only for an error not yet reported, and the mark set at the end keeps a later handler
// from showing it twice.
void ReportDataFileFailure(const char* format, CKvDbException& error) {
    const std::string text = StringPrintf(format, error.GetErrorMessage().c_str());
    df::FrameworkLog(kLogError, "%s", text.c_str());
    if (!error.IsReported()) {
        ProductMessageBox(text, MB_OK | MB_ICONERROR);
    }
    error.SetReported(true);
}

namespace {

CHartVariableMap& VariableMap() {
    return *CHartDevice::GetInstance(true)->GetCurrentVariableMap();
}

void Wait(const DataFileHooks& hooks, std::chrono::milliseconds time) {
    hooks.wait ? hooks.wait(time) : kv::platform::Sleep(time);
}

// The hook goes before the HART server, and with neither present the call does nothing.
void SetRetryCount(const DataFileHooks& hooks, int count) {
    if (hooks.setRetryCount) {
        hooks.setRetryCount(count);
    } else if (const KvComPtr<IKVHartIO> server = df::ProcessHartIO(); server) {
        (void)server->SetRetryCount(count);
    }
}

// Puts back the start-up's tries per command however the event writes end.
class RetryCountScope {
public:
    explicit RetryCountScope(const DataFileHooks& hooks) : m_hooks(hooks) {}
    // Sets the start-up count rather than one remembered at construction, so it does not matter
    // what was in force before. This runs on an exception too.
    ~RetryCountScope() { SetRetryCount(m_hooks, StartupRetryCount()); }
    RetryCountScope(const RetryCountScope&) = delete;
    RetryCountScope& operator=(const RetryCountScope&) = delete;

private:
    const DataFileHooks& m_hooks;
};

// The restore's sequence: each command with the lamp switched and the window served between.
class RestoreSequence {
public:
    explicit RestoreSequence(const DataFileHooks& hooks)
        : m_hooks(hooks), m_device(*CHartDevice::GetInstance(true)) {}

    void Send(int command, int subCommand = -1) {
        // Set before the send, so that when the send throws, Current names the command that failed
        // and not the one before it.
        m_current = command;
        m_device.SendHartCmd(command, &m_block, subCommand);
        Between();
    }
    void Canned(const std::string& name) {
        m_current = -1;
        m_device.SendCannedCmd(name.c_str(), &m_block);
        Between();
    }
    void Between() {
        // The flag starts true, so the first call switches the lamp off and later calls alternate.
        // Both hooks are called without a test, unlike wait and setRetryCount, so a restore has to
        // bring them.
        m_lit = !m_lit;
        m_hooks.lamp(m_lit);
        m_hooks.pump();
    }
    void EventWrites();
    const CmdCtrlBlock& Block() const { return m_block; }
    // The command whose send failed, or -1 for a canned command (its block names it).
    int Current() const { return m_current; }

private:
    void RetriedCanned(const std::string& name);

    const DataFileHooks& m_hooks;
    CHartDevice& m_device;
    CmdCtrlBlock m_block{true, 1, 0};
    bool m_lit = true;
    int m_current = -1;
};

// Picks the response code byte out of the response word. These four codes make an event write
// count as failed and be repeated; any other code ends the attempts.
bool RetriedCode(int rspWord) {
    const int code = (rspWord >> kResponseCodeShift) & 0xFF;
    return code == 8 || code == 32 || code == 33 || code == 34;
}

// One event write: an exception or a busy or warning answer counts as a failed attempt; the
// write is repeated after each wait while the adapter answers busy, up to the failure limit.
void RestoreSequence::RetriedCanned(const std::string& name) {
    int failures = 0;
    while (true) {
        try {
            m_device.SendCannedCmd(name.c_str(), &m_block);
            if (m_block.m_Status == 1 && RetriedCode(m_block.m_RspWord)) {
                ++failures;
            }
        } catch (const CKvHartException&) {
            // The exception stops here, so one failed event write does not end the restore.
            // Whether another attempt follows depends on what the block holds.
            ++failures;
        }
        // The wait follows every attempt, also a good one, so successive event writes are spaced
        // out as well.
        Wait(m_hooks, kEventWriteWait);
        Between();
        // Tested before the answer is looked at: at the limit the box names the command and only
        // this write is given up, while the restore goes on with the next.
        if (failures >= kEventWriteFailures) {
            ProductMessageBox(name, MB_OK);
            return;
        }
        if (m_block.m_Status != 1 || !RetriedCode(m_block.m_RspWord)) {
            return;
        }
    }
}

void RestoreSequence::EventWrites() {
    const RetryCountScope retries(m_hooks);
    // The count comes from a variable; at zero no event write is sent.
    const int events = RequiredByte("number_of_event_message_supported");
    static constexpr std::array<const char*, 4> kEventWrites = {
        "Write sub_device to Burst message Map_%d", "zWrite Event Notification Timing_%d",
        "zWrite Event Notification Bit Mask_%d", "zWrite Event Notification Control_%d"};
    for (int event = 0; event < events; ++event) {
        // One try per command, because RetriedCanned does the repeating itself. With more, each
        // failure it counts could stand for several sends.
        SetRetryCount(m_hooks, 1);
        for (const char* format : kEventWrites) {
            // Events are numbered from 0, so the first write is "Write sub_device to Burst message
            // Map_0"; the LUT tables in RunRestore start at 1.
            RetriedCanned(StringPrintf(format, event));
        }
    }
}

// Passes the address of its own copy with a length of 1, so it suits single-byte values. The
// variable is also marked as initialized, as no file or device answer does that for it here.
void SetAndMark(const char* name, std::uint8_t value) {
    CKvHartVariable* variable = df::FindDeviceVariable(name, true);
    variable->SetValue(&value, 1);
    variable->SetInitialized(true);
}

void RunRestore(RestoreSequence& sequence, const DataFileHooks& hooks) {
    const std::uint8_t writeProtect = RequiredByte("write_protect_mode");
    // With mode 0, command 143 goes first, so that the adapter is unprotected for the writes that
    // follow. With mode 1 it goes last, and with any other value it is not sent at all.
    if (writeProtect == 0) {
        sequence.Send(kWriteProtectCommand);
    }
    // Has to come before command 22, the HART long tag write, which is the first one in the loop
    // below.
    df::FindDeviceVariable("longTag", true)->SetActualCount(kRestoreLongTagCount);
    for (const int command : {22, 18, 17, 19}) {
        sequence.Send(command);
    }
    sequence.Send(kExtendedCommand, 513);
    // Command 53 takes its variable code and its unit from these two variables, so both must be
    // set before it is sent.
    SetAndMark("dev_var_code", kDeviceVariableTv);
    SetAndMark("dev_var_units_code", RequiredByte("TV Units"));
    sequence.Send(53);
    sequence.Send(129);
    sequence.Send(147);
    for (const int sub : {773, 771, 797}) {
        sequence.Send(kExtendedCommand, sub);
    }
    // A command added to this sequence belongs in kRestoreCommands too; otherwise the load does
    // not check beforehand that the file brings its values.
    for (const int command : {160, 6, 87, 88, 135, 34, 35, 44, 47, 171}) {
        sequence.Send(command);
    }
    for (int table = 1; table <= kLutTables; ++table) {
        sequence.Canned(StringPrintf("zWrite Primary variable LUT Values_%d", table));
    }
    sequence.Send(145);
    // The hook is optional, and without it the lamp is not switched for this step either.
    if (hooks.writeBurstSettings) {
        hooks.writeBurstSettings();
        sequence.Between();
    }
    sequence.EventWrites();
    // A protected configuration is protected after everything else was written: the adapter
    // refuses every write but 143 while it is protected.
    if (writeProtect == 1) {
        sequence.Send(kWriteProtectCommand);
    }
}

// The commands RunRestore writes with the values a file brings (the event writes, whose count the
// device gives, are checked by the device as they go).
constexpr kv::appkit::RestoreCommand kRestoreCommands[] = {
    {kWriteProtectCommand}, {22}, {18}, {17}, {19}, {kExtendedCommand, 513}, {129}, {147},
    {kExtendedCommand, 773}, {kExtendedCommand, 771}, {kExtendedCommand, 797}, {160}, {6}, {87},
    {88}, {135}, {34}, {35}, {44}, {47}, {171}, {145}};
// Set by the restore itself rather than taken from the file.
constexpr std::string_view kSetByRestore[] = {"dev_var_code", "dev_var_units_code"};

// A load checks the whole file first; for a restore it needs every value the restore writes.
// Online, the connected adapter's identity stays its own.
kv::appkit::DeviceBackupOptions PallasBackupOptions(bool forRestore) {
    kv::appkit::DeviceBackupOptions options;
    // Offline no identity is held back here, since no adapter is connected whose identity could be
    // lost.
    if (Shell().offlineMode == 0) {
        options.keep = kv::appkit::DeviceBackupOptions::ConnectedIdentity();
    }
    // A plain load only fills the variables, so it names no required values.
    if (!forRestore) {
        return options;
    }
    std::vector<std::string> canned;
    for (int table = 1; table <= kLutTables; ++table) {
        // These names have to match the ones RunRestore sends, tables 1 to 8.
        canned.push_back(StringPrintf("zWrite Primary variable LUT Values_%d", table));
    }
    options.required = kv::appkit::RestoreRequestNames(
        *CHartDevice::GetInstance(true)->GetCurrentCmdMap(), kRestoreCommands, canned,
        kSetByRestore);
    // Command 53 sends the device variable units the restore takes from "TV Units".
    if (const CKvHartVariable* units = df::FindDeviceVariable("TV Units", false);
        units != nullptr && units->IsInitialized()) {
        // Demanded of the file only when the variable exists and is already initialized before the
        // load.
        options.required.emplace_back("TV Units");
    }
    return options;
}

// "CMD%d: %s" with the block's outcome. A request that failed before it went out (a value the
// file did not bring) leaves the block with the command before it: the text then names the
// failed command and the reason instead of an earlier command's outcome.
std::string RestoreFailureText(const RestoreSequence& sequence, const CKvHartException& error) {
    const CmdCtrlBlock& block = sequence.Block();
    // If 22 was sent and 18 then fails before going out, the block still holds 22 and the text
    // reads "CMD18:" with the exception's reason. If 18 did go out, the numbers agree and the
    // block's outcome is used. A canned command has -1 and takes the block's text as well.
    if (sequence.Current() >= 0 && sequence.Current() != block.m_Cmd) {
        return StringPrintf("CMD%d: %s", sequence.Current(), error.GetErrorMessage().c_str());
    }
    return StringPrintf("CMD%d: %s", block.m_Cmd,
                        CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd));
}

std::string StartFile(bool useStartFile) {
    const df::LaunchParameters& launch = Shell().launch;
    // An empty name makes ChooseLoadPath open the file dialog.
    return useStartFile ? launch.offlineFileName : std::string();
}

}  // namespace

// A start over the wireless gateway gets 50 tries and every other connection 6. RetryCountScope
// returns to this number after the event writes.
int StartupRetryCount() {
    return Shell().launch.connectionState == df::ConnWirelessGateway ? kGatewayRetries
                                                                       : kLineRetries;
}

namespace {

// The header and the variables into the file the chooser names; false when it named none.
// Throws the data file's exceptions.
bool SaveDataFile(const kv::appkit::FileChooser& chooser) {
    const std::string path = kv::appkit::ChooseDumpFile(false, chooser);
    if (path.empty()) {
        return false;
    }
    kv::appkit::CDeviceBackup backup(VariableMap());
    {
        // The inner block limits the lock to the status read, so it is released before the file is
        // written.
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(kReadDeviceStatus, &block);
    }
    WritePositionerDataFile(
        path, [&backup](const std::string& written) { backup.SaveToFile(written, true); });
    return true;
}

}  // namespace

void WritePositionerDataFile(const std::string& path,
                             const std::function<void(const std::string& written)>& writeData) {
    try {
        kv::appkit::WriteWholeDumpFile(PositionerDumpHeader(), path, writeData);
    } catch (const kv::appkit::DataFileWriteError&) {
        // Turns the write error into the exception type used for device failures, with the path in
        // its text. Other exceptions pass through unchanged. The ending about the old file is
        // added only when a file still stands under that name.
        CKvHartException error(kDataFileOpenError);
        error.Format("Could not open the file %s for output%s", path.c_str(),
                     std::filesystem::exists(path) ? "; the old file is kept whole" : "");
        throw error;
    }
}

// ChooseLoadPath compares the hardware and transmitter revisions of a file with the device's; the
// software revision is not compared there.
kv::appkit::DumpHeader PositionerDumpHeader() {
    kv::appkit::DumpHeader header;
    header.device = kPallasDumpDevice;
    header.swRev = RequiredByte("SWRev");
    header.hwRev = RequiredByte("HWRev");
    header.txRev = RequiredByte("TxRev");
    return header;
}

std::string ChooseLoadPath(bool useStartFile, const kv::appkit::FileChooser& chooser) {
    std::string path = StartFile(useStartFile);
    // A start file's name is used without a dialog. If the name is still empty after the dialog,
    // nothing was chosen and the empty path tells the caller to stop.
    if (path.empty()) {
        path = kv::appkit::ChooseDumpFile(true, chooser);
    }
    if (path.empty()) {
        return path;
    }
    // Compared only online, against the revisions in the variables. A missing key reads as 0 and
    // so counts as a mismatch unless the device's revision is 0. A mismatch only brings up a
    // notice, and the path is returned all the same.
    if (Shell().offlineMode == 0) {
        const int hwRev = kv::platform::GetPrivateProfileInt("TYPE", "HWRev", 0, path);
        const int txRev = kv::platform::GetPrivateProfileInt("TYPE", "TXRev", 0, path);
        if (hwRev != RequiredByte("HWRev") || txRev != RequiredByte("TxRev")) {
            ProductMessageBox(std::string(kv::rc::ProgramText("sAP10")), MB_OK);
        }
    }
    return path;
}

// Returns 0 both when no file was chosen and when saving failed; a failure has been reported by
// then.
int SavePallasData(const DataFileHooks& hooks) {
    try {
        return SaveDataFile(hooks.chooser) ? 1 : 0;
    } catch (CKvDbException& error) {
        ReportDataFileFailure(kSaveFailure, error);
    }
    return 0;
}

std::optional<std::string> SaveBackupFile(const std::filesystem::path& path,
                                          const DataFileWriter& write) {
    // A new file only: an existing name (or a link planted under it) is never written through.
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link whose target is missing also counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        return StringPrintf("The file %s exists already.", path.string().c_str());
    }
    try {
        // Stands in for the file dialog and answers with the given path, so the ordinary save runs
        // without asking.
        const kv::appkit::FileChooser atPath = [&path](const kv::appkit::FileChoice&) {
            return std::optional<std::string>(path.string());
        };
        if (write) {
            write(atPath);
        } else {
            SaveDataFile(atPath);
        }
        return std::nullopt;
    } catch (CKvDbException& error) {
        df::FrameworkLog(kLogError, "%s", error.GetErrorMessage().c_str());
        // The caller gets the text to show, so the error counts as reported and no box appears
        // here.
        error.SetReported(true);
        return error.GetErrorMessage();
    }
}

void OnSavePallasData(const DataFileHooks& hooks) {
    const bool pallas = DeviceMfgId() == kPallasMfgId;
    const std::string notice = pallas ? std::string(kv::rc::ProgramText("sAP1"))
                                      : "Saving LANCET memory to a file will take about 20 Seconds.";
    if (ProductMessageBox(notice, MB_OKCANCEL) == IDCANCEL) {
        return;
    }
    // The closing message comes only after a file was written; leaving the file dialog without a
    // choice ends quietly.
    if (SavePallasData(hooks) != 0) {
        kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText("sAP1a")),
                                               pallas ? "Orlent PALLAS" : "Orlent LANCET", MB_OK);
    }
}

// Returns 1 after a load and 0 when no file was chosen or the load failed. With forRestore set,
// the file must also bring the values the restore will write.
int LoadPallasData(bool useStartFile, const DataFileHooks& hooks, bool forRestore) {
    try {
        const std::string path = ChooseLoadPath(useStartFile, hooks.chooser);
        if (path.empty()) {
            return 0;
        }
        kv::appkit::CDeviceBackup backup(VariableMap(), PallasBackupOptions(forRestore));
        backup.LoadFromFile(path, true);
        // Read after the load, so this is the status held in the variables once the file is in.
        PallasOwnState().dataFileDeviceStatus = RequiredByte("DeviceStatus");
        return 1;
    } catch (CKvDbException& error) {
        ReportDataFileFailure(kLoadFailure, error);
    }
    return 0;
}

void RestorePallasData(const DataFileHooks& hooks) {
    RestoreSequence sequence(hooks);
    // Held for the whole sequence, so that commands from other threads cannot come in between.
    const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    try {
        // The first failed Send or Canned ends the sequence, and what was written before it stays
        // written. The failure is handled here, so the caller still goes on to refresh its pages.
        RunRestore(sequence, hooks);
    } catch (CKvHartException& error) {
        df::FrameworkLog(kLogError, "Restore: %s", error.GetErrorMessage().c_str());
        ProductMessageBox(RestoreFailureText(sequence, error), MB_OK | MB_ICONERROR);
        error.SetReported(true);
    }
}

void OnRestorePallasData(const DataFileHooks& hooks) {
    // Both questions and the load come before any change to the window, so giving up at any of
    // them leaves nothing to put back.
    if (ProductMessageBox(kRestoreQuestion, MB_YESNO) != IDYES) {
        return;
    }
    const std::string note = DeviceMfgId() == kPallasMfgId
                                 ? std::string(kv::rc::ProgramText("sAP2"))
                                 : std::string(kLancetRestoreNote);
    if (ProductMessageBox(note, MB_OKCANCEL) == IDCANCEL ||
        LoadPallasData(false, hooks, true) == 0) {
        return;
    }
    // Stopped before the restore because the sequence serves the window between commands, and a
    // timer refresh could otherwise run in the middle of it.
    hooks.stopRefresh();
    // Has to be read before the next line replaces the text.
    const std::string caption = hooks.statusText();
    hooks.setStatusText(kSyncStatusText);
    hooks.busyLamp(true);
    // Offline the loaded values stay in the variables and nothing is sent.
    if (Shell().offlineMode == 0) {
        RestorePallasData(hooks);
    }
    // From here on the window is put back as it was, also after a failed HART command. The pages
    // are refreshed before the timer starts again.
    hooks.refreshPages();
    hooks.setStatusText(caption);
    hooks.busyLamp(false);
    hooks.startRefresh();
}

}  // namespace kv::pallas
