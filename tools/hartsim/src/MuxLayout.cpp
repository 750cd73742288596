/*
 * Turns --mux and --instrument command-line options into MuxLayout records, then builds running
 * multiplexers from them. AddMux parses one multiplexer and appends it with its default
 * instruments; AddMuxInstrument adds an instrument to the last one, so option order matters. Both
 * return an empty string on success or an error text, and leave the list unchanged on error.
 * BuildMultiplexers later creates a line device for each layout, installs the matching multiplexer
 * on it and attaches the instruments.
 */
#include "kv/hartsim/MuxLayout.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/LineSimulator.h"

namespace kv::hartsim {

namespace {

using Error = std::string;  // empty: fine

// The highest node number, which also caps the number of multiplexers: nodes 0 to 31 make 32.
constexpr unsigned long kMaxNode = 31;
constexpr unsigned long kLayoutMaxByte = 0xFF;
constexpr unsigned long kMaxSubNodeMap = 0xFFFFFFFF;
constexpr unsigned long kMaxDelayMs = 60000;
constexpr unsigned long kMaxBusyAnswers = 1000;
// With at most 256 default instruments the largest index is 255, which still fits the one-byte
// channel in PlaceDefault.
constexpr unsigned long kMaxDefaultInstruments = 256;
constexpr std::string_view kProtocolNone = "none";

// Every instrument of the command line gets the default device of its position among all of
// them, so device ids and tags differ across multiplexers too.
std::size_t InstrumentCount(const std::vector<MuxLayout>& muxes) {
    std::size_t n = 0;
    for (const MuxLayout& m : muxes) {
        n += m.instruments.size();
    }
    return n;
}

// The position picks the identity from DefaultDevice. The polling address is then reset to 0,
// because instruments on separate loops need no distinct addresses.
DeviceState DefaultInstrument(std::size_t position) {
    DeviceState s = DefaultDevice(position);
    // Alone on its loop or channel unless told otherwise, so it drives the loop current.
    s.pollingAddress = 0;
    s.loopCurrentEnabled = true;
    return s;
}

// Where the n-th default instrument goes: MTL loops in order through the sub-nodes, P+F
// channels in order.
MuxInstrument PlaceDefault(MuxKind kind, std::size_t n, DeviceState state) {
    MuxInstrument i{std::move(state)};
    if (kind == MuxKind::Mtl) {
        // Loops fill up before the sub-node advances: n equal to kMtlLoopsPerSubNode lands on
        // sub-node 1, loop 0.
        i.subNode = static_cast<std::uint8_t>(n / kMtlLoopsPerSubNode);
        i.loop = static_cast<std::uint8_t>(n % kMtlLoopsPerSubNode);
    } else {
        // For P+F the loop field carries the channel number and subNode keeps its initial value.
        // BuildMultiplexers reads the place back the same way.
        i.loop = static_cast<std::uint8_t>(n);
    }
    return i;
}

Error SetProtocol(std::optional<std::uint8_t>& target, std::string_view value) {
    // An empty optional makes ReadProtocol answer "not implemented", which differs from reporting
    // protocol 0.
    if (value == kProtocolNone) {
        target.reset();
        return {};
    }
    std::uint8_t protocol = 0;
    Error e = SetNumber(protocol, value, kMuxProtocolAms, "protocol (0, 1 or none)");
    // The target is set even when SetNumber reports an error. AddMux then returns before storing
    // the layout, so the value goes no further.
    target = protocol;
    return e;
}

// What --mux says besides the multiplexer's own settings and device keys.
struct MuxPlacing {
    std::uint8_t node = 0;
    std::size_t defaultInstruments = 0;
};

// The keys one kind of multiplexer takes besides the device keys.
Error TakeMuxKey(MuxLayout& mux, std::string_view key, std::string_view value,
                 MuxPlacing& placing) {
    const bool mtl = mux.kind == MuxKind::Mtl;
    if (key == "node") {
        return SetNumber(placing.node, value, kMaxNode, "node");
    }
    if (key == "instruments") {
        return SetNumber(placing.defaultInstruments, value, kMaxDefaultInstruments, "instruments");
    }
    if (key == "protocol") {
        return SetProtocol(mtl ? mux.mtl.protocol : mux.pf.protocol, value);
    }
    if (mtl && key == "subnodes") {
        std::uint32_t map = 0;
        Error e = SetNumber(map, value, kMaxSubNodeMap, "sub-node map");
        // Giving the key fills the optional even for subnodes=0, and that overrides the map
        // derived from the instruments.
        mux.mtl.subNodesInstalled = map;
        return e;
    }
    if (mtl && key == "delay") {
        unsigned long ms = 0;
        Error e = SetNumber(ms, value, kMaxDelayMs, "delay");
        mux.mtl.responseDelay = std::chrono::milliseconds{ms};
        return e;
    }
    if (!mtl && key == "busy") {
        return SetNumber(mux.pf.busyAnswers, value, kMaxBusyAnswers, "busy count");
    }
    if (!mtl && key == "reported") {
        std::uint16_t reported = 0;
        Error e = SetNumber(reported, value, UINT16_MAX, "reported count");
        mux.pf.reportedInstruments = reported;
        return e;
    }
    if (!mtl && key == "list") {
        Error e = SetNumber(mux.pf.addressesPerList, value, kPfMaxAddressesPerList, "list size");
        // The limit passed to SetNumber is an upper one, so a list size of 0 has to be turned down
        // separately.
        return e.empty() && mux.pf.addressesPerList == 0 ? "list size must be 1 to 50" : e;
    }
    // Keys of the other kind end up here too: delay with pf, or busy with mtl, is reported as an
    // unknown key.
    return std::string(key) + " is not a key of --mux " + (mtl ? "mtl" : "pf");
}

std::optional<MuxKind> KindFromName(std::string_view name) {
    if (name == "mtl") {
        return MuxKind::Mtl;
    }
    if (name == "pf") {
        return MuxKind::Pf;
    }
    return std::nullopt;
}

}  // namespace

std::string AddMux(std::vector<MuxLayout>& muxes, std::string_view spec) {
    // Without a comma, substr takes the whole text, so a bare "mtl" is valid and has no settings.
    // In "mtl,node=5" the kind is "mtl" and the settings are "node=5".
    const std::size_t comma = spec.find(',');
    const auto kind = KindFromName(spec.substr(0, comma));
    if (!kind) {
        return "--mux takes mtl or pf, then KEY=VALUE settings";
    }
    // The check runs before the new entry is added: with 32 present, 32 > 31 refuses the next. It
    // also keeps the default node below within 0 to 31.
    if (muxes.size() > kMaxNode) {
        return "at most 32 multiplexers";
    }
    MuxLayout mux;
    mux.kind = *kind;
    // The default node is the number of multiplexers so far, not the previous node plus one. After
    // a first one with node=5, the second defaults to node 1.
    MuxPlacing placing{static_cast<std::uint8_t>(muxes.size())};
    const std::string_view settings =
        comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    // The listed keys go to TakeMuxKey, and what remains in rest is treated as device settings.
    // Both kinds' keys are listed, so a key of the wrong kind gets the message from TakeMuxKey.
    auto [rest, error] = SplitOff(
        settings,
        {"node", "instruments", "protocol", "subnodes", "delay", "busy", "list", "reported"},
        [&](std::string_view key, std::string_view value) {
            return TakeMuxKey(mux, key, value, placing);
        });
    if (error.empty()) {
        // The device is created after the keys are parsed, because its identity depends on the
        // node and node may stand anywhere in the settings.
        mux.device = *kind == MuxKind::Mtl ? MtlDevice(placing.node) : PfDevice(placing.node);
        error = ApplyDeviceSettings(mux.device, rest);
        // The node decides the polling address, whatever the device keys say.
        mux.device.pollingAddress = placing.node;
    }
    if (!error.empty()) {
        return "--mux " + std::string(spec) + ": " + error;
    }
    // The new multiplexer is not in the list yet, so n is added for its own instruments. If
    // earlier ones hold 3 and 2, the new instruments take positions 5, 6 and so on.
    const std::size_t first = InstrumentCount(muxes);
    for (std::size_t n = 0; n < placing.defaultInstruments; ++n) {
        mux.instruments.push_back(PlaceDefault(*kind, n, DefaultInstrument(first + n)));
    }
    muxes.push_back(std::move(mux));
    return {};
}

std::string AddMuxInstrument(std::vector<MuxLayout>& muxes, std::string_view spec) {
    if (muxes.empty()) {
        return "--instrument needs a --mux before it";
    }
    MuxLayout& mux = muxes.back();
    const bool mtl = mux.kind == MuxKind::Mtl;
    // The count includes the default instruments of the current multiplexer, so an explicit
    // instrument continues the same numbering.
    MuxInstrument instrument{DefaultInstrument(InstrumentCount(muxes))};
    auto [rest, error] = SplitOff(
        spec, {"subnode", "loop", "channel"}, [&](std::string_view key, std::string_view value) {
            if (mtl && key == "subnode") {
                // The largest index is one less than the number of sub-nodes, which matches the
                // check in MtlMultiplexer::AddInstrument.
                return SetNumber(instrument.subNode, value, kMtlSubNodes - 1u, "sub-node");
            }
            if (mtl && key == "loop") {
                return SetNumber(instrument.loop, value, kMtlLoopsPerSubNode - 1u, "loop");
            }
            if (!mtl && key == "channel") {
                return SetNumber(instrument.loop, value, kLayoutMaxByte, "channel");
            }
            return Error(std::string(key) + " is not a key of an instrument behind --mux " +
                         (mtl ? "mtl" : "pf"));
        });
    if (error.empty()) {
        // Device keys are applied over the defaults, so they can replace the polling address 0 set
        // by DefaultInstrument.
        error = ApplyDeviceSettings(instrument.state, rest);
    }
    if (!error.empty()) {
        return "--instrument " + std::string(spec) + ": " + error;
    }
    mux.instruments.push_back(std::move(instrument));
    return {};
}

// The limits in this text are typed by hand, so a change to constants such as kMaxNode needs the
// same change here.
std::string MuxUsageText() {
    return "  --mux mtl|pf[,KEY=VALUE,...]  a multiplexer on the line (repeat for more nodes):\n"
           "                          device keys, and node (0-31, default: the next),\n"
           "                          instruments=N (N default instruments, one per loop or\n"
           "                          channel), protocol (read-protocol answer: 0 Cornerstone,\n"
           "                          1 AMS, none; default mtl 0, pf 1); mtl: subnodes=MAP\n"
           "                          (32-bit map of installed sub-nodes, default: those with\n"
           "                          instruments), delay=MS (instrument answers); pf: busy=N\n"
           "                          (first N record requests answered busy), list=N\n"
           "                          (addresses per device-list reply, default 10), reported=N\n"
           "                          (instruments 128 claims, default: those listed); pf with\n"
           "                          mfr=64,type=21 is an MTL multiplexer in its AMS protocol\n"
           "  --instrument KEY=VALUE,...  an instrument behind the last --mux: device keys\n"
           "                          (polling defaults to 0), and subnode, loop (mtl) or\n"
           "                          channel (pf)\n";
}

// The returned object owns the multiplexers and must outlive the line's use of the handlers they
// install. An exception from AddInstrument, such as for an MTL polling address above 15, passes
// through to the caller.
Multiplexers BuildMultiplexers(LineSimulator& line, const std::vector<MuxLayout>& layouts) {
    Multiplexers built;
    for (const MuxLayout& layout : layouts) {
        const std::size_t device = line.AddDevice(layout.device);
        if (layout.kind == MuxKind::Mtl) {
            // Holding each multiplexer through a unique_ptr keeps its address fixed while the
            // vector grows, which the this pointers captured in Install depend on.
            auto& mux = built.mtl.emplace_back(std::make_unique<MtlMultiplexer>(layout.mtl));
            mux->Install(line, device);
            for (const MuxInstrument& i : layout.instruments) {
                mux->AddInstrument(i.subNode, i.loop, i.state);
            }
        } else {
            auto& mux = built.pf.emplace_back(std::make_unique<PfMultiplexer>(layout.pf));
            mux->Install(line, device);
            for (const MuxInstrument& i : layout.instruments) {
                mux->AddInstrument(i.loop, i.state);
            }
        }
    }
    return built;
}

}  // namespace kv::hartsim
