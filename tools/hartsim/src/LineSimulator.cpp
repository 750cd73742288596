/*
 * Simulates a HART line with several devices: bytes from a master go in, and the devices'
 * transmissions come out. Incoming bytes pass through the frame receiver; an intact request is run
 * by the devices it addresses, under the next injected fault, and encoded as a reply. A running
 * boot loader takes the bytes of FeedFrames instead. What is sent unasked or too late comes from
 * Tick, which has to be called regularly. One mutex guards the line's state; log entries are
 * collected under it and handed to the sink after its release.
 */
#include "kv/hartsim/LineSimulator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "kv/hartsim/BootLoader.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"

namespace kv::hartsim {

namespace {

constexpr std::uint8_t kReadUniqueIdentifier = 0;
constexpr std::uint8_t kReadUniqueIdentifierByTag = 11;
constexpr std::uint8_t kReadUniqueIdentifierByLongTag = 21;
constexpr std::uint8_t kFirstLongTagRevision = 6;

// The devices' own clock; none: the platform clock in force.
std::atomic<const kv::platform::TimeSource*> g_deviceClock{nullptr};

// The devices' time when the line's is `lineNow`.
std::chrono::steady_clock::time_point DeviceTime(std::chrono::steady_clock::time_point lineNow) {
    const kv::platform::TimeSource* clock = g_deviceClock.load();
    return clock != nullptr ? clock->Now() : lineNow;
}

}  // namespace

const kv::platform::TimeSource& DeviceClock() {
    const kv::platform::TimeSource* clock = g_deviceClock.load();
    return clock != nullptr ? *clock : kv::platform::Clock();
}

// Remembers the clock it replaces, so scopes can nest if they end in reverse order. The clock is
// held by address and must outlive the scope.
ScopedDeviceClock::ScopedDeviceClock(const kv::platform::TimeSource& clock)
    : m_previous(g_deviceClock.exchange(&clock)) {}

ScopedDeviceClock::~ScopedDeviceClock() {
    g_deviceClock.store(m_previous);
}

// In a namespace with a name: the slot that holds it is a member of the simulator.
namespace line_simulator {

// A request the device answered with "delayed response initiated"; repeats of it get
// "running" until it is due, then the real answer.
struct PendingDelayed {
    bool primaryMaster = true;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    std::chrono::steady_clock::time_point due;

    bool Matches(const CommandRequest& r) const {
        return r.primaryMaster == primaryMaster && r.command == command &&
               std::ranges::equal(r.data, data);
    }
};

// A request heard under a deferred fault, run once the device has answered the next one.
struct DeferredRequest {
    bool primaryMaster = true;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
};

}  // namespace line_simulator

namespace {

std::string FaultNote(const Fault& fault) {
    return fault.kind == FaultKind::None ? std::string{}
                                         : std::string(" fault=") + FaultKindName(fault.kind);
}

}  // namespace

// What the line keeps for one device. There is room for one delayed and one deferred request; a
// newer one takes the place of the older.
struct LineSimulator::Slot {
    std::unique_ptr<SimDevice> device;
    std::optional<line_simulator::PendingDelayed> delayed;
    std::optional<line_simulator::DeferredRequest> deferred;
    // Replies held back by a late fault, in the order they fall due.
    std::deque<std::pair<TimePoint, std::vector<std::uint8_t>>> late;
    TimePoint nextBurst{};
    bool burstToPrimary = true;  // bursts alternate the master bit so both masters get a turn

    // Whether the oldest held-back reply has fallen due by `now`.
    bool LateDue(TimePoint now) const { return !late.empty() && late.front().first <= now; }
};

LineSimulator::LineSimulator(LineOptions options) : m_options(options), m_faults(options.seed) {}

// Defined here because destroying the slots needs the whole Slot type, which is defined in this
// file.
LineSimulator::~LineSimulator() = default;

// A clash throws before the slot is added, so the line stays as it was. The index returned stays
// valid, since slots are never removed. The first burst comes one period after adding.
std::size_t LineSimulator::AddDevice(const DeviceState& state) {
    const TimePoint now = kv::platform::Clock().Now();
    auto device = std::make_unique<SimDevice>(state, DeviceTime(now));
    std::lock_guard lock(m_mutex);
    CheckFree(*device);
    Slot slot;
    slot.device = std::move(device);
    slot.nextBurst = now + state.burstPeriod;
    m_slots.push_back(std::move(slot));
    return m_slots.size() - 1;
}

void LineSimulator::CheckFree(const SimDevice& device) const {
    const DeviceState& s = device.State();
    for (const Slot& slot : m_slots) {
        const DeviceState& other = slot.device->State();
        if (other.pollingAddress == s.pollingAddress) {
            throw std::invalid_argument("polling address " + std::to_string(s.pollingAddress) +
                                        " is taken on this line");
        }
        if (slot.device->UniqueAddress() == device.UniqueAddress()) {
            throw std::invalid_argument("unique address is taken on this line");
        }
        // Tags are compared in packed form, because two spellings that pack to the same bytes
        // could not be told apart on the wire.
        if (PackAscii(other.tag, kTagChars) == PackAscii(s.tag, kTagChars)) {
            throw std::invalid_argument("tag \"" + s.tag + "\" is taken on this line");
        }
    }
}

void LineSimulator::CheckIndex(std::size_t device) const {
    if (device >= m_slots.size()) {
        throw std::out_of_range("no device " + std::to_string(device) + " on this line");
    }
}

std::size_t LineSimulator::DeviceCount() const {
    std::lock_guard lock(m_mutex);
    return m_slots.size();
}

DeviceState LineSimulator::Snapshot(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return m_slots.at(index).device->State();
}

// The edit runs under the lock, so it sees no half-done request, and calls from other threads wait
// for it. The reference must not be kept after the edit returns.
void LineSimulator::EditDevice(std::size_t index, const std::function<void(SimDevice&)>& edit) {
    std::lock_guard lock(m_mutex);
    edit(*m_slots.at(index).device);
}

void LineSimulator::ScriptFaults(std::size_t device, const std::vector<Fault>& faults) {
    std::lock_guard lock(m_mutex);
    CheckIndex(device);
    m_faults.Script(device, faults);
}

void LineSimulator::SetFaultRate(FaultKind kind, double probability) {
    std::lock_guard lock(m_mutex);
    m_faults.SetRate(kind, probability);
}

// The index is checked here because SecondMasterExchange uses it unchecked. It must be valid even
// when a period of zero is set to switch the traffic off.
void LineSimulator::SetSecondMaster(const SecondMasterTraffic& traffic) {
    std::lock_guard lock(m_mutex);
    CheckIndex(traffic.device);
    m_secondMaster = traffic;
    m_nextSecondMaster = kv::platform::Clock().Now() + traffic.period;
}

void LineSimulator::SetLogSink(FrameLogSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void LineSimulator::AddLogMask(SecretRanges mask) {
    std::lock_guard lock(m_mutex);
    m_logMasks.push_back(std::move(mask));
}

void LineSimulator::AddPassOn(PassOn passOn) {
    std::lock_guard lock(m_mutex);
    m_passOns.push_back(std::move(passOn));
}

std::vector<std::vector<std::uint8_t>> LineSimulator::FeedFrames(
    std::span<const std::uint8_t> bytes) {
    std::vector<std::vector<std::uint8_t>> out;
    LogEntries log;
    {
        std::lock_guard lock(m_mutex);
        const TimePoint now = kv::platform::Clock().Now();
        // An empty feed must not renew the time of the last byte, or polling without data would
        // keep a half-received frame from being abandoned.
        if (!bytes.empty()) {
            m_lastByte = now;
        }
        if (m_bootLoader && m_bootLoader->Running()) {
            FeedBootLoader(bytes, out, log);
        } else {
            Receive(bytes, now, out, log);
        }
    }
    Deliver(log);
    return out;
}

void LineSimulator::AttachBootLoader(std::shared_ptr<BootLoader> loader) {
    std::lock_guard lock(m_mutex);
    m_bootLoader = std::move(loader);
}

// Gives the bytes to two readers: the frame receiver, just for the log, and the boot loader, whose
// replies go out as they are, without fault injection.
void LineSimulator::FeedBootLoader(std::span<const std::uint8_t> bytes,
                                   std::vector<std::vector<std::uint8_t>>& out, LogEntries& log) {
    // HART frames still reach the log, unanswered, so the line shows what the master tried.
    for (const std::uint8_t b : bytes) {
        if (auto received = m_receiver.Push(b)) {
            std::vector<std::uint8_t> wire(received->preambles, kPreamble);
            wire.insert(wire.end(), received->raw.begin(), received->raw.end());
            Log(log, Direction::Received, std::move(wire),
                DescribeFrame(received->frame, received->checksumOk) +
                    " | unanswered: the boot loader runs");
        }
    }
    for (auto& exchange : m_bootLoader->Feed(bytes)) {
        Log(log, Direction::Received, std::move(exchange.request), exchange.note);
        if (!exchange.reply.empty()) {
            Log(log, Direction::Sent, exchange.reply, exchange.note);
            out.push_back(std::move(exchange.reply));
        }
    }
}

// Takes a bare frame from a packet. The receiver is fed preambles first, as a frame on a serial
// line would have them, and is reset on both sides so that a cut frame cannot run into the next
// packet. Whatever FeedFrames had half received is dropped as well.
std::vector<std::vector<std::uint8_t>> LineSimulator::FeedPacket(
    std::span<const std::uint8_t> frame) {
    static constexpr std::array<std::uint8_t, kMinRequestPreambles> kPreambles{kPreamble,
                                                                               kPreamble};
    std::vector<std::vector<std::uint8_t>> out;
    LogEntries log;
    {
        std::lock_guard lock(m_mutex);
        const TimePoint now = kv::platform::Clock().Now();
        m_receiver.Reset();
        Receive(kPreambles, now, out, log);
        Receive(frame, now, out, log);
        m_receiver.Reset();
    }
    Deliver(log);
    return out;
}

void LineSimulator::Receive(std::span<const std::uint8_t> bytes, TimePoint now,
                            std::vector<std::vector<std::uint8_t>>& out, LogEntries& log) {
    for (const std::uint8_t b : bytes) {
        if (auto received = m_receiver.Push(b)) {
            OnFrame(*received, now, out, log);
        }
    }
}

std::vector<std::uint8_t> LineSimulator::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> joined;
    for (const auto& transmission : FeedFrames(bytes)) {
        joined.insert(joined.end(), transmission.begin(), transmission.end());
    }
    return joined;
}

void LineSimulator::OnFrame(const ReceivedFrame& received, TimePoint now,
                            std::vector<std::vector<std::uint8_t>>& out, LogEntries& log) {
    std::vector<std::uint8_t> wire(received.preambles, kPreamble);
    wire.insert(wire.end(), received.raw.begin(), received.raw.end());
    Log(log, Direction::Received, std::move(wire), DescribeFrame(received.frame, received.checksumOk));
    // Replies and burst frames of other slaves are only overheard; a corrupt request cannot be
    // trusted even for its address.
    if (!received.checksumOk || received.frame.type != FrameType::Request) {
        return;
    }
    m_lastMasterPrimary = received.frame.PrimaryMaster();
    bool addressed = false;
    // The search does not stop at the first match: CheckFree does not compare long tags, so a
    // broadcast by long tag can find more than one device.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (!Addressed(*m_slots[i].device, received.frame)) {
            continue;
        }
        addressed = true;
        if (auto reply = Answer(i, received.frame, now, log); !reply.empty()) {
            out.push_back(std::move(reply));
        }
    }
    // A device that was addressed but stayed silent also counts, so a silence made by a fault is
    // not filled by a pass-on.
    if (!addressed) {
        PassOnRequest(received.frame, out, log);
    }
}

// The first pass-on with a non-empty answer wins, and the rest are not asked. Pass-ons return the
// frame without preambles, as these are put in front here.
void LineSimulator::PassOnRequest(const Frame& request,
                                  std::vector<std::vector<std::uint8_t>>& out, LogEntries& log) {
    for (const PassOn& passOn : m_passOns) {
        auto frame = passOn(request);
        if (frame.empty()) {
            continue;
        }
        std::vector<std::uint8_t> wire(m_options.replyPreambles, kPreamble);
        wire.insert(wire.end(), frame.begin(), frame.end());
        Log(log, Direction::Sent, wire, "passed on by a multiplexer");
        out.push_back(std::move(wire));
        return;
    }
}

// Decides from the address and, for the two commands that search by tag, from the data as well. A
// search by command 11 for another tag is ignored even when sent to the device's own unique
// address. The remaining commands need that address and are not run from a broadcast.
bool LineSimulator::Addressed(const SimDevice& device, const Frame& request) const {
    const DeviceState& s = device.State();
    if (!request.longAddress) {
        // Since the long frame exists, the short frame only finds a device (command 0).
        return request.command == kReadUniqueIdentifier && request.PollingAddress() == s.pollingAddress;
    }
    const bool broadcast = request.IsBroadcast();
    if (!broadcast && !device.MatchesUniqueAddress(request)) {
        return false;
    }
    switch (request.command) {
        case kReadUniqueIdentifierByTag:
            return device.MatchesTag(request.data);
        case kReadUniqueIdentifierByLongTag:
            // A device older than the long tag cannot know it: it ignores the broadcast and
            // answers "not implemented" at its own address.
            if (s.universalRevision < kFirstLongTagRevision) {
                return !broadcast;
            }
            return device.MatchesLongTag(request.data);
        default:
            return !broadcast;
    }
}

// Settles a request in steps: a repeat of a delayed request is looked up, or else the next fault
// drawn; then a deferred request is run, and last the reply is encoded. An empty result means
// nothing goes out now, for example because the device is silent or its reply is held back.
std::vector<std::uint8_t> LineSimulator::Answer(std::size_t index, const Frame& request,
                                                TimePoint now, LogEntries& log) {
    Slot& slot = m_slots[index];
    // The device runs the request, and a delayed response falls due, in the device's time; a
    // late reply goes out in the line's.
    const TimePoint deviceNow = DeviceTime(now);
    const CommandRequest req{request.command, request.data, request.PrimaryMaster(), deviceNow,
                             m_options.replyPreambles};
    Fault fault;
    std::optional<CommandReply> reply;
    // A repeat draws no fault, so polling for a delayed response does not use up scripted ones.
    // With a delay of 500 ms, a request at 0 gets "initiated", its repeat at 200 gets "running",
    // and one at 600 runs the command.
    if (slot.delayed && slot.delayed->Matches(req)) {
        if (deviceNow < slot.delayed->due) {
            reply = slot.device->Refuse(kRcDelayedRunning, req);
        } else {
            slot.delayed.reset();
            reply = slot.device->Execute(req);
        }
    } else {
        fault = m_faults.Next(index);
        reply = ReplyUnder(fault, slot, req);
    }
    // The test for a reply keeps the call that stores a deferred request from running it at once.
    // The next request this device does answer sets it off, whatever its command, and the deferred
    // command's result is discarded.
    if (reply && slot.deferred) {
        // The answer just built shows the device as it was before it ran what it deferred.
        const line_simulator::DeferredRequest deferred = std::move(*slot.deferred);
        slot.deferred.reset();
        (void)slot.device->Execute({deferred.command, deferred.data, deferred.primaryMaster,
                                    deviceNow, m_options.replyPreambles});
        Log(log, Direction::Sent, {},
            "device " + std::to_string(index) + " runs deferred command " +
                std::to_string(deferred.command));
    }
    if (!reply) {
        Log(log, Direction::Sent, {}, "device " + std::to_string(index) + " stays silent" +
                                          FaultNote(fault));
        return {};
    }
    Frame frame = request;
    frame.type = FrameType::Reply;
    frame.expansion.clear();
    try {
        auto wire = Encode(*slot.device, std::move(frame), *reply, fault);
        if (fault.kind == FaultKind::Late) {
            // The device has run the request; its answer comes when nobody waits for it.
            slot.late.emplace_back(now + fault.delay, std::move(wire));
            Log(log, Direction::Sent, {},
                "device " + std::to_string(index) + " holds its reply" + FaultNote(fault));
            return {};
        }
        Log(log, Direction::Sent, wire, "device " + std::to_string(index) + FaultNote(fault));
        return wire;
    } catch (const std::invalid_argument& e) {
        // A device-specific handler produced more than a frame can carry.
        kv::platform::DebugOutput(std::string("hartsim: reply dropped: ") + e.what());
        Log(log, Direction::Sent, {}, std::string("reply dropped: ") + e.what());
        return {};
    }
}

// Builds the reply under a fault, or nullopt for silence. Under NoReply and Busy the command is
// not run at all, while a deferred or delayed one is copied for later. Kinds not named here, such
// as a late reply, run the command normally and take effect in Answer or Encode.
std::optional<CommandReply> LineSimulator::ReplyUnder(const Fault& fault, Slot& slot,
                                                      const CommandRequest& request) {
    SimDevice& device = *slot.device;
    switch (fault.kind) {
        case FaultKind::NoReply:
            return std::nullopt;
        case FaultKind::Busy:
            return device.Refuse(kRcBusy, request);
        case FaultKind::Deferred:
            slot.deferred = line_simulator::DeferredRequest{
                request.primaryMaster, request.command, {request.data.begin(), request.data.end()}};
            return std::nullopt;
        case FaultKind::Delayed:
            slot.delayed =
                line_simulator::PendingDelayed{request.primaryMaster,
                                               request.command,
                                               {request.data.begin(), request.data.end()},
                                               request.now + fault.delay};
            return device.Refuse(kRcDelayedInitiated, request);
        case FaultKind::ResponseCode: {
            // A warning still runs the command and carries its data; an error refuses it.
            CommandReply reply = CarriesData(fault.responseCode) ? device.Execute(request)
                                                                 : CommandReply{};
            // Set after the command has run, so the injected code and status replace the device's
            // own while its data stays.
            reply.responseCode = fault.responseCode;
            reply.status = fault.status;
            return reply;
        }
        default:
            return device.Execute(request);
    }
}

std::vector<std::uint8_t> LineSimulator::Encode(const SimDevice& device, Frame frame,
                                                const CommandReply& reply,
                                                const Fault& fault) const {
    // The copied address brings the request's burst bit along, but in a reply the bit has to show
    // this device's own burst mode.
    frame.address[0] = static_cast<std::uint8_t>(frame.address[0] & ~kAddressBurstBit);
    if (device.State().burstCommand) {
        frame.address[0] |= kAddressBurstBit;
    }
    frame.data.clear();
    frame.data.push_back(reply.responseCode);
    frame.data.push_back(reply.status);
    frame.data.insert(frame.data.end(), reply.data.begin(), reply.data.end());
    // A fault on the frame goes in before encoding and so comes out as an encoded frame with other
    // content; a fault on the wire alters the finished bytes.
    FaultInjector::ApplyToFrame(fault, frame);
    auto wire = EncodeFrame(frame, m_options.replyPreambles);
    FaultInjector::ApplyToWire(fault, wire, m_options.replyPreambles);
    return wire;
}

// Sends what is due without a request. In one call a device gives at most one late reply and one
// burst, the late reply first, and the second master's exchange comes last; all are joined into
// one byte string.
std::vector<std::uint8_t> LineSimulator::Tick() {
    std::vector<std::uint8_t> out;
    LogEntries log;
    {
        std::lock_guard lock(m_mutex);
        const TimePoint now = kv::platform::Clock().Now();
        // The rest of a broken-off frame is no longer expected; without the reset, the next
        // frame's bytes would be read as its continuation.
        if (!m_receiver.Idle() && now - m_lastByte >= kAbandonedFrameGap) {
            m_receiver.Reset();
        }
        // Leaving here loses nothing: due times stay as they are, so held-back replies and bursts
        // go out on a later tick.
        if (!MayTransmit(now)) {
            return out;
        }
        for (Slot& slot : m_slots) {
            const auto late = LateReply(slot, now, log);
            out.insert(out.end(), late.begin(), late.end());
            const auto burst = Burst(slot, now, log);
            out.insert(out.end(), burst.begin(), burst.end());
        }
        const auto exchange = SecondMasterExchange(now, log);
        out.insert(out.end(), exchange.begin(), exchange.end());
    }
    Deliver(log);
    return out;
}

bool LineSimulator::MayTransmit(TimePoint now) const {
    // A frame that stopped arriving a gap ago is abandoned (Tick resets the receiver). A device
    // in its boot loader neither bursts nor shares the line with a second master.
    const bool receiving = !m_receiver.Idle() && now - m_lastByte < kAbandonedFrameGap;
    return !receiving && !(m_bootLoader && m_bootLoader->Running());
}

// Uses the same tests as Tick, so true means that a Tick at this moment would send a late reply.
// It changes nothing.
bool LineSimulator::LateReplyDue() const {
    std::lock_guard lock(m_mutex);
    const TimePoint now = kv::platform::Clock().Now();
    return MayTransmit(now) &&
           std::ranges::any_of(m_slots, [now](const Slot& slot) { return slot.LateDue(now); });
}

std::vector<std::uint8_t> LineSimulator::LateReply(Slot& slot, TimePoint now, LogEntries& log) {
    if (!slot.LateDue(now)) {
        return {};
    }
    std::vector<std::uint8_t> wire = std::move(slot.late.front().second);
    slot.late.pop_front();
    Log(log, Direction::Sent, wire, "late reply");
    return wire;
}

std::vector<std::uint8_t> LineSimulator::Burst(Slot& slot, TimePoint now, LogEntries& log) {
    const DeviceState& s = slot.device->State();
    if (!s.burstCommand || now < slot.nextBurst) {
        return {};
    }
    // Counted from now, not from the missed due time, so skipped bursts are not made up. With a
    // period of 1000 ms and a burst due at 3000, a tick at 5500 sends one burst and sets the next
    // for 6500.
    slot.nextBurst = now + s.burstPeriod;
    const bool primary = slot.burstToPrimary;
    slot.burstToPrimary = !slot.burstToPrimary;
    const CommandRequest req{*s.burstCommand, {}, primary, DeviceTime(now),
                             m_options.replyPreambles};
    const CommandReply reply = slot.device->Execute(req);
    Frame frame;
    frame.type = FrameType::Burst;
    frame.longAddress = true;
    frame.address = slot.device->UniqueAddress();
    frame.address[0] |= primary ? kAddressMasterBit : 0;
    frame.command = req.command;
    auto wire = Encode(*slot.device, std::move(frame), reply, Fault{});
    Log(log, Direction::Sent, wire, "burst");
    return wire;
}

// Plays both sides of an exchange and returns request and reply joined, as a listener on the line
// would hear them. The request skips OnFrame, so it neither draws a fault nor changes
// m_lastMasterPrimary.
std::vector<std::uint8_t> LineSimulator::SecondMasterExchange(TimePoint now, LogEntries& log) {
    if (m_secondMaster.period.count() <= 0 || now < m_nextSecondMaster) {
        return {};
    }
    m_nextSecondMaster = now + m_secondMaster.period;
    SimDevice& device = *m_slots[m_secondMaster.device].device;
    Frame request;
    request.type = FrameType::Request;
    request.longAddress = true;
    request.address = device.UniqueAddress();
    // The other master is whichever the real master is not.
    request.address[0] |= m_lastMasterPrimary ? 0 : kAddressMasterBit;
    request.command = m_secondMaster.command;
    auto wire = EncodeFrame(request, m_options.replyPreambles);
    Log(log, Direction::Sent, wire, "second master");

    // Filled before request is moved into Encode: the arguments of that call are evaluated in no
    // fixed order, so Execute must not read from request.
    const CommandRequest req{request.command, {}, request.PrimaryMaster(), DeviceTime(now),
                             m_options.replyPreambles};
    request.type = FrameType::Reply;
    auto reply = Encode(device, std::move(request), device.Execute(req), Fault{});
    Log(log, Direction::Sent, reply, "device reply to the second master");
    wire.insert(wire.end(), reply.begin(), reply.end());
    return wire;
}

// Collects an entry for Deliver, or drops it if no sink is set at this moment. The bytes are taken
// by value, so masking does not touch what goes out on the line. An entry without bytes carries
// just a note.
void LineSimulator::Log(LogEntries& log, Direction direction, std::vector<std::uint8_t> bytes,
                        std::string note) const {
    if (!m_sink) {
        return;
    }
    if (direction == Direction::Sent && !bytes.empty()) {
        // Decode what actually goes out, faults included.
        FrameReceiver decoder;
        for (const std::uint8_t b : bytes) {
            if (auto frame = decoder.Push(b)) {
                note = DescribeFrame(frame->frame, frame->checksumOk) + " | " + note;
            }
        }
    }
    // Masking comes after decoding, because changed data would make the checksum in the note look
    // wrong.
    MaskSecrets(bytes);
    log.push_back({kv::platform::Clock().WallNow(), direction, std::move(bytes), std::move(note)});
}

// Finds the frames in the bytes by decoding them again, then overwrites the ranges each mask
// names. Masks see a reply's data without its response code and status, and their ranges count
// from there.
void LineSimulator::MaskSecrets(std::vector<std::uint8_t>& wire) const {
    constexpr std::uint8_t kMasked = 0x2A;
    constexpr std::size_t kReplyStatusBytes = 2;
    FrameReceiver decoder;
    for (std::size_t i = 0; i < wire.size() && !m_logMasks.empty(); ++i) {
        const auto frame = decoder.Push(wire[i]);
        if (!frame) {
            continue;
        }
        // The frame's data ends one byte (the checksum) before the byte that completed it.
        const std::size_t skip = frame->frame.type == FrameType::Request ? 0 : kReplyStatusBytes;
        if (frame->frame.data.size() < skip || i < frame->frame.data.size()) {
            continue;
        }
        // If a reply with 6 data bytes is completed by the byte at index 20, its data after the
        // two status bytes starts at 20 - 6 + 2 = 16, and a range from 1 to 3 masks bytes 17 and
        // 18. The bound at i keeps a range that is too long off the checksum.
        const std::size_t dataBegin = i - frame->frame.data.size() + skip;
        const std::span<const std::uint8_t> data(frame->frame.data);
        for (const SecretRanges& mask : m_logMasks) {
            for (const auto& [begin, end] : mask(frame->frame.command, data.subspan(skip))) {
                for (std::size_t at = dataBegin + begin; at < dataBegin + end && at < i; ++at) {
                    wire[at] = kMasked;
                }
            }
        }
    }
}

// The sink is copied under the lock and called without it, so it may call the simulator itself. If
// two threads use the line, their entries can therefore mix, though those of one call stay in
// order.
void LineSimulator::Deliver(const LogEntries& log) {
    FrameLogSink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (!sink) {
        return;
    }
    for (const FrameLogEntry& entry : log) {
        sink(entry);
    }
}

}  // namespace kv::hartsim
