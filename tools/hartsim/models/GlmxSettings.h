#pragma once
// The keys of `hartsim --model glmx,...`: revision, options, start mode and the faults and
// outcomes a test or the demo wants the level transmitter to show.

#include <string>
#include <string_view>
#include <utility>

#include "GlmxModel.h"

namespace kv::hartsim {

// Takes the model's own keys out of "KEY=VALUE,..." into options; returns the other items (the
// keys of --device) and the error, empty on success.
std::pair<std::string, std::string> SplitGlmxSettings(std::string_view settings,
                                                      GlmxOptions& options);
std::string GlmxUsageText();

}  // namespace kv::hartsim
