// HART-IP mode of the server object: selecting it, the session's start and close, the frame
// methods' HART-IP forms, and the IO thread's exchange of a request over the session instead of
// the serial write and read steps. Also the gateway and adapter settings the framing reads.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "kv/platform/Clock.h"
#include "opc/OpcTransport.h"
#include "opc/ServerExchange.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/PortLock.h"
#include "transports/HartIpReplyCheck.h"
#include "transports/HartIpRequestFrame.h"
#include "transports/HartIpSession.h"

namespace {

using kv::hartio::kStatusAnswered;
using kv::hartio::kStatusFrameError;
using kv::hartio::kStatusNoReply;
using kv::hartio::kStatusPending;

using kv::hartio::FrameKind;
using kv::hartio::LineState;
using kv::hartio::PortLock;

// SetHartIPMode waits this long for the IO thread to bring the session up.
constexpr std::uint32_t kServerInitWaitMs = 10000;
// A gateway that answers "delayed response" is asked again after this pause.
constexpr std::uint32_t kDelayedResponsePauseMs = 100;
constexpr int kHartIpUniqueAddressLength = 5;

// A request waits this long for a session that is being opened again (the reply wait of a PDU).
constexpr std::uint32_t kSessionWaitMs = 5000;
// Some HART-IP devices serve primary hosts only and give any other no answer at all, so the
// master setting in force is the first thing to change when a session does not open.
constexpr char kSessionNotOpenedPrimary[] =
    "HART IP session could not be opened (master setting: primary). Try the secondary master "
    "setting.";
constexpr char kSessionNotOpenedSecondary[] =
    "HART IP session could not be opened (master setting: secondary). Some HART-IP devices accept "
    "only primary hosts and do not answer a secondary master: try the primary master setting.";

std::string TickLine(const char* format) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(kv::platform::GetTickCount()));
    return text;
}

}  // namespace

HRESULT CKVHartIO::SetHartIPMode(const std::string& strIPAddress, std::uint16_t uPort) {
    if (!PauseIoThread()) {
        return S_FALSE;
    }
    // A session with an earlier server ends before the new one starts.
    if (m_hartIp->HasClient()) {
        m_hartIp->Close();
    }
    m_modes.hartIp = true;
    m_modes.prm = false;
    m_opc->CancelStart();
    // Devices behind a gateway are addressed by node, sub-node and loop, as on a multiplexer.
    (void)Mux(1);
    (void)CloseComPort();
    m_hartIp->SetServer(strIPAddress, uPort);
    if (!ResumeIoThread(kModeResumeLimitMs)) {
        return S_FALSE;
    }
    LogEvent(TickLine("Wait for server init %d\r\n"));
    if (!WaitWhileEqual(m_hartIp->ConnectedFlag(), 0, kServerInitWaitMs)) {
        LogEvent(TickLine("Timeout server init %d\r\n"));
        return S_FALSE;
    }
    LogEvent(TickLine("Found for server init %d\r\n"));
    return S_OK;
}

HRESULT CKVHartIO::StartIPConnection() {
    return m_hartIp->Reopen() == 0 ? S_OK : S_FALSE;
}

HRESULT CKVHartIO::CloseIPConnection() {
    if (!PauseIoThread()) {
        return S_FALSE;
    }
    CloseHartIpSession();
    return ResumeIoThread(kResumeLimitMs) ? S_OK : S_FALSE;
}

void CKVHartIO::CloseHartIpSession() {
    m_hartIp->Close();
    m_modes.hartIp = false;
}

kv::hartio::UniqueAddress& CKVHartIO::LongAddressSlot() {
    // A HART-IP request of device level 0 goes to the HART-IP device itself, in the gateway's
    // slot, whether or not the program switched MuxCommand on with SetWHCommand(0).
    if (m_modes.hartIp && m_address.deviceLevel == 0) {
        return m_address.muxAddress;
    }
    return m_address.ChosenAddress();
}

bool CKVHartIO::IsHartIpConnected() const {
    return m_hartIp->IsConnected();
}

HRESULT CKVHartIO::SetWHAdpterAddress(std::uint8_t byteIOCard, std::uint8_t byteChannel,
                                      const std::uint8_t* Address) {
    if (!Address) {
        return E_POINTER;
    }
    m_address.adapterCard = byteIOCard;
    m_address.adapterChannel = byteChannel;
    std::copy_n(Address, kHartIpUniqueAddressLength, m_address.adapterAddress.begin());
    return S_OK;
}

HRESULT CKVHartIO::SetWHCommand(std::uint8_t byteDeviceLevel) {
    m_address.deviceLevel = byteDeviceLevel;
    // Level 0 talks to the gateway itself; any other level to a device behind it.
    m_address.muxCommand = byteDeviceLevel == 0;
    return S_OK;
}

HRESULT CKVHartIO::SetAdapterMaster(std::int32_t bPrimaryMaster) {
    m_address.adapterMaster = bPrimaryMaster != 0;
    return S_OK;
}

HRESULT CKVHartIO::SetAdaPassthrough(std::int32_t bPassthrough) {
    m_address.adapterPassThrough = bPassthrough != 0;
    return S_OK;
}

HRESULT CKVHartIO::CarrierCheck(std::int32_t bOn) {
    m_link.carrierCheck = bOn != 0;
    return S_OK;
}

HRESULT CKVHartIO::BuildCommandIp(std::uint8_t cCmd) {
    m_internalBlock.m_Cmd = cCmd;
    // Command, count and data only: the IO thread frames them for the route when it sends them,
    // so a table-driven request and a raw one travel alike.
    m_request.Build(cCmd, m_address, kv::hartio::FrameForm::HartServer);
    return S_OK;
}

HRESULT CKVHartIO::FinalizeCommandIp() {
    m_request.Finalize();
    return S_OK;
}

HRESULT CKVHartIO::CheckCommandIp(std::int16_t* nNumberBytes, std::int16_t* nError,
                                  std::int16_t* nStatus) {
    (void)RunCheckCommandIp(*nNumberBytes, *nError, *nStatus);
    return S_OK;
}

bool CKVHartIO::RunCheckCommandIp(std::int16_t& nNumberBytes, std::int16_t& nError,
                                  std::int16_t& nStatus) {
    kv::hartio::HartIpReplySettings settings;
    settings.deviceLevel = m_address.deviceLevel;
    settings.primaryMaster = m_address.primaryMaster;
    settings.adapterPassThrough = m_address.adapterPassThrough;
    if (m_log.IsEnabled()) {
        settings.log = [this](std::string_view text) { LogEvent(text); };
    }
    const auto result = kv::hartio::CheckHartIpReply(m_reply.Bytes(), settings);
    if (result.readPosition) {
        m_reply.SetReadPosition(*result.readPosition);
    }
    nNumberBytes = static_cast<std::int16_t>(m_reply.Count());
    nError = static_cast<std::int16_t>(result.error);
    nStatus = result.status;
    if (result.delayed) {
        kv::platform::Sleep(kDelayedResponsePauseMs);
    }
    return result.delayed;
}

void CKVHartIO::PrepareHartIpPass() {
    m_hartIp->SetLogSwitch(m_log.IsEnabled());
    if (m_hartIp->IsConnected()) {
        m_hartIp->KeepAliveIfDue();
        return;
    }
    // The session opens with the master role SetMaster gave it.
    if (!m_hartIp->Connect(m_line.queued != 0) && m_log.IsEnabled()) {
        LogEvent(HartIpSessionNotOpenedText() + "\r\n");
    }
}

kv::platform::TimePoint CKVHartIO::HartIpDeadline() const {
    if (m_hartIp->IsConnected() && m_line.queued != 0) {
        return kv::platform::Clock().Now();  // a request to send (again) goes out on this pass
    }
    kv::platform::TimePoint deadline = m_hartIp->NextDue();
    if (!m_hartIp->IsConnected() && m_line.queued != 0) {
        // A queued request gives up on the session once it has waited kSessionWaitMs.
        const std::uint32_t waited = kv::platform::GetTickCount() - m_line.queuedTick;
        const std::uint32_t limit = kSessionWaitMs + 1;
        deadline = std::min(deadline, kv::platform::DeadlineAfter(waited >= limit ? 0u
                                                                                    : limit - waited));
    }
    return deadline;
}

std::string CKVHartIO::HartIpSessionNotOpenedText() const {
    return m_address.primaryMaster ? kSessionNotOpenedPrimary : kSessionNotOpenedSecondary;
}

bool CKVHartIO::HartIpSessionNotOpened() const {
    return m_modes.hartIp && !m_hartIp->IsConnected() && m_hartIp->OpenFailed();
}

bool CKVHartIO::AwaitingHartIpSession() {
    if (m_hartIp->IsConnected()) {
        return false;
    }
    // The IO thread brings the session up again on its next pass: the request waits for it as
    // long as it would wait for its reply, then fails as an unanswered one. With nothing queued
    // yet nothing is taken either: a request queued between this look and the take must not go
    // to a session still being opened.
    return m_line.queued == 0 || kv::platform::GetTickCount() - m_line.queuedTick <= kSessionWaitMs;
}

void CKVHartIO::SendIp() {
    if (AwaitingHartIpSession()) {
        return;
    }
    kv::hartio::ServerExchange exchange(*this);
    if (!exchange.Take()) {
        return;
    }
    // The exchange runs without the port mutex: the request side sees it under way by the flags.
    ExchangeIp(exchange.Request(), exchange.Secret());
}

bool CKVHartIO::HartIpExchangeHere() const {
    return m_modes.hartIp && m_pauseRequest == 0 && m_hartIp->IsConnected();
}

void CKVHartIO::ExchangeHartIpHere() {
    // Whoever takes the queued request runs it: this thread, or the IO thread should it be on a
    // pass already.
    SendIp();
    // A delayed response leaves the request queued for another try, and a session lost in the
    // exchange is the IO thread's to open again: either way it has work now.
    if (m_line.queued != 0 || !m_hartIp->IsConnected()) {
        m_ioWait.Wake();
    }
}

void CKVHartIO::ExchangeIp(std::span<const std::uint8_t> bare, bool secret) {
    const auto frame = kv::hartio::ComposeHartIpRequest(m_address, bare);
    if (!frame) {
        char text[96];
        std::snprintf(text, sizeof text, "HART IP request not built for device level %d.\r\n",
                      m_address.deviceLevel);
        LogEvent(text);
        EndIpExchange(kStatusFrameError);
        return;
    }
    if (m_hartIp->TakeRenewed()) {
        IdentifyHartIpDeviceAgain();
    }
    if (!m_hartIp->IsConnected()) {
        LogEvent("HART IP Connection is not established.");
        EndIpExchange(kStatusNoReply);
        return;
    }
    LogFrame("*** Send:", *frame, secret);
    std::vector<std::uint8_t> payload;
    using Outcome = kv::hartio::HartIpSession::Outcome;
    if (const Outcome outcome = m_hartIp->Exchange(*frame, payload, secret);
        outcome != Outcome::Reply) {
        m_reply.Clear();
        NoteFailure();
        // A reply that came but does not fit is a frame error, not a time-out.
        EndIpExchange(outcome == Outcome::Malformed ? kStatusFrameError : kStatusNoReply);
        return;
    }
    if (m_line.offlineKnown) {
        NoteSuccess();
    }
    FinishIpReply(payload, secret);
}

void CKVHartIO::IdentifyHartIpDeviceAgain() {
    static constexpr std::array<std::uint8_t, 2> kCommand0{0, 0};  // command and byte count
    const auto frame = kv::hartio::ComposeHartIpRequest(m_address, kCommand0);
    if (!frame) {
        return;  // the request's own composition reports the route
    }
    LogEvent("HART IP session opened again: identifying the device (command 0).\r\n");
    LogFrame("*** Send:", *frame, false);
    std::vector<std::uint8_t> payload;
    if (m_hartIp->Exchange(*frame, payload, false) != kv::hartio::HartIpSession::Outcome::Reply) {
        LogEvent("HART IP: the device did not answer command 0.\r\n");
        return;
    }
    LogFrame("*** Received:", payload, false);
    kv::hartio::HartIpReplySettings settings;
    settings.deviceLevel = m_address.deviceLevel;
    settings.primaryMaster = m_address.primaryMaster;
    settings.adapterPassThrough = m_address.adapterPassThrough;
    const auto check = kv::hartio::CheckHartIpReply(payload, settings);
    // The identity after the status bytes: expansion code, manufacturer, device type, six more
    // bytes, then the 3-byte device id.
    constexpr std::size_t kManufacturer = 1;
    constexpr std::size_t kDeviceType = 2;
    constexpr std::size_t kDeviceId = 9;
    constexpr std::uint8_t kManufacturerAddressBits = 0x3F;
    if (check.error != kv::hartio::ReplyError::None || !check.readPosition ||
        *check.readPosition + kDeviceId + 3 > payload.size()) {
        LogEvent("HART IP: the device's answer to command 0 does not identify it.\r\n");
        return;
    }
    const std::size_t at = *check.readPosition;
    const kv::hartio::UniqueAddress answered{
        static_cast<std::uint8_t>(payload[at + kManufacturer] & kManufacturerAddressBits),
        payload[at + kDeviceType], payload[at + kDeviceId], payload[at + kDeviceId + 1],
        payload[at + kDeviceId + 2]};
    const kv::hartio::UniqueAddress& known = LongAddressSlot();
    const bool learnt =
        std::any_of(known.begin(), known.end(), [](std::uint8_t b) { return b != 0; });
    if (learnt && (answered[0] != (known[0] & kManufacturerAddressBits) ||
                   !std::equal(answered.begin() + 1, answered.end(), known.begin() + 1))) {
        LogEvent("HART IP: another device answers command 0 than the one connected before.\r\n");
    }
}

void CKVHartIO::FinishIpReply(std::span<const std::uint8_t> payload, bool secret) {
    if (payload.empty()) {
        m_reply.Clear();
        EndIpExchange(kStatusNoReply);
        return;
    }
    if (payload.size() > kv::hartio::ReplyFrame::kCapacity) {
        LogEvent("HART IP reply longer than the reply buffer.\r\n");
        m_reply.Clear();
        EndIpExchange(kStatusFrameError);
        return;
    }
    m_reply.Assign(payload);
    LogFrame("*** Received:", payload, secret);
    std::int16_t numberBytes = 0;
    std::int16_t error = 0;
    std::int16_t status = 0;
    CmdCtrlBlock& block = *m_currentBlock;
    if (RunCheckCommandIp(numberBytes, error, status)) {
        // The gateway holds the answer: the same request goes out again on the next pass, and
        // the caller keeps waiting.
        PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
        kv::hartio::PublishStatus(block, kStatusPending);
        m_line.writing = 0;
        m_line.awaiting = 0;
        m_line.queued = 1;
        return;
    }
    std::int32_t outcome = kStatusAnswered;
    std::int32_t rspWord = status;
    if (block.m_InUse == 0) {
        // The bound variables are filled while the block still reads as under way.
        const int unpacked = UnpackReply(block, outcome, rspWord);
        if (unpacked == 1 || unpacked == -1) {
            outcome = kStatusAnswered;
        }
        m_reply.Clear();
    }
    EndIpExchange(outcome, rspWord);
}

void CKVHartIO::EndIpExchange(std::int32_t status) {
    EndIpExchange(status, m_currentBlock->m_RspWord);
}

void CKVHartIO::EndIpExchange(std::int32_t status, std::int32_t rspWord) {
    PortLock lock(m_portMutex, LineState::kPortMutexWaitMs);
    kv::hartio::PublishOutcome(*m_currentBlock, rspWord, status);
    m_line.writing = 0;
    m_line.awaiting = 0;
    m_line.readFinished = 1;
    m_line.frameKind = status == kStatusAnswered ? FrameKind::kAwaitedReply : FrameKind::kNothing;
    m_replyDone.Set();
}
