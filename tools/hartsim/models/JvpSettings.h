#pragma once
// The keys of `hartsim --model jvp,...`: revisions, options and the faults and outcomes a test or
// the demo wants the positioner to show.

#include <string>
#include <string_view>
#include <utility>

#include "JvpModel.h"

namespace kv::hartsim {

// Takes the model's own keys out of "KEY=VALUE,..." into options; returns the other items (the
// keys of --device) and the error, empty on success.
std::pair<std::string, std::string> SplitJvpSettings(std::string_view settings,
                                                     JvpOptions& options);
std::string JvpUsageText();

}  // namespace kv::hartsim
