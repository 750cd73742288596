#pragma once
// Small helpers the positioner's pages, console, report and dialogs share. Pure; any thread.

#include <cstdint>
#include <span>
#include <string_view>

namespace kv::jvp4000 {

// The hardware revision as the program shows it, from the byte of "HWRev": its upper five bits,
// or its upper two bits behind a multiplexer of type 3 or 5 (connection state 2), which report
// the revision there.
int DisplayedHardwareRevision(std::uint8_t hwRevByte, std::int32_t connectionState, int muxType);

// The text upper-cased into the whole field: cut at the field's width, then blanks; no closing
// zero.
void CopyUpperPadded(std::string_view text, std::span<char> field);

}  // namespace kv::jvp4000
