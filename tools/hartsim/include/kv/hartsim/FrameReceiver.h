#pragma once
// The receive state machine of the simulated line: one state per frame field. It hunts for two
// or more preambles and a valid delimiter, collects address, expansion bytes, command, byte count,
// data and checksum, and hands out every complete frame (of any type, with its checksum verdict).
// Bytes that cannot start a frame are dropped. The hunt goes on inside a frame being collected:
// line noise can look like the start of a frame and claim the bytes after it as its own, so every
// later start (preambles and a delimiter) is followed too, and the first of them to end with a
// good checksum is the frame; the others are dropped. A start inside a good frame's data is
// dropped with it. Not thread-safe: one owner feeds it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kv/hartsim/Frame.h"

namespace kv::hartsim {

struct ReceivedFrame {
    Frame frame;
    std::size_t preambles = 0;
    bool checksumOk = false;
    // The frame as it arrived, from the delimiter to the checksum (for the frame log).
    std::vector<std::uint8_t> raw;
};

class FrameReceiver {
public:
    std::optional<ReceivedFrame> Push(std::uint8_t byte);
    // True when no frame (and no preamble run) is in progress.
    bool Idle() const { return m_frames.empty() && m_preambles == 0; }
    // Drops a frame in progress (the master went quiet in the middle of one).
    void Reset();

    static bool IsValidDelimiter(std::uint8_t delimiter);

    // At most this many starts are followed at once; a new one drops the oldest (noise that
    // went on long is what fills them, and the newest start is the likeliest request).
    static constexpr std::size_t kMaxStarts = 8;

private:
    enum class State { Address, Expansion, Command, Count, Data, Checksum, Done };

    // One frame being collected from its delimiter on.
    struct InProgress {
        State state = State::Address;
        std::size_t addressFill = 0;
        std::size_t expansionCount = 0;
        std::uint8_t byteCount = 0;
        std::uint8_t sum = 0;
        ReceivedFrame received;

        InProgress(std::uint8_t delimiter, std::size_t preambles);
        // True once the checksum has come.
        bool Push(std::uint8_t byte);
        void Take(std::uint8_t byte);
    };

    // The hunt for a start; true when `byte` started a frame.
    bool Hunt(std::uint8_t byte);

    std::size_t m_preambles = 0;
    std::vector<InProgress> m_frames;  // oldest start first
};

}  // namespace kv::hartsim
