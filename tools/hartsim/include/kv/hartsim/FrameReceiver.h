#pragma once
// The receive state machine of the simulated line: one state per frame field. It hunts for two
// or more preambles and a valid delimiter, collects address, expansion bytes, command, byte count,
// data and checksum, and hands out every complete frame (of any type, with its checksum verdict).
// Bytes that cannot start a frame are dropped. Not thread-safe: one owner feeds it.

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
    bool Idle() const { return m_state == State::Preamble && m_preambles == 0; }
    // Drops a frame in progress (the master went quiet in the middle of one).
    void Reset();

    static bool IsValidDelimiter(std::uint8_t delimiter);

private:
    enum class State { Preamble, Address, Expansion, Command, Count, Data, Checksum };

    void OnPreamble(std::uint8_t byte);
    void Take(std::uint8_t byte);
    void AfterAddress();
    void AfterCount();
    ReceivedFrame Finish(std::uint8_t checksum);

    State m_state = State::Preamble;
    std::size_t m_preambles = 0;
    std::size_t m_addressFill = 0;
    std::size_t m_expansionCount = 0;
    std::uint8_t m_byteCount = 0;
    std::uint8_t m_sum = 0;
    ReceivedFrame m_current;
};

}  // namespace kv::hartsim
