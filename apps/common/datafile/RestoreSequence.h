#pragma once
// The end of a positioner program's Restore JVP Data (Orlent JVP2 and Orlent JVP II XR): the
// file's values written to the device, the report's data read again, and the pages refreshed
// whatever the writes and reads ended in, since the device may now hold part of the file's
// values. UI thread.

#include <functional>

namespace kv::appkit {

struct RestoreSequence {
    // The writes; a failed server call under them throws.
    std::function<void()> write;
    // The reads after successful writes; reads that break off throw KvComError and are told as
    // a failure of the restore's reads (ReadTellingFailure), the restore itself being done.
    std::function<void()> readAfter;
    // The wait cursor on and off around the reads (may be empty).
    std::function<void(bool on)> waitCursor;
    // The pages shown again from the bound values (may be empty).
    std::function<void()> refresh;
};

// Runs the writes, then the reads when the writes did not fail, then the refresh in every case;
// a failure of the writes (else of the refresh) is thrown after the refresh, for the caller's
// boundary to tell once.
void RunRestoreSequence(const RestoreSequence& sequence);

}  // namespace kv::appkit
