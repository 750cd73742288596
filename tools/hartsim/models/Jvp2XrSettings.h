#pragma once
// The keys of `hartsim --model jvp2xr,...`: firmware, identity, options and the faults a test or
// the demo wants the positioner to show.

#include <string>
#include <string_view>
#include <utility>

#include "Jvp2XrModel.h"

namespace kv::hartsim {

// Takes the model's own keys out of "KEY=VALUE,..." into options; returns the other items (the
// keys of --device) and the error, empty on success.
std::pair<std::string, std::string> SplitJvp2XrSettings(std::string_view settings,
                                                        Jvp2XrOptions& options);
// Applies one KEY=VALUE; returns the error, empty on success.
std::string Jvp2XrSetting(Jvp2XrOptions& options, std::string_view key, std::string_view value);
// Checks what single keys cannot (firmware 4.x.x only at revision 6); empty when sound.
std::string Jvp2XrCheck(const Jvp2XrOptions& options);
std::string Jvp2XrUsageText();

}  // namespace kv::hartsim
