#pragma once
// What the 38900's Firmware Information dialog shows: the device id, the version from the
// revisions of command 0, the build date and checksum of the canned command "Get Firmware Info",
// and the NVM version from "zFramSignature". UI thread only (it sends through the device object).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kv::level38900 {

struct LevelFirmwareFields {
    std::string deviceId;
    std::string version;  // "<hardware major>.<TxRev>.<SWRev>"
    std::string buildDate;
    std::string checksum;
    std::string nvmVersion;  // "MV  4660"

    bool operator==(const LevelFirmwareFields&) const = default;
};

// The NVM version of the signature's elements: elements 3 and 2 as two characters, two blanks,
// the low 16 bits of the little-endian number of elements 0 to 3. Nothing for fewer than four.
std::optional<std::string> LevelNvmVersionText(std::span<const std::uint8_t> signature);

// "<hardware major>.<TxRev>.<SWRev>": HWRev shifted right by 3, or by 6 behind a multiplexer of
// type 3 or 5 (connection state 2).
std::string LevelVersionText(std::uint8_t hwRev, std::uint8_t txRev, std::uint8_t swRev,
                             std::int32_t connectionState, int muxType);

// How the dialog reaches the device: the canned command and command 0. Each throws as the device
// object does; empty members use the device object.
struct LevelFirmwareSends {
    std::function<void()> firmwareInfo;
    std::function<void()> identity;
};

// Reads and fills the fields. A failed "Get Firmware Info" is logged only (its three fields show
// what the variables held); a failed command 0 leaves the version empty (the device object has
// shown it). A signature of fewer than four elements leaves NVM version and version empty.
LevelFirmwareFields ReadLevelFirmwareInfo(const LevelFirmwareSends& sends = {});

}  // namespace kv::level38900
