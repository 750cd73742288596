#include "server/CKVHartIO.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Timers.h"
#include "line/CHartMasterTimer.h"
#include "opc/HartServerTransport.h"
#include "opc/OpcTransport.h"
#include "outside/OutsideCallers.h"
#include "prm/PrmTransport.h"
#include "server/CSpacedLock.h"
#include "server/HartStatusText.h"
#include "transports/HartIpSession.h"

namespace {

using kv::hartio::kErrorCaption;

using kv::platform::Units100us;

// The OPC, PRM and HART-server transports work through outside libraries with no descriptor to
// wait on: the loop looks at them (and at a line pass with no port to watch) this often.
constexpr std::uint32_t kOutsideTransportPassMs = 20;
// A descriptor that reported a hang-up or an error is looked at again after this pause (a
// hung-up port stays "ready" for poll and would otherwise keep the loop spinning).
constexpr std::uint32_t kFailedDescriptorPauseMs = 20;
// The switcher's poll of the loop's acknowledgement.
constexpr std::uint32_t kPausePollMs = 50;
// A new object keeps the first spaced operation of the process this far off.
constexpr Units100us kInitialSpacing{700};
// The due times of the spacing guard that the HART-server transport uses.
constexpr Units100us kSpacingImmediate{0};
constexpr Units100us kSpacingLong{9000};

constexpr char kCouldNotStart[] = "Could not start IO threads";
constexpr char kCouldNotKill[] = "Could not kill threads.";

// The server whose IO thread this is (none on other threads): a master-timer expiry that the IO
// thread applies itself needs no wake-up, only one more pass.
thread_local const CKVHartIO* t_ioThreadOf = nullptr;

}  // namespace

CKVHartIO::CKVHartIO() : m_exit([](int code) { std::_Exit(code); }) {
    // The internal block carries the raw frames built with BuildCommand.
    m_internalBlock.m_InUse = 1;
    m_hartIp = std::make_unique<kv::hartio::HartIpSession>();
    m_opc = std::make_unique<kv::hartio::OpcTransport>(*this);
    m_hartServer = std::make_unique<kv::hartio::HartServerTransport>(*this);
    m_prm = std::make_unique<kv::hartio::PrmTransport>(*this);
    m_outside = std::make_unique<kv::hartio::OutsideCallers>(*this);
    CSpacedLock::ProcessTimer().Set(kInitialSpacing);
}

CKVHartIO::~CKVHartIO() {
    // The final release stopped the thread already; an object destroyed otherwise waits here.
    m_ioThread.request_stop();
    m_ioWait.Wake();
    if (m_ioThread.joinable()) {
        m_ioThread.join();
    }
    DeleteMasterTimer();
}

void CKVHartIO::OnFinalRelease() {
    if (!StopIoThread()) {
        if (m_messageWindow != 0) {
            kv::platform::GetNotifier().MessageBox(kCouldNotKill, kErrorCaption, MB_OK,
                                                   m_messageWindow);
        }
        AbandonTransports();
        m_exit(kStuckThreadExitCode);
        // Only an exit function installed by a test comes back; the destructor then waits for
        // the thread, so the object never goes while its thread still uses it.
    }
    delete this;
}

void CKVHartIO::SetExitFunction(ExitFunction exitFunction) {
    m_exit = std::move(exitFunction);
}

HRESULT CKVHartIO::Initialize() {
    // The multimedia timer resolution of the original has no counterpart: the platform clock is
    // monotonic and its waits are not rounded to a timer period.
    std::lock_guard guard(m_initMutex);
    if (m_ioThread.joinable()) {
        return S_OK;
    }
    m_spacingImmediate = kSpacingImmediate;
    m_spacingLong = kSpacingLong;
    try {
        m_ioEnded.Reset();
        m_ioThread = std::jthread([this](std::stop_token stop) { IoThread(stop); });
    } catch (const std::system_error& e) {
        m_ioEnded.Set();
        kv::platform::DebugOutput(std::string("KvHartComm: IO thread not started: ") + e.what());
        if (m_messageWindow != 0) {
            kv::platform::GetNotifier().MessageBox(kCouldNotStart, kErrorCaption, MB_OK,
                                                   m_messageWindow);
        }
    }
    return S_OK;
}

void CKVHartIO::IoThread(std::stop_token stop) {
    t_ioThreadOf = this;
    m_ioRunning = 1;
    try {
        m_prm->OnIoThreadStart();
        IoLoop(stop);
    } catch (const std::exception& e) {
        // The thread ends quietly for the user; the reason goes to the debug output.
        kv::platform::DebugOutput(std::string("KvHartComm: IO thread ended: ") + e.what());
    } catch (...) {
        kv::platform::DebugOutput("KvHartComm: IO thread ended by an unknown exception");
    }
    m_ioRunning = 0;
    EndPortPoll();
    ShutDownTransports();
    m_ioEnded.Set();
}

void CKVHartIO::IoLoop(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        if (m_pauseRequest != 0) {
            // Parked for a mode switch: no line work until the request is withdrawn (which
            // wakes the loop).
            m_pauseAck = 1;
            IdleSleep();
            continue;
        }
        m_pauseAck = 0;
        if (!PrepareLinePass()) {
            continue;
        }
        if (m_modes.hartIp) {
            PrepareHartIpPass();
        }
        if (m_modes.opc && !m_opc->PreparePass()) {
            continue;
        }
        if (m_modes.hartServer) {
            m_hartServer->ConnectHARTServer();
        }
        if (m_modes.prm) {
            m_prm->PreparePass();
        }
        WaitForLineWork();
        if (stop.stop_requested()) {
            break;
        }
        if (m_modes.hartIp) {
            SendIp();
        } else if (m_modes.opc) {
            m_opc->Exchange();
        } else if (m_modes.hartServer) {
            m_hartServer->Exchange();
        } else if (m_modes.prm) {
            m_prm->Exchange();
        } else {
            RunLineSteps();
        }
    }
}

void CKVHartIO::ShutDownTransports() {
    m_outside->OnIoLoopEnd();
    m_prm->Close();
    CloseHartIpSession();
    m_opc->Close();
    m_hartServer->CleanUpHARTServer();
}

void CKVHartIO::IdleSleep() {
    // Whatever ends the rest wakes the loop: a stop, a pause or its end, an opened port, a
    // request, the end of a failure box.
    if (m_ioWait.Wait({}, kv::platform::TimePoint::max()).woken) {
        m_passDue = true;
    }
}

void CKVHartIO::WaitForLineWork() {
    std::array<int, 1> descriptors{-1};
    // The master timer has no thread of its own: the loop sleeps until its next due time while
    // the line has work, and applies what fell due when it wakes.
    std::shared_ptr<CHartMasterTimer> timer;
    kv::platform::TimePoint deadline = kv::platform::TimePoint::max();
    kv::platform::TimePoint quietUntil = kv::platform::TimePoint::min();
    if (m_modes.hartIp) {
        // While a request is under way its exchange reads the socket; the loop only keeps the
        // session.
        descriptors[0] = LineWorkUnderWay() ? -1 : m_hartIp->Descriptor();
        deadline = HartIpDeadline();
    } else if (m_modes.opc || m_modes.hartServer || m_modes.prm) {
        deadline = kv::platform::DeadlineAfter(kOutsideTransportPassMs);
    } else {
        descriptors[0] = LineDescriptor(deadline, quietUntil);
        // A pass let through with no port to watch (closed meanwhile) looks again like the
        // transports that have no descriptor.
        if (descriptors[0] < 0) {
            deadline = kv::platform::DeadlineAfter(kOutsideTransportPassMs);
        }
        timer = MasterTimer();
        if (timer && LineWorkUnderWay()) {
            deadline = std::min(deadline, timer->NextDue());
        }
    }
    if (m_descriptorFailed) {
        descriptors[0] = -1;
        deadline = std::min(deadline, kv::platform::DeadlineAfter(kFailedDescriptorPauseMs));
    }
    if (std::exchange(m_passDue, false)) {
        deadline = kv::platform::Clock().Now();
    }
    const kv::hartio::IoWait::Result woke = m_ioWait.Wait(descriptors, deadline, quietUntil);
    EndPortPoll();
    if (timer) {
        timer->Serve();
        // What it freed or ended is taken up by the line steps of this very pass.
        m_passDue = false;
    }
    m_descriptorFailed = woke.failed != 0;
    if (m_modes.hartIp && woke.readable != 0 && !LineWorkUnderWay()) {
        // No request is under way: a datagram now is a late answer to an earlier one.
        m_hartIp->DropStray();
    }
}

bool CKVHartIO::LineWorkUnderWay() const {
    return m_line.queued != 0 || m_line.writing != 0 || m_line.awaiting != 0;
}

void CKVHartIO::WakeForMasterTimer() {
    // An idle line needs nothing from the timer; a request being written counts as under way,
    // so that the end of its reply wait is not missed before it is marked as awaiting.
    if (!LineWorkUnderWay()) {
        return;
    }
    if (t_ioThreadOf == this) {
        // Applied by the IO thread itself, perhaps after its write step: the next wait only
        // looks at what is ready.
        m_passDue = true;
    } else {
        m_ioWait.Wake();
    }
}

bool CKVHartIO::StopIoThread() {
    if (!m_ioThread.joinable()) {
        return true;
    }
    m_ioThread.request_stop();
    m_ioWait.Wake();
    if (!m_ioEnded.Wait(kStopLimitMs)) {
        return false;
    }
    m_ioThread.join();
    return true;
}

bool CKVHartIO::WaitWhileEqual(const std::atomic<std::int32_t>& flag, std::int32_t value,
                               std::uint32_t limitMs) {
    const std::uint32_t start = kv::platform::GetTickCount();
    while (flag == value) {
        if (kv::platform::GetTickCount() - start >= limitMs) {
            return false;
        }
        kv::platform::Sleep(kPausePollMs);
    }
    return true;
}

bool CKVHartIO::PauseIoThread() {
    m_pauseRequest = 1;
    // Parks the loop now rather than after its wait.
    m_ioWait.Wake();
    if (!WaitWhileEqual(m_pauseAck, 0, kPauseLimitMs)) {
        m_pauseRequest = 0;
        return false;
    }
    return true;
}

bool CKVHartIO::ResumeIoThread(std::uint32_t limitMs) {
    m_pauseRequest = 0;
    m_ioWait.Wake();
    return WaitWhileEqual(m_pauseAck, 1, limitMs);
}

void CKVHartIO::EnsureMasterTimer() {
    std::lock_guard guard(m_timerMutex);
    if (m_masterTimer) {
        return;
    }
    m_masterTimer = NewMasterTimer(m_address.mux);
    m_masterTimer->SetPrimary(m_address.primaryMaster);
}

std::shared_ptr<CHartMasterTimer> CKVHartIO::NewMasterTimer(bool muxOn) {
    // Its expiries are served by the IO loop (WaitForLineWork), not by a thread of its own.
    constexpr auto kDrive = CHartMasterTimer::Drive::Caller;
    auto timer =
        muxOn ? std::make_shared<CHartMasterTimer>(CHartMasterTimer::Variant::Multiplexer,
                                                   m_link.fdmRsp21Delay, kDrive)
              : std::make_shared<CHartMasterTimer>(CHartMasterTimer::Variant::Direct,
                                                   m_link.slaveTimeOut, kDrive);
    // Every timer that serves the line wakes the IO loop when it frees the line or ends a reply
    // wait: the loop sleeps until then, even for a timer swapped in under an open port.
    timer->SetIoWake([this] { WakeForMasterTimer(); });
    return timer;
}

void CKVHartIO::DeleteMasterTimer() {
    std::shared_ptr<CHartMasterTimer> old;
    {
        std::lock_guard guard(m_timerMutex);
        old = std::move(m_masterTimer);
    }
    // Destroyed outside the lock: its destructor waits for a running expiry.
}

std::shared_ptr<CHartMasterTimer> CKVHartIO::MasterTimer() const {
    std::lock_guard guard(m_timerMutex);
    return m_masterTimer;
}

void CKVHartIO::ReplaceMasterTimerForMux(bool muxOn) {
    std::shared_ptr<CHartMasterTimer> old;
    {
        std::lock_guard guard(m_timerMutex);
        if (!m_masterTimer) {
            return;
        }
        old = std::move(m_masterTimer);
        // The new timer has primary timing until the port is set up again.
        m_masterTimer = NewMasterTimer(muxOn);
    }
}

HRESULT CKVHartIO::SetMessageWindow(std::uintptr_t hWnd, std::uintptr_t hWndMain) {
    m_messageWindow = hWnd;
    m_mainWindow = hWndMain;
    return S_OK;
}

HRESULT CKVHartIO::GetRetryCount(int* retryCount) {
    if (!retryCount) {
        return E_POINTER;
    }
    *retryCount = m_link.retryCount;
    return S_OK;
}

HRESULT CKVHartIO::SetFDMRsp21Delay(int time) {
    m_link.fdmRsp21Delay = Units100us{time};
    if (auto timer = MasterTimer();
        timer && timer->GetVariant() == CHartMasterTimer::Variant::Multiplexer) {
        timer->SetFdmRsp21Delay(m_link.fdmRsp21Delay);
    }
    return S_OK;
}

HRESULT CKVHartIO::SetSlaveTimeOut(int slaveTimeOut) {
    m_link.slaveTimeOut = Units100us{slaveTimeOut};
    if (auto timer = MasterTimer();
        timer && timer->GetVariant() == CHartMasterTimer::Variant::Direct) {
        timer->SetSlaveTimeOut(m_link.slaveTimeOut);
    }
    return S_OK;
}

HRESULT CKVHartIO::SetEventLog(std::int32_t bOn) {
    m_log.SetEnabled(bOn != 0);
    // An open HART-IP session logs from its next message on.
    m_hartIp->SetLogSwitch(bOn != 0);
    return S_OK;
}

HRESULT CKVHartIO::SetEventLogFolder(const std::string& folder) {
    kv::hartio::EventLog::SetFolder(folder);
    return S_OK;
}

extern "C" HRESULT KvCreateHartIO(IKVHartIO** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        *out = new CKVHartIO();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::system_error& e) {
        // No eventfd for the IO thread's wake-up: the object cannot work.
        kv::platform::DebugOutput(std::string("KvHartComm: server not made: ") + e.what());
        return E_FAIL;
    }
    return S_OK;
}
