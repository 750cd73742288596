#pragma once
// The frame log of a simulated line: every frame received and sent, with its wall time, in hex
// and with a short decoding, e.g.
//   12:34:56.789 RX FF FF FF FF FF 02 80 00 00 82 | STX poll=0 primary cmd=0 count=0 ...

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::hartsim {

struct Frame;

enum class Direction { Received, Sent };

struct FrameLogEntry {
    std::chrono::system_clock::time_point wallTime;  // platform clock
    Direction direction = Direction::Received;
    std::vector<std::uint8_t> bytes;
    std::string note;  // the decoding
};

// Called on the line's own thread, without any lock of the line held.
using FrameLogSink = std::function<void(const FrameLogEntry&)>;

std::string FormatLogLine(const FrameLogEntry& entry);
// "STX poll=0 primary cmd=0 (Read Unique Identifier) count=0", replies add "rc=0 status=00".
std::string DescribeFrame(const Frame& frame, bool checksumOk);
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace kv::hartsim
