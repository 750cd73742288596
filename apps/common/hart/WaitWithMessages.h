#pragma once
// A timed wait on the user-interface thread that keeps the windows alive: until the platform
// clock has advanced by the given time, pending events are handled (commands, paints, queued
// calls), except timer events, which are dropped while the wait runs so that no page's polling
// timer sends a command in the middle of a sequence. UI thread only; waits may nest.

namespace kv::appkit {

// Returns once GetTickCount has advanced by `milliseconds`; 0 or less returns at once. Without a
// user interface it only waits.
void WaitWithMessages(int milliseconds);

// True while a WaitWithMessages runs on this thread.
bool IsWaitingWithMessages();

}  // namespace kv::appkit
