#pragma once
// How a device application reads its command line at start: the PRM host's flags first; only
// when they do not name the device completely, the launcher's switches over the same line.

#include <span>
#include <string>

namespace kv::devframework {

struct LaunchParameters;
struct PrmTexts;

// Resets `parameters` and `texts`, then fills them from `args` (the program's own name first).
// `offlineSwitchSetsState`: as CAppCommandLineInfo's.
void ParseDeviceCommandLine(std::span<const std::string> args, LaunchParameters& parameters,
                            PrmTexts& texts, bool offlineSwitchSetsState = false);

}  // namespace kv::devframework
