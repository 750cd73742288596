#pragma once
// The bus-timing state machine of the serial link: the IO thread reports every line event to
// it and asks it for the right to transmit (event 11; only state 2 grants). The expiry of the
// armed wait (event 1) comes one of two ways:
//  - OwnThread: a timer thread of its own delivers it at the due time and then wakes the IO loop
//    through the wake-up event;
//  - Caller: no thread; the owner sleeps until NextDue() when it needs the expiry and then calls
//    Serve(). Every call into the timer first applies the expiries that fell due before it, each
//    as of its own due time, so an idle owner need not wake for the waits that only pace the line
//    and the order of events, expiries and waits is the same as with a punctual thread.
// Two variants share the interface: the direct one for a modem on the loop and the
// multiplexer one, where the multiplexer owns the loop timing and only our own requests are
// spaced. Thread-safe: each event is applied atomically under the timer's own mutex.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "kv/platform/Clock.h"
#include "server/CKvWaitableTimer.h"

namespace kv::platform {
class Event;
}

// Event numbers exchanged between the IO thread and the timer.
struct MasterTimerEvent {
    static constexpr int kExpired = 1;
    static constexpr int kReplyReceived = 2;
    static constexpr int kOwnBurstFrame = 3;
    static constexpr int kReadFailed = 5;
    static constexpr int kChecksumError = 6;
    static constexpr int kRequestSeen = 7;
    static constexpr int kOtherMasterFrame = 8;
    static constexpr int kOtherBurstFrame = 9;
    static constexpr int kWantToTransmit = 11;
    static constexpr int kWritten = 12;
    static constexpr int kOtherMasterRequest = 13;
    static constexpr int kOwnReplyStarted = 14;
    static constexpr int kOtherReplyStarted = 15;
    static constexpr int kWriteFailed = 16;
    static constexpr int kDelayedResponseInitiated = 18;
    static constexpr int kDelayedResponseRunning = 19;
    static constexpr int kDelayedResponseInitiatedType5 = 20;
};

struct MasterTimerState {
    static constexpr int kWaiting = 0;       // waiting for the line
    static constexpr int kLineFree = 1;      // this master may transmit
    static constexpr int kTransmitting = 2;  // transmitting or waiting for the reply
};

class CHartMasterTimer {
public:
    using Units = kv::platform::Units100us;
    enum class Variant { Direct, Multiplexer };
    enum class Drive { OwnThread, Caller };

    // Bus times, units of 100 µs.
    static constexpr Units kRt1Primary{3135};
    static constexpr Units kRt1Secondary{3895};
    static constexpr Units kDefaultSlaveTimeOut{9975};
    static constexpr Units kDefaultFdmRsp21Delay{4000};

    // What a test or a trace can see of the machine.
    struct Snapshot {
        int state = 0;
        bool armed = false;
        bool busy = false;
        bool responseTimer = false;
        bool burst = false;
        bool primary = false;
        Units rt1{0};
        // Every arming counts; lastArm is the wait of the latest one.
        std::uint64_t armCount = 0;
        Units lastArm{0};
        bool timerPending = false;
    };

    // Starts in state 0 with primary timing and arms RT1. `variantDelay` is the slave time-out
    // (direct) or the FDM response-21 delay (multiplexer).
    CHartMasterTimer(Variant variant, Units variantDelay, Drive drive = Drive::OwnThread);
    virtual ~CHartMasterTimer();
    CHartMasterTimer(const CHartMasterTimer&) = delete;
    CHartMasterTimer& operator=(const CHartMasterTimer&) = delete;

    // Applies one event and returns the state after it.
    virtual int OnEvent(int event);

    // The event the timer signals when it frees the line (the server's command event); may be
    // null. Not owned.
    void SetWakeEvent(kv::platform::Event* wake);
    // The server's IO loop: called, under the timer's mutex, wherever the wake event is set and
    // also when a reply wait runs out (an expiry while transmitting), so the loop sleeps until
    // the timer has something for it. It must not call back into the timer. Empty: none.
    void SetIoWake(std::function<void()> wake);
    void SetPrimary(bool primary);
    void SetBurst(bool burst);
    void SetSlaveTimeOut(Units slaveTimeOut);
    void SetFdmRsp21Delay(Units delay);

    Variant GetVariant() const { return m_variant; }
    Snapshot Inspect();

    // Caller drive: the due time of the armed wait (TimePoint::max() when none is armed, and
    // always with a thread of its own).
    kv::platform::TimePoint NextDue() const;
    // Caller drive: applies the expiries that are due now. Does nothing with a thread of its own.
    void Serve();
    // Caller drive: when a request that wants to transmit now can have the line at the soonest,
    // as things stand: while the line is waiting, the due time of the wait that frees it (unless
    // a frame on the line changes it first); TimePoint::min() when the request can be looked at
    // now (the line is free, a reply is awaited, nothing is armed, a thread of its own drives).
    kv::platform::TimePoint TransmitDue();

private:
    // Takes the mutex and, driven by the caller, applies what fell due before this call.
    std::unique_lock<std::mutex> LockUpToDate();
    void CatchUp();         // m_mutex held
    void Expire();          // m_mutex held
    void Apply(int event);  // m_mutex held
    void ApplyDirect(int event);
    void ApplyMultiplexer(int event);
    void DirectWaiting(int event);
    void DirectLineFree(int event);
    void DirectTransmitting(int event);
    void MuxWaiting(int event);
    void MuxLineFree(int event);
    void MuxTransmitting(int event);
    void OfferLineAfterOtherMaster();
    void GrantTransmission();
    void RetryAfterDelayedResponse(Units wait);
    void OnExpiry(std::uint64_t armGeneration);
    void Arm(Units wait);
    void Cancel();
    void Wake();

    const Variant m_variant;
    mutable std::mutex m_mutex;  // guards every member below except m_timer
    int m_state = MasterTimerState::kWaiting;
    bool m_armed = false;
    bool m_busy = false;
    bool m_responseTimer = false;
    bool m_burst = false;
    bool m_primary = true;
    Units m_rt1 = kRt1Primary;
    Units m_slaveTimeOut = kDefaultSlaveTimeOut;
    Units m_fdmRsp21Delay = kDefaultFdmRsp21Delay;
    kv::platform::Event* m_wake = nullptr;
    std::function<void()> m_ioWake;
    std::uint64_t m_armCount = 0;
    Units m_lastArm{0};
    std::uint64_t m_armGeneration = 0;
    // Caller drive: the armed wait's due time, and while an expiry is applied, the due time the
    // waits it arms count from.
    kv::platform::TimePoint m_due = kv::platform::TimePoint::max();
    std::optional<kv::platform::TimePoint> m_armBase;
    // Own thread only; last member: gone (and its thread joined) before the state.
    std::unique_ptr<CKvWaitableTimer> m_timer;
};
