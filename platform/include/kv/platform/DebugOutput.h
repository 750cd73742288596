#pragma once
// The stand-in for the debugger output: a sink that is off by default. ORLENT_DEBUG_OUTPUT=1 in
// the environment sends it to standard error; tests install a capturing sink.

#include <functional>
#include <string_view>

namespace kv::platform {

using DebugSink = std::function<void(std::string_view)>;

// Writes one text to the sink in force (nothing when it is off).
void DebugOutput(std::string_view text);
// Installs a sink (an empty function switches it off) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);
bool DebugOutputEnabled();

}  // namespace kv::platform
