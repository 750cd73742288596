/*
 * Collects the device's identity and firmware details as display text. The identity comes from
 * variables the device object already holds; the rest needs two requests sent through one shared
 * control block, each followed by a Fill step that reads the variables. The order matters: the
 * volume variable is set between the two requests, and each Fill step must run before the next
 * request. A failed request ends the sequence, and the fields filled so far are still returned.
 */
#include "dialogs/JvpFirmwareInfo.h"

#include <climits>
#include <cmath>
#include <vector>

#include "device/CHartDevice.h"
#include "helpers/HardwareRevision.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

constexpr int kFirmwareCmd = 129;
constexpr int kFirmwareDataSubCmd = 131;
constexpr int kNvmSubCmd = 126;
constexpr std::size_t kBuildDateChars = 6;

using kv::devframework::FindDeviceVariable;

// The flag is combined with its earlier value, so one flag can cover several calls: it must start
// true, and one missing variable leaves it false. A missing variable returns 0, which only the
// flag tells from a stored 0.
std::uint8_t FirstByte(const char* name, bool& found) {
    const CKvHartVariable* variable = FindDeviceVariable(name, false);
    found = found && variable != nullptr;
    return variable != nullptr ? variable->Value(std::uint8_t{}) : 0;
}

void FillIdentity(JvpFirmwareFields& fields) {
    if (const CKvHartVariable* id = FindDeviceVariable("DeviceID", false)) {
        fields.deviceId = std::to_string(static_cast<std::uint32_t>(*id));
    }
    bool found = true;
    const std::uint8_t hwRev = FirstByte("HWRev", found);
    const std::uint8_t txRev = FirstByte("TxRev", found);
    const std::uint8_t swRev = FirstByte("SWRev", found);
    // The version needs all three revisions; with one missing it stays empty rather than showing a
    // 0 that was never read.
    if (found) {
        const kv::appkit::ShellState& g = kv::appkit::Shell();
        fields.version = std::to_string(kv::devframework::DisplayedHardwareRevision(
                             hwRev, g.launch.connectionState, g.launch.muxType)) +
                         "." + std::to_string(txRev) + "." + std::to_string(swRev);
    }
}

void FillFirmwareData(JvpFirmwareFields& fields) {
    if (const CKvHartVariable* crc = FindDeviceVariable("Firmware CRC", false)) {
        // A value no int holds (NaN, infinite, out of range) would be undefined to convert.
        const float value = static_cast<float>(*crc);
        // INT_MAX becomes 2147483648 as a float, one more than an int holds, so the upper
        // comparison must stay strict.
        if (std::isfinite(value) && value > static_cast<float>(INT_MIN) &&
            value < static_cast<float>(INT_MAX)) {
            fields.checksum = std::to_string(static_cast<int>(value));
        }
    }
    if (const CKvHartVariable* date = FindDeviceVariable("BuildDate", false)) {
        // The extra byte is left out of the count given to GetValue, so a zero follows the text
        // even when the variable is full.
        std::vector<char> bytes(static_cast<std::size_t>(date->MaxCount()) + 1, '\0');
        date->GetValue(bytes.data(), static_cast<std::int32_t>(bytes.size() - 1));
        fields.buildDate = BuildDateText(bytes);
    }
}

void FillNvmVersion(JvpFirmwareFields& fields) {
    if (const CKvHartVariable* signature = FindDeviceVariable("NVMEM Signature", false)) {
        std::array<std::uint8_t, 4> bytes{};
        signature->GetValue(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        fields.nvmVersion = NvmVersionText(bytes);
    }
}

}  // namespace

std::string NvmVersionText(const std::array<std::uint8_t, 4>& signature) {
    // Bytes 02 01 42 41 (hex) give low = 0x0102 = 258 and the letters 0x41, 0x42, so the text is
    // "AB 258".
    const unsigned low = signature[0] | (static_cast<unsigned>(signature[1]) << 8);
    std::string text;
    text += static_cast<char>(signature[3]);
    text += static_cast<char>(signature[2]);
    return text + " " + std::to_string(low);
}

std::string BuildDateText(std::span<const char> buildDate) {
    std::string text;
    for (std::size_t i = 0; i < buildDate.size() && i < kBuildDateChars && buildDate[i] != '\0';
         ++i) {
        text += buildDate[i];
    }
    return text;
}

JvpFirmwareFields ReadJvpFirmwareInfo(const FirmwareSend& send) {
    JvpFirmwareFields fields;
    FillIdentity(fields);
    const FirmwareSend deviceSend = [](int cmd, CmdCtrlBlock& block, int subCmd) {
        CHartDevice::GetInstance(true)->SendHartCmd(cmd, &block, subCmd);
    };
    const FirmwareSend& request = send ? send : deviceSend;
    // Both requests use this block, so the handler below reads the status of whichever one failed.
    CmdCtrlBlock block(true, 1, 0);
    try {
        request(kFirmwareCmd, block, kFirmwareDataSubCmd);
        FillFirmwareData(fields);
        // Without this variable the second request is still sent, just with no volume set here.
        if (CKvHartVariable* volume = FindDeviceVariable("NVMEM Volume Id", false)) {
            // The volume is the request value of the next command.
            volume->SetValue(std::uint8_t{0});
            volume->SetInitialized(true);
        }
        request(kFirmwareCmd, block, kNvmSubCmd);
        FillNvmVersion(fields);
    } catch (CKvDbException& error) {
        // A failed request (or a command the map lacks) ends the reads; what was read stays.
        kv::platform::GetNotifier().MessageBox(
            CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
            kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONERROR);
        error.SetReported(true);
    }
    return fields;
}

}  // namespace kv::jvp4000
