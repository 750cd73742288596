#pragma once
// Orlent Pallas's lines of the HART command console and the response texts it builds from the
// device variables after an answer. The shared console core (apps/common/console) runs them.

#include <string>
#include <vector>

namespace kv::appkit {
struct ConsoleLine;
}

namespace kv::pallas {

// The console's list, in its order (separator lines included).
const std::vector<std::string>& PallasConsoleLines();

// The response text of an answered command from the current variables; empty for the write
// commands and for a command-31 line of another sub-command.
std::string PallasConsoleResponse(const kv::appkit::ConsoleLine& line);

}  // namespace kv::pallas
