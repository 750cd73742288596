#pragma once
// An MTL HART multiplexer in its native (Cornerstone) protocol as a device model. The
// multiplexer is the device at its node address on the host's line; its instruments sit on
// loops 0..15 of sub-nodes 0..31, polling addresses 0..15 within a loop. Installed on its
// device, it answers besides the universal commands (0, 13, 18, ...):
//   106 flush buffers,
//   128 read node capabilities: MaxDelayedResponses, SubNodesInstalled (4 bytes, bit k of
//       byte k/8 = sub-node 8*(k/8) + k%8), LoopsPerSubnode, InstrPerLoop, ScanOption,
//   129 read node parameters: MasterMode, RetryCount, PreambleCount, ScanOperation, ScanCmd,
//       SearchMethod, ScanAgeTime (16 bits),
//   131, 132, 133, 150, 151, 152 write master mode, retry count, preamble count, scan
//       operation, scan command, search method (one byte each, no reply data),
//   153 read loop status: request SubNode, Loop; reply SubNode, Loop, LoopStatus, NumberInstr,
//       InstrStatus (16 bytes, byte p nonzero: an instrument at polling address p),
//   246 read protocol: 0 Cornerstone, 1 AMS (or "not implemented" for an older unit),
//   134 a request for an instrument, wrapped: I/O card = sub-node, channel = loop.
// A loop marked busy (the multiplexer is still scanning it) refuses 153, and the requests
// wrapped in 134 for its instruments, with response code 32 and no data, as a HART device
// refuses while busy. Written settings are kept and read back with 129.
//
// Thread-safe. It must outlive the line it is installed on. Lock order: the installing line,
// this multiplexer, the pass-through of its loops, a loop's line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/MuxSettings.h"

namespace kv::hartsim {

class LineSimulator;

constexpr std::uint8_t kMtlManufacturerId = 64;
constexpr std::uint8_t kMtlDeviceType = 21;
constexpr std::uint8_t kMtlSubNodes = 32;
constexpr std::uint8_t kMtlLoopsPerSubNode = 16;
constexpr std::uint8_t kMtlInstrumentsPerLoop = 16;

constexpr std::uint8_t kCmdMtlReadNodeCapabilities = 128;
constexpr std::uint8_t kCmdMtlReadNodeParameters = 129;
constexpr std::uint8_t kCmdMtlReadLoopStatus = 153;

struct MtlOptions {
    std::optional<std::uint8_t> protocol = kMuxProtocolCornerstone;  // none: 246 unknown
    // None: the sub-nodes that hold instruments (all zero reads as "sub-node 0 only").
    std::optional<std::uint32_t> subNodesInstalled;
    // How long an instrument's answer takes (delayed responses 33/34 meanwhile); 0: at once.
    std::chrono::milliseconds responseDelay{0};
    std::uint8_t maxDelayedResponses = 4;
    MuxSettings settings;
};

// The multiplexer's own device: manufacturer 64, device type 21, at polling address `node`.
DeviceState MtlDevice(std::uint8_t node);

class MtlMultiplexer {
public:
    explicit MtlMultiplexer(MtlOptions options = {});
    ~MtlMultiplexer();
    MtlMultiplexer(const MtlMultiplexer&) = delete;
    MtlMultiplexer& operator=(const MtlMultiplexer&) = delete;

    // Gives device `device` of `line` the multiplexer commands.
    void Install(LineSimulator& line, std::size_t device);

    // Puts an instrument on a loop and returns its index on the loop's line. Throws
    // std::invalid_argument for a sub-node above 31, a loop above 15, a polling address above
    // 15, or what the loop's line refuses.
    std::size_t AddInstrument(std::uint8_t subNode, std::uint8_t loop, const DeviceState& state);
    // The line of a loop that has instruments (to edit them or script their faults). Throws
    // std::out_of_range for an empty loop.
    LineSimulator& Loop(std::uint8_t subNode, std::uint8_t loop);
    void SetLoopBusy(std::uint8_t subNode, std::uint8_t loop, bool busy);
    // The loop's next `count` wrapped requests are refused as busy (the multiplexer busy with the
    // loop for a while); then it passes them again.
    void RefuseNextPasses(std::uint8_t subNode, std::uint8_t loop, std::size_t count);
    // The wrapped requests (134) refused so far because their loop was busy.
    std::size_t BusyPassRefusals() const;

    MuxSettings Settings() const;
    std::uint32_t SubNodesInstalled() const;

private:
    CommandResult NodeCapabilities() const;
    CommandResult NodeParameters() const;
    CommandResult LoopStatus(const CommandRequest& request);
    CommandResult Protocol() const;
    CommandResult PassWrapped(const CommandRequest& request);
    CommandResult Write(const SettingWrite& write, const CommandRequest& request);

    Gateway m_loops;             // carries command 134 to the instruments
    mutable std::mutex m_mutex;  // guards every member below
    MtlOptions m_options;
    std::uint32_t m_usedSubNodes = 0;
    std::set<SubDevicePlace> m_populated;  // card = sub-node, channel = loop
    std::set<SubDevicePlace> m_busy;
    std::map<SubDevicePlace, std::size_t> m_refusalsLeft;
    std::size_t m_busyPassRefusals = 0;
};

}  // namespace kv::hartsim
