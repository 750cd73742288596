#pragma once
// The wait of a user-interface thread for a worker thread's end that keeps the thread's own
// queue moving: posted and blocking queued calls (a worker that hands its window a result and
// waits for it) are handled meanwhile, user input is not. Ends when the thread has ended or the
// time has run out.

#include <cstdint>

namespace kv::devframework {

class WorkerThreadCore;

// True when the thread's loop has ended; false after the time-out.
bool WaitForThreadEndPumping(WorkerThreadCore& thread, std::uint32_t waitMs);

}  // namespace kv::devframework
