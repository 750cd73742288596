#pragma once
// The keys of `hartsim --model jvp2,...`: firmware, options and the faults a test or the demo
// wants the positioner to show.

#include <string>
#include <string_view>
#include <utility>

#include "Jvp2Model.h"

namespace kv::hartsim {

// Takes the model's own keys out of "KEY=VALUE,..." into options; returns the other items (the
// keys of --device) and the error, empty on success.
std::pair<std::string, std::string> SplitJvp2Settings(std::string_view settings,
                                                      Jvp2Options& options);
std::string Jvp2UsageText();

}  // namespace kv::hartsim
