#pragma once
// The memory backup: reads the device's non-volatile memory record by record (or whole) through
// its memory commands and writes the ".nvm" file. Firmware whose identity carries the marker
// (tag 0xBEEB, identity "0713") takes the guard value before its memory is read. Every failure
// is told to the user once; nothing is written unless the whole memory was read. UI thread
// (message boxes); the link runs the commands on the caller's thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "nvm/NvmImage.h"

namespace kv::appkit {

// The value the marked firmware expects before a memory read ("KVGUARD1").
inline constexpr std::array<std::uint8_t, 8> kNvmGuardValue = {0x4B, 0x56, 0x47, 0x55,
                                                               0x41, 0x52, 0x44, 0x31};
inline constexpr std::uint16_t kNvmMarkerTag = 0xBEEB;
inline constexpr char kNvmMarkerIdentity[] = "0713";
// Memory bytes one read brings: the 24-byte reply holds two leading bytes first.
inline constexpr std::size_t kNvmReplyBytes = 24;
inline constexpr std::size_t kNvmReadStep = 22;
inline constexpr int kNvmRecordTries = 3;

inline constexpr char kNvmChecksumQuestion[] =
    "The current device has an checksum error. The backup of the NVM\r\n"
    "can not be restored to device.\r\nDo you really want to backup?\r\n";
inline constexpr char kNvmLayoutFailure[] = "Failed to get NVM layout version ";
inline constexpr char kNvmUnknownLayout[] = "Unknown FRAM type or layout version";
inline constexpr char kNvmDumpFailure[] = "Failed to dump FRAM";
inline constexpr char kNvmSaveFailure[] = "Failed to save FRAM";

// The device's memory commands. Each answers nothing when the command did not end with
// status 1.
class NvmLink {
public:
    virtual ~NvmLink() = default;
    // 129 with "Type" 130 at `address`: the 24 reply bytes.
    virtual std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadMemory(
        std::uint16_t address) = 0;
    // 129 with "Type" 131: identity tag (2 bytes, first high), memory identity (10 bytes), ...
    virtual std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadIdentity() = 0;
    // 130 with "Type" 128, address 0, the guard value.
    virtual bool WriteGuard(std::span<const std::uint8_t> guard) = 0;
    // 136: the byte whose bit 0 tells a memory checksum error.
    virtual std::optional<std::uint8_t> ReadChecksumStatus() = 0;
};

enum NvmBackupResult : int { kNvmSaved = 0, kNvmFailed = 1, kNvmDeclined = 2 };

struct NvmIdentity {
    std::array<std::uint8_t, kNvmIdentityBytes> identity{};
    std::uint16_t tag = 0;
};

struct NvmBackupOptions {
    bool interactive = true;   // false: a checksum error declines without asking
    bool wholeMemory = false;  // false: by the layout's record table
    std::function<void(int percent)> progress;
    std::string caption;  // of the message boxes
    // The header's values that do not come from the device's identity read.
    std::uint32_t deviceId = 0;
    std::uint8_t hwRev = 0;  // the bound byte; the header stores it shifted right by 3
    std::uint8_t txRev = 0;
    std::uint8_t swRev = 0;
};

// Reads `length` bytes at `offset` into the image at the same offset, in steps of kNvmReadStep;
// true when every step was answered.
bool ReadNvmBytes(NvmLink& link, NvmImage& image, std::size_t offset, std::size_t length);
std::optional<NvmIdentity> ReadNvmIdentity(NvmLink& link);
// True: the guarded procedure applies; nothing: the identity could not be read.
std::optional<bool> CheckNvmLayoutMarker(NvmLink& link);
// True when the device took the guard value.
bool WriteNvmGuard(NvmLink& link);
// True when the device answered and reports a memory checksum error.
bool ReadNvmChecksumError(NvmLink& link);

struct NvmLayoutRead {
    int result = 1;  // 0 valid, 1 failed, 2 CRC mismatch
    std::uint16_t version = 0;
    std::uint16_t crc = 0;
    std::string tag;
};
NvmLayoutRead ReadNvmLayout(NvmLink& link);

using NvmProgress = std::function<void(int percent)>;
// 0 when every record and its mirror passed within its tries, 1 otherwise.
int DumpNvmByLayout(NvmLink& link, NvmImage& image, std::span<const NvmRecord> records,
                    const NvmProgress& progress);
int DumpWholeNvm(NvmLink& link, NvmImage& image, const NvmProgress& progress);

// The whole backup into `path`; kNvmSaved, kNvmFailed (a message was shown) or kNvmDeclined.
int BackupNvm(const std::string& path, NvmLink& link, const NvmBackupOptions& options);

}  // namespace kv::appkit
