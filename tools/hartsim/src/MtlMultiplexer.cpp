/*
 * Turns one simulated device into an MTL multiplexer with instrument loops behind it. Install lets
 * the gateway object m_loops register its commands first, then sets the MTL handlers for
 * capabilities, parameters, loop status, protocol, settings writes and wrapped pass-through on
 * top. AddInstrument hands instruments to m_loops and records which places are occupied, and the
 * loop status and sub-node map replies are built from those records. SetLoopBusy and
 * RefuseNextPasses make a loop answer busy on demand. Settings, busy marks, refusal counts and
 * occupancy records are shared between callers and command handlers under m_mutex.
 */
#include "kv/hartsim/MtlMultiplexer.h"

#include <array>
#include <stdexcept>
#include <string>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

constexpr std::uint32_t kMtlDeviceIdBase = 0x4D0000;
constexpr std::uint8_t kScanningAvailable = 1;
constexpr std::uint8_t kLoopStatusNormal = 0;
constexpr std::uint8_t kInstrumentListed = 1;
constexpr unsigned kBitsPerByte = 8;

// Each entry gives a command number, the settings its request bytes go to, how many bytes are
// used, and whether the reply echoes them. With echo false, a successful write answers without
// data.
constexpr std::array<SettingWrite, 6> kMtlWrites{{
    {131, {MuxSetting::MasterMode}, 1, false},
    {132, {MuxSetting::RetryCount}, 1, false},
    {133, {MuxSetting::PreambleCount}, 1, false},
    {150, {MuxSetting::ScanOperation}, 1, false},
    {151, {MuxSetting::ScanCommand}, 1, false},
    {152, {MuxSetting::SearchMethod}, 1, false},
}};

// Commands of the gateway model that an MTL multiplexer does not have.
constexpr std::array<std::uint8_t, 3> kNotMtlCommands{
    kCmdReadIoSystemCapabilities, kCmdSendToSubDevice, kCmdReadSubDeviceIdentity};

GatewayOptions LoopOptions(const MtlOptions& options) {
    GatewayOptions g;
    g.responseDelay = options.responseDelay;
    g.cards = kMtlSubNodes;
    g.channelsPerCard = kMtlLoopsPerSubNode;
    g.subDevicesPerChannel = kMtlInstrumentsPerLoop;
    g.maxDelayedResponses = options.maxDelayedResponses;
    return g;
}

}  // namespace

DeviceState MtlDevice(std::uint8_t node) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kMtlManufacturerId;
    s.deviceType = kMtlDeviceType;
    // The node makes the identity distinct on a line: node 5 gets device id 0x4D0005, polling
    // address 5 and tag "MTL5".
    s.deviceId = kMtlDeviceIdBase + node;
    s.pollingAddress = node;
    s.tag = "MTL" + std::to_string(node);
    s.descriptor = "HARTSIM MTL MUX";
    return s;
}

MtlMultiplexer::MtlMultiplexer(MtlOptions options)
    : m_loops(LoopOptions(options)), m_options(std::move(options)) {}

MtlMultiplexer::~MtlMultiplexer() = default;

void MtlMultiplexer::Install(LineSimulator& line, std::size_t device) {
    // The gateway's commands must be registered first. In the opposite order its handlers would be
    // set over the MTL ones below.
    m_loops.Install(line, device);
    // The handlers registered here capture this, so the multiplexer must stay at the same address
    // and alive for as long as the line can run them.
    line.EditDevice(device, [this](SimDevice& d) {
        for (const std::uint8_t command : kNotMtlCommands) {
            d.SetCommand(command, [](SimDevice&, const CommandRequest&) {
                return CommandResult{kRcNotImplemented, {}};
            });
        }
        d.SetCommand(kCmdMtlReadNodeCapabilities,
                     [this](SimDevice&, const CommandRequest&) { return NodeCapabilities(); });
        d.SetCommand(kCmdMtlReadNodeParameters,
                     [this](SimDevice&, const CommandRequest&) { return NodeParameters(); });
        d.SetCommand(kCmdMtlReadLoopStatus,
                     [this](SimDevice&, const CommandRequest& r) { return LoopStatus(r); });
        d.SetCommand(kCmdReadMuxProtocol,
                     [this](SimDevice&, const CommandRequest&) { return Protocol(); });
        d.SetCommand(kCmdWrappedPassThrough,
                     [this](SimDevice&, const CommandRequest& r) { return PassWrapped(r); });
        for (const SettingWrite& write : kMtlWrites) {
            // The table entry is captured by value, so each handler carries its own command
            // description into Write.
            d.SetCommand(write.command, [this, write](SimDevice&, const CommandRequest& r) {
                return Write(write, r);
            });
        }
    });
}

std::size_t MtlMultiplexer::AddInstrument(std::uint8_t subNode, std::uint8_t loop,
                                          const DeviceState& state) {
    if (subNode >= kMtlSubNodes || loop >= kMtlLoopsPerSubNode) {
        throw std::invalid_argument("an MTL multiplexer has no sub-node " +
                                    std::to_string(subNode) + ", loop " + std::to_string(loop));
    }
    // LoopStatus has one list entry per polling address, so an instrument must start inside that
    // range. The address can still change later, which is why LoopStatus checks it again.
    if (state.pollingAddress >= kMtlInstrumentsPerLoop) {
        throw std::invalid_argument("an MTL loop polls addresses 0 to 15 only");
    }
    const SubDevicePlace place{subNode, loop};
    // This runs before m_mutex is taken and before the records below change, so an exception from
    // it leaves them as they were.
    const std::size_t index = m_loops.AddSubDevice(place, state);
    std::lock_guard lock(m_mutex);
    m_populated.insert(place);
    // Bit n stands for sub-node n: an instrument on sub-node 2 sets the value 4, and further ones
    // there change nothing.
    m_usedSubNodes |= 1U << subNode;
    return index;
}

LineSimulator& MtlMultiplexer::Loop(std::uint8_t subNode, std::uint8_t loop) {
    return m_loops.Channel({subNode, loop});
}

void MtlMultiplexer::SetLoopBusy(std::uint8_t subNode, std::uint8_t loop, bool busy) {
    std::lock_guard lock(m_mutex);
    if (busy) {
        m_busy.insert({subNode, loop});
    } else {
        m_busy.erase({subNode, loop});
    }
}

void MtlMultiplexer::RefuseNextPasses(std::uint8_t subNode, std::uint8_t loop, std::size_t count) {
    std::lock_guard lock(m_mutex);
    // The count replaces what was left of an earlier one instead of adding to it, so 0 cancels
    // pending refusals.
    m_refusalsLeft[{subNode, loop}] = count;
}

std::size_t MtlMultiplexer::BusyPassRefusals() const {
    std::lock_guard lock(m_mutex);
    return m_busyPassRefusals;
}

CommandResult MtlMultiplexer::PassWrapped(const CommandRequest& request) {
    // The first two data bytes are the sub-node and loop. A shorter request names no place, so it
    // skips the busy check and goes straight to m_loops.
    if (request.data.size() >= 2) {
        const SubDevicePlace place{request.data[0], request.data[1]};
        std::lock_guard lock(m_mutex);
        const auto left = m_refusalsLeft.find(place);
        // A pending refusal is used up even while the loop is also marked busy, and the request
        // still counts once in m_busyPassRefusals.
        const bool refuseOne = left != m_refusalsLeft.end() && left->second > 0;
        if (refuseOne) {
            --left->second;
        }
        if (refuseOne || m_busy.contains(place)) {
            ++m_busyPassRefusals;
            return {kRcBusy, {}};
        }
    }
    // The loops' lines are reached without this multiplexer's lock held (lock order).
    return m_loops.PassWrapped(request);
}

MuxSettings MtlMultiplexer::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_options.settings;
}

std::uint32_t MtlMultiplexer::SubNodesInstalled() const {
    std::lock_guard lock(m_mutex);
    // A configured map wins, even a map of 0. Without one, the map follows the instruments added
    // so far.
    return m_options.subNodesInstalled.value_or(m_usedSubNodes);
}

CommandResult MtlMultiplexer::NodeCapabilities() const {
    // SubNodesInstalled locks m_mutex itself, so it has to be called before this method takes the
    // same lock.
    const std::uint32_t installed = SubNodesInstalled();
    std::lock_guard lock(m_mutex);
    ByteWriter w;
    w.U8(m_options.maxDelayedResponses);
    // Byte k of the map holds sub-nodes 8k to 8k+7, lowest in bit 0.
    for (unsigned byte = 0; byte < sizeof installed; ++byte) {
        // With sub-nodes 0, 2 and 8 installed the map is 0x00000105, and the bytes go out as 05 01
        // 00 00.
        w.U8(static_cast<std::uint8_t>(installed >> (byte * kBitsPerByte)));
    }
    w.U8(kMtlLoopsPerSubNode).U8(kMtlInstrumentsPerLoop).U8(kScanningAvailable);
    return {kRcSuccess, w.Take()};
}

CommandResult MtlMultiplexer::NodeParameters() const {
    std::lock_guard lock(m_mutex);
    const MuxSettings& s = m_options.settings;
    ByteWriter w;
    // The order of these calls is the reply layout: six single-byte settings, then scanAgeTime in
    // two bytes. kMtlWrites has no entry for scanAgeTime.
    w.U8(s.masterMode).U8(s.retryCount).U8(s.preambleCount).U8(s.scanOperation);
    w.U8(s.scanCommand).U8(s.searchMethod).U16(s.scanAgeTime);
    return {kRcSuccess, w.Take()};
}

CommandResult MtlMultiplexer::LoopStatus(const CommandRequest& request) {
    ByteReader in(request.data);
    const std::uint8_t subNode = in.U8();
    const std::uint8_t loop = in.U8();
    // The place is checked before the busy lookup, so a loop that does not exist answers invalid
    // selection, not busy.
    if (subNode >= kMtlSubNodes || loop >= kMtlLoopsPerSubNode) {
        return {kRcInvalidSelection, {}};
    }
    const SubDevicePlace place{subNode, loop};
    std::lock_guard lock(m_mutex);
    if (m_busy.contains(place)) {
        return {kRcBusy, {}};
    }
    std::array<std::uint8_t, kMtlInstrumentsPerLoop> listed{};
    std::uint8_t count = 0;
    // Places without a recorded instrument are not looked up in m_loops. They answer success with
    // count 0 and an all-zero list.
    if (m_populated.contains(place)) {
        LineSimulator& line = m_loops.Channel(place);
        for (std::size_t i = 0; i < line.DeviceCount(); ++i) {
            // Read now: an instrument may have been given a new polling address meanwhile.
            const std::uint8_t address = line.Snapshot(i).pollingAddress;
            // An address moved beyond the list is left out of both list and count. Two instruments
            // sharing an address fill one entry but count as two.
            if (address < listed.size()) {
                listed[address] = kInstrumentListed;
                ++count;
            }
        }
    }
    ByteWriter w;
    w.U8(subNode).U8(loop).U8(kLoopStatusNormal).U8(count).Bytes(listed);
    return {kRcSuccess, w.Take()};
}

CommandResult MtlMultiplexer::Protocol() const {
    std::lock_guard lock(m_mutex);
    return ReadProtocol(m_options.protocol);
}

CommandResult MtlMultiplexer::Write(const SettingWrite& write, const CommandRequest& request) {
    // The lock covers checking and storing together, so NodeParameters and Settings cannot see a
    // half-applied write.
    std::lock_guard lock(m_mutex);
    return WriteSettings(m_options.settings, write, request.data);
}

}  // namespace kv::hartsim
