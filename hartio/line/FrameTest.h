#pragma once
// The frame test of the receive path: looks at the bytes collected so far and says whether they
// hold a complete, valid HART frame (any number of preambles, a delimiter, address, command,
// byte count, data and checksum). The IO thread runs it after every read that brought bytes and
// hands the master-timer events it names to the timer, in order. Pure: no I/O, no state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::hartio {

// What the line knows of a frame: who sent it for whom, and whether it came from a device in
// burst mode.
struct FrameFacts {
    std::uint8_t command = 0;
    std::uint8_t byteCount = 0;
    bool masterBit = false;  // set: the frame belongs to the primary master
    bool burst = false;      // the burst-mode bit of the first address byte
    // A reply delimiter (0x06/0x86): only such a frame can be the answer to our request.
    bool reply = false;
    // A reply, or a frame carrying the primary-master bit.
    bool ackOrPrimary = false;
    std::uint8_t firstStatus = 0;
    // Last three bytes of a long address, for a frame with the burst bit.
    std::optional<std::uint32_t> burstDeviceId;
};

struct FrameTestSettings {
    bool primaryMaster = false;
    // A type-5 multiplexer answers only the command it was sent; other frames are stale.
    bool requireSentCommand = false;
    std::uint8_t sentCommand = 0;
};

struct FrameTestResult {
    enum class Verdict {
        NotYet,         // keep collecting
        Complete,       // facts describe a valid frame
        Discard,        // bytes before a delimiter that does not follow two preambles
        WrongCommand,   // a type-5 multiplexer's frame for another command
        ChecksumError,  // the frame arrived whole but its checksum is wrong
    };
    static constexpr std::size_t kMaxEvents = 3;

    Verdict verdict = Verdict::NotYet;
    // Master-timer events in the order they arose (request seen, reply start, checksum error).
    std::array<int, kMaxEvents> events{};
    std::size_t eventCount = 0;
    FrameFacts facts;

    void AddEvent(int event) {
        if (eventCount < kMaxEvents) {
            events[eventCount++] = event;
        }
    }
    std::span<const int> Events() const { return {events.data(), eventCount}; }
};

// More than this many bytes must have arrived before the test looks at them.
constexpr std::size_t kFrameTestMinBytes = 4;

FrameTestResult TestFrame(std::span<const std::uint8_t> received,
                          const FrameTestSettings& settings);

// How many more bytes must come before TestFrame can find anything new in `received` (a
// verdict or an event it has not given yet): up to the fifth byte, then one at a time until a
// delimiter and the address byte after it, then the header up to the byte count, then the
// data and the checksum the byte count announces. At least 1. The IO thread sleeps while
// those can still be on their way instead of waking for each character.
std::size_t FrameBytesMissing(std::span<const std::uint8_t> received);

}  // namespace kv::hartio
