/*
 * Gives a simulated device the commands of an I/O gateway, through which a master reaches
 * sub-devices on lines behind it. Install hooks the handlers into a device, and AddSubDevice
 * creates one LineSimulator per card and channel on first use. Pass handles both pass-through
 * commands: it answers at once, or keeps the result as a Pending until the same request comes
 * again after its due time. m_mutex guards the channels, sub-devices, adapters and pending
 * answers. The handlers capture this, so the gateway must live as long as they can be called.
 */
#include "kv/hartsim/Gateway.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/Frame.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

constexpr std::uint8_t kMasterModePrimary = 1;
constexpr std::uint8_t kMasterModeSecondary = 0;
constexpr unsigned kExpansionShift = 8;
// The outer reply carries response code and status before the card, channel and reply frame.
constexpr std::size_t kMaxPassThroughData = kMaxDataBytes - 2;

// The embedded frame of a pass-through request: its bytes from the delimiter on, as far as its
// own byte count (and, in the serial form, checksum) reach. Bytes after it are not part of it.
std::vector<std::uint8_t> EmbeddedFrame(std::span<const std::uint8_t> rest, bool withChecksum) {
    ByteReader in(rest);
    const std::uint8_t delimiter = in.U8();
    const std::size_t addressSize =
        (delimiter & kDelimiterLongAddress) != 0 ? kLongAddressSize : kShortAddressSize;
    const std::size_t expansion = (delimiter & kDelimiterExpansionMask) >> kDelimiterExpansionShift;
    in.Bytes(addressSize + expansion);
    in.U8();  // command
    // The inner call reads the byte count and the outer one skips that many data bytes.
    in.Bytes(in.U8());
    if (withChecksum) {
        in.U8();
    }
    // The reader was used just to measure: with 20 bytes given and 8 remaining, the frame is the
    // first 12.
    const auto frame = rest.first(rest.size() - in.Remaining());
    return {frame.begin(), frame.end()};
}

}  // namespace

// An answer already worked out but held back until due, together with the request that can fetch
// it.
struct Gateway::Pending {
    bool primaryMaster = true;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> request;
    TimePoint due{};
    CommandResult result;

    // Master, command number and every data byte must agree, so the same request from the other
    // master is a separate one.
    bool Matches(const CommandRequest& r) const {
        return r.primaryMaster == primaryMaster && r.command == command &&
               std::ranges::equal(r.data, request);
    }
};

Gateway::Gateway(GatewayOptions options) : m_options(options) {}

// Defined here because destroying m_pending needs the complete Pending type.
Gateway::~Gateway() = default;

void Gateway::Install(LineSimulator& line, std::size_t device) {
    line.EditDevice(device, [this](SimDevice& d) {
        d.SetCommand(kCmdReadIoSystemCapabilities,
                     [this](SimDevice&, const CommandRequest&) { return Capabilities(); });
        d.SetCommand(kCmdReadSubDeviceIdentity, [this](SimDevice& self, const CommandRequest& r) {
            return Identity(self, r);
        });
        d.SetCommand(kCmdFlushDelayedResponses,
                     [this](SimDevice&, const CommandRequest&) { return Flush(); });
        d.SetCommand(kCmdSendToSubDevice, [this](SimDevice&, const CommandRequest& r) {
            return Pass(r, Form::Command77);
        });
        d.SetCommand(kCmdWrappedPassThrough,
                     [this](SimDevice&, const CommandRequest& r) { return PassWrapped(r); });
    });
}

CommandResult Gateway::PassWrapped(const CommandRequest& request) {
    return Pass(request, Form::Command134);
}

bool Gateway::ValidPlace(SubDevicePlace place) const {
    return place.card < m_options.cards && place.channel < m_options.channelsPerCard;
}

// Returns the index on that channel's line. The index Identity uses is a different one: the
// position in m_subDevices plus 1.
std::size_t Gateway::AddSubDevice(SubDevicePlace place, const DeviceState& state) {
    std::lock_guard lock(m_mutex);
    // Checked before the map access below, which would create an entry for a place that does not
    // exist.
    if (!ValidPlace(place)) {
        throw std::invalid_argument("the gateway has no card " + std::to_string(place.card) +
                                    ", channel " + std::to_string(place.channel));
    }
    auto& line = m_channels[place];
    if (!line) {
        // Embedded frames travel whole, without preambles.
        line = std::make_unique<LineSimulator>(LineOptions{0, 1});
    }
    if (line->DeviceCount() >= m_options.subDevicesPerChannel) {
        throw std::invalid_argument("channel " + std::to_string(place.channel) + " is full");
    }
    const std::size_t index = line->AddDevice(state);
    m_subDevices.push_back({place, index});
    return index;
}

Gateway& Gateway::MakeAdapter(SubDevicePlace place, std::size_t index, GatewayOptions options) {
    auto adapter = std::make_unique<Gateway>(options);
    LineSimulator& line = Channel(place);
    if (index >= line.DeviceCount()) {
        throw std::out_of_range("no sub-device " + std::to_string(index) + " on that channel");
    }
    adapter->Install(line, index);
    // Taken before the pointer is moved; the adapter itself stays at its address, so the reference
    // remains valid.
    Gateway& result = *adapter;
    // Channel locks m_mutex itself, so the lock is taken here, after that call, and not at the
    // top.
    std::lock_guard lock(m_mutex);
    m_adapters.push_back(std::move(adapter));
    return result;
}

Gateway& Gateway::AddAdapter(SubDevicePlace place, const DeviceState& state,
                             GatewayOptions options) {
    return MakeAdapter(place, AddSubDevice(place, state), options);
}

// The caller uses the line after the lock is gone. The line lives behind a pointer, so adding more
// channels does not move it.
LineSimulator& Gateway::Channel(SubDevicePlace place) {
    std::lock_guard lock(m_mutex);
    const auto it = m_channels.find(place);
    if (it == m_channels.end()) {
        throw std::out_of_range("no sub-device on card " + std::to_string(place.card) +
                                ", channel " + std::to_string(place.channel));
    }
    return *it->second;
}

std::size_t Gateway::SubDeviceCount() const {
    std::lock_guard lock(m_mutex);
    return m_subDevices.size();
}

std::size_t Gateway::PendingResponses() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

CommandResult Gateway::Capabilities() const {
    std::lock_guard lock(m_mutex);
    ByteWriter w;
    w.U8(m_options.cards).U8(m_options.channelsPerCard).U8(m_options.subDevicesPerChannel);
    // The count includes the gateway itself, which is sub-device 0.
    w.U16(static_cast<std::uint16_t>(m_subDevices.size() + 1));
    w.U8(m_options.maxDelayedResponses);
    w.U8(m_options.primaryMaster ? kMasterModePrimary : kMasterModeSecondary);
    w.U8(m_options.retryCount);
    return {kRcSuccess, w.Take()};
}

// Index 0 stands for the gateway, reported at card 0 and channel 0. The state is copied under the
// lock and the reply built after it is released.
CommandResult Gateway::Identity(const SimDevice& gateway, const CommandRequest& request) const {
    ByteReader in(request.data);
    const std::uint16_t index = in.U16();
    DeviceState state;
    SubDevicePlace place{0, 0};
    {
        std::lock_guard lock(m_mutex);
        // Sub-devices count from 1, so an index equal to the size is valid: with three of them, 0
        // to 3 pass and 4 is refused.
        if (index > m_subDevices.size()) {
            return {kRcInvalidSelection, {}};
        }
        if (index == 0) {
            state = gateway.State();
        } else {
            const SubDevice& sub = m_subDevices[index - 1u];
            place = sub.place;
            state = m_channels.at(place)->Snapshot(sub.index);
        }
    }
    ByteWriter w;
    w.U16(index).U8(place.card).U8(place.channel);
    w.U16(state.manufacturerId);
    // Puts the low byte of the manufacturer id above the device type: id 0x26 and type 0x05 give
    // 0x2605. The cast drops any higher bits of the id.
    w.U16(static_cast<std::uint16_t>(state.manufacturerId << kExpansionShift | state.deviceType));
    w.U24(state.deviceId).U8(state.universalRevision).Bytes(state.longTag);
    w.U8(state.deviceRevision).U8(state.deviceProfile).U16(state.privateLabelDistributor);
    return {kRcSuccess, w.Take()};
}

// Drops the held answers of both masters, whether due or not.
CommandResult Gateway::Flush() {
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    return {kRcSuccess, {}};
}

// The first request starts the work, repeats of it ask for the answer, and the lock is held
// throughout, also while Run feeds the sub-device line.
CommandResult Gateway::Pass(const CommandRequest& request, Form form) {
    std::lock_guard lock(m_mutex);
    // Expired answers go first, so a repeat that comes too late is carried out as a new request.
    std::erase_if(m_pending, [&](const Pending& p) {
        return request.now >= p.due + kDelayedResponseLifetime;
    });
    // Looked up before the busy check, so a master can still fetch its answer when the list is
    // full.
    if (const auto it =
            std::ranges::find_if(m_pending, [&](const Pending& p) { return p.Matches(request); });
        it != m_pending.end()) {
        if (request.now < it->due) {
            return {kRcDelayedRunning, {}};
        }
        // Moved out before erase destroys the entry. An answer is handed over once; the same
        // request sent again starts afresh.
        CommandResult result = std::move(it->result);
        m_pending.erase(it);
        return result;
    }
    ByteReader in(request.data);
    // Braces guarantee evaluation from left to right, so the card byte is read before the channel
    // byte.
    const SubDevicePlace place{in.U8(), in.U8()};
    in.U8();  // transmit preamble count: the sub-device lines need none
    auto frame = EmbeddedFrame(in.Bytes(in.Remaining()), form == Form::Command134);
    if (place.card >= m_options.cards) {
        return {kRcInvalidIoCard, {}};
    }
    if (place.channel >= m_options.channelsPerCard) {
        return {kRcInvalidChannel, {}};
    }
    // Without a delay the answer goes straight back and m_pending is not used.
    if (m_options.responseDelay.count() <= 0) {
        return Run(place, std::move(frame), form);
    }
    // The limit covers both masters together. It is tested before Run, so a refused command never
    // reaches the sub-device.
    if (m_pending.size() >= m_options.maxDelayedResponses) {
        return {kRcBusy, {}};
    }
    // The gateway hands the command on at once and keeps the answer until it is due.
    m_pending.push_back({request.primaryMaster,
                         request.command,
                         {request.data.begin(), request.data.end()},
                         request.now + m_options.responseDelay,
                         Run(place, std::move(frame), form)});
    return {kRcDelayedInitiated, {}};
}

// Called by Pass with m_mutex held, so it reads m_channels without locking. An unused channel and
// a sub-device that stays silent give the same response code.
CommandResult Gateway::Run(SubDevicePlace place, std::vector<std::uint8_t> frame, Form form) {
    const auto line = m_channels.find(place);
    if (line == m_channels.end()) {
        return {kRcDelayedDead, {}};
    }
    // Command 77 embeds the frame without its checksum, but the line expects a whole frame, so it
    // is added here and taken off the reply below.
    if (form == Form::Command77) {
        frame.push_back(Checksum(frame));
    }
    const auto answers = line->second->FeedPacket(frame);
    if (answers.empty()) {
        return {kRcDelayedDead, {}};
    }
    std::vector<std::uint8_t> reply = answers.front();
    if (form == Form::Command77 && !reply.empty()) {
        reply.pop_back();  // embedded replies of command 77 carry no checksum of their own
    }
    // The 2 stands for the card and channel bytes. With 253 bytes left after the status bytes, an
    // embedded reply may be up to 251 bytes long.
    if (reply.size() + 2 > kMaxPassThroughData) {
        return {kRcSubDeviceReplyTooLong, {}};
    }
    ByteWriter w;
    w.U8(place.card).U8(place.channel).Bytes(reply);
    return {kRcSuccess, w.Take()};
}

}  // namespace kv::hartsim
