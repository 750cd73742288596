/*
 * Works out where the records of a positioner's memory lie, and builds or checks whole memory
 * images from that. Records turns a family and version into offsets and lengths, taken from a few
 * base tables plus small changes per version. BuildImage fills the records, then seals each with
 * its CRC and copies it to its mirror. ImageChecks goes the other way: it verifies record 0 first,
 * since the version and tag in it decide which other records have to be checked.
 */
#include "KvMemoryLayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "PallasMemory.h"

namespace kv::hartsim::kvmemory {

namespace {

// Far more than the layouts use: the one that reaches furthest, KV version 5, ends at 0x960 + 2 *
// 18 = 2436. The rest of an image stays zero.
constexpr std::size_t kMemoryBytes = 8192;
constexpr std::size_t kCrcBytes = 2;
constexpr std::size_t kLayoutRecord = 6;
constexpr std::size_t kCorruptRecord = 2;
constexpr std::uint8_t kKvTagHigh = 'K';
constexpr std::uint8_t kKvTagLow = 'V';
constexpr std::uint8_t kJmTagHigh = 'J';
constexpr std::uint8_t kJmTagLow = 'M';

using Lengths = std::vector<std::size_t>;

// The record lengths of the oldest table of each family; later versions change a few records.
const Lengths kKv2{6,  4,  14, 10, 14, 10, 10, 26, 22, 20,  6,  22, 16, 18,  28,
                   28, 28, 26, 26, 26, 6,  12, 18, 4,  448, 72, 10, 14, 140, 14};
// Has 39 records, so index 38, which versions 4 to 6 change, is the last one.
const Lengths kKv3{6, 4,  14, 10, 14, 10, 10, 26, 22, 20, 6,  22, 16, 18, 28, 28, 28,  26, 26, 26,
                   6, 12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56, 56, 72, 10, 14, 140, 14, 12};
const Lengths kKv7{6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16, 18,
                   28, 28, 28, 26, 26, 26, 6,  12, 18, 4,  18, 56, 56, 56,
                   56, 56, 56, 56, 56, 62, 10, 14, 72, 26, 8,  26, 18, 20};
// The JM tables lack the six records of 28 and 26 bytes that KV has from index 14 on, so a record
// at KV index 21 has its counterpart at JM index 15.
const Lengths kJm0{6,  4,  14, 10, 14, 10, 10, 26, 22, 20, 6,  22, 16, 18, 6,  12, 18, 4,  18,
                   56, 56, 56, 56, 56, 56, 56, 56, 62, 10, 14, 26, 8,  26, 18, 26, 20, 12, 14};
const Lengths kJm1{6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16, 18, 6,  12, 18, 4,  18, 56,
                   56, 56, 56, 56, 56, 56, 56, 62, 10, 14, 26, 8,  26, 18, 28, 20, 12, 14, 8};
const Lengths kJm2{6,  4,  14, 10, 14, 10, 10, 26, 22, 24, 6,  22, 16, 18,
                   6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56, 56, 62,
                   10, 14, 26, 8,  26, 18, 30, 34, 20, 12, 14, 8,  34};
const Lengths kJm4{6,  4,  14, 10, 14, 10, 10, 26, 22, 28, 6,  22, 16, 18,
                   6,  12, 18, 4,  18, 56, 56, 56, 56, 56, 56, 56, 56, 62,
                   10, 14, 26, 8,  26, 18, 32, 34, 20, 20, 12, 14, 8,  34};

// The "KV" tables before version 7 leave gaps between records (hexadecimal offsets).
const std::vector<std::size_t> kKv2Offsets{0x0,   0x11,  0x1A,  0x3B,  0x54,  0x75,  0x8E,  0xA7,
                                           0xE0,  0x111, 0x13A, 0x14B, 0x17C, 0x19D, 0x1C6, 0x1FF,
                                           0x238, 0x271, 0x2A6, 0x2DB, 0x310, 0x31D, 0x336, 0x35F,
                                           0x368, 0x6E9, 0x77A, 0x793, 0x7B4, 0x8CD};
// One entry for each length in kKv3. Record 0 takes 2 * 6 = 12 bytes with its mirror, but record 1
// starts at 0x11 = 17, which leaves five unused bytes.
const std::vector<std::size_t> kKv3Offsets{
    0x0,   0x11,  0x1A,  0x3B,  0x54,  0x75,  0x8E,  0xA7,  0xE0,  0x111, 0x13A, 0x14B, 0x17C,
    0x19D, 0x1C6, 0x1FF, 0x238, 0x271, 0x2A6, 0x2DB, 0x310, 0x31D, 0x336, 0x35F, 0x368, 0x38D,
    0x3FE, 0x46F, 0x4E0, 0x551, 0x5C2, 0x633, 0x6A4, 0x715, 0x7AA, 0x7C3, 0x7E4, 0x8FD, 0x91A};

// Works on its own copy, so the base table stays as it is. Changes are applied before the new
// records are appended, so their indexes refer to the base table; an index outside it throws.
Lengths With(Lengths lengths, std::initializer_list<std::pair<std::size_t, std::size_t>> changes,
             std::initializer_list<std::size_t> more = {}) {
    for (const auto& [record, length] : changes) {
        lengths.at(record) = length;
    }
    lengths.insert(lengths.end(), more);
    return lengths;
}

std::optional<Lengths> KvLengths(std::uint8_t version) {
    switch (version) {
        case 2:
            return kKv2;
        case 3:
            return kKv3;
        case 4:
            return With(kKv3, {{38, 20}});
        case 5:
            return With(kKv3, {{38, 20}}, {14, 18});
        case 6:
            // The last base record shrinks from 12 to 8 bytes here, which is why version 6 has
            // other offsets for its two added records than version 5.
            return With(kKv3, {{38, 8}}, {14, 18});
        case 7:
            return kKv7;
        case 8:
            return With(kKv7, {{9, 28}});
        case 9:
            return With(kKv7, {{8, 26}, {9, 32}, {21, 24}});
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<std::size_t>> KvOffsets(std::uint8_t version) {
    switch (version) {
        case 2:
            return kKv2Offsets;
        case 3:
        case 4:
            return kKv3Offsets;
        // Two offsets for the two lengths that KvLengths appends. With record 38 at 20 bytes, its
        // mirror ends at 0x91A + 40 = 0x942, one byte before the first of them.
        case 5: {
            auto offsets = kKv3Offsets;
            offsets.insert(offsets.end(), {0x943, 0x960});
            return offsets;
        }
        case 6: {
            auto offsets = kKv3Offsets;
            offsets.insert(offsets.end(), {0x92B, 0x948});
            return offsets;
        }
        default:
            return std::nullopt;  // packed
    }
}

std::optional<Lengths> JmLengths(std::uint8_t version) {
    switch (version) {
        case 0:
            return kJm0;
        case 1:
            return kJm1;
        case 2:
            return kJm2;
        case 3:
            return With(kJm2, {{9, 28}});
        case 4:
            return kJm4;
        case 5:
            return With(kJm4, {{15, 24}});
        case 6:
            return With(kJm4, {{15, 24}, {9, 32}});
        case 7:
            return With(kJm4, {{15, 24}, {9, 32}, {8, 26}, {34, 30}});
        case 8:
            return With(kJm4, {{15, 24}, {9, 32}, {8, 26}, {34, 30}}, {30});
        default:
            return std::nullopt;
    }
}

std::array<std::uint8_t, 2> Tag(Family family) {
    return family == Family::Kv ? std::array<std::uint8_t, 2>{kKvTagHigh, kKvTagLow}
                                : std::array<std::uint8_t, 2>{kJmTagHigh, kJmTagLow};
}

// Must run after the last change to the record's body. The low CRC byte goes first, and the length
// must be at least kCrcBytes, or the subtraction wraps.
void Seal(std::vector<std::uint8_t>& image, Record record) {
    const auto body = std::span(image).subspan(record.offset, record.length - kCrcBytes);
    const std::uint16_t crc = Crc16Ccitt(body);
    image.at(record.offset + record.length - 2) = static_cast<std::uint8_t>(crc);
    image.at(record.offset + record.length - 1) = static_cast<std::uint8_t>(crc >> 8);
}

void Mirror(std::vector<std::uint8_t>& image, Record record) {
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(record.offset), record.length,
                image.begin() + static_cast<std::ptrdiff_t>(record.offset + record.length));
}

}  // namespace

std::optional<std::vector<Record>> Records(Layout layout) {
    const auto lengths =
        layout.family == Family::Kv ? KvLengths(layout.version) : JmLengths(layout.version);
    if (!lengths) {
        return std::nullopt;
    }
    const auto offsets = layout.family == Family::Kv ? KvOffsets(layout.version) : std::nullopt;
    std::vector<Record> records;
    std::size_t next = 0;
    for (std::size_t i = 0; i < lengths->size(); ++i) {
        // Without an offset table, each record starts where the mirror of the one before ends. For
        // KV version 7, lengths 6, 4 and 14 give offsets 0, 12, 20 and then 48.
        const std::size_t offset = offsets ? offsets->at(i) : next;
        records.push_back({offset, (*lengths)[i]});
        next = offset + 2 * (*lengths)[i];
    }
    return records;
}

std::optional<Layout> ParseLayout(std::string_view text) {
    if (text.size() < 3) {
        return std::nullopt;
    }
    const std::string_view tag = text.substr(0, 2);
    const auto same = [tag](std::string_view name) {
        return std::ranges::equal(tag, name, [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == b;
        });
    };
    const std::string_view number = text.substr(2);
    if (number.size() != 1 || number[0] < '0' || number[0] > '9') {
        return std::nullopt;
    }
    // Any tag other than KV becomes Jm for the moment; the next test rejects it unless it really
    // is JM. That test also drops versions without a table, such as "KV1".
    Layout layout{same("KV") ? Family::Kv : Family::Jm, static_cast<std::uint8_t>(number[0] - '0')};
    if ((!same("KV") && !same("JM")) || !Records(layout)) {
        return std::nullopt;
    }
    return layout;
}

std::vector<std::uint8_t> BuildImage(Layout layout, std::span<const std::uint8_t> identity,
                                     bool corrupt) {
    // Throws when the layout has no table.
    const std::vector<Record> records = Records(layout).value();
    std::vector<std::uint8_t> image(kMemoryBytes, 0);
    const auto tag = Tag(layout.family);
    // The layout record: version and tag, little-endian.
    image[0] = layout.version;
    image[2] = tag[1];
    image[3] = tag[0];
    // Starts at 1 because record 0 already holds the version and the tag.
    for (std::size_t n = 1; n < records.size(); ++n) {
        const Record r = records[n];
        for (std::size_t i = 0; i + kCrcBytes < r.length; ++i) {
            // Wraps at 256, so record 2 begins with 32 and record 17 repeats the values of record
            // 1.
            image[r.offset + i] = static_cast<std::uint8_t>(n * 16 + i);
        }
    }
    const Record first = records.at(1);
    // Record 1 is 4 bytes long in each table, so at most the first two bytes of identity are
    // stored; a shorter identity leaves the fill bytes after it.
    std::copy_n(identity.begin(), std::min(identity.size(), first.length - kCrcBytes),
                image.begin() + static_cast<std::ptrdiff_t>(first.offset));
    for (const Record r : records) {
        // Sealed before it is mirrored, so that the copy carries the CRC too.
        Seal(image, r);
        Mirror(image, r);
    }
    if (corrupt) {
        const Record r = records.at(kCorruptRecord);
        // The same bit flips in the record and its mirror after sealing, so the two still agree
        // with each other while both fail their CRC.
        image[r.offset] ^= 0x20;
        image[r.offset + r.length] ^= 0x20;
    }
    return image;
}

bool RecordChecks(std::span<const std::uint8_t> image, Record record) {
    // The first test keeps the subtraction below from wrapping; the second keeps the record within
    // the image.
    if (record.length < kCrcBytes || record.offset + record.length > image.size()) {
        return false;
    }
    const auto body = image.subspan(record.offset, record.length - kCrcBytes);
    const std::size_t at = record.offset + record.length - kCrcBytes;
    return (image[at] | image[at + 1] << 8) == Crc16Ccitt(body);
}

bool ImageChecks(std::span<const std::uint8_t> image) {
    if (image.size() < kLayoutRecord || !RecordChecks(image, {0, kLayoutRecord})) {
        return false;
    }
    const std::string tag{static_cast<char>(image[3]), static_cast<char>(image[2])};
    // The version must be a single digit, because it is turned into one character for ParseLayout.
    if (image[1] != 0 || image[0] > 9) {
        return false;
    }
    const auto layout = ParseLayout(tag + static_cast<char>('0' + image[0]));
    if (!layout) {
        return false;
    }
    // Records has a value here, since ParseLayout returns only layouts that have a table. Record 0
    // is checked again, this time with its mirror.
    return std::ranges::all_of(*Records(*layout), [image](Record r) {
        return RecordChecks(image, r) && RecordChecks(image, {r.offset + r.length, r.length});
    });
}

}  // namespace kv::hartsim::kvmemory
