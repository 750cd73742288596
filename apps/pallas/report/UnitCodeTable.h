#pragma once
// The program's one table of HART engineering-unit names (short name and unit code), used by the
// report keywords, the burst and 4-20 mA panels and the command console. Constant data.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::pallas {

struct UnitCodeRow {
    const char* name;
    std::uint8_t code;
};

constexpr std::size_t kUnitCodeRows = 174;

extern const std::array<UnitCodeRow, kUnitCodeRows> UnitCodeTable;

// The name of the first row with the code, or null when the table has none.
const char* UnitNameOf(std::uint8_t code);

}  // namespace kv::pallas
