#pragma once
// The wire layout of the PALLAS adapter's own commands (devices/README.md, one row per command),
// transcribed for the simulator: the fields of each request and reply in order. Commands the
// universal handlers answer unchanged (0-22, 38) are not listed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::hartsim::pallas {

enum class FieldType : std::uint8_t { U8, I8, U16, I16, U24, U32, F32, Packed, Text, Bytes, Words };
enum class Kind : std::uint8_t { Read, Write, Command };

struct Field {
    std::string_view name;
    FieldType type;
    std::size_t size;  // bytes on the wire
};

struct CommandLayout {
    std::uint16_t number;
    std::int32_t sub;  // the expanded command of 31, the event of 119; -1: none
    Kind kind;
    std::span<const Field> request;
    std::span<const Field> reply;
};

std::span<const CommandLayout> Layouts();
// The layout of a command (and sub-command), or null.
const CommandLayout* FindLayout(std::uint16_t number, std::int32_t sub = -1);

}  // namespace kv::hartsim::pallas
