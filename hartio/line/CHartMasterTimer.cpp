#include "line/CHartMasterTimer.h"

#include <utility>

#include "kv/platform/Event.h"

namespace {

using Units = CHartMasterTimer::Units;
using E = MasterTimerEvent;
using S = MasterTimerState;

// Waits of the direct variant, units of 100 µs.
// How long a free line stays offered before this master gives it up.
constexpr Units kLineOfferWindow{285};
// After a good reply the line is free again this much later (no burst device on the loop).
constexpr Units kAfterReplyGap{950};
// A reply that has begun to arrive gets this long to complete.
constexpr Units kReplyCompletion{9405};
// After a missed reply the wait is RT1 less this (10 ms primary, 86 ms secondary).
constexpr Units kMissedReplyShortening{3035};
// Multiplexer variant: the reply wait after a write, whatever the master, and the pause while a
// gateway's delayed response is still running.
constexpr Units kMuxReplyWait{3135};
constexpr Units kDelayedResponseRunningWait{1000};

}  // namespace

CHartMasterTimer::CHartMasterTimer(Variant variant, Units variantDelay, Drive drive)
    : m_variant(variant) {
    if (drive == Drive::OwnThread) {
        m_timer = std::make_unique<CKvWaitableTimer>();
    }
    if (variant == Variant::Direct) {
        m_slaveTimeOut = variantDelay;
    } else {
        m_fdmRsp21Delay = variantDelay;
    }
    std::lock_guard guard(m_mutex);
    Arm(m_rt1);
}

CHartMasterTimer::~CHartMasterTimer() {
    // The timer thread (if any) is joined before the state its routine uses goes.
    m_timer.reset();
}

int CHartMasterTimer::OnEvent(int event) {
    const auto lock = LockUpToDate();
    Apply(event);
    return m_state;
}

std::unique_lock<std::mutex> CHartMasterTimer::LockUpToDate() {
    std::unique_lock lock(m_mutex);
    CatchUp();
    return lock;
}

void CHartMasterTimer::CatchUp() {
    if (m_timer) {
        return;
    }
    const kv::platform::TimePoint now = kv::platform::Clock().Now();
    // An expiry may arm a wait that is due before now as well (an owner that slept through
    // the line's idle pacing): each is applied in turn, counted from its predecessor's due time.
    while (m_due <= now) {
        m_armBase = m_due;
        m_due = kv::platform::TimePoint::max();
        Expire();
        m_armBase.reset();
    }
}

void CHartMasterTimer::Serve() {
    const auto lock = LockUpToDate();
}

kv::platform::TimePoint CHartMasterTimer::TransmitDue() {
    if (m_timer) {
        return kv::platform::TimePoint::min();
    }
    const auto lock = LockUpToDate();
    // Both variants free the line when the wait armed in state 0 expires.
    if (m_state == S::kWaiting && m_due != kv::platform::TimePoint::max()) {
        return m_due;
    }
    return kv::platform::TimePoint::min();
}

kv::platform::TimePoint CHartMasterTimer::NextDue() const {
    std::lock_guard guard(m_mutex);
    return m_due;
}

void CHartMasterTimer::OnExpiry(std::uint64_t armGeneration) {
    std::lock_guard guard(m_mutex);
    // An expiry that raced with a later arming or a cancel is not the wait now meant.
    if (armGeneration != m_armGeneration) {
        return;
    }
    Expire();
}

void CHartMasterTimer::Expire() {
    const bool replyWait = m_state == S::kTransmitting;
    Apply(E::kExpired);
    // The IO loop learns that its reply will not come from the state it finds now.
    if (replyWait && m_ioWake) {
        m_ioWake();
    }
}

void CHartMasterTimer::Apply(int event) {
    if (m_variant == Variant::Direct) {
        ApplyDirect(event);
    } else {
        ApplyMultiplexer(event);
    }
}

void CHartMasterTimer::ApplyDirect(int event) {
    switch (m_state) {
        case S::kWaiting:
            DirectWaiting(event);
            break;
        case S::kLineFree:
            DirectLineFree(event);
            break;
        default:
            DirectTransmitting(event);
            break;
    }
}

void CHartMasterTimer::ApplyMultiplexer(int event) {
    switch (m_state) {
        case S::kWaiting:
            MuxWaiting(event);
            break;
        case S::kLineFree:
            MuxLineFree(event);
            break;
        default:
            MuxTransmitting(event);
            break;
    }
}

void CHartMasterTimer::OfferLineAfterOtherMaster() {
    // Behind a burst device the line is not offered at once: the next burst frame comes first.
    if (m_burst) {
        Arm(m_rt1);
        m_state = S::kWaiting;
    } else {
        Arm(kLineOfferWindow);
        m_state = S::kLineFree;
    }
    m_busy = false;
}

void CHartMasterTimer::DirectWaiting(int event) {
    switch (event) {
        case E::kExpired:
            m_burst = false;
            Arm(kLineOfferWindow);
            Wake();
            m_state = S::kLineFree;
            break;
        case E::kOwnBurstFrame:
            Arm(2 * m_rt1);
            m_busy = false;
            break;
        case E::kReadFailed:
        case E::kChecksumError:
            m_busy = false;
            break;
        case E::kRequestSeen:
            if (!m_busy) {
                Arm(2 * m_rt1);
            }
            m_busy = true;
            break;
        case E::kOtherMasterFrame:
            if (!m_burst) {
                Wake();
            }
            OfferLineAfterOtherMaster();
            break;
        case E::kOtherBurstFrame:
            Arm(kLineOfferWindow);
            Wake();
            m_busy = false;
            m_state = S::kLineFree;
            break;
        case E::kOtherMasterRequest:
            Arm(3 * m_rt1);
            break;
        case E::kOwnReplyStarted:
        case E::kOtherReplyStarted:
            if (!m_busy && m_burst) {
                Arm(2 * m_rt1);
                m_busy = true;
            }
            break;
        default:
            break;
    }
}

void CHartMasterTimer::DirectLineFree(int event) {
    switch (event) {
        case E::kExpired:
            Arm(2 * m_rt1);
            m_state = S::kWaiting;
            break;
        case E::kRequestSeen:
            Arm(3 * m_rt1);
            m_busy = true;
            m_state = S::kWaiting;
            break;
        case E::kOtherMasterFrame:
            OfferLineAfterOtherMaster();
            break;
        case E::kWantToTransmit:
            GrantTransmission();
            break;
        default:
            break;
    }
}

void CHartMasterTimer::DirectTransmitting(int event) {
    switch (event) {
        case E::kExpired:
            if (m_armed) {
                Arm(m_burst ? m_rt1 : m_rt1 - kMissedReplyShortening);
                m_busy = false;
                m_state = S::kWaiting;
            }
            break;
        case E::kReplyReceived:
            Arm(m_burst ? 2 * m_rt1 : kAfterReplyGap);
            m_busy = false;
            m_state = S::kWaiting;
            break;
        case E::kReadFailed:
        case E::kChecksumError:
        case E::kRequestSeen:
        case E::kWriteFailed:
        case E::kOtherMasterFrame:
            Arm(m_rt1);
            m_busy = false;
            m_state = S::kWaiting;
            break;
        case E::kWritten:
            Arm(m_slaveTimeOut);
            m_responseTimer = true;
            break;
        case E::kOwnReplyStarted:
            if (m_responseTimer) {
                Arm(kReplyCompletion);
            }
            m_responseTimer = false;
            m_busy = true;
            break;
        default:
            break;
    }
}

void CHartMasterTimer::MuxWaiting(int event) {
    switch (event) {
        case E::kExpired:
            m_burst = false;
            Cancel();
            m_armed = false;
            Wake();
            m_state = S::kLineFree;
            break;
        case E::kReadFailed:
        case E::kChecksumError:
            m_busy = false;
            break;
        default:
            break;
    }
}

void CHartMasterTimer::MuxLineFree(int event) {
    switch (event) {
        case E::kExpired:
            m_armed = false;
            break;
        case E::kWantToTransmit:
            GrantTransmission();
            break;
        default:
            break;
    }
}

void CHartMasterTimer::MuxTransmitting(int event) {
    switch (event) {
        case E::kExpired:
            if (m_armed) {
                m_armed = false;
                m_busy = false;
                m_state = S::kLineFree;
            }
            break;
        case E::kReplyReceived:
            Cancel();
            m_busy = false;
            m_state = S::kLineFree;
            break;
        case E::kReadFailed:
        case E::kChecksumError:
        case E::kWriteFailed:
            m_busy = false;
            m_state = S::kLineFree;
            break;
        case E::kWritten:
            Cancel();
            Arm(kMuxReplyWait);
            m_responseTimer = true;
            break;
        case E::kOwnReplyStarted:
            if (m_responseTimer) {
                Cancel();
                Arm(kReplyCompletion);
            }
            m_responseTimer = false;
            m_busy = true;
            break;
        case E::kDelayedResponseInitiated:
        case E::kDelayedResponseInitiatedType5:
            RetryAfterDelayedResponse(m_fdmRsp21Delay);
            break;
        case E::kDelayedResponseRunning:
            RetryAfterDelayedResponse(kDelayedResponseRunningWait);
            break;
        default:
            break;
    }
}

void CHartMasterTimer::GrantTransmission() {
    // A late expiry of the wait that just ended must not end the exchange.
    Cancel();
    m_armed = false;
    m_state = S::kTransmitting;
}

void CHartMasterTimer::RetryAfterDelayedResponse(Units wait) {
    // The request stays queued; the expiry of this wait re-opens the line for it.
    Cancel();
    Arm(wait);
    m_busy = false;
    m_state = S::kWaiting;
}

void CHartMasterTimer::Arm(Units wait) {
    const std::uint64_t generation = ++m_armGeneration;
    m_armed = true;
    ++m_armCount;
    m_lastArm = wait;
    if (m_timer) {
        m_timer->Arm(wait, [this, generation] { OnExpiry(generation); });
    } else {
        m_due = m_armBase.value_or(kv::platform::Clock().Now()) + wait;
    }
}

void CHartMasterTimer::Cancel() {
    ++m_armGeneration;
    if (m_timer) {
        m_timer->Cancel();
    } else {
        m_due = kv::platform::TimePoint::max();
    }
}

void CHartMasterTimer::Wake() {
    if (m_wake) {
        m_wake->Set();
    }
    if (m_ioWake) {
        m_ioWake();
    }
}

void CHartMasterTimer::SetWakeEvent(kv::platform::Event* wake) {
    std::lock_guard guard(m_mutex);
    m_wake = wake;
}

void CHartMasterTimer::SetIoWake(std::function<void()> wake) {
    std::lock_guard guard(m_mutex);
    m_ioWake = std::move(wake);
}

void CHartMasterTimer::SetPrimary(bool primary) {
    const auto lock = LockUpToDate();
    m_primary = primary;
    m_rt1 = primary ? kRt1Primary : kRt1Secondary;
}

void CHartMasterTimer::SetBurst(bool burst) {
    const auto lock = LockUpToDate();
    m_burst = burst;
}

void CHartMasterTimer::SetSlaveTimeOut(Units slaveTimeOut) {
    const auto lock = LockUpToDate();
    m_slaveTimeOut = slaveTimeOut;
}

void CHartMasterTimer::SetFdmRsp21Delay(Units delay) {
    const auto lock = LockUpToDate();
    m_fdmRsp21Delay = delay;
}

CHartMasterTimer::Snapshot CHartMasterTimer::Inspect() {
    const auto lock = LockUpToDate();
    Snapshot s;
    s.state = m_state;
    s.armed = m_armed;
    s.busy = m_busy;
    s.responseTimer = m_responseTimer;
    s.burst = m_burst;
    s.primary = m_primary;
    s.rt1 = m_rt1;
    s.armCount = m_armCount;
    s.lastArm = m_lastArm;
    s.timerPending = m_timer ? m_timer->IsArmed() : m_due != kv::platform::TimePoint::max();
    return s;
}
