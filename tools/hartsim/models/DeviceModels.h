#pragma once
// The simulated instrument families that `hartsim --model NAME[,KEY=VALUE,...]` adds to a line
// (or `--subdevice model=NAME,...` behind a gateway): parsing their settings and installing them.

#include <cstddef>
#include <string>
#include <string_view>

#include "GlmxModel.h"
#include "Jvp2Model.h"
#include "Jvp2XrModel.h"
#include "Jvp4000Model.h"
#include "JvpModel.h"
#include "Level38900Model.h"
#include "PallasModel.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::hartsim {

class LineSimulator;

struct ModelOptions {
    std::string name;  // "pallas", "jvp2xr", "level38900", "jvp4000", "jvp2", "jvp", "glmx"
    DeviceState state;
    PallasOptions pallas;
    Jvp2XrOptions jvp2xr;
    Level38900Options level38900;
    Jvp4000Options jvp4000;
    Jvp2Options jvp2;
    JvpOptions jvp;
    GlmxOptions glmx;
};

// "NAME,KEY=VALUE,..." with the model's own keys and those of --device; the polling address
// defaults to `polling`. Returns the error, empty on success.
std::string ParseModel(std::string_view spec, std::uint8_t polling, ModelOptions& model);
// Adds the model's commands to device `index` of `line` (which has the model's state).
void InstallModel(LineSimulator& line, std::size_t index, const ModelOptions& model);
std::string ModelUsageText();

}  // namespace kv::hartsim
