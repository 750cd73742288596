#pragma once
// The spacing guard: keeps consecutive guarded operations of this process at least a given time
// apart. It locks the process mutex that every log writer of the process shares ("mutex" + pid)
// and waits for the process spacing timer; on leaving it re-arms the timer with its spacing and
// unlocks. Both waits are without limit, on the platform time source.

#include "kv/platform/Clock.h"

namespace kv::platform {
class RecursiveMutex;
class WaitableTimer;
}  // namespace kv::platform

class CSpacedLock {
public:
    explicit CSpacedLock(kv::platform::Units100us spacing);
    ~CSpacedLock();
    CSpacedLock(const CSpacedLock&) = delete;
    CSpacedLock& operator=(const CSpacedLock&) = delete;

    // The process spacing timer ("timer" + pid): manual reset, armed by every new server object.
    static kv::platform::WaitableTimer& ProcessTimer();

private:
    kv::platform::RecursiveMutex& m_mutex;
    kv::platform::Units100us m_spacing;
};
