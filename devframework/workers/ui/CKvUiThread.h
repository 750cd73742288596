#pragma once
// The thread object for targets that are windows: its stop keeps the calling user-interface
// thread's queue moving while it waits, so that a pass that is handing its window a result and
// waiting for it can finish. The destructor stops with the plain wait; a user-interface thread
// stops it with Stop before deleting it.

#include "workers/CKvThread.h"
#include "workers/ui/UiThreadWait.h"

template <class T>
class CKvUiThread : public CKvThread<T> {
public:
    CKvUiThread() = default;
    ~CKvUiThread() override = default;

    void Stop(std::uint32_t waitMs, bool wait) override {
        if (!this->RequestStop(wait)) {
            return;
        }
        if (kv::devframework::WaitForThreadEndPumping(*this, waitMs)) {
            this->FinishStop();
        }
    }
};
