#pragma once
// Multiplexers on the simulated line and the instruments behind them, as the command line gives
// them (--mux, --instrument), and the step that builds the models on a line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/MtlMultiplexer.h"
#include "kv/hartsim/PfMultiplexer.h"

namespace kv::hartsim {

class LineSimulator;

enum class MuxKind : std::uint8_t { Mtl, Pf };

struct MuxInstrument {
    DeviceState state;
    std::uint8_t subNode = 0;  // MTL only
    std::uint8_t loop = 0;     // MTL: the loop; P+F: the channel
};

struct MuxLayout {
    MuxKind kind = MuxKind::Mtl;
    DeviceState device;  // the multiplexer itself; its polling address is its node
    MtlOptions mtl;
    PfOptions pf;
    std::vector<MuxInstrument> instruments;
};

// "--mux KIND[,KEY=VALUE,...]": appends a multiplexer; returns the error, empty on success.
std::string AddMux(std::vector<MuxLayout>& muxes, std::string_view spec);
// "--instrument KEY=VALUE,...": an instrument behind the last multiplexer; returns the error.
std::string AddMuxInstrument(std::vector<MuxLayout>& muxes, std::string_view spec);
std::string MuxUsageText();

// The models built from layouts; they must outlive the line's use.
struct Multiplexers {
    std::vector<std::unique_ptr<MtlMultiplexer>> mtl;
    std::vector<std::unique_ptr<PfMultiplexer>> pf;
};

// Puts each multiplexer on the line at its node, with its instruments. Throws
// std::invalid_argument for what a model or a line refuses.
Multiplexers BuildMultiplexers(LineSimulator& line, const std::vector<MuxLayout>& layouts);

}  // namespace kv::hartsim
