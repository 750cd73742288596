#pragma once
// The serial link's side of a server object: the port, the exchange flags shared between the
// request methods and the IO thread, the receive and transmit buffers and the facts of the last
// frame. The flags are atomics written whole; the rest names its guard below.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "line/FrameTest.h"
#include "line/SerialPort.h"

namespace kv::hartio {

// What the last read step saw (logged as "type").
struct FrameKind {
    static constexpr int kAwaitedReply = 0;
    static constexpr int kBurst = 1;
    static constexpr int kOtherMasterRequest = 2;
    static constexpr int kOtherMasterFrame = 3;
    static constexpr int kNothing = 4;  // time-out, read error, or a frame nobody awaited
};

// Why the line carried nothing lately, for the failure box and for requests refused meanwhile.
enum class LineLoss : int {
    kNone = 0,      // the last exchange was answered (or none ended yet)
    kPortClosed,    // the port went away or could not be opened
    kNoAnswer,      // the request went out and the device did not answer
};

struct LineState {
    static constexpr std::size_t kBufferSize = 512;
    // The request methods and the IO thread wait this long for the port mutex.
    static constexpr std::uint32_t kPortMutexWaitMs = 5000;
    // A modem needs this long after the port opens before it carries a frame.
    static constexpr std::uint32_t kModemSettleMs = 1500;

    // Exchange flags: set by the request side under the port mutex, moved on by the IO thread.
    std::atomic<std::int32_t> queued{0};
    std::atomic<std::int32_t> writing{0};
    std::atomic<std::int32_t> awaiting{0};
    std::atomic<std::int32_t> readFinished{0};
    std::atomic<int> frameKind{FrameKind::kNothing};
    // The port is open and set up; the IO loop serves it.
    std::atomic<bool> portOpen{false};
    // Set when an exchange ends unanswered, cleared by an awaited reply: while it is set, a
    // request the server turns away because it is still busy with its own tries learns that the
    // line is lost rather than that the server is busy.
    std::atomic<LineLoss> loss{LineLoss::kNone};
    // The device had an offline entry when the request started: a good reply forgets it.
    std::atomic<bool> offlineKnown{false};
    // The modem of the port opened last is still settling: no request is queued before
    // kModemSettleMs have passed since the opening. The opening returns at once, so the caller
    // (a program's start-up) can show its window meanwhile. One word, written by any opening
    // (the requester's, or a reopening on another thread) and ended only by a compare-exchange
    // of the very value waited out, so no waiter sees half of a settle or ends a later one:
    // kSettling while it settles, kSettlePumps when its wait may give the caller's window its
    // events (the server's first opening: the program's start-up), the opening's tick below.
    static constexpr std::uint64_t kSettling = std::uint64_t{1} << 32;
    static constexpr std::uint64_t kSettlePumps = std::uint64_t{1} << 33;
    std::atomic<std::uint64_t> settle{0};
    // A port has been opened on this server before (later openings wait their settle plainly).
    std::atomic<bool> openedBefore{false};
    // When the request now queued was queued (tick count).
    std::atomic<std::uint32_t> queuedTick{0};
    // Requests written to the line so far.
    std::atomic<std::uint64_t> framesWritten{0};
    // Reads that took bytes from the line so far, and the bytes they took.
    std::atomic<std::uint64_t> readsWithBytes{0};
    std::atomic<std::uint64_t> bytesRead{0};

    // Guarded by the server's port mutex.
    std::shared_ptr<LineControl> lineControl;
    std::unique_ptr<SerialPort> port;
    std::array<std::uint8_t, kBufferSize> transmit{};
    std::size_t transmitLength = 0;
    bool transmitSecret = false;

    // The IO thread's own.
    std::array<std::uint8_t, kBufferSize> receive{};
    std::size_t receiveFill = 0;
    std::uint32_t firstByteTick = 0;
    // Bytes of the request written last that may still come back as its echo (0: none).
    std::size_t echoLength = 0;

    mutable std::mutex factsMutex;  // guards lastFrame, burstCommand, burstDeviceId
    FrameFacts lastFrame;
    // The command the device of the last frame bursts: 0 when that frame had no burst bit.
    std::uint8_t burstCommand = 0;
    // The device id of the last frame that carried the burst bit.
    std::uint32_t burstDeviceId = 0;
};

}  // namespace kv::hartio
