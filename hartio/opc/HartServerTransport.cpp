#include "opc/HartServerTransport.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"
#include "opc/ServerExchange.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/CSpacedLock.h"
#include "server/FrameDump.h"

namespace kv::hartio {

namespace {

// Every failure of the outside server ("COM Error").
constexpr std::int32_t kStatusComError = -13;
// WriteHARTServer's results besides 0 (answered).
constexpr int kResultNotSent = -1;
constexpr int kResultNoReply = -3;
constexpr int kResultFrameError = -4;
// The outside server's reply of two zero bytes: the device is busy (response code 32).
constexpr std::int32_t kBusyResponseWord = 0x2000;

}  // namespace

HartServerTransport::HartServerTransport(CKVHartIO& server) : m_server(server) {}

void HartServerTransport::SetProviderName(std::string nameOrPath) {
    m_session.SetProvider(std::move(nameOrPath));
}

HRESULT HartServerTransport::SetHARTServerMode(std::int32_t bUsingHARTServer) {
    const bool on = bUsingHARTServer != 0;
    // Mux leaves this mode on every call: when nothing changes there is no loop to park.
    if (on == m_server.m_modes.hartServer) {
        return S_OK;
    }
    // The HART-IP mode switch calls Mux with the loop parked already: it stays parked for it.
    const bool parkedByCaller = m_server.IsPauseRequested();
    if (!parkedByCaller && !m_server.PauseIoThread()) {
        return S_FALSE;
    }
    if (!on) {
        CleanUpHARTServer();
    }
    m_server.m_modes.hartServer = on;
    m_refused = false;
    if (parkedByCaller) {
        return S_OK;
    }
    if (!m_server.ResumeIoThread(CKVHartIO::kModeResumeLimitMs)) {
        return S_FALSE;
    }
    // The outside server gets the long spacing after a switch before the next creation or
    // release reaches it.
    { CSpacedLock guard(m_server.SpacingLong()); }
    return S_OK;
}

HRESULT HartServerTransport::ConnectByTag(std::int16_t* nError, std::int16_t* nStatus,
                                          const std::string& tag) {
    // The IO thread closes the open connection and opens one for this tag with the first
    // exchange of the Connect below.
    m_session.SetTag(tag);
    return m_server.Connect(nError, nStatus);
}

void HartServerTransport::ConnectHARTServer() {
    if (m_session.IsCreated()) {
        return;
    }
    // A server that refused is asked again after a pause, not on every pass of the loop.
    const std::uint32_t now = kv::platform::GetTickCount();
    if (m_refused && now - m_refusedTick < kRetryPauseMs) {
        return;
    }
    CleanUpHARTServer();
    (void)m_server.CloseComPort();
    bool created = false;
    {
        CSpacedLock guard(m_server.SpacingImmediate());
        created = m_session.CreateObjects();
    }
    m_refused = !created;
    m_refusedTick = now;
}

void HartServerTransport::CleanUpHARTServer() {
    kv::platform::DebugOutput("*** CleanUpHARTServer ***\r\n");
    m_session.CloseConnection();
    if (m_session.HasComm()) {
        CSpacedLock guard(m_server.SpacingImmediate());
        m_session.ReleaseComm();
    }
    m_session.ReleaseOthers();
}

void HartServerTransport::LogFrame(std::string_view head, std::span<const std::uint8_t> bytes,
                                   bool secret) {
    // These lines go to the debug output only, and, as every frame dump, only while the user
    // has the event log switched on.
    if (m_server.IsEventLogOn()) {
        kv::platform::DebugOutput(FormatUnframedDump(head, bytes, secret));
    }
}

void HartServerTransport::Exchange() {
    (void)WriteHARTServer();
}

int HartServerTransport::WriteHARTServer() {
    ServerExchange exchange(m_server);
    if (!exchange.Take()) {
        return kResultNotSent;
    }
    if (!m_session.HasComm()) {
        exchange.End(kStatusComError);
        return kResultNotSent;
    }
    LogFrame("*** WriteHARTServer: ConnectByTag", exchange.Request(), exchange.Secret());
    std::vector<std::uint8_t> reply;
    switch (m_session.Exchange(exchange.Request(), reply)) {
        case HartServerSession::Outcome::NoObject:
        case HartServerSession::Outcome::SendFailed:
            exchange.End(kStatusComError);
            return kResultNotSent;
        case HartServerSession::Outcome::CheckFailed:
            exchange.End(kStatusComError);
            return kResultNoReply;
        case HartServerSession::Outcome::Oversize:
            exchange.ClearReply();
            exchange.End(kStatusFrameError);
            return kResultFrameError;
        case HartServerSession::Outcome::Reply:
            break;
    }
    LogFrame("*** ReadHARTServer:", reply, exchange.Secret());
    if (reply.size() < 2) {
        // Too short to carry even the command and its count.
        exchange.ClearReply();
        exchange.End(kStatusFrameError);
        return kResultFrameError;
    }
    std::int32_t status = kStatusAnswered;
    if (reply[0] == 0 && reply[1] == 0) {
        exchange.Block().m_RspWord = kBusyResponseWord;
        exchange.ClearReply();
    } else {
        status = exchange.Settle(reply);
        if (exchange.IsRaw()) {
            char text[64];
            std::snprintf(text, sizeof text, "*** SendCommand: checking status %d",
                          exchange.Block().m_RspWord);
            kv::platform::DebugOutput(text);
        }
    }
    exchange.End(status);
    return status == kStatusAnswered ? 0 : kResultFrameError;
}

}  // namespace kv::hartio
