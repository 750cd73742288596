#pragma once
// A simulated HART line of field devices, without any I/O: bytes from the master go in, the
// bytes the devices put on the line come out. It receives frames, lets the addressed device
// answer (multidrop: by polling address, unique address or tag), applies injected faults, runs
// delayed responses, and on Tick emits late replies, burst frames and a second master's
// traffic. A serial port (SerialSimulator) or a test drives it; a later transport can drive it
// the same way.
//
// Thread-safe: every method takes the line's lock. The log sink is called without it.
// The line's timings come from the platform clock, the devices' own time from DeviceClock()
// (the same clock unless a test gives the devices one of their own), so tests move both with
// the fake clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/FrameReceiver.h"

namespace kv::hartsim {

class BootLoader;
class SimDevice;

// Another master polling one device now and then: its request and the device's reply appear on
// the line between the real master's exchanges, with the other master bit.
struct SecondMasterTraffic {
    std::chrono::milliseconds period{0};  // 0: no second master
    std::uint8_t command = 1;
    std::size_t device = 0;
};

struct LineOptions {
    // 0 suits a transport whose packets carry bare frames (feed those with two 0xFF in front).
    std::size_t replyPreambles = 5;
    std::uint32_t seed = 1;  // for faults given by rate
};

// A frame that stops arriving for this long is dropped, so that burst frames can go on.
constexpr auto kAbandonedFrameGap = std::chrono::milliseconds{500};

class LineSimulator {
public:
    explicit LineSimulator(LineOptions options = {});
    ~LineSimulator();
    LineSimulator(const LineSimulator&) = delete;
    LineSimulator& operator=(const LineSimulator&) = delete;

    // Adds a device and returns its index. Throws std::invalid_argument for an invalid state or
    // a polling address, unique address or tag that another device on the line already has.
    std::size_t AddDevice(const DeviceState& state);
    std::size_t DeviceCount() const;
    DeviceState Snapshot(std::size_t index) const;
    // Runs edit on the device under the line's lock (to add device-specific commands, change
    // values or status); edit must not call back into the line.
    void EditDevice(std::size_t index, const std::function<void(SimDevice&)>& edit);

    // Throw std::out_of_range for a device the line does not have.
    void ScriptFaults(std::size_t device, const std::vector<Fault>& faults);
    void SetSecondMaster(const SecondMasterTraffic& traffic);
    // Throws std::invalid_argument as FaultInjector::SetRate does.
    void SetFaultRate(FaultKind kind, double probability);
    void SetLogSink(FrameLogSink sink);
    // Secrets a device model carries (keys, passwords): for a command and its request or reply
    // data (after response code and status), the [begin, end) byte ranges the frame log shows
    // as 0x2A. Called under the line's lock.
    using SecretRanges = std::function<std::vector<std::pair<std::size_t, std::size_t>>(
        std::uint8_t command, std::span<const std::uint8_t> data)>;
    void AddLogMask(SecretRanges mask);
    // A multiplexer that passes long frames on to instruments off this line: asked, under the
    // line's lock, for each valid request that no device of the line is addressed by. It answers
    // with the reply frame from its delimiter on (the line adds its preambles), or with nothing.
    // It must not call back into this line. The first that answers wins.
    using PassOn = std::function<std::vector<std::uint8_t>(const Frame& request)>;
    void AddPassOn(PassOn passOn);
    std::size_t ReplyPreambles() const { return m_options.replyPreambles; }

    // Bytes from the master; returns each transmission the devices make in answer, in order.
    std::vector<std::vector<std::uint8_t>> FeedFrames(std::span<const std::uint8_t> bytes);
    // The same, with the transmissions joined.
    std::vector<std::uint8_t> Feed(std::span<const std::uint8_t> bytes);
    // One frame that a packet transport delivered whole (a HART-IP PDU, a gateway's embedded
    // frame): it needs no preambles, and a partial frame is dropped at the packet's end instead
    // of swallowing the start of the next packet.
    std::vector<std::vector<std::uint8_t>> FeedPacket(std::span<const std::uint8_t> frame);
    // What is due on the line by itself now (late replies, burst frames, the second master's
    // exchange); empty while a frame is arriving.
    std::vector<std::uint8_t> Tick();
    // Whether Tick would now send a reply that a late fault held back (it has fallen due, and no
    // frame is arriving).
    bool LateReplyDue() const;
    // A boot loader that takes the line's bytes while it runs (see BootLoader.h).
    void AttachBootLoader(std::shared_ptr<BootLoader> loader);

private:
    struct Slot;
    using TimePoint = std::chrono::steady_clock::time_point;
    using LogEntries = std::vector<FrameLogEntry>;

    void CheckFree(const SimDevice& device) const;
    void Receive(std::span<const std::uint8_t> bytes, TimePoint now,
                 std::vector<std::vector<std::uint8_t>>& out, LogEntries& log);
    void CheckIndex(std::size_t device) const;
    void OnFrame(const ReceivedFrame& received, TimePoint now,
                 std::vector<std::vector<std::uint8_t>>& out, LogEntries& log);
    void PassOnRequest(const Frame& request, std::vector<std::vector<std::uint8_t>>& out,
                       LogEntries& log);
    bool Addressed(const SimDevice& device, const Frame& request) const;
    std::vector<std::uint8_t> Answer(std::size_t index, const Frame& request, TimePoint now,
                                     LogEntries& log);
    std::optional<CommandReply> ReplyUnder(const Fault& fault, Slot& slot,
                                           const CommandRequest& request);
    std::vector<std::uint8_t> Encode(const SimDevice& device, Frame frame,
                                     const CommandReply& reply, const Fault& fault) const;
    // Whether the devices may transmit by themselves now (m_mutex held).
    bool MayTransmit(TimePoint now) const;
    // The oldest reply a late fault held back, once it is due.
    std::vector<std::uint8_t> LateReply(Slot& slot, TimePoint now, LogEntries& log);
    std::vector<std::uint8_t> Burst(Slot& slot, TimePoint now, LogEntries& log);
    std::vector<std::uint8_t> SecondMasterExchange(TimePoint now, LogEntries& log);
    void Log(LogEntries& log, Direction direction, std::vector<std::uint8_t> bytes,
             std::string note) const;
    void Deliver(const LogEntries& log);
    void MaskSecrets(std::vector<std::uint8_t>& wire) const;
    void FeedBootLoader(std::span<const std::uint8_t> bytes,
                        std::vector<std::vector<std::uint8_t>>& out, LogEntries& log);

    const LineOptions m_options;
    mutable std::mutex m_mutex;  // guards every member below
    FrameReceiver m_receiver;
    FaultInjector m_faults;
    std::vector<Slot> m_slots;
    SecondMasterTraffic m_secondMaster;
    TimePoint m_nextSecondMaster{};
    bool m_lastMasterPrimary = true;  // the master bit of the last request seen
    TimePoint m_lastByte{};
    FrameLogSink m_sink;
    std::shared_ptr<BootLoader> m_bootLoader;
    std::vector<PassOn> m_passOns;
    std::vector<SecretRanges> m_logMasks;
};

}  // namespace kv::hartsim
