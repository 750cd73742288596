// The serial link of the server object: opening and closing the port, and the IO thread's work
// on it. The IO loop sleeps until the port has bytes (while a frame is under way, all the bytes
// it still needs before anything new can be found in it), a request or the master timer wakes it,
// then runs the write step (when a request is queued and the master timer grants the line) and
// the read step (collect bytes, test for a complete frame, hand the awaited reply to the waiting
// caller, record everything else the line carries).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "line/CHartMasterTimer.h"
#include "line/ComPortPath.h"
#include "line/LineTiming.h"
#include "line/ReplyMatch.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/FrameDump.h"
#include "server/HartStatusText.h"
#include "server/PortLock.h"

namespace {

using kv::hartio::kStatusAnswered;
using kv::hartio::kStatusChecksum;
using kv::hartio::kStatusFrameError;
using kv::hartio::kStatusNoReply;
using kv::hartio::kStatusPending;

using kv::hartio::FrameFacts;
using kv::hartio::FrameKind;
using kv::hartio::FrameTestResult;
using kv::hartio::LineControl;
using kv::hartio::LineLoss;
using kv::hartio::LineState;
using kv::hartio::PortLock;
using kv::hartio::SerialPort;
using E = MasterTimerEvent;

// A listening read (ReadHartC) takes what the line carries for this long before it ends.
constexpr std::uint32_t kListeningReadMs = 20;
// Written once after opening: wakes a modem that waits for its first character.
constexpr std::uint8_t kWakeByte = 0xFF;

// A gateway answers a request for a slow sub-device with these first, then with the answer.
constexpr std::uint8_t kDelayedResponseInitiated = 33;
constexpr std::uint8_t kDelayedResponseRunning = 34;
// This multiplexer type has its own event for an initiated delayed response.
constexpr int kMuxTypeOwnDelayedEvent = 5;
// What IsBurstMode gives for a device seen in burst mode before any of its burst frames.
constexpr std::uint8_t kBurstCommandUnknown = 1;

constexpr char kReceivedHead[] = "Received cmd=%d  type %d:";
constexpr char kTimeoutHead[] = "Timeout Received cmd=%d  type %d:";
constexpr char kWrongCommand[] = "Received wrong command number.  Expected=%d, Received=%d\n";

std::string Format(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

void CKVHartIO::SetLineControl(std::shared_ptr<LineControl> control) {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    // An open port goes with its old control; the next opening uses the new one.
    ClosePort();
    m_line.lineControl = std::move(control);
    m_line.port.reset();
}

kv::hartio::RtsMode CKVHartIO::RtsModeNow() const {
    if (m_address.mux) {
        return kv::hartio::RtsMode::Off;
    }
    return m_link.ispHart ? kv::hartio::RtsMode::On : kv::hartio::RtsMode::Toggle;
}

bool CKVHartIO::LineLost() const {
    // Only a port the server has opened can be lost; with none ever opened there is no line.
    return !OtherTransportActive() && m_line.port && m_line.loss != LineLoss::kNone;
}

std::string CKVHartIO::LineLossText() const {
    if (!LineLost()) {
        return {};
    }
    const char* cause = nullptr;
    switch (m_line.loss.load()) {
        case LineLoss::kPortClosed:
            cause = "the port was closed";
            break;
        case LineLoss::kNoAnswer:
            cause = "no answer from the device";
            break;
        case LineLoss::kNone:
            return {};
    }
    return "COM" + std::to_string(m_link.comPort) + " (" +
           kv::hartio::ComPortPath(m_link.comPort) + "): " + cause;
}

bool CKVHartIO::OtherTransportActive() const {
    return m_modes.opc || m_modes.prm || m_modes.hartServer || m_modes.hartIp;
}

void CKVHartIO::ReopenLineIfLeft() {
    // The boot loader leaves the port without HART framing; a failed write closes a port that
    // was open (one never opened stays the program's to open).
    // A port found gone (a modem pulled out) is still open until closed: it is opened again.
    const bool unframed = !m_link.hartFraming && !m_modes.hartServer;
    bool lost = false;
    {
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        lost = m_line.port && (!m_line.portOpen || m_line.port->IsGone()) &&
               !OtherTransportActive();
    }
    if (unframed || lost) {
        m_link.hartFraming = true;
        (void)OpenComPort(m_link.comPort, m_link.baudRate);
    }
}

void CKVHartIO::ClosePort(bool endSettle) {
    m_line.portOpen = false;
    if (endSettle) {
        m_line.settle = 0;
    }
    if (m_line.port) {
        ReleasePolledPort(m_line.port->Descriptor());
        m_line.port->Close();
    }
}

void CKVHartIO::ReleasePolledPort(int fd) {
    if (fd < 0 || m_polledPort != fd) {
        return;
    }
    // The IO thread clears the mark as soon as its wait ends, taking no lock on the way.
    m_ioWait.Wake();
    std::unique_lock lock(m_pollMutex);
    m_pollEnded.wait(lock, [&] { return m_polledPort != fd; });
}

void CKVHartIO::EndPortPoll() {
    {
        std::lock_guard guard(m_pollMutex);
        m_polledPort = -1;
    }
    m_pollEnded.notify_all();
}

SerialPort& CKVHartIO::LinePort() {
    if (!m_line.port) {
        m_line.port = std::make_unique<SerialPort>(
            m_line.lineControl ? m_line.lineControl : kv::hartio::SystemLineControl());
    }
    return *m_line.port;
}

HRESULT CKVHartIO::OpenComPort(std::int32_t nComPort, std::int32_t nBaudRate) {
    // The original goes on without the mutex after waiting in vain; so do we.
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    // A request that waits out a settle meanwhile finds no gap between the closing and this
    // opening's own settle: it waits from now on.
    const bool first = !m_line.openedBefore.exchange(true);
    m_line.settle = LineState::kSettling | kv::platform::GetTickCount();
    ClosePort(false);
    m_link.comPort = nComPort;
    m_link.baudRate = nBaudRate;
    SerialPort& port = LinePort();
    const kv::hartio::PortSettings settings{nBaudRate, m_link.hartFraming, RtsModeNow(),
                                            !m_link.ispHart};
    switch (port.Open(kv::hartio::ComPortPath(nComPort), settings)) {
        case SerialPort::OpenResult::NotOpened:
            m_line.settle = 0;
            DeleteMasterTimer();
            return S_FALSE;
        case SerialPort::OpenResult::SettingsRefused:
            m_line.settle = 0;
            // Left open, as the caller may still want to close it; the IO loop does not serve it.
            return S_FALSE;
        case SerialPort::OpenResult::Opened:
            break;
    }
    m_link.responseTimeOutMs = kv::hartio::ResponseTimeOutMs(m_link.readSize, nBaudRate);
    port.PurgeBoth();
    port.SetLine(LineControl::Line::Dtr, settings.dtr);
    port.SetLine(LineControl::Line::Rts, settings.rts == kv::hartio::RtsMode::On);
    (void)port.Write(std::span(&kWakeByte, 1));
    // The UART FIFO trigger level of the original has no termios counterpart; the driver's
    // default serves, as a driver that refuses the setting did there.
    if (auto timer = MasterTimer()) {
        m_line.settle = 0;
        // A timer swapped in by Mux wakes the IO loop and times as our master role from here.
        timer->SetIoWake([this] { WakeForMasterTimer(); });
        timer->SetPrimary(m_address.primaryMaster);
    } else {
        EnsureMasterTimer();
        // The first request waits out the modem's settle time (WaitForModemSettle); only the
        // start-up's opening lets that wait give the caller's window its events, never a
        // reopening in the middle of a procedure.
        m_line.settle = LineState::kSettling | (first ? LineState::kSettlePumps : 0) |
                        kv::platform::GetTickCount();
    }
    m_line.portOpen = true;
    // The loop rests while no port is open: it serves this one from now on.
    m_ioWait.Wake();
    return S_OK;
}

void CKVHartIO::WaitForModemSettle() {
    constexpr std::uint32_t kSettle = LineState::kModemSettleMs;
    // Waited out in short steps, giving the caller's window its events when it yields control.
    constexpr std::uint32_t kSettleStepMs = 25;
    for (;;) {
        std::uint64_t settle = m_line.settle.load();
        if ((settle & LineState::kSettling) == 0) {
            return;
        }
        const auto openedTick = static_cast<std::uint32_t>(settle);
        const std::uint32_t since = kv::platform::GetTickCount() - openedTick;
        if (since >= kSettle) {
            // Ends this settle only: one a reopening started meanwhile is waited out in turn.
            (void)m_line.settle.compare_exchange_strong(settle, 0);
            continue;
        }
        if ((settle & LineState::kSettlePumps) != 0 && m_link.yieldControl) {
            kv::platform::GetNotifier().PumpEvents();
        }
        kv::platform::Sleep(std::min(kSettle - since, kSettleStepMs));
    }
}

HRESULT CKVHartIO::CloseComPort() {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    ClosePort();
    DeleteMasterTimer();
    return S_OK;
}

void CKVHartIO::AbandonTransports() {
    // The IO thread is stuck and the process is about to end: no lock, only the port.
    if (m_line.port) {
        m_line.port->Close();
    }
}

bool CKVHartIO::PrepareLinePass() {
    // While a failure box is up or nothing is open the loop rests until woken.
    if (m_requests.pauseOnError != 0) {
        IdleSleep();
        return false;
    }
    if (!m_line.portOpen && !OtherTransportActive()) {
        IdleSleep();
        return false;
    }
    return true;
}

int CKVHartIO::LineDescriptor(kv::platform::TimePoint& deadline,
                              kv::platform::TimePoint& quietUntil) {
    // No wait for the mutex: whoever holds it (a request being queued, a port being opened,
    // which may sleep on the clock meanwhile) wakes the loop or is done within the short pass
    // the loop then takes instead. Waiting here would keep the loop from its poll, and a test
    // clock that moves only while the loop polls from moving at all.
    PortLock lock(m_portMutex, 0);
    if (!lock.Held() || !m_line.portOpen || !m_line.port) {
        return -1;
    }
    m_polledPort = m_line.port->Descriptor();
    // Under the mutex: callers change the framing and the response time-out under it.
    deadline = LineDeadline();
    // The loop sleeps while the rest of a frame under way cannot have come, and then the port
    // wakes it once that rest is there, not for each of its characters.
    std::size_t wanted = 1;
    if (const auto rest = FrameRestNow()) {
        wanted = rest->bytes;
        deadline = std::min(deadline, rest->until);
        quietUntil = std::min(rest->arrived, rest->until);
    }
    m_line.port->SetReadMinimum(wanted);
    return m_polledPort;
}

std::optional<CKVHartIO::FrameRest> CKVHartIO::FrameRestNow() const {
    if (!m_link.hartFraming || m_line.receiveFill == 0 ||
        m_line.receiveFill >= m_line.receive.size()) {
        return std::nullopt;
    }
    const std::uint32_t elapsed = kv::platform::GetTickCount() - m_line.firstByteTick;
    if (elapsed >= m_link.responseTimeOutMs) {
        return std::nullopt;
    }
    // What came so far may still be the echo of the request, or only look like its start (the
    // preambles): the echo is a frame too, so the bytes a frame still needs are never more
    // than either of them carries.
    FrameRest rest;
    rest.bytes =
        kv::hartio::FrameBytesMissing(std::span(m_line.receive).first(m_line.receiveFill));
    // Never more than would fill the read size, which ends the frame by itself.
    const std::size_t limit =
        std::min(m_line.receive.size(), static_cast<std::size_t>(std::max(m_link.readSize, 1)));
    if (m_line.receiveFill >= limit) {
        return std::nullopt;
    }
    rest.bytes = std::min(rest.bytes, limit - m_line.receiveFill);
    rest.until = kv::platform::DeadlineAfter(m_link.responseTimeOutMs - elapsed);
    if (m_link.baudRate > 0) {
        // Rounded down: the quiet stretch never outlasts the characters.
        const std::int64_t micro = static_cast<std::int64_t>(rest.bytes) *
                                   kv::hartio::kCharacterBitsMilli * 1000 / m_link.baudRate;
        rest.arrived = kv::platform::DeadlineAfter(std::chrono::microseconds{micro});
    }
    return rest;
}

kv::platform::TimePoint CKVHartIO::LineDeadline() const {
    // A HART frame is ended by new bytes or, when awaited, by the master timer's reply wait
    // (which wakes the loop); a listening read ends after its own time; only a boot-loader
    // answer under way has a time-out of its own.
    if (m_link.hartFraming && m_line.awaiting != 0 && m_line.transmitLength == 0) {
        const std::uint32_t open = kv::platform::GetTickCount() - m_line.queuedTick;
        if (open <= kListeningReadMs) {
            return kv::platform::DeadlineAfter(kListeningReadMs + 1 - open);
        }
    }
    if (m_link.hartFraming || m_line.awaiting == 0 || m_line.receiveFill == 0) {
        return kv::platform::TimePoint::max();
    }
    const std::uint32_t elapsed = kv::platform::GetTickCount() - m_line.firstByteTick;
    const std::uint32_t limit = m_link.responseTimeOutMs + 1;
    return kv::platform::DeadlineAfter(elapsed >= limit ? 0u : limit - elapsed);
}

void CKVHartIO::RunLineSteps() {
    // Both steps do nothing without an open port. Looked at before the mutex: a caller that
    // closed the port (which wakes the loop) may be opening it again under the mutex, sleeping
    // out the modem's settle time meanwhile.
    if (!m_line.portOpen) {
        return;
    }
    {
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        if (lock.Held() && m_line.awaiting == 0 && m_line.queued != 0) {
            WriteFrame();
        }
    }
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    if (lock.Held()) {
        ReadFrame();
    }
}

void CKVHartIO::LogFrame(std::string_view head, std::span<const std::uint8_t> bytes, bool secret) {
    // Frame dumps may carry what a device-specific command keeps secret: they are made only
    // for the event log a user switched on, never for the always-on debug output alone.
    if (m_log.IsEnabled()) {
        LogEvent(kv::hartio::FormatFrameDump(head, bytes, secret));
    }
}

void CKVHartIO::LogFrame(const char* format, int command, int kind,
                         std::span<const std::uint8_t> bytes, bool secret) {
    if (m_log.IsEnabled()) {
        LogFrame(Format(format, command, kind), bytes, secret);
    }
}

void CKVHartIO::WriteFrame() {
    if (m_requests.pauseOnError != 0 || !m_line.portOpen) {
        return;
    }
    const auto timer = MasterTimer();
    if (!timer || timer->OnEvent(E::kWantToTransmit) != MasterTimerState::kTransmitting) {
        return;  // still queued: the timer wakes the loop when the line is free
    }
    m_line.writing = 1;
    m_line.queued = 0;
    SerialPort& port = *m_line.port;
    port.PurgeBoth();
    // What was collected before this request cannot be part of its reply.
    m_line.receiveFill = 0;
    const auto frame = std::span(m_line.transmit).first(m_line.transmitLength);
    if (!port.Write(frame)) {
        OnLineGone(true);
        timer->OnEvent(E::kWriteFailed);
        return;
    }
    // A modem that hears its own transmission hands the request back before the reply. The
    // receive queue is not purged for it: a device that answers at once has its reply there
    // already. The read step drops the echo, and only the echo.
    m_line.echoLength = frame.size();
    ++m_line.framesWritten;
    m_line.firstByteTick = kv::platform::GetTickCount();
    // The reply wait runs before anyone can see the request as awaiting its reply.
    timer->OnEvent(E::kWritten);
    m_line.awaiting = 1;
    m_line.writing = 0;
    LogFrame("Write:", frame, m_line.transmitSecret);
}

void CKVHartIO::ReadFrame() {
    if (OtherTransportActive() || !m_line.portOpen) {
        return;
    }
    const std::uint32_t now = kv::platform::GetTickCount();
    if (m_line.receiveFill == 0) {
        m_line.firstByteTick = now;
    }
    // Never more than the buffer has room for, whatever the read size says.
    const std::size_t room = std::min(m_line.receive.size() - m_line.receiveFill,
                                      static_cast<std::size_t>(std::max(m_link.readSize, 0)));
    const std::ptrdiff_t got =
        m_line.port->Read(std::span(m_line.receive).subspan(m_line.receiveFill, room));
    if (got < 0) {
        OnReadFailed();
        return;
    }
    m_line.receiveFill += static_cast<std::size_t>(got);
    if (got > 0) {
        ++m_line.readsWithBytes;
        m_line.bytesRead += static_cast<std::uint64_t>(got);
    }
    if (!m_link.hartFraming) {
        if (m_line.awaiting == 0 || m_line.receiveFill == 0 || DropEcho()) {
            TakeFlashReply(now);
        }
        return;
    }
    const auto timer = MasterTimer();
    // A listening read wrote nothing, so the master timer never waits for its reply.
    const bool listening =
        m_line.transmitLength == 0 && now - m_line.queuedTick <= kListeningReadMs;
    if (m_line.awaiting != 0 && timer &&
        timer->Inspect().state != MasterTimerState::kTransmitting && !listening) {
        OnReplyMissed();
        return;
    }
    // A full buffer is looked at again even without new bytes, so it is ended, never stuck.
    if (m_line.receiveFill == 0 || (got == 0 && room > 0)) {
        return;
    }
    if (m_line.awaiting != 0 && !DropEcho()) {
        return;  // what came so far may still be the echo
    }
    switch (CheckEndOfFrame(now)) {
        case EndOfFrame::Complete:
            OnFrameComplete();
            break;
        case EndOfFrame::Failed:
            OnFrameFailed();
            break;
        case EndOfFrame::NotYet:
            break;
    }
}

bool CKVHartIO::DropEcho() {
    if (m_line.echoLength == 0) {
        return true;
    }
    const auto sent = std::span(m_line.transmit).first(m_line.echoLength);
    const std::size_t compared = std::min(m_line.receiveFill, sent.size());
    const auto received = m_line.receive.begin();
    if (!std::equal(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(compared),
                    received)) {
        m_line.echoLength = 0;  // no echo: everything received is the device's
        return true;
    }
    if (compared < sent.size()) {
        return false;
    }
    std::copy(received + static_cast<std::ptrdiff_t>(compared),
              received + static_cast<std::ptrdiff_t>(m_line.receiveFill), received);
    m_line.receiveFill -= compared;
    m_line.echoLength = 0;
    return m_line.receiveFill > 0;
}

CKVHartIO::EndOfFrame CKVHartIO::CheckEndOfFrame(std::uint32_t now) {
    const auto received = std::span(m_line.receive).first(m_line.receiveFill);
    if (m_link.hartFraming) {
        const kv::hartio::FrameTestSettings settings{m_address.primaryMaster,
                                                     m_address.muxType == kMuxTypeOwnDelayedEvent,
                                                     m_request.Command()};
        const FrameTestResult result = kv::hartio::TestFrame(received, settings);
        if (const auto timer = MasterTimer()) {
            for (int event : result.Events()) {
                timer->OnEvent(event);
            }
        }
        switch (result.verdict) {
            case FrameTestResult::Verdict::Complete:
                StoreFrameFacts(result.facts);
                if (m_line.offlineKnown) {
                    NoteSuccess();
                }
                return EndOfFrame::Complete;
            case FrameTestResult::Verdict::WrongCommand:
                LogEvent(Format(kWrongCommand, m_request.Command(), result.facts.command));
                m_line.receiveFill = 0;
                return EndOfFrame::NotYet;
            case FrameTestResult::Verdict::ChecksumError:
                // Only the request that awaits a reply owns the block's status.
                if (m_line.awaiting != 0) {
                    kv::hartio::PublishStatus(*m_currentBlock, kStatusChecksum);
                }
                m_line.receiveFill = 0;
                return EndOfFrame::NotYet;
            case FrameTestResult::Verdict::Discard:
                m_line.receiveFill = 0;
                return EndOfFrame::NotYet;
            case FrameTestResult::Verdict::NotYet:
                break;
        }
    }
    const std::size_t limit =
        std::min(m_line.receive.size(), static_cast<std::size_t>(std::max(m_link.readSize, 1)));
    if (m_line.receiveFill >= limit || now - m_line.firstByteTick > m_link.responseTimeOutMs) {
        NoteFailure();
        return EndOfFrame::Failed;
    }
    return EndOfFrame::NotYet;
}

void CKVHartIO::StoreFrameFacts(const FrameFacts& facts) {
    if (const auto timer = MasterTimer()) {
        timer->SetBurst(facts.burst);
    }
    std::lock_guard guard(m_line.factsMutex);
    m_line.lastFrame = facts;
    if (!facts.burst) {
        m_line.burstCommand = 0;
    } else if (!facts.reply) {
        m_line.burstCommand = facts.command;
    } else if (m_line.burstCommand == 0) {
        // A reply from a device in burst mode says that it bursts, not what: until one of its
        // burst frames names the command, it counts as bursting command 1.
        m_line.burstCommand = kBurstCommandUnknown;
    }
    if (facts.burstDeviceId) {
        m_line.burstDeviceId = *facts.burstDeviceId;
    }
}

FrameFacts CKVHartIO::LastFrameFacts() const {
    std::lock_guard guard(m_line.factsMutex);
    return m_line.lastFrame;
}

std::uint8_t CKVHartIO::LastBurstCommand() const {
    std::lock_guard guard(m_line.factsMutex);
    return m_line.burstCommand;
}

std::uint32_t CKVHartIO::LastBurstingDeviceId() const {
    std::lock_guard guard(m_line.factsMutex);
    return m_line.burstDeviceId;
}

void CKVHartIO::OnFrameComplete() {
    const FrameFacts facts = LastFrameFacts();
    const auto bytes = std::span(m_line.receive).first(m_line.receiveFill);
    m_line.readFinished = 1;
    // Only a reply for this master ends the wait; a burst frame or an echo of a request never
    // passes for the answer.
    if (m_line.awaiting != 0 && facts.reply && facts.masterBit == m_address.primaryMaster) {
        if (m_address.mux && !m_address.muxCommand &&
            (facts.firstStatus == kDelayedResponseInitiated ||
             facts.firstStatus == kDelayedResponseRunning)) {
            LogFrame(kReceivedHead, facts.command, m_line.frameKind, bytes, m_line.transmitSecret);
            RequeueDelayedResponse(facts.firstStatus);
            return;
        }
        if (!kv::hartio::AnswersRequest(std::span(m_line.transmit).first(m_line.transmitLength),
                                        bytes)) {
            LogFrame(kReceivedHead, facts.command, FrameKind::kNothing, bytes, false);
            EndWithFrameError();
            return;
        }
        LogFrame(kReceivedHead, facts.command, FrameKind::kAwaitedReply, bytes,
                 m_line.transmitSecret);
        m_reply.Assign(bytes);
        m_line.receiveFill = 0;
        FinishAwaitedReply();
        return;
    }
    // Frames nobody awaits leave the reply buffer alone: the last caller may still read it.
    int kind = FrameKind::kNothing;
    const auto timer = MasterTimer();
    const bool ours = facts.masterBit == m_address.primaryMaster;
    int event = 0;
    if (facts.burst) {
        kind = FrameKind::kBurst;
        event = ours ? E::kOwnBurstFrame : E::kOtherBurstFrame;
    } else if (!ours) {
        kind = facts.ackOrPrimary ? FrameKind::kOtherMasterFrame : FrameKind::kOtherMasterRequest;
        event = facts.ackOrPrimary ? E::kOtherMasterFrame : E::kOtherMasterRequest;
    }
    if (timer && event != 0) {
        timer->OnEvent(event);
    }
    m_line.frameKind = kind;
    LogFrame(kReceivedHead, facts.command, kind, bytes, false);
    m_line.receiveFill = 0;
}

void CKVHartIO::RequeueDelayedResponse(std::uint8_t firstStatus) {
    // The gateway holds the answer: send the same request again once the timer frees the line.
    // The caller keeps waiting.
    kv::hartio::PublishStatus(*m_currentBlock, kStatusPending);
    m_line.queued = 1;
    m_line.awaiting = 0;
    m_line.writing = 0;
    m_line.receiveFill = 0;
    int event = E::kDelayedResponseRunning;
    if (firstStatus == kDelayedResponseInitiated) {
        event = m_address.muxType == kMuxTypeOwnDelayedEvent ? E::kDelayedResponseInitiatedType5
                                                             : E::kDelayedResponseInitiated;
    }
    if (const auto timer = MasterTimer()) {
        timer->OnEvent(event);
    }
}

void CKVHartIO::FinishAwaitedReply() {
    m_line.loss = LineLoss::kNone;
    CmdCtrlBlock& block = *m_currentBlock;
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    if (block.m_InUse == 0) {
        // Table-driven: the reply goes into the bound variables; nothing is left to read.
        (void)CheckCommand(&numberBytes, &error, &status);
        if (error == 0 && !kv::hartio::IsSuccessResponseCode(kv::hartio::ResponseCodeOf(status))) {
            // A busy device (or another failed response code): nothing is unpacked, the status
            // stays 0, and the response word written last tells a polling caller that the
            // exchange is over and the block is its own again.
            kv::hartio::PublishNoOutcome(block, status);
        } else {
            // The bound variables are filled while the block still reads as under way; the
            // outcome (the check's own, as the reply's check above gave it) is stored once, at
            // the end.
            std::int32_t unpackFailure = kStatusAnswered;
            std::int32_t unpackWord = status;
            const int unpacked = UnpackReply(block, unpackFailure, unpackWord);
            kv::hartio::PublishOutcome(block, status,
                                       unpacked == 1 || unpacked == -1 ? kStatusAnswered : error);
        }
        m_reply.Clear();
    } else {
        (void)CheckCommand(&numberBytes, &error, &status);
        kv::hartio::PublishOutcome(block, status, kStatusAnswered);
    }
    m_line.frameKind = FrameKind::kAwaitedReply;
    m_line.awaiting = 0;
    if (const auto timer = MasterTimer()) {
        timer->OnEvent(E::kReplyReceived);
    }
    m_replyDone.Set();
}

void CKVHartIO::EndWithFrameError() {
    // A reply for this master that answers another request (another device, another command,
    // the other frame kind): the try fails as a frame error and is retried as one.
    m_reply.Clear();
    kv::hartio::PublishStatus(*m_currentBlock, kStatusFrameError);
    m_line.receiveFill = 0;
    m_line.frameKind = FrameKind::kNothing;
    m_line.awaiting = 0;
    if (const auto timer = MasterTimer()) {
        timer->OnEvent(E::kReplyReceived);
    }
    m_replyDone.Set();
}

void CKVHartIO::EndAwaitedExchange(std::int32_t status) {
    // A checksum error found during this exchange stays its outcome.
    if (kv::hartio::PolledStatus(*m_currentBlock) != kStatusChecksum) {
        kv::hartio::PublishStatus(*m_currentBlock, status);
    }
    m_line.awaiting = 0;
}

void CKVHartIO::OnFrameFailed() {
    const FrameFacts facts = LastFrameFacts();
    const auto bytes = std::span(m_line.receive).first(m_line.receiveFill);
    const bool awaited = m_line.awaiting != 0;
    if (awaited) {
        m_reply.MarkTimedOut();
        EndAwaitedExchange(kStatusNoReply);
    }
    m_line.frameKind = FrameKind::kNothing;
    m_line.readFinished = 1;
    LogFrame(kTimeoutHead, facts.command, FrameKind::kNothing, bytes, m_line.transmitSecret);
    m_line.receiveFill = 0;
    // Bytes nobody awaits (noise, another master's traffic) may fail while a request waits for
    // the line: its caller waits on, or it would count a try as failed that is still to be sent.
    if (awaited) {
        m_replyDone.Set();
    }
}

void CKVHartIO::OnReplyMissed() {
    m_line.loss = LineLoss::kNoAnswer;
    m_reply.Clear();
    EndAwaitedExchange(kStatusNoReply);
    m_line.receiveFill = 0;
    m_line.frameKind = FrameKind::kNothing;
    m_line.readFinished = 1;
    NoteFailure();
    m_replyDone.Set();
}

void CKVHartIO::OnLineGone(bool exchangeUnderWay) {
    // The port went away (a modem pulled out, the far end of the line closed): it is closed
    // now, so that the next request opens it again, and the exchange under way or still waiting
    // for the line ends unanswered at once instead of waiting for a line that cannot carry it.
    m_line.loss = LineLoss::kPortClosed;
    (void)CloseComPort();
    m_line.queued = 0;
    m_line.writing = 0;
    m_line.awaiting = 0;
    m_line.receiveFill = 0;
    m_line.frameKind = FrameKind::kNothing;
    m_line.readFinished = 1;
    m_reply.Clear();
    if (exchangeUnderWay) {
        kv::hartio::PublishStatus(*m_currentBlock, kStatusNoReply);
        m_replyDone.Set();
    }
}

void CKVHartIO::OnReadFailed() {
    if (m_line.port && m_line.port->IsGone()) {
        OnLineGone(m_line.queued != 0 || m_line.writing != 0 || m_line.awaiting != 0);
        return;
    }
    const bool awaited = m_line.awaiting != 0;
    if (awaited) {
        m_reply.Clear();
        EndAwaitedExchange(kStatusNoReply);
    }
    m_line.receiveFill = 0;
    m_line.frameKind = FrameKind::kNothing;
    m_line.readFinished = 1;
    if (const auto timer = MasterTimer()) {
        timer->OnEvent(E::kReadFailed);
    }
    // The waiting caller learns of it now rather than when its own 20 s wait runs out.
    if (awaited) {
        m_replyDone.Set();
    }
}

bool CKVHartIO::ArmListeningRead() {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    if (!lock.Held() || m_line.queued != 0 || m_line.writing != 0 || m_line.awaiting != 0) {
        return false;
    }
    m_currentBlock = &m_internalBlock;
    kv::hartio::PublishStatus(m_internalBlock, kStatusPending);
    // Nothing was written: no echo to drop, and any reply on the line is taken.
    m_line.echoLength = 0;
    m_line.transmitLength = 0;
    m_line.readFinished = 0;
    m_line.queuedTick = kv::platform::GetTickCount();
    m_line.awaiting = 1;
    m_ioWait.Wake();
    return true;
}
