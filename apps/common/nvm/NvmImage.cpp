/*
 * Holds the byte-level rules of the memory image: record CRCs, the record tables of each family
 * and version, the file header and the conversion between neighbouring versions. The tables are
 * built once, on the first use of NvmLayoutDirectory, and the lookups return pointers into that
 * unchanging vector. Convert finds the source and target rows there, rewrites the layout record
 * and then moves the other records by index, so a record's place in its table identifies it across
 * versions, not its offset. Writing and checking a CRC share one routine and one seed, and both
 * expect the CRC in a record's last two bytes.
 */
#include "nvm/NvmImage.h"

#include <algorithm>
#include <cctype>

namespace kv::appkit {

namespace {

constexpr std::uint16_t kCrcPolynomial = 0x1021;
constexpr std::size_t kCrcBytes = 2;
constexpr std::uint8_t kFamilyKv = 0;
constexpr std::uint8_t kFamilyJm = 1;
constexpr int kBarUnit = 7;
constexpr int kKiloPascalUnit = 12;
constexpr double kPsiToBar = 0.06894757;
constexpr double kPsiToKiloPascal = 6.894757;

// Header offsets.
constexpr std::size_t kHeaderHwRev = 4;
constexpr std::size_t kHeaderTxRev = 5;
constexpr std::size_t kHeaderSwRev = 6;
constexpr std::size_t kHeaderIdentity = 7;
// The identity's ten bytes fill 7 to 16; the tool text with its zero fills 17 to 38.
constexpr std::size_t kHeaderTool = 17;
constexpr std::size_t kHeaderIdentityTag = 40;

// Entry i is the CRC register after the eight bits of byte i went through it. For i = 1, seven
// shifts turn 0x0100 into 0x8000; the eighth pushes out the set bit and leaves 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ kCrcPolynomial
                                                                 : crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

// Low byte first: 0x1234 is stored as 34 12. The caller makes sure that at + 1 is inside the span.
void PutLittle16(std::span<std::uint8_t> out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t Little32(std::span<const std::uint8_t> in, std::size_t at) {
    // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
           static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}

// ---- the layout directory ----------------------------------------------------------------------

using Lengths = std::vector<std::size_t>;

// Record lengths with one record changed.
Lengths With(Lengths lengths, std::size_t record, std::size_t length) {
    // The table comes in by value, so the version it was derived from keeps its lengths. A record
    // number outside the table throws.
    lengths.at(record) = length;
    return lengths;
}

// New records go at the end only, which keeps the numbers of the existing ones and so their match
// in Convert.
Lengths Then(Lengths lengths, std::initializer_list<std::size_t> more) {
    lengths.insert(lengths.end(), more);
    return lengths;
}

// Each record starts where the mirror of the one before ends.
std::vector<NvmRecord> Packed(const Lengths& lengths) {
    std::vector<NvmRecord> records;
    std::size_t offset = 0;
    for (const std::size_t length : lengths) {
        records.push_back({offset, length});
        // Room for the record and its mirror: lengths 6, 4, 14 start at 0, 12 and 20.
        offset += 2 * length;
    }
    return records;
}

// For layouts with gaps between records, which Packed cannot give: in version 2 record 0 and its
// mirror end at 12, but record 1 starts at 0x11 (17). Too few offsets throw; extra ones are
// ignored.
std::vector<NvmRecord> Placed(const Lengths& lengths, const Lengths& offsets) {
    std::vector<NvmRecord> records;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        records.push_back({offsets.at(i), lengths[i]});
    }
    return records;
}

std::vector<NvmLayout> BuildDirectory() {
    const Lengths kv2 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 20, 6,  22, 16, 18, 28,
                         28, 28, 26, 26, 26, 6,  12, 18, 4,  448, 72, 10, 14, 140, 14};
    const Lengths kv2Offsets = {0x0,   0x11,  0x1A,  0x3B,  0x54,  0x75,  0x8E,  0xA7,
                                0xE0,  0x111, 0x13A, 0x14B, 0x17C, 0x19D, 0x1C6, 0x1FF,
                                0x238, 0x271, 0x2A6, 0x2DB, 0x310, 0x31D, 0x336, 0x35F,
                                0x368, 0x6E9, 0x77A, 0x793, 0x7B4, 0x8CD};
    const Lengths kv3 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 20, 6,  22, 16,
                         18, 28, 28, 28, 26, 26, 26, 6,  12, 18, 4,  18, 56,
                         56, 56, 56, 56, 56, 56, 56, 72, 10, 14, 140, 14, 12};
    const Lengths kv3Offsets = {0x0,   0x11,  0x1A,  0x3B,  0x54,  0x75,  0x8E,  0xA7,
                                0xE0,  0x111, 0x13A, 0x14B, 0x17C, 0x19D, 0x1C6, 0x1FF,
                                0x238, 0x271, 0x2A6, 0x2DB, 0x310, 0x31D, 0x336, 0x35F,
                                0x368, 0x38D, 0x3FE, 0x46F, 0x4E0, 0x551, 0x5C2, 0x633,
                                0x6A4, 0x715, 0x7AA, 0x7C3, 0x7E4, 0x8FD, 0x91A};
    // Record 38 is the last one here, so it can grow from 12 to 20 bytes without moving another,
    // and version 4 reuses the offsets of version 3.
    const Lengths kv4 = With(kv3, 38, 20);
    const Lengths kv5 = Then(kv4, {14, 18});
    const Lengths kv6 = With(kv5, 38, 8);
    const Lengths kv7 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16, 18,
                         28, 28, 28, 26, 26, 26, 6,  12, 18, 4,  18, 56, 56, 56,
                         56, 56, 56, 56, 56, 62, 10, 14, 72, 26, 8,  26, 18, 20};
    const Lengths kv8 = With(kv7, 9, 28);
    // Changing a length in a packed layout also moves every later record, since Packed works out
    // the offsets afresh.
    const Lengths kv9 = With(With(With(kv8, 8, 26), 9, 32), 21, 24);
    const Lengths jm0 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 20, 6,  22, 16,
                         18, 6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56,
                         56, 62, 10, 14, 26, 8,  26, 18, 26, 20, 12, 14};
    const Lengths jm1 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16,
                         18, 6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56,
                         56, 62, 10, 14, 26, 8,  26, 18, 28, 20, 12, 14, 8};
    const Lengths jm2 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16, 18,
                         6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56, 56, 62,
                         10, 14, 26, 8,  26, 18, 30, 34, 20, 12, 14, 8,  34};
    const Lengths jm3 = With(jm2, 9, 28);
    const Lengths jm4 = {6,  4,  14, 10, 14, 10, 10, 26, 22, 28, 6,  22, 16, 18,
                         6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56, 56, 62,
                         10, 14, 26, 8,  26, 18, 32, 34, 20, 20, 12, 14, 8,  34};
    const Lengths jm5 = With(jm4, 15, 24);
    const Lengths jm6 = With(jm5, 9, 32);
    const Lengths jm7 = With(With(jm6, 8, 26), 34, 30);
    const Lengths jm8 = Then(jm7, {30});
    const Lengths kv5Offsets = Then(kv3Offsets, {0x943, 0x960});
    // With record 38 down to 8 bytes, its mirror ends at 0x92A, so records 39 and 40 start at
    // 0x92B and 0x948 instead of version 5's 0x943 and 0x960.
    const Lengths kv6Offsets = Then(kv3Offsets, {0x92B, 0x948});
    // The two flags are hasNext, then hasPrevious. They, and not the mere presence of a
    // neighbouring row, decide whether Convert goes ahead.
    return {
        {kFamilyKv, 1, {}, true, false},
        {kFamilyKv, 2, Placed(kv2, kv2Offsets), true, true},
        {kFamilyKv, 3, Placed(kv3, kv3Offsets), true, true},
        {kFamilyKv, 4, Placed(kv4, kv3Offsets), true, true},
        {kFamilyKv, 5, Placed(kv5, kv5Offsets), true, true},
        {kFamilyKv, 6, Placed(kv6, kv6Offsets), true, true},
        {kFamilyKv, 7, Packed(kv7), true, true},
        {kFamilyKv, 8, Packed(kv8), false, true},
        {kFamilyKv, 9, Packed(kv9), true, false},
        {kFamilyJm, 0, Packed(jm0), true, true},
        {kFamilyJm, 1, Packed(jm1), true, true},
        {kFamilyJm, 2, Packed(jm2), true, true},
        {kFamilyJm, 3, Packed(jm3), true, true},
        {kFamilyJm, 4, Packed(jm4), true, true},
        {kFamilyJm, 5, Packed(jm5), true, true},
        {kFamilyJm, 6, Packed(jm6), true, true},
        {kFamilyJm, 7, Packed(jm7), false, true},
        {kFamilyJm, 8, Packed(jm8), false, false},
    };
}

// Also returns a row without records, which FindNvmLayout hides; Convert needs it to go to or from
// family 0 version 1.
const NvmLayout* FindRow(int family, int version) {
    const std::vector<NvmLayout>& directory = NvmLayoutDirectory();
    const auto row = std::ranges::find_if(directory, [&](const NvmLayout& layout) {
        return layout.family == family && layout.version == version;
    });
    return row == directory.end() ? nullptr : &*row;
}

void CopyRecordAndMirror(const NvmImage& source, const NvmRecord& from, NvmImage& target,
                         const NvmRecord& to) {
    const auto begin = source.begin() + static_cast<std::ptrdiff_t>(from.offset);
    // One copy takes both halves, as the mirror follows its record directly. The CRC does not
    // depend on the offset, so it holds at the new place too; a CRC that was wrong in the source
    // stays wrong.
    std::copy_n(begin, 2 * from.length, target.begin() + static_cast<std::ptrdiff_t>(to.offset));
}

// The record at `to` and its mirror hold zero content with a valid CRC.
void DefaultRecordAndMirror(NvmImage& target, const NvmRecord& to) {
    std::fill_n(target.begin() + static_cast<std::ptrdiff_t>(to.offset), 2 * to.length, 0);
    // Zero bytes alone would not pass the check, because the seed is not zero: a 4-byte record
    // with two zero content bytes needs the CRC 0x1D0F, stored as 0F 1D.
    NvmSetRecordCrc(target, to.offset, to.length);
    NvmSetRecordCrc(target, to.offset + to.length, to.length);
}

// Moves an image one version up (step 1) or down (step -1). The version argument only selects the
// rows; the number written comes from the source's own layout word, and the source's CRCs are not
// checked.
int Convert(const NvmImage& source, int family, int version, int step, NvmImage& target) {
    const NvmLayout* from = FindRow(family, version);
    const NvmLayout* to = FindRow(family, version + step);
    const bool offered = from != nullptr && (step > 0 ? from->hasNext : from->hasPrevious);
    if (!offered || to == nullptr) {
        return -1;
    }
    // Cleared before the source is read, so target must be a different image from source. It also
    // leaves the gaps between records zero.
    target.fill(0);
    // The version is the low half of the word and the tag the high half. For step -1 the unsigned
    // sum wraps to a subtraction: version 3 with tag "KV" is 0x4B560003 and becomes 0x4B560002.
    const std::uint32_t word = Little32(source, 0) + static_cast<std::uint32_t>(step);
    for (std::size_t i = 0; i < 4; ++i) {
        target[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
    // The CRC has to be set before the copy, so that the mirror at offset 6 gets it too.
    NvmSetRecordCrc(target, 0, kNvmLayoutRecordBytes);
    std::copy_n(target.begin(), kNvmLayoutRecordBytes, target.begin() + kNvmLayoutRecordBytes);
    // Starts at 1 because record 0 is already written. The target's table sets the end, so going
    // down a version drops the records it does not have.
    for (std::size_t i = 1; i < to->records.size(); ++i) {
        if (i >= from->records.size()) {
            DefaultRecordAndMirror(target, to->records[i]);
        } else if (from->records[i].length != to->records[i].length) {
            // By now target is already cleared and partly filled; after -1 its content is not to
            // be used.
            return -1;
        } else {
            CopyRecordAndMirror(source, from->records[i], target, to->records[i]);
        }
    }
    return 0;
}

}  // namespace

std::uint16_t CrcUpdate16(std::span<const std::uint8_t> data, std::uint16_t seed) {
    std::uint16_t crc = seed;
    for (const std::uint8_t byte : data) {
        // The register's top byte, combined with the data byte, picks the table entry that
        // replaces eight single-bit steps. Since the register is also the result, data may be fed
        // in pieces, each result being the next seed.
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
    }
    return crc;
}

bool NvmRecordCrcOk(std::span<const std::uint8_t> image, std::size_t offset, std::size_t length) {
    // The short-length test guards length - kCrcBytes below, which would wrap to a huge number.
    // The range is compared by subtraction for the same reason.
    if (length < kCrcBytes || offset > image.size() || length > image.size() - offset) {
        return false;
    }
    const std::size_t crcAt = offset + length - kCrcBytes;
    const auto stored = static_cast<std::uint16_t>(image[crcAt] | image[crcAt + 1] << 8);
    return stored == CrcUpdate16(image.subspan(offset, length - kCrcBytes), kNvmCrcSeed);
}

// Unlike NvmRecordCrcOk this checks no bounds: the caller must pass a record that lies inside the
// image and has at least two bytes. The CRC bytes are not part of the sum, so a repeated call
// writes the same value.
void NvmSetRecordCrc(std::span<std::uint8_t> image, std::size_t offset, std::size_t length) {
    const std::size_t crcAt = offset + length - kCrcBytes;
    PutLittle16(image, crcAt, CrcUpdate16(image.subspan(offset, length - kCrcBytes), kNvmCrcSeed));
}

std::uint8_t NvmFramType(std::string_view tag) {
    auto same = [tag](std::string_view name) {
        return tag.size() == name.size() &&
               std::ranges::equal(tag, name, [](char a, char b) {
                   // Only the tag's character is raised, so the names compared with must be upper
                   // case. The cast is needed because toupper is undefined for negative char
                   // values.
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               });
    };
    if (same("KV")) {
        return kFamilyKv;
    }
    if (same("JM")) {
        return kFamilyJm;
    }
    return kNvmNoFamily;
}

std::array<std::uint8_t, kNvmLayoutRecordBytes> NvmLayoutRecord(std::uint16_t version,
                                                                std::string_view tag) {
    std::array<std::uint8_t, kNvmLayoutRecordBytes> record{};
    PutLittle16(record, 0, version);
    // A missing tag character becomes 0, and characters after the second are ignored.
    const auto high = static_cast<std::uint8_t>(tag.size() > 0 ? tag[0] : 0);
    const auto low = static_cast<std::uint8_t>(tag.size() > 1 ? tag[1] : 0);
    // "KV" becomes 0x4B56 and lies in memory as 56 4B, the order ReadNvmLayout turns back.
    PutLittle16(record, 2, static_cast<std::uint16_t>(high << 8 | low));
    NvmSetRecordCrc(record, 0, record.size());
    return record;
}

const std::vector<NvmLayout>& NvmLayoutDirectory() {
    // Built on the first call, and the language lets only one thread do it; later calls return the
    // same vector, so row pointers stay valid.
    static const std::vector<NvmLayout> directory = BuildDirectory();
    return directory;
}

const NvmLayout* FindNvmLayout(int family, int version) {
    const NvmLayout* row = FindRow(family, version);
    return row != nullptr && !row->records.empty() ? row : nullptr;
}

std::array<std::uint8_t, kNvmHeaderBytes> FillNvmHeader(const NvmHeaderValues& values) {
    std::array<std::uint8_t, kNvmHeaderBytes> header{};
    for (std::size_t i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(values.deviceId >> (8 * i));
        // The tag has 16 bits in a four-byte field: 0xBEEB is written as EB BE 00 00.
        header[kHeaderIdentityTag + i] = static_cast<std::uint8_t>(values.identityTag >> (8 * i));
    }
    header[kHeaderHwRev] = values.hwRevShifted;
    header[kHeaderTxRev] = values.txRev;
    header[kHeaderSwRev] = values.swRev;
    std::ranges::copy(values.identity, header.begin() + kHeaderIdentity);
    // The tool text with its terminating zero; byte 39 stays 0.
    std::copy_n(kNvmToolText, sizeof kNvmToolText, header.begin() + kHeaderTool);
    return header;
}

std::vector<std::uint8_t> NvmFileBytes(const NvmHeaderValues& values, const NvmImage& image) {
    // Sized once and filled in place: the file's size is fixed, and GCC 12's optimiser reports a
    // false read past the header when the image is appended by growing the vector.
    const auto header = FillNvmHeader(values);
    std::vector<std::uint8_t> bytes(kNvmFileBytes);
    // The copy returns the position after the header, byte 44, where the image begins.
    const auto afterHeader = std::ranges::copy(header, bytes.begin()).out;
    std::ranges::copy(image, afterHeader);
    return bytes;
}

double PsiToPressureUnit(double psi, int unitCode) {
    switch (unitCode) {
        case kBarUnit:
            // 100 psi gives 6.894757 bar.
            return psi * kPsiToBar;
        case kKiloPascalUnit:
            return psi * kPsiToKiloPascal;
        default:
            return psi;
    }
}

double PressureUnitToPsi(double value, int unitCode) {
    switch (unitCode) {
        case kBarUnit:
            // Divides by the factor used in the other direction, so a round trip returns the value
            // up to floating-point rounding.
            return value / kPsiToBar;
        case kKiloPascalUnit:
            return value / kPsiToKiloPascal;
        default:
            return value;
    }
}

// From version 4 to 5 of family 0, records 1 to 38 are copied and 39 and 40 get zero content.
// Version 8 has hasNext off, so it yields -1 although version 9 has a row.
int ConvertNvmToNext(const NvmImage& source, int family, int version, NvmImage& target) {
    return Convert(source, family, version, 1, target);
}

// From version 2 to 1 of family 0 the target has no records, so only the layout record and its
// mirror are written and the rest stays zero.
int ConvertNvmToPrevious(const NvmImage& source, int family, int version, NvmImage& target) {
    return Convert(source, family, version, -1, target);
}

}  // namespace kv::appkit
