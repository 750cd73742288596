#include "datafile/JvpDataFiles.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "datafile/CDeviceBackup.h"
#include "datafile/DumpFile.h"
#include "datafile/PallasDataFiles.h"
#include "device/CHartDevice.h"
#include "faults/FaultsModel.h"
#include "helpers/WaitCursor.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

namespace df = kv::devframework;

constexpr char kDataKeySection[] = "DATA";
constexpr char kBuildDate[] = "BuildDate";
constexpr char kPidSelector[] = "PIDData Selector";
constexpr std::size_t kCurveDigits = 3;
constexpr std::size_t kCurveTextLimit = 200;
constexpr int kReadModeCmd = 249;
constexpr int kWriteModeCmd = 135;
constexpr int kPidDataCmd = 170;
constexpr int kPidDataSub = 218;
constexpr int kReadPidCmd = 216;
constexpr std::uint8_t kSetupModeCode = 0;
// The one load failure that is not one: a file whose "[DATA]" line follows a [TYPE] section
// the reader did not expect.
constexpr char kDataLineNotFound[] = "Could not find variable \"[DATA]\"";
constexpr int kWriteFailedCode = 10023;

// The commands a restore writes with the file's values: the Configure page's writes and the PID
// slot.
constexpr kv::appkit::RestoreCommand kRestoreCommands[] = {
    {171, 177}, {171, 179}, {175}, {172}, {18}, {17}, {19}, {167, 0}, {134}, {181}, {6}};
const std::string kRestoreCanned[] = {"Write Position Control Limits", "Write PID Slot 0"};
// Kept from the device by the restore itself.
constexpr std::string_view kSetByRestore[] = {kPidSelector};

kv::appkit::DeviceBackupOptions JvpBackupOptions() {
    kv::appkit::DeviceBackupOptions options;
    options.leaveOut.emplace_back(kBuildDate);
    options.passOver.emplace_back(kCurveForgeKey);
    return options;
}

// A load checks the whole file first; for a restore it needs every value the restore writes.
// Online, the connected positioner's identity stays its own.
kv::appkit::DeviceBackupOptions JvpLoadOptions(bool forRestore) {
    kv::appkit::DeviceBackupOptions options = JvpBackupOptions();
    if (forRestore) {
        options.required = kv::appkit::RestoreRequestNames(
            *CHartDevice::GetInstance(true)->GetCurrentCmdMap(), kRestoreCommands,
            kRestoreCanned, kSetByRestore);
    }
    if (kv::appkit::Shell().offlineMode == 0) {
        options.keep = kv::appkit::DeviceBackupOptions::ConnectedIdentity();
    }
    return options;
}

CHartVariableMap& VariableMap() {
    return *CHartDevice::GetInstance(true)->GetCurrentVariableMap();
}

CurveBytes& BoundCurve() {
    return kv::appkit::Shell().boundValues.Custom;
}

std::uint8_t DeviceByte(const char* name) {
    return df::FindDeviceVariable(name, true)->Value(std::uint8_t{});
}

void SetDeviceByte(const char* name, std::uint8_t value) {
    CKvHartVariable* variable = df::FindDeviceVariable(name, true);
    variable->SetValue(value);
    variable->SetInitialized(true);
}

void SetBoundByte(std::string_view name, std::uint8_t value) {
    if (void* address = kv::appkit::Shell().parameters.Address(name); address != nullptr) {
        std::memcpy(address, &value, sizeof value);
    }
}

// The device's status as it last reported it, read before a load can replace the variables.
struct DeviceFaults {
    FaultBytes current = ReadFaultBytes("CurrentStatus", false);
    FaultBytes history = ReadFaultBytes("HistoryStatus", false);
};

// Bytes 0 to 5 of the device's current and history status into "FaultCode1".."6" and
// "FaultHistory1".."6", so that the device's own fault state outlasts the load.
void KeepDeviceFaults(const DeviceFaults& faults) {
    std::array<std::uint8_t, kKeptStatusBytes> current{};
    std::array<std::uint8_t, kKeptStatusBytes> history{};
    std::copy_n(faults.current.begin(), kKeptStatusBytes, current.begin());
    std::copy_n(faults.history.begin(), kKeptStatusBytes, history.begin());
    KeepStatusBytes(current, history);
}

int Box(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, df::RegisteredApplication().productTitle,
                                                  type);
}

}  // namespace

std::string CurveForgeText(const CurveBytes& curve) {
    std::string text;
    char digits[8];
    for (std::uint8_t byte : curve) {
        std::snprintf(digits, sizeof digits, "%03d", byte);
        text += digits;
    }
    return text;
}

CurveBytes ApplyCurveForgeText(const std::string& text, const CurveBytes& curve) {
    std::array<int, kCurveBytes> numbers{};
    // Three digits each, as "%3d" reads them; an unreadable group ends the scan.
    std::size_t at = 0;
    for (int& number : numbers) {
        const std::string_view group = std::string_view(text).substr(
            std::min(at, text.size()), kCurveDigits);
        at += kCurveDigits;
        int value = 0;
        if (std::sscanf(std::string(group).c_str(), "%3d", &value) != 1) {
            break;
        }
        number = value;
    }
    CurveBytes result = curve;
    std::size_t next = 0;
    for (std::size_t pair = 0; pair < kCurveBytes / 2; ++pair) {
        const int x = numbers[2 * pair];
        const int y = numbers[2 * pair + 1];
        if (x == 0 && y == 0) {
            continue;
        }
        result[next++] = static_cast<std::uint8_t>(x);
        result[next++] = static_cast<std::uint8_t>(y);
    }
    return result;
}

namespace {

// The header, the variables without "BuildDate" and the curve into the file `chooser` names;
// false when it named none. Throws CKvDbException when the file cannot be written.
bool WriteDeviceData(const kv::appkit::FileChooser& chooser) {
    const std::string path = kv::appkit::ChooseDumpFile(false, chooser);
    if (path.empty()) {
        return false;
    }
    kv::appkit::CDeviceBackup backup(VariableMap(), JvpBackupOptions());
    if (CKvHartVariable* buildDate = df::FindDeviceVariable(kBuildDate, false)) {
        buildDate->SetInitialized(false);
    }
    kv::pallas::WritePositionerDataFile(path, [&backup](const std::string& written) {
        backup.SaveToFile(written, true);
        if (!kv::platform::WritePrivateProfileString(
                kDataKeySection, kCurveForgeKey, CurveForgeText(BoundCurve()).c_str(), written)) {
            throw CKvDbException(kWriteFailedCode, "Could not write the custom curve to %s",
                                 written.c_str());
        }
    });
    return true;
}

}  // namespace

int SaveDeviceDataFile(const JvpDataFileHooks& hooks) {
    const WaitCursor wait;
    try {
        return WriteDeviceData(hooks.chooser) ? 1 : 0;
    } catch (CKvDbException& error) {
        kv::pallas::ReportDataFileFailure(kv::pallas::kSaveFailure, error);
    }
    return 0;
}

std::optional<std::string> SaveBackupDataFile(const std::filesystem::path& path) {
    return kv::pallas::SaveBackupFile(path, WriteDeviceData);
}

void KeepStatusBytes(const std::array<std::uint8_t, kKeptStatusBytes>& current,
                     const std::array<std::uint8_t, kKeptStatusBytes>& history) {
    for (std::size_t i = 0; i < kKeptStatusBytes; ++i) {
        const std::string number = std::to_string(i + 1);
        SetBoundByte("FaultCode" + number, current[i]);
        SetBoundByte("FaultHistory" + number, history[i]);
    }
}

int LoadDeviceDataFile(bool useStartFile, const JvpDataFileHooks& hooks, bool forRestore) {
    try {
        const std::string path = kv::pallas::ChooseLoadPath(useStartFile, hooks.chooser);
        if (path.empty()) {
            return 0;
        }
        char text[kCurveTextLimit + 1] = {};
        kv::platform::GetPrivateProfileString(kDataKeySection, kCurveForgeKey, "", text,
                                              sizeof text, path);
        const CurveBytes curve = ApplyCurveForgeText(text, BoundCurve());
        const DeviceFaults faults;
        kv::appkit::CDeviceBackup backup(VariableMap(), JvpLoadOptions(forRestore));
        try {
            backup.LoadFromFile(path, true);
        } catch (CKvHartException& error) {
            if (error.GetErrorMessage() != kDataLineNotFound) {
                throw;
            }
        }
        // Only a file that loaded changes the curve and the kept fault codes.
        BoundCurve() = curve;
        KeepDeviceFaults(faults);
        return 1;
    } catch (CKvDbException& error) {
        kv::pallas::ReportDataFileFailure(kv::pallas::kLoadFailure, error);
    }
    return 0;
}

void WriteRestoredData(const JvpDataFileHooks& hooks) {
    const WaitCursor wait;
    CHartDevice& device = *CHartDevice::GetInstance(true);
    // Failures are shown by the device object; the restore goes on.
    CmdCtrlBlock block(false, 1, 1);
    device.SendHartCmd(kReadModeCmd, &block, -1);
    // The Monitor reads its marginal-power flag from the submode this read leaves.
    const std::uint8_t submode = DeviceByte("Device Submode");
    const std::uint8_t mode = DeviceByte("Device Mode");
    if (submode != 0) {
        SetBoundByte("WriteMode", kSetupModeCode);
        SetDeviceByte("Device Mode", kSetupModeCode);
        device.SendHartCmd(kWriteModeCmd, &block, -1);
    }
    hooks.writeConfiguration();
    device.SendCannedCmd("Write PID Slot 0", &block);
    if (kv::appkit::Shell().parameters.Value<std::uint8_t>("WriteMode") != mode) {
        SetDeviceByte("Device Mode", mode);
        device.SendHartCmd(kWriteModeCmd, &block, -1);
    }
}

void OnRestoreJvpData(const JvpDataFileHooks& hooks) {
    if (Box(kv::pallas::kRestoreQuestion, MB_YESNO) != IDYES ||
        Box(std::string(kv::rc::ProgramText("sAP4")), MB_OKCANCEL) != IDOK) {
        return;
    }
    const std::uint8_t selector = DeviceByte(kPidSelector);
    if (LoadDeviceDataFile(false, hooks, true) == 0) {
        return;
    }
    SetDeviceByte(kPidSelector, selector);
    WriteRestoredData(hooks);
    {
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice& device = *CHartDevice::GetInstance(true);
        device.SendHartCmd(kPidDataCmd, &block, kPidDataSub);
        device.SendHartCmd(kReadPidCmd, &block, -1);
    }
    const WaitCursor wait;
    hooks.refreshAfterRestore();
}

}  // namespace kv::jvp4000
