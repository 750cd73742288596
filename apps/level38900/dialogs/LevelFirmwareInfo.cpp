/*
 * Gathers the firmware dialog's texts in two stages. The canned command comes first, and the
 * device id, checksum, build date and signature are then copied from the device variables. Only a
 * signature long enough for an NVM version leads to the second stage, command 0, whose revisions
 * make up the version text. Each stage has its own try block, so a HART failure costs only that
 * stage's fresh data and the caller still gets a result.
 */
#include "dialogs/LevelFirmwareInfo.h"

#include <vector>

#include "device/CHartDevice.h"
#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"
#include "workers/HartCmdPasses.h"

namespace kv::level38900 {

namespace {

using kv::devframework::FindDeviceVariable;

constexpr std::size_t kSignatureElements = 4;

// A variable that is not found gives an empty text, so the dialog shows a blank field instead of
// failing.
std::string FirmwareVariableText(const char* name) {
    const CKvHartVariable* variable = FindDeviceVariable(name, false);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

// A missing variable gives an empty vector, which LevelNvmVersionText then refuses as too short.
std::vector<std::uint8_t> SignatureBytes() {
    const CKvHartVariable* variable = FindDeviceVariable("zFramSignature", false);
    std::vector<std::uint8_t> bytes;
    if (variable == nullptr) {
        return bytes;
    }
    const int count = variable->ActualCount();
    for (int i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        bytes.push_back(variable->ValueAt(byte, i));
    }
    return bytes;
}

// Gives 0 for a missing variable, which then appears as a 0 in the version text.
std::uint8_t FirmwareByteOf(const char* name) {
    const CKvHartVariable* variable = FindDeviceVariable(name, false);
    return variable != nullptr ? variable->Value(std::uint8_t{}) : 0;
}

}  // namespace

std::optional<std::string> LevelNvmVersionText(std::span<const std::uint8_t> signature) {
    if (signature.size() < kSignatureElements) {
        return std::nullopt;
    }
    // Element 0 is the low byte: 0x34 and 0x12 give 52 + 256 × 18 = 4660. With 'V' in element 2
    // and 'M' in element 3 the result is "MV  4660".
    const unsigned number = signature[0] + 256U * signature[1];
    std::string text;
    text += static_cast<char>(signature[3]);
    text += static_cast<char>(signature[2]);
    return text + "  " + std::to_string(number);
}

std::string LevelVersionText(std::uint8_t hwRev, std::uint8_t txRev, std::uint8_t swRev,
                             std::int32_t connectionState, int muxType) {
    const int major = kv::devframework::DisplayedHardwareRevision(hwRev, connectionState, muxType);
    // to_string takes the bytes as integers, not characters: a displayed hardware revision of 5,
    // txRev 2 and swRev 7 give "5.2.7".
    return std::to_string(major) + "." + std::to_string(txRev) + "." + std::to_string(swRev);
}

LevelFirmwareFields ReadLevelFirmwareInfo(const LevelFirmwareSends& sends) {
    LevelFirmwareFields fields;
    try {
        // An empty std::function tests false, which selects the real device object.
        if (sends.firmwareInfo) {
            sends.firmwareInfo();
        } else {
            // Throw and wait; the failure is logged here, not shown.
            CmdCtrlBlock block(true, 1, 0);
            CHartDevice::GetInstance(true)->SendCannedCmd("Get Firmware Info", &block);
        }
    } catch (CKvHartException& error) {
        kv::devframework::FrameworkLog(kLogError, "Failure during Connect:\n%s",
                                       error.GetErrorMessage().c_str());
        error.SetReported(true);
    } catch (const std::exception&) {
        // Any other failure leaves the fields as the variables hold them.
    }
    // Read after the catch blocks, so these fields are filled whether or not the command
    // succeeded.
    fields.deviceId = FirmwareVariableText("DeviceID");
    fields.checksum = FirmwareVariableText("Firmware CRC");
    fields.buildDate = FirmwareVariableText("BuildDate");

    const std::optional<std::string> nvm = LevelNvmVersionText(SignatureBytes());
    if (!nvm) {
        // Leaves before command 0 is sent, so the version stays empty along with the NVM version.
        return fields;
    }
    fields.nvmVersion = *nvm;
    try {
        if (sends.identity) {
            sends.identity();
        } else {
            CmdCtrlBlock block(true, 1, 1);
            CHartDevice::GetInstance(true)->SendHartCmd(0, &block);
        }
        const kv::appkit::ShellState& g = kv::appkit::Shell();
        // The revisions are read only once command 0 has returned; if it throws, this assignment
        // is skipped and the version stays empty. Exceptions other than CKvHartException are not
        // caught in this stage and reach the caller.
        fields.version =
            LevelVersionText(FirmwareByteOf("HWRev"), FirmwareByteOf("TxRev"),
                             FirmwareByteOf("SWRev"), g.launch.connectionState, g.launch.muxType);
    } catch (CKvHartException& error) {
        error.SetReported(true);  // the device object has shown it
    }
    return fields;
}

}  // namespace kv::level38900
