#pragma once
// What the Firmware Information dialog of the positioner shows: the identity the connect read
// (device id, revisions) and the firmware data of command 129 (sub-commands 131 and 126). UI
// thread only (it sends through the device object).

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class CmdCtrlBlock;

namespace kv::jvp4000 {

struct JvpFirmwareFields {
    std::string deviceId;
    std::string version;    // "<hardware>.<TxRev>.<SWRev>"
    std::string buildDate;  // at most six characters
    std::string checksum;
    std::string nvmVersion;  // "AB 258"

    bool operator==(const JvpFirmwareFields&) const = default;
};

// "NVMEM Signature" as it is stored (a little-endian number): its highest two bytes as
// characters, then its low 16 bits.
std::string NvmVersionText(const std::array<std::uint8_t, 4>& signature);
// The first six bytes of "BuildDate", ending at the first zero byte.
std::string BuildDateText(std::span<const char> buildDate);

// Sends a command with a sub-command through the block; throws as the device object does.
using FirmwareSend = std::function<void(int cmd, CmdCtrlBlock& block, int subCmd)>;

// Fills the fields from the current device object's variables, reading the firmware data through
// `send` (the device object's SendHartCmd when empty). A failed request of command 129 is shown
// in one box with the request's status text; the fields it would have filled stay empty. A
// variable the map lacks leaves its field empty.
JvpFirmwareFields ReadJvpFirmwareInfo(const FirmwareSend& send = {});

}  // namespace kv::jvp4000
