#pragma once
// The request side of a server object: what steers the tries of the next request and what
// stops requests while a failure box is on screen. Written by callers, read by the IO thread.

#include <atomic>
#include <cstdint>

namespace kv::hartio {

struct RequestState {
    // A failure box is on screen: the IO loop rests and new requests fail at once.
    std::atomic<std::int32_t> pauseOnError{0};
    // Set by CancelCurrentCommand; the next try count consumes it.
    std::atomic<int> cancelCount{0};
    // The offline state of the device, taken once before the tries of a request.
    std::atomic<int> offlineState{0};
    // Requests carry secrets: frame dumps mask their data.
    std::atomic<bool> secret{false};
};

}  // namespace kv::hartio
