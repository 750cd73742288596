#pragma once
// The record layouts of the positioners' 8192-byte memory, by layout family ("KV", "JM") and
// version: every record is followed directly by its mirror copy and ends in the CRC-16/CCITT
// (0x1021, initial 0xFFFF) of its other bytes, little-endian. Record 0 is the layout record at
// address 0: the version and the family tag, each a 16-bit little-endian value (the tag's first
// character in the high byte), then its CRC. A backup by layout reads exactly these records.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kv::hartsim::kvmemory {

enum class Family : std::uint8_t { Kv, Jm };

struct Layout {
    Family family = Family::Kv;
    std::uint8_t version = 0;
};

struct Record {
    std::size_t offset = 0;
    std::size_t length = 0;  // with the two CRC bytes; the mirror copy follows at offset + length
};

// The records of a layout, in order; nothing for a family and version without a table
// ("KV" 2..9, "JM" 0..8 have one).
std::optional<std::vector<Record>> Records(Layout layout);
// "KV3", "jm0": the family tag and the version; nothing when it names no table.
std::optional<Layout> ParseLayout(std::string_view text);

// A memory image of `layout` (which must have a table): record n holds `fill` bytes (its index
// and its place in the record), the first data record starts with `identity`; every record and
// its mirror check. `corrupt` spoils one byte of record 2 and of its mirror, so a backup by
// layout finds a record whose CRC fails.
std::vector<std::uint8_t> BuildImage(Layout layout, std::span<const std::uint8_t> identity,
                                     bool corrupt);
// Whether the layout record names a layout with a table and every record and mirror of it
// checks.
bool ImageChecks(std::span<const std::uint8_t> image);
// Whether the `length` bytes at `offset` end in the CRC of the others.
bool RecordChecks(std::span<const std::uint8_t> image, Record record);

}  // namespace kv::hartsim::kvmemory
