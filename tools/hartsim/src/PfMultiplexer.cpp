/*
 * Simulates a multiplexer that lists HART instruments on numbered channels and relays frames to
 * them. Install hooks command handlers onto one device of an outer line and a pass-on function
 * onto the line itself. AddInstrument fills the instrument table, which the list, status and
 * record commands read and which PassOn searches to pick the LineSimulator of the right channel.
 * m_mutex guards the options, the channels and the table together, as requests and set-up calls
 * may come from different threads.
 */
#include "kv/hartsim/PfMultiplexer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartsim {

namespace {

constexpr std::uint32_t kPfDeviceIdBase = 0x5D0000;
// Keeps seven manufacturer bits, one more than a long frame carries, so a listed address can
// differ from the first byte of a frame to the same instrument; SameInstrument allows for that.
constexpr std::uint8_t kListManufacturerMask = 0x7F;
constexpr std::uint8_t kChannelHasInstrument = 0;
constexpr std::uint8_t kChannelEmpty = 1;
constexpr std::uint8_t kRecordEnd = 0;
constexpr unsigned kShift16 = 16;
constexpr unsigned kShift8 = 8;

constexpr std::array<SettingWrite, 6> kPfWrites{{
    {kCmdPfWritePreambleCount, {MuxSetting::PreambleCount}, 1, true},
    {145, {MuxSetting::BusyRetryCount, MuxSetting::RetryCount}, 2, false},
    {147, {MuxSetting::ScanCommand}, 1, false},
    {149, {MuxSetting::ScanOperation}, 1, false},
    {151, {MuxSetting::MasterMode}, 1, false},
    {153, {MuxSetting::SearchMethod}, 1, false},
}};

// A frame's address and a list address name the same instrument when the manufacturer bits a
// long frame carries (six) and the other four bytes agree; the master and burst bits do not
// count.
bool SameInstrument(std::span<const std::uint8_t> address, const LongAddress& listed) {
    // The size test must come first: the later terms read five bytes without further checks.
    return address.size() == kLongAddressSize &&
           (address[0] & kLongAddressFirstMask) == (listed[0] & kLongAddressFirstMask) &&
           std::equal(listed.begin() + 1, listed.end(), address.begin() + 1);
}

}  // namespace

// The node number sets three fields at once: node 3 gives device id 0x5D0003, polling address 3
// and tag "PF3". No range is checked here; SimDevice's constructor rejects a polling address its
// revision does not allow.
DeviceState PfDevice(std::uint8_t node) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kPfManufacturerId;
    s.deviceType = kPfDeviceType;
    s.deviceId = kPfDeviceIdBase + node;
    s.pollingAddress = node;
    s.tag = "PF" + std::to_string(node);
    s.descriptor = "HARTSIM P+F MUX";
    return s;
}

LongAddress PfListAddress(const DeviceState& instrument) {
    return {static_cast<std::uint8_t>(instrument.manufacturerId & kListManufacturerMask),
            instrument.deviceType, static_cast<std::uint8_t>(instrument.deviceId >> kShift16),
            static_cast<std::uint8_t>(instrument.deviceId >> kShift8),
            static_cast<std::uint8_t>(instrument.deviceId)};
}

PfMultiplexer::PfMultiplexer(PfOptions options) : m_options(std::move(options)) {
    // With zero per list, a master paging through the list would never receive an address. Fifty
    // five-byte addresses and the two-byte total make 252 data bytes, which with two status bytes
    // still fit a HART frame's one-byte count.
    if (m_options.addressesPerList == 0 || m_options.addressesPerList > kPfMaxAddressesPerList) {
        throw std::invalid_argument("a device-list reply holds 1 to 50 addresses");
    }
}

PfMultiplexer::~PfMultiplexer() = default;

// The handlers and the pass-on function hold a plain pointer to this object, so it must outlive
// every request the line handles.
void PfMultiplexer::Install(LineSimulator& line, std::size_t device) {
    line.EditDevice(device, [this](SimDevice& d) {
        // PassOn answers within the call that asks, so there is never a delayed response here to
        // flush.
        d.SetCommand(kCmdFlushDelayedResponses, [](SimDevice&, const CommandRequest&) {
            return CommandResult{kRcSuccess, {}};
        });
        d.SetCommand(kCmdPfReadGatewayParameters,
                     [this](SimDevice&, const CommandRequest&) { return GatewayParameters(); });
        d.SetCommand(kCmdPfReadChannelStatus,
                     [this](SimDevice&, const CommandRequest& r) { return ChannelStatus(r); });
        d.SetCommand(kCmdPfReadDeviceList,
                     [this](SimDevice&, const CommandRequest& r) { return DeviceList(r); });
        d.SetCommand(kCmdPfReadInstrumentRecords,
                     [this](SimDevice&, const CommandRequest& r) { return InstrumentRecords(r); });
        // The lock is taken in the handler because ReadProtocol works on m_options directly; the
        // other handlers lock inside the member they call.
        d.SetCommand(kCmdReadMuxProtocol, [this](SimDevice&, const CommandRequest&) {
            std::lock_guard lock(m_mutex);
            return ReadProtocol(m_options.protocol);
        });
        for (const SettingWrite& write : kPfWrites) {
            d.SetCommand(write.command, [this, write](SimDevice&, const CommandRequest& r) {
                return Write(write, r);
            });
        }
    });
    line.AddPassOn([this](const Frame& request) { return PassOn(request); });
}

// Returns the index within the channel's own line, not the position in the instrument table.
// Addresses must be unique across all channels, and manufacturers 0x05 and 0x45 with equal type
// and id count as duplicates because only six manufacturer bits are compared.
std::size_t PfMultiplexer::AddInstrument(std::uint8_t channel, const DeviceState& state) {
    const LongAddress address = PfListAddress(state);
    std::lock_guard lock(m_mutex);
    if (Find(address) != nullptr) {
        throw std::invalid_argument("the multiplexer already lists an instrument at that address");
    }
    // Indexing creates a null entry for a new channel. The new simulator stays in a local until
    // AddDevice has succeeded, so a rejected instrument leaves no channel without instruments
    // behind.
    auto& line = m_channels[channel];
    std::unique_ptr<LineSimulator> fresh;
    LineSimulator* target = line.get();
    if (!target) {
        // Passed frames travel whole, without preambles.
        fresh = std::make_unique<LineSimulator>(LineOptions{0, 1});
        target = fresh.get();
    }
    std::size_t index = 0;
    try {
        index = target->AddDevice(state);
    } catch (...) {
        // A null pointer here means this call created the entry; erasing it keeps Channel from
        // dereferencing null. A channel that already had instruments is kept.
        if (!line) {
            m_channels.erase(channel);
        }
        throw;
    }
    if (fresh) {
        line = std::move(fresh);
    }
    // Entries are appended and never reordered, so the start index a master sends to DeviceList
    // keeps its meaning while instruments are added.
    m_instruments.push_back({channel, index, address});
    return index;
}

// The lock covers the lookup only; calls through the returned reference run without it. The
// reference survives later additions because the map holds the simulator by pointer.
LineSimulator& PfMultiplexer::Channel(std::uint8_t channel) {
    std::lock_guard lock(m_mutex);
    const auto it = m_channels.find(channel);
    if (it == m_channels.end()) {
        throw std::out_of_range("no instrument on channel " + std::to_string(channel));
    }
    return *it->second;
}

std::size_t PfMultiplexer::InstrumentCount() const {
    std::lock_guard lock(m_mutex);
    return m_instruments.size();
}

void PfMultiplexer::SetBusyAnswers(std::size_t count) {
    std::lock_guard lock(m_mutex);
    m_options.busyAnswers = count;
}

MuxSettings PfMultiplexer::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_options.settings;
}

// The caller must hold m_mutex and finish with the pointer before releasing it, since a later
// push_back can move the table's elements.
const PfMultiplexer::Instrument* PfMultiplexer::Find(std::span<const std::uint8_t> address) const {
    const auto it = std::ranges::find_if(
        m_instruments, [&](const Instrument& i) { return SameInstrument(address, i.address); });
    return it == m_instruments.end() ? nullptr : &*it;
}

std::vector<std::uint8_t> PfMultiplexer::PassOn(const Frame& request) {
    // A short frame has no unique address to look up, and a broadcast names no single instrument,
    // so neither is passed on.
    if (!request.longAddress || request.IsBroadcast()) {
        return {};
    }
    std::lock_guard lock(m_mutex);
    const Instrument* instrument = Find(request.AddressBytes());
    if (instrument == nullptr) {
        return {};
    }
    // Zero preambles match the LineOptions that AddInstrument gives each channel. One request
    // yields at most one answer; silence from the instrument becomes an empty result.
    const auto answers = m_channels.at(instrument->channel)->FeedPacket(EncodeFrame(request, 0));
    return answers.empty() ? std::vector<std::uint8_t>{} : answers.front();
}

// An override in reportedInstruments changes the first count only: with three instruments and an
// override of 5 the reply says 5, then 3.
CommandResult PfMultiplexer::GatewayParameters() const {
    std::lock_guard lock(m_mutex);
    const MuxSettings& s = m_options.settings;
    const auto listed = static_cast<std::uint16_t>(m_instruments.size());
    ByteWriter w;
    w.U8(m_options.maxDelayedResponses);
    w.U32(0);  // reserved
    w.U24(0);  // spare
    // The model has scanned every instrument it lists.
    w.U16(m_options.reportedInstruments.value_or(listed)).U16(listed);
    w.U8(s.masterMode).U8(s.searchMethod).U8(s.scanCommand).U8(s.scanOperation);
    w.U8(s.busyRetryCount).U8(s.retryCount);
    return {kRcSuccess, w.Take()};
}

// Describes the channel by the instrument added to it first, plus the number sharing it. An empty
// channel still succeeds, with code 1 and zeros for polling address, count and address.
CommandResult PfMultiplexer::ChannelStatus(const CommandRequest& request) const {
    ByteReader in(request.data);
    const std::uint8_t channel = in.U8();
    std::lock_guard lock(m_mutex);
    const Instrument* first = nullptr;
    std::uint8_t count = 0;
    for (const Instrument& i : m_instruments) {
        if (i.channel == channel) {
            first = first != nullptr ? first : &i;
            ++count;
        }
    }
    // Asked of the channel's simulator at each request, as the table does not store the polling
    // address.
    const std::uint8_t polling =
        first != nullptr ? m_channels.at(channel)->Snapshot(first->index).pollingAddress : 0;
    ByteWriter w;
    w.U8(channel).U8(first != nullptr ? kChannelHasInstrument : kChannelEmpty);
    w.U8(polling).U8(count).Bytes(first != nullptr ? first->address : LongAddress{});
    return {kRcSuccess, w.Take()};
}

CommandResult PfMultiplexer::DeviceList(const CommandRequest& request) const {
    ByteReader in(request.data);
    const std::size_t first = in.U16();
    std::lock_guard lock(m_mutex);
    ByteWriter w;
    w.U16(static_cast<std::uint16_t>(m_instruments.size()));
    // With 120 instruments, 50 per list and a start of 100, the end is min(120, 150) = 120 and 20
    // addresses follow. A start at or past the total yields the total alone.
    const std::size_t end = std::min(m_instruments.size(), first + m_options.addressesPerList);
    for (std::size_t i = first; i < end; ++i) {
        w.Bytes(m_instruments[i].address);
    }
    return {kRcSuccess, w.Take()};
}

CommandResult PfMultiplexer::InstrumentRecords(const CommandRequest& request) {
    if (request.data.empty() || request.data.size() % kPfRequestEntryBytes != 0) {
        return {kRcTooFewDataBytes, {}};
    }
    if (request.data.size() / kPfRequestEntryBytes > kPfRecordsPerRequest) {
        return {kRcParameterTooLarge, {}};
    }
    std::lock_guard lock(m_mutex);
    // Checked after the length tests, so a malformed request does not use up one of the busy
    // answers set by SetBusyAnswers.
    if (m_options.busyAnswers > 0) {
        --m_options.busyAnswers;
        return {kRcBusy, {}};
    }
    ByteWriter w;
    for (std::size_t at = 0; at < request.data.size(); at += kPfRequestEntryBytes) {
        const auto entry = request.data.subspan(at, kPfRequestEntryBytes);
        const Instrument* instrument = Find(entry.first(kLongAddressSize));
        // An unknown address is left out without an error, so records can be fewer than entries
        // and must be matched by address, not position.
        if (instrument == nullptr) {
            continue;
        }
        const DeviceState state = m_channels.at(instrument->channel)->Snapshot(instrument->index);
        // The byte after the address in the request entry is echoed unchanged. Each record takes
        // 11 bytes: five of address, the echo, four of state and the end mark.
        w.Bytes(instrument->address).U8(entry[kLongAddressSize]);
        w.U8(state.universalRevision).U8(instrument->channel).U8(state.pollingAddress);
        w.U8(state.requestPreambles).U8(kRecordEnd);
    }
    return {kRcSuccess, w.Take()};
}

CommandResult PfMultiplexer::Write(const SettingWrite& write, const CommandRequest& request) {
    std::lock_guard lock(m_mutex);
    return WriteSettings(m_options.settings, write, request.data);
}

}  // namespace kv::hartsim
