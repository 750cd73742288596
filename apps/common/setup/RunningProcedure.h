#pragma once
// The procedure window that a Monitor's mode check cancels when the device reports a failure
// while it runs; the program's procedure runner fills it while it is open. UI thread only.

namespace kv::appkit {

class RunningProcedure {
public:
    virtual ~RunningProcedure() = default;
    // Cancels the whole run, as its Cancel button would.
    virtual void Cancel() = 0;
};

}  // namespace kv::appkit
