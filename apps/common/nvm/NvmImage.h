#pragma once
// The memory image of the adapters and positioners that share this code: an 8192-byte
// non-volatile memory of records, each followed by its mirror copy, each ending in the
// CRC-16/CCITT-FALSE of its other bytes (little-endian). Record 0 is the layout record (version,
// family tag, CRC); the layout directory gives each family and version its record table. The
// ".nvm" backup file is a 44-byte header and the 8192 bytes. Plain functions over byte spans;
// any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::appkit {

inline constexpr std::size_t kNvmBytes = 8192;
inline constexpr std::size_t kNvmHeaderBytes = 44;
inline constexpr std::size_t kNvmFileBytes = kNvmHeaderBytes + kNvmBytes;
inline constexpr std::size_t kNvmLayoutRecordBytes = 6;
inline constexpr std::size_t kNvmIdentityBytes = 10;
inline constexpr std::uint16_t kNvmCrcSeed = 0xFFFF;
inline constexpr std::uint8_t kNvmNoFamily = 255;
inline constexpr char kNvmToolText[] = "JVP2ASSISTANT 1.31.00";

using NvmImage = std::array<std::uint8_t, kNvmBytes>;

// CRC-16/CCITT-FALSE (polynomial 0x1021, no reflection, no final XOR) of `data`, continuing
// from `seed`.
std::uint16_t CrcUpdate16(std::span<const std::uint8_t> data, std::uint16_t seed);
// The record at `offset` holds the CRC of its first length - 2 bytes in its last two (false for
// a record that does not fit the image or is shorter than its CRC).
bool NvmRecordCrcOk(std::span<const std::uint8_t> image, std::size_t offset, std::size_t length);
// Writes that CRC into the record.
void NvmSetRecordCrc(std::span<std::uint8_t> image, std::size_t offset, std::size_t length);

// "KV" (any case) is family 0, "JM" family 1, any other tag kNvmNoFamily.
std::uint8_t NvmFramType(std::string_view tag);
// The layout record: version and tag little-endian (the tag's first character high), its CRC.
std::array<std::uint8_t, kNvmLayoutRecordBytes> NvmLayoutRecord(std::uint16_t version,
                                                                std::string_view tag);

struct NvmRecord {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// One row of the layout directory. A row without records (family 0 version 1) has only its
// converter and no layout.
struct NvmLayout {
    int family = 0;
    int version = 0;
    std::vector<NvmRecord> records;
    bool hasNext = false;
    bool hasPrevious = false;
};

const std::vector<NvmLayout>& NvmLayoutDirectory();
// The layout of a family and version, or null (no row, or a row without records).
const NvmLayout* FindNvmLayout(int family, int version);

// What the 44-byte header holds besides the tool text.
struct NvmHeaderValues {
    std::uint32_t deviceId = 0;
    std::uint8_t hwRevShifted = 0;  // the hardware revision byte >> 3
    std::uint8_t txRev = 0;
    std::uint8_t swRev = 0;
    std::array<std::uint8_t, kNvmIdentityBytes> identity{};
    std::uint16_t identityTag = 0;  // first identity byte high
};

std::array<std::uint8_t, kNvmHeaderBytes> FillNvmHeader(const NvmHeaderValues& values);
// The whole ".nvm" file: header then image.
std::vector<std::uint8_t> NvmFileBytes(const NvmHeaderValues& values, const NvmImage& image);

// Pressure in a record's unit from pounds per square inch and back: unit code 7 (bar) by
// 0.06894757, 12 (kPa) by 6.894757, any other unit unchanged.
double PsiToPressureUnit(double psi, int unitCode);
double PressureUnitToPsi(double value, int unitCode);

// Converters between adjacent versions of a family: the layout word moves by one with its CRC,
// the records both tables hold (by number) are copied with their mirrors, the records only the
// target holds get zero content with valid CRCs. 0, or -1 when the row has no such converter,
// the target has no row, or a shared record differs in length.
int ConvertNvmToNext(const NvmImage& source, int family, int version, NvmImage& target);
int ConvertNvmToPrevious(const NvmImage& source, int family, int version, NvmImage& target);

}  // namespace kv::appkit
