#pragma once
// Text tables of the programs' libraries: one entry a line ("Off\nOn"), picked by a device's
// number. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace kv::devframework {

// Line `line` (from 0) of `table`; none for a negative line or one past its end.
std::optional<std::string> TableLine(std::string_view table, int line);

}  // namespace kv::devframework
