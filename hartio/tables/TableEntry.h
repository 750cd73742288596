#pragma once
// Reading one entry of a table text. A command entry is "<number>[letter]:<name>" followed by
// ",>name" (request parameters) and ",<name" (response parameters) and ends with ";"; a parameter
// table entry is "<number>:<description>" followed by ",name" for each value of the block.
// Every function is bounded by the text: an entry without its ";" ends with the text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kv::hartio {

enum class ParamDirection { Request, Response };

// Names longer than this are cut here.
inline constexpr std::size_t kMaxParamNameLength = 101;

// The entry text from its start up to the first "," or ";" ("0:Ask Address").
std::string_view EntryDescription(std::string_view text, std::size_t offset);

// The request or response parameter names of the command entry at offset, in their order.
std::vector<std::string_view> EntryParameters(std::string_view text, std::size_t offset,
                                              ParamDirection direction);
// The value names of the parameter table entry at offset, in their order.
std::vector<std::string_view> EntryValueNames(std::string_view text, std::size_t offset);

struct MarkerCount {
    int requests = 0;
    int responses = 0;
};
// The ">" and "<" markers after the description, up to the next ":" or ";".
MarkerCount CountMarkers(std::string_view text, std::size_t offset);
// The values of a parameter table entry: the fields after the description, up to the next ":"
// or ";" (1 also for an entry without values).
int CountFields(std::string_view text, std::size_t offset);

struct NthName {
    enum class Outcome { Found, EntryEnded, TextEnded };
    Outcome outcome = Outcome::EntryEnded;
    std::string_view name;
};
// The n-th (from 1) request or response parameter of a command entry.
NthName NthParameter(std::string_view text, std::size_t offset, ParamDirection direction, int n);
// The n-th (from 1) value name of a parameter table entry.
NthName NthValueName(std::string_view text, std::size_t offset, int n);

}  // namespace kv::hartio
