#pragma once
// Decides how a simulated device misbehaves on a request it would answer: first from a script
// per device (one entry per answered request), else by rate with a seeded random generator, so
// a run can be repeated exactly. Not thread-safe: the owning line serialises every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace kv::hartsim {

struct Frame;

enum class FaultKind : std::uint8_t {
    None,
    NoReply,       // the device does not hear the request: it neither runs it nor answers
    BadChecksum,   // the reply's checksum byte is wrong
    CutShort,      // the reply stops half way
    Garbage,       // noise bytes before the preambles
    Busy,          // response code 32, the command is not run
    Delayed,       // 33 now, 34 to repeats until the delay has passed, then the answer
    ResponseCode,  // the given response code and status byte
    WrongCommand,  // the reply carries the next command number
    WrongAddress,  // the reply carries the next address (polling address, or last id byte)
    Late,          // the request is run, its reply goes out `delay` later (the master gave up)
    Deferred,      // no reply; the request is run only once the device has answered its next
                   // request (a device that shows a command it took only later)
};

constexpr auto kDefaultResponseDelay = std::chrono::milliseconds{1000};
// A delay that no master's tries outlast, however slowly a loaded machine runs them: a Delayed
// fault with it is a reply that always comes too late.
constexpr auto kTooLateDelay = std::chrono::seconds{30};
// Bytes that are neither preambles nor a delimiter, so a master must resynchronise on them.
constexpr std::array<std::uint8_t, 4> kGarbageBytes{0x00, 0x5A, 0xA5, 0x13};

struct Fault {
    FaultKind kind = FaultKind::None;
    std::uint8_t responseCode = 0;  // ResponseCode only
    std::uint8_t status = 0;        // ResponseCode only
    std::chrono::milliseconds delay = kDefaultResponseDelay;  // Delayed and Late only
};

// A reply that always comes too late to count: a Delayed fault of kTooLateDelay.
constexpr Fault kTooLateReply{FaultKind::Delayed, 0, 0, kTooLateDelay};

const char* FaultKindName(FaultKind kind);
// The kind of a command-line name ("noreply", "checksum", "cut", "garbage", "busy", "delayed",
// "wrongcmd", "wrongaddr", "late"); nothing for an unknown name or one that needs parameters.
std::optional<FaultKind> FaultKindFromName(std::string_view name);

class FaultInjector {
public:
    explicit FaultInjector(std::uint32_t seed = 1) : m_random(seed) {}

    void Seed(std::uint32_t seed) { m_random.seed(seed); }
    // Appends to the script of one device.
    void Script(std::size_t device, const std::vector<Fault>& faults);
    // Throws std::invalid_argument for None or ResponseCode, a probability outside 0..1, or
    // rates adding up to more than 1.
    void SetRate(FaultKind kind, double probability);
    // The fault for the next request the device answers.
    Fault Next(std::size_t device);

    // The parts of a fault that change the reply frame before and after encoding.
    static void ApplyToFrame(const Fault& fault, Frame& reply);
    static void ApplyToWire(const Fault& fault, std::vector<std::uint8_t>& wire,
                            std::size_t preambles);

private:
    std::map<std::size_t, std::deque<Fault>> m_scripts;
    std::map<FaultKind, double> m_rates;
    std::mt19937 m_random;
};

}  // namespace kv::hartsim
