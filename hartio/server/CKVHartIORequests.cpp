// Requests of the server object: the hand-over of a finished request to the IO thread, the tries
// of SendCommand, Connect, the packet methods under the system-wide command lock, the
// command-failure box and the offline manager of the current device.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kv/hartio/SecretRequests.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Locks.h"
#include "kv/platform/Notifier.h"
#include "line/CHartMasterTimer.h"
#include "opc/OpcTransport.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/HartStatusText.h"
#include "server/PortLock.h"

namespace {

using kv::hartio::kErrorCaption;

using kv::hartio::kStatusAnswered;
using kv::hartio::kStatusBusy;
using kv::hartio::kStatusFrameError;
using kv::hartio::kStatusNoLock;
using kv::hartio::kStatusNoReply;
using kv::hartio::kStatusPending;

using kv::hartio::LineState;
using kv::hartio::PortLock;

// How long a request waits for the one before it to end, by transport.
constexpr std::uint32_t kSerialHandOverMs = 3000;
constexpr std::uint32_t kTypedMuxHandOverMs = 10000;
constexpr std::uint32_t kOpcHandOverMs = 8000;
constexpr std::uint32_t kSlowTransportHandOverMs = 20000;
constexpr std::uint32_t kHandOverExtraMs = 3000;
constexpr std::uint32_t kHandOverPollMs = 25;
// The longest an exchange may take once handed over.
constexpr std::uint32_t kReplyWaitMs = 20000;

// Connect finds a device however many tries the caller allows otherwise.
constexpr int kConnectTries = 6;

constexpr std::int16_t kBusyWord = static_cast<std::int16_t>(0x8000);
// The response word of a packet request that did not get the command lock.
constexpr std::int32_t kServerBusyWord = static_cast<std::int32_t>(0xFFFF8000u);
constexpr char kServerLockName[] = "JmzMutexObject";
constexpr std::uint32_t kServerLockWaitMs = 24000;
constexpr std::uint32_t kServerLockTryMs = 50;

// Every try was answered, with a response code that is neither success nor a warning.
constexpr std::int16_t kStatusDeviceError = -6;

// The failure box's answers as the callers count them.
constexpr int kReportNothing = 0;
constexpr int kReportAbort = 3;
constexpr int kReportRetry = 4;
// Sent with the close request after Abort, so the program knows why it closes.
constexpr int kAbortCloseCode = 100;

// One request at a time in the whole process hands over; a second thread is turned away.
std::atomic<bool> g_handOverBusy{false};

class HandOverClaim {
public:
    HandOverClaim() : m_claimed(!g_handOverBusy.exchange(true)) {}
    ~HandOverClaim() {
        if (m_claimed) {
            g_handOverBusy = false;
        }
    }
    HandOverClaim(const HandOverClaim&) = delete;
    HandOverClaim& operator=(const HandOverClaim&) = delete;
    bool Claimed() const { return m_claimed; }

private:
    bool m_claimed;
};

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

// The packet methods show no failure box: the message window is set aside for their call.
class CKVHartIO::WindowAside {
public:
    explicit WindowAside(CKVHartIO& server)
        : m_server(server), m_window(std::exchange(server.m_messageWindow, 0)) {}
    ~WindowAside() { m_server.m_messageWindow = m_window; }
    WindowAside(const WindowAside&) = delete;
    WindowAside& operator=(const WindowAside&) = delete;

private:
    CKVHartIO& m_server;
    std::uintptr_t m_window;
};

std::uint32_t CKVHartIO::HandOverLimitMs() const {
    if (m_modes.opc || m_modes.hartServer) {
        return kOpcHandOverMs;
    }
    if (m_modes.prm || m_modes.hartIp) {
        return kSlowTransportHandOverMs;
    }
    return m_address.IsTypedMux() ? kTypedMuxHandOverMs : kSerialHandOverMs;
}

bool CKVHartIO::WaitForIdleLine(std::uint32_t limitMs) {
    const std::uint32_t start = kv::platform::GetTickCount();
    for (;;) {
        {
            PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
            if (m_line.queued == 0 && m_line.writing == 0 && m_line.awaiting == 0) {
                return true;
            }
        }
        if (kv::platform::GetTickCount() - start > limitMs) {
            return false;
        }
        if (m_link.yieldControl) {
            kv::platform::GetNotifier().PumpEvents();
        }
        kv::platform::Sleep(kHandOverPollMs);
    }
}

void CKVHartIO::SetNextBlock(CmdCtrlBlock* block) {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    m_nextBlock = block ? block : &m_internalBlock;
}

void CKVHartIO::QueueRequest(CmdCtrlBlock& block, bool wakeIoThread, std::int32_t pendingWord) {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    // Whatever the block held belongs to an earlier exchange: a try that fails reports its own
    // (cleared) response word, never the last reply's.
    kv::hartio::PublishStatus(block, kStatusPending);
    block.m_RspWord = pendingWord;
    const auto frame = m_request.Bytes();
    if (m_request.IsOverflowed() || frame.size() > m_line.transmit.size()) {
        // A frame that lost bytes is never sent.
        kv::hartio::PublishStatus(block, kStatusFrameError);
        m_replyDone.Set();
        return;
    }
    std::copy(frame.begin(), frame.end(), m_line.transmit.begin());
    m_line.transmitLength = frame.size();
    m_line.transmitSecret = m_requests.secret;
    m_line.awaiting = 0;
    m_line.writing = 0;
    m_replyDone.Reset();
    // On the serial line the IO loop can do nothing for the request before the master timer
    // gives it the line: it wakes then rather than now only to sleep again until then. Asked
    // before the request is queued: the timer's catching up wakes the loop for a queued one.
    const auto timer = wakeIoThread && !OtherTransportActive() ? MasterTimer() : nullptr;
    const kv::platform::TimePoint due =
        timer ? timer->TransmitDue() : kv::platform::TimePoint::min();
    m_line.queuedTick = kv::platform::GetTickCount();
    m_line.queued = 1;
    if (wakeIoThread) {
        m_ioWait.WakeAt(due);
    }
}

bool CKVHartIO::WriteAndWait(bool useNextBlock) {
    const bool logOn = m_log.IsEnabled();
    HandOverClaim claim;
    if (!claim.Claimed()) {
        if (logOn) {
            LogEvent("WriteAndWait Blocked\r\n");
        }
        return false;
    }
    if (!WaitForIdleLine(HandOverLimitMs() + kHandOverExtraMs)) {
        if (logOn) {
            LogEvent("WriteAndWait Timeout\r\n");
        }
        return false;
    }
    {
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        if (useNextBlock) {
            m_currentBlock = m_nextBlock;
            m_nextBlock = &m_internalBlock;
            if (logOn) {
                LogEvent(Format("Set Current Block Wait for cmd %d\r\n", m_currentBlock->m_Cmd));
            }
        } else {
            m_currentBlock = m_nextBlock = &m_internalBlock;
        }
    }
    CmdCtrlBlock& block = *m_currentBlock;
    if (block.m_InUse == 0) {
        const int packed = PackData(block);
        if (packed == 0 || packed == -1) {
            if (logOn) {
                LogEvent("WriteAndWait PackData() failed\r\n");
            }
            return false;
        }
    }
    WaitForModemSettle();
    const bool here = HartIpExchangeHere();
    QueueRequest(block, !here);
    if (here) {
        ExchangeHartIpHere();
    }
    if (!m_replyDone.Wait(kReplyWaitMs)) {
        // The IO thread never ended the exchange (no port, a stalled line): this exchange timed
        // out, and nothing of it stays queued to be sent later.
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        m_line.queued = 0;
        m_line.writing = 0;
        m_line.awaiting = 0;
        kv::hartio::PublishStatus(block, kStatusNoReply);
    }
    return true;
}

CKVHartIO::Exchange CKVHartIO::CheckExchange() {
    Exchange result;
    const CmdCtrlBlock& block = *m_currentBlock;
    if (block.m_Status != kStatusAnswered) {
        result.error = static_cast<std::int16_t>(block.m_Status);
        result.status = static_cast<std::int16_t>(block.m_RspWord);
        return result;
    }
    (void)CheckCommand(&result.numberBytes, &result.error, &result.status);
    result.done = result.error == 0 &&
                  kv::hartio::IsSuccessResponseCode(kv::hartio::ResponseCodeOf(result.status));
    return result;
}

CKVHartIO::Exchange CKVHartIO::BusyExchange() const {
    // While the line is lost, the server busy with its own tries tells nothing of a device that
    // answers: the caller learns that nothing answers.
    if (LineLost()) {
        return {0, static_cast<std::int16_t>(kStatusNoReply), 0, false};
    }
    return {0, kStatusBusy, kBusyWord, false};
}

CKVHartIO::Exchange CKVHartIO::RunSendCommand() {
    if (m_requests.pauseOnError != 0) {
        LogEvent("SendCommand -- m_bPauseOnError\r\n");
        return BusyExchange();
    }
    if (!m_link.hartFraming || (!m_line.portOpen && !OtherTransportActive())) {
        m_link.hartFraming = true;
        (void)OpenComPort(m_link.comPort, m_link.baudRate);
    }
    (void)FinalizeCommand();
    m_line.offlineKnown = GetOfflineState() != COfflineMgr::kNoEntry;
    Exchange result;
    // A cancel makes the try under way (or, with none under way, the next one) the last: the
    // count it gives is not asked again.
    bool cancelled = m_requests.cancelCount > 0;
    int tries = GetTryCount(0);
    for (int i = 0;; ++i) {
        if (i >= tries) {
            // The box's Retry tries again from the start, on a port opened again if it went.
            if (ReportCommandError(m_request.Command(), 1, result.error, result.status) !=
                kReportRetry) {
                break;
            }
            i = 0;
            tries = GetTryCount(0);
        }
        ReopenLineIfLeft();
        if (!m_line.portOpen && !OtherTransportActive()) {
            // Nothing can carry the request: the try ends now rather than after the reply wait.
            m_line.loss = kv::hartio::LineLoss::kPortClosed;
            result = {0, static_cast<std::int16_t>(kStatusNoReply), 0, false};
        } else if (!WriteAndWait(false)) {
            return BusyExchange();
        } else {
            result = CheckExchange();
            if (result.done) {
                return result;
            }
        }
        result.numberBytes = 0;
        if (!cancelled) {
            cancelled = m_requests.cancelCount > 0;
            tries = GetTryCount(0);
        }
    }
    return result;
}

HRESULT CKVHartIO::SendCommand(std::int16_t* nNumberBytes, std::int16_t* nError,
                               std::int16_t* nStatus) {
    if (!nNumberBytes || !nError || !nStatus) {
        return E_POINTER;
    }
    const Exchange result = RunSendCommand();
    *nNumberBytes = result.numberBytes;
    *nError = result.error;
    *nStatus = result.status;
    return S_OK;
}

int CKVHartIO::ReportCommandError(int command, int show, int error, int status) {
    if (show == 0 || m_messageWindow == 0) {
        return kReportNothing;
    }
    std::string text;
    if (error == kStatusNoReply && HartIpSessionNotOpened()) {
        // Unanswered because no session could be opened: the box says so rather than blaming
        // the device.
        text = Format("HART Command %d Failed (%d): ", command, error) +
               HartIpSessionNotOpenedText();
    } else if (error < 0) {
        text = Format("HART Command %d Failed (%d): %s ", command, error,
                      kv::hartio::HartCommStatusText(error, status, command).c_str());
        if (error == kStatusNoReply) {
            // Which port, and why nothing came: "COM3 (/dev/ttyUSB0): the port was closed".
            if (const std::string where = LineLossText(); !where.empty()) {
                text += "\n" + where;
            }
        }
    } else if (kv::hartio::ResponseCodeOf(status) == 0) {
        return kReportNothing;
    } else {
        text = Format("HART Command %d: %s (RspCode %#04x)", command,
                      kv::hartio::HartResponseCodeText(status, command).c_str(),
                      static_cast<unsigned>(status & 0xFFFF));
    }
    m_requests.pauseOnError = 1;
    const int answer = kv::platform::GetNotifier().MessageBox(text, kErrorCaption,
                                                              MB_ABORTRETRYIGNORE, m_messageWindow);
    m_requests.pauseOnError = 0;
    m_ioWait.Wake();
    if (answer == IDABORT) {
        if (m_mainWindow != 0) {
            kv::platform::GetNotifier().RequestClose(kAbortCloseCode, m_mainWindow);
        }
        m_messageWindow = 0;
        m_link.retryCount = 1;
        return kReportAbort;
    }
    return answer == IDRETRY ? kReportRetry : kReportNothing;
}

HRESULT CKVHartIO::Connect(std::int16_t* nError, std::int16_t* nStatus) {
    if (!nError || !nStatus) {
        return E_POINTER;
    }
    {
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        m_currentBlock = &m_internalBlock;
    }
    *nError = 0;
    WindowAside aside(*this);
    (void)BuildCommand(0);
    const int retryCount = m_link.retryCount;
    m_link.retryCount = kConnectTries;
    const Exchange result = RunSendCommand();
    m_link.retryCount = retryCount;
    if (!result.done) {
        // The address learnt before stays. A device that answered every try with an error
        // (busy, not implemented) is a failure too: its response word goes with it.
        *nError = result.error != 0 ? result.error : kStatusDeviceError;
        *nStatus = result.error != 0 ? kBusyWord : result.status;
        return S_OK;
    }
    // The identity of command 0: expansion code, manufacturer, device type, preambles,
    // universal revision, device, software and hardware revisions, flags; then the device id.
    constexpr std::size_t kManufacturer = 1;
    constexpr std::size_t kDeviceType = 2;
    constexpr std::size_t kUniversalRevision = 4;
    constexpr std::uint8_t kManufacturerAddressBits = 0x3F;
    std::array<std::uint8_t, 9> identity{};
    m_reply.GetBytes(identity);
    const std::int32_t deviceId = m_reply.GetUInt3();
    m_universalRevision = identity[kUniversalRevision];
    LongAddressSlot() = {
        static_cast<std::uint8_t>(identity[kManufacturer] & kManufacturerAddressBits),
        identity[kDeviceType], static_cast<std::uint8_t>(deviceId >> 16),
        static_cast<std::uint8_t>(deviceId >> 8), static_cast<std::uint8_t>(deviceId)};
    std::int16_t numberBytes = 0;
    return CheckCommand(&numberBytes, nError, nStatus);
}

CKVHartIO::Exchange CKVHartIO::RunCommandPacket(int nCmd, const KvVariant& reqData,
                                                KvVariant& rspData) {
    rspData.Clear();
    (void)BuildCommand(static_cast<std::uint8_t>(nCmd));
    if (reqData.Type() == (VT_ARRAY | VT_UI1)) {
        // Element 0 is the request's byte count: the frame writes its own.
        const auto& bytes = reqData.Array<std::uint8_t>();
        if (bytes.size() > 1) {
            m_request.AddBytes(std::span(bytes).subspan(1));
        }
    }
    Exchange result;
    {
        WindowAside aside(*this);
        result = RunSendCommand();
    }
    if (!result.done) {
        LogEvent("HartCmdEx2:SendCommand returns error\n");
        return result;
    }
    std::vector<std::uint8_t> counted(kv::hartio::ReplyFrame::kCapacity);
    counted.resize(CopyCountedReply(counted));
    rspData = KvVariant(std::move(counted));
    return result;
}

HRESULT CKVHartIO::SendCommandPacket(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                     std::int16_t* nError, std::int16_t* nStatus) {
    if (!rspData || !nError || !nStatus) {
        return E_POINTER;
    }
    if (nCmd < 0 || nCmd > 0xFF ||
        (reqData.Type() != VT_EMPTY && reqData.Type() != (VT_ARRAY | VT_UI1))) {
        return E_INVALIDARG;
    }
    const Exchange result = RunCommandPacket(nCmd, reqData, *rspData);
    *nError = result.error;
    *nStatus = result.status;
    return S_OK;
}

HRESULT CKVHartIO::SendCommandPacketEx(int nCmd, const KvVariant& reqData, KvVariant* rspData,
                                       CmdCtrlBlock* pCmdCtrlBlock) {
    if (!rspData || !pCmdCtrlBlock) {
        return E_POINTER;
    }
    if (nCmd < 0 || nCmd > 0xFF ||
        (reqData.Type() != VT_EMPTY && reqData.Type() != (VT_ARRAY | VT_UI1))) {
        return E_INVALIDARG;
    }
    CmdCtrlBlock& block = *pCmdCtrlBlock;
    const std::shared_ptr<kv::platform::SystemLock> lockHeld = ServerLock();
    kv::platform::SystemLock& serverLock = *lockHeld;
    if (!serverLock.IsValid()) {
        // The caller must not read an old outcome as this request's.
        block.m_Cmd = nCmd;
        kv::hartio::PublishStatus(block, kStatusNoLock);
        block.m_RspWord = kServerBusyWord;
        LogEvent("Calling SendCommandPacketEx could not get mutex\n");
        return S_FALSE;
    }
    // A lock whose holder died is free again: the kernel drops it with the holder.
    const bool obtained =
        serverLock.Acquire(block.m_Wait != 0 ? kServerLockWaitMs : kServerLockTryMs);
    LogEvent("Calling SendCommandPacketEx...\n");
    if (m_offline != 0) {
        block.m_Cmd = nCmd;
        kv::hartio::PublishStatus(block, kStatusAnswered);
        block.m_RspWord = 0;
        if (obtained) {
            serverLock.Release();
        }
        return S_OK;
    }
    kv::hartio::PublishStatus(block, kStatusPending);
    block.m_Cmd = nCmd;
    if (!obtained) {
        LogEvent("Calling SendCommandPacketEx could not get mutex\n");
        // Another request holds the lock; while the line is lost that is the server's own tries
        // on a line that carries nothing, no sign of a device that answers.
        const bool lost = LineLost();
        kv::hartio::PublishStatus(block, lost ? kStatusNoReply : kStatusNoLock);
        block.m_RspWord = lost ? 0 : kServerBusyWord;
        return S_OK;
    }
    LogEvent("Calling SendCommandPacketEx...Got Mutex\n");
    block.m_Wait = 1;
    const Exchange result = RunCommandPacket(nCmd, reqData, *rspData);
    constexpr std::uint32_t kHighWord = 0xFFFF0000u;
    block.m_RspWord =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(block.m_RspWord) & kHighWord) |
                                  static_cast<std::uint16_t>(result.status));
    kv::hartio::PublishStatus(block, result.error != 0 ? result.error : kStatusAnswered);
    serverLock.Release();
    return S_OK;
}

std::shared_ptr<kv::platform::SystemLock> CKVHartIO::ServerLock() {
    std::lock_guard guard(m_serverLockMutex);
    if (!m_serverLock || !m_serverLock->IsValid()) {
        // A new handle tries to open the file again.
        m_serverLock = std::make_shared<kv::platform::SystemLock>(kServerLockName);
    }
    return m_serverLock;
}

HRESULT CKVHartIO::CancelCurrentCommand() {
    m_requests.cancelCount = 1;
    return S_OK;
}

HRESULT CKVHartIO::YieldControlOK(std::int32_t bYieldOK) {
    m_link.yieldControl = bYieldOK != 0;
    return S_OK;
}

int CKVHartIO::GetTryCount(int raw) {
    int pending = m_requests.cancelCount;
    while (pending > 0) {
        if (m_requests.cancelCount.compare_exchange_weak(pending, pending - 1)) {
            return raw == 0 ? 1 : 0;
        }
    }
    return COfflineMgr::TriesFor({m_modes.hartServer, m_modes.opc || m_modes.prm, m_link.retryCount,
                                  m_requests.offlineState});
}

std::uint32_t CKVHartIO::CurrentDeviceKey() const {
    if (m_modes.prm) {
        const auto& id = m_address.deviceAddress;
        return static_cast<std::uint32_t>(id[2]) << 16 | static_cast<std::uint32_t>(id[3]) << 8 |
               id[4];
    }
    if (m_address.mux) {
        constexpr std::uint32_t kSubNodeWeight = 256;
        constexpr std::uint32_t kLoopWeight = 65536;
        return static_cast<std::uint32_t>(m_address.muxNode) +
               static_cast<std::uint32_t>(m_address.muxSubNode) * kSubNodeWeight +
               static_cast<std::uint32_t>(m_address.muxLoop) * kLoopWeight;
    }
    if (m_modes.opc) {
        return m_opc->DeviceKey();
    }
    return static_cast<std::uint32_t>(m_address.pollingAddress);
}

int CKVHartIO::GetOfflineState() {
    const int state = m_offlineMgr.GetState(CurrentDeviceKey());
    m_requests.offlineState = state;
    return state;
}

void CKVHartIO::NoteFailure() {
    m_offlineMgr.NoteFailure(CurrentDeviceKey());
}

void CKVHartIO::NoteSuccess() {
    m_offlineMgr.Forget(CurrentDeviceKey());
}

HRESULT CKVHartIO::SetOfflineMgrOverride(std::int32_t override) {
    m_offlineMgr.SetOverride(override != 0 ? 1 : 0);
    return S_OK;
}

HRESULT kv::hartio::SetRequestsSecret(IKVHartIO* server, bool secret) {
    auto* ours = dynamic_cast<CKVHartIO*>(server);
    if (!ours) {
        return server ? E_NOINTERFACE : E_POINTER;
    }
    ours->SetRequestsSecret(secret);
    return S_OK;
}
