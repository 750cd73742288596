#pragma once
// The 38900's command layouts: for each command (and sub-command) the request and reply fields
// with their widths in bytes, in wire order. Transcribed by hand from the tables of
// devices/README.md ("Kv6565"), apart from the definition file, so that the round-trip test
// compares two independent readings of the tables.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::hartsim::level38900 {

struct Field {
    std::string_view name;  // "name#i" = element i of an array sent apart from the others
    std::size_t size;       // bytes
};

enum class Kind : std::uint8_t { Read, Write, Command };
// Config: refused while write protected (7), outside setup mode (33) and while a procedure runs
// (32). Free: answered in every mode.
enum class Gate : std::uint8_t { Free, Config };

constexpr int kNoSub = -1;

struct Layout {
    std::uint8_t command;
    int sub;  // kNoSub: the command has no sub-commands
    Kind kind;
    Gate gate;
    std::string_view selector;  // the request's first field picks the item the others belong to
    std::vector<Field> request;
    std::vector<Field> reply;
    std::uint16_t firmware = 0;  // the lowest firmware number that has it
};

const std::vector<Layout>& Layouts();
// The layout of a command (sub: kNoSub for one without sub-commands), or null.
const Layout* FindLayout(std::uint8_t command, int sub);
// Whether the command number carries a sub-command as its first request byte.
bool HasSubCommands(std::uint8_t command);

}  // namespace kv::hartsim::level38900
