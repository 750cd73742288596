#pragma once
// Writes the scrambled form of a definition file: the check value, then the masked bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartcmds {

// The container of document (its bytes unchanged once unscrambled).
std::vector<std::uint8_t> ScrambleDefinition(std::string_view document);

// Reads input, checks that it is a well-formed definition document (root element "HART") and
// writes its container to output. False with a message in error on any failure; output is
// then left as it was or removed.
bool WriteKvxFile(const std::string& input, const std::string& output, std::string& error);

}  // namespace kv::hartcmds
