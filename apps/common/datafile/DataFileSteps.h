#pragma once
// Small steps the programs' data-file saves and restores share: the wait cursor through a
// program's hook for as long as a step runs, and a restore step whose server failure is kept
// for later, so that the steps after it (the way back to the device's mode) still run. UI
// thread.

#include <exception>
#include <functional>

namespace kv::appkit {

// Told when a restore did not write every value: the device keeps its own for those.
inline constexpr char kRestoreIncompleteText[] =
    "The device did not take all of the data file's values.\nThe device keeps its own values for "
    "those it did not take; the pages show what the device holds now.";

// Shows the wait cursor through `hook` (on, then off when it goes); an empty hook shows none.
class HookedWaitCursor {
public:
    explicit HookedWaitCursor(const std::function<void(bool on)>& hook) : m_hook(hook) {
        Set(true);
    }
    ~HookedWaitCursor() { Set(false); }
    HookedWaitCursor(const HookedWaitCursor&) = delete;
    HookedWaitCursor& operator=(const HookedWaitCursor&) = delete;

private:
    void Set(bool on) const {
        if (m_hook) {
            m_hook(on);
        }
    }
    const std::function<void(bool on)>& m_hook;
};

// Runs `step`; a failure it throws is kept in `failure` (the first one only) and counts as false.
template <class Step>
bool GuardedStep(std::exception_ptr& failure, Step step) {
    try {
        return step();
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
        return false;
    }
}

}  // namespace kv::appkit
