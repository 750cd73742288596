#pragma once
// The framework's thread object: one thread that calls a member function of a target object in
// passes, once, periodically or whenever it is woken, until the callback returns nonzero or a
// stop is requested. The behaviour lives in WorkerThreadCore; this template only binds the
// callback to its target class.
//
// Ownership: the owner constructs, starts and deletes it; the destructor stops the thread and
// waits for it without limit. The target must outlive the thread's passes.

#include <functional>
#include <utility>

#include "workers/WorkerThreadCore.h"

template <class T>
class CKvThread : public kv::devframework::WorkerThreadCore {
public:
    using Callback = int (T::*)();
    using CallbackThread = int (T::*)(CKvThread<T>* thread);

    CKvThread() = default;
    // Stops here already: a pass still running must not see this object half destroyed.
    ~CKvThread() override { CKvThread::Stop(kv::platform::kInfinite, true); }

    // Before the first start.
    void SetCallback(T* target, Callback callback) {
        m_pTarget = target;
        m_pfnCallback = callback;
        BindPass();
    }
    void SetCallback(T* target, CallbackThread callback) {
        m_pTarget = target;
        m_pfnCallbackThread = callback;
        BindPass();
    }
    // A callback that reaches the target its own way, e.g. through one of its bases: a member
    // pointer of a base converted to T would be called on the base's part of the object.
    void SetCallback(T* target, std::function<int(CKvThread<T>*)> callback) {
        m_pTarget = target;
        SetPass([this, callback = std::move(callback)] { return callback(this); });
    }
    T* GetTarget() const { return m_pTarget; }

private:
    // The form without argument wins when both are set.
    void BindPass() {
        SetPass([this]() -> int {
            if (m_pfnCallback != nullptr) {
                return (m_pTarget->*m_pfnCallback)();
            }
            if (m_pfnCallbackThread != nullptr) {
                return (m_pTarget->*m_pfnCallbackThread)(this);
            }
            return 0;
        });
    }

    // Set before the thread starts and read only by it afterwards.
    T* m_pTarget = nullptr;
    Callback m_pfnCallback = nullptr;
    CallbackThread m_pfnCallbackThread = nullptr;
};
