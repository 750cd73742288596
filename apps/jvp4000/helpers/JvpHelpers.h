#pragma once
// Small helpers the positioner's pages, console, report and dialogs share. Pure; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv::jvp4000 {

// The text upper-cased into the whole field: cut at the field's width, then blanks; no closing
// zero.
void CopyUpperPadded(std::string_view text, std::span<char> field);

// Line `line` (from 0) of a text table that holds one entry a line; none past its end.
std::optional<std::string> TableLine(std::string_view table, int line);

}  // namespace kv::jvp4000
