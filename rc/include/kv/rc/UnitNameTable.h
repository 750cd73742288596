#pragma once
// A bounded view of a text library's HART engineering-unit table (codes and their names). The
// view does not own the data: it stays valid while the library that holds it stays loaded.

#include <cstdint>
#include <span>

namespace kv::rc {

struct UnitNameTable {
    static constexpr std::uint8_t kEndOfCodes = 255;

    std::span<const std::uint8_t> codes;  // without the closing 255
    std::span<const char* const> names;   // same length as codes

    // The name of the code, or null when the table has none (255 never has one).
    const char* NameOf(std::uint8_t code) const;
    bool empty() const { return codes.empty(); }
};

}  // namespace kv::rc
