/*
 * Switches a server object into and out of OPC mode and carries its queued requests through an OPC
 * session. Callers' threads post a start, device or browse request, then poll a session flag until
 * the IO thread has acted or a time limit runs out; entering and leaving the mode happens with
 * that thread parked. On the IO thread, PreparePass runs the due connection steps and serves
 * browsing, while Exchange takes one queued request, writes it, reads the reply and ends the
 * exchange with a block status. A device must be selected before a request can reach the provider.
 */
#include "opc/OpcTransport.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "kv/hartio/OpcBrowse.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "opc/ServerExchange.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/FrameDump.h"
#include "server/HartStatusText.h"

namespace kv::hartio {

namespace {

// The OPC write failed: the status the block gets for it.
constexpr std::int32_t kStatusWriteFailed = -1;
// WriteHartOPC's results besides 0 (answered).
constexpr int kResultNotWritten = -1;
constexpr int kOpcResultNoReply = -3;
constexpr int kOpcResultFrameError = -4;
// A reply of two zero bytes and no more than this is the OPC server's "nothing came".
constexpr std::size_t kEmptyReplyMaxBytes = 4;

// The format must hold exactly one %d, which receives the tick count. Text beyond 95 characters is
// cut.
std::string TickLine(const char* format) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(kv::platform::GetTickCount()));
    return text;
}

// A single byte or 00 00 00 00 counts as empty, while 00 00 followed by three more bytes is passed
// on as a frame. The size test comes first, so the indexing needs no check of its own.
bool IsEmptyReply(std::span<const std::uint8_t> reply) {
    return reply.size() < 2 ||
           (reply[0] == 0 && reply[1] == 0 && reply.size() <= kEmptyReplyMaxBytes);
}

}  // namespace

// The callbacks capture this object's address, so it must not move while the session can still
// report.
OpcTransport::OpcTransport(CKVHartIO& server) : m_server(server) {
    m_session.SetReporter({[this](std::string_view text) { m_server.LogEvent(text); },
                           [this](const char* text) { ShowError(text); }});
}

void OpcTransport::ShowError(const char* text) {
    if (const std::uintptr_t window = m_server.MessageWindow(); window != 0) {
        kv::platform::GetNotifier().MessageBox(text, kErrorCaption, MB_OK, window);
    }
}

void OpcTransport::LogFrame(std::string_view head, std::span<const std::uint8_t> bytes,
                            bool secret) {
    // As on the serial line: frame dumps only for an event log the user switched on.
    if (m_server.IsEventLogOn()) {
        m_server.LogEvent(FormatUnframedDump(head, bytes, secret));
    }
}

void OpcTransport::SetProviderName(std::string nameOrPath) {
    m_session.SetProvider(std::move(nameOrPath));
}

HRESULT OpcTransport::SetOPCMode(const std::string& computerName) {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    // Set with the loop parked, so that it starts the server with this name and no other.
    m_server.m_modes.prm = false;
    m_session.RequestStart(computerName);
    (void)m_server.CloseComPort();
    // The flag goes up after the port is closed and the start is posted, so the resumed loop finds
    // both done.
    m_server.m_modes.opc = true;
    if (!m_server.ResumeIoThread(CKVHartIO::kModeResumeLimitMs)) {
        return S_FALSE;
    }
    m_server.LogEvent(TickLine("Wait for server init %d\r\n"));
    // The IO thread makes the start; this thread just waits for the flag to leave 0. A timeout
    // gives S_FALSE but takes back neither the mode nor the posted start.
    if (!CKVHartIO::WaitWhileEqual(m_session.ServerInitialized(), 0, kServerInitWaitMs)) {
        m_server.LogEvent(TickLine("Timeout server init %d\r\n"));
        return S_FALSE;
    }
    m_server.LogEvent(TickLine("Found for server init %d\r\n"));
    return S_OK;
}

HRESULT OpcTransport::OPCSetDevice(const std::string& itemName) {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    // Posted while the loop is parked, so the item cannot change in the middle of an exchange.
    m_session.RequestDevice(itemName);
    if (!m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs)) {
        m_server.LogEvent("m_bThreadPaused Timeout");
        return S_FALSE;
    }
    m_server.LogEvent(TickLine("Wait for device init %d\r\n"));
    if (!CKVHartIO::WaitWhileEqual(m_session.DeviceInitialized(), 0, kDeviceInitWaitMs)) {
        m_server.LogEvent(TickLine("timeout device init %d\r\n"));
        return S_FALSE;
    }
    m_server.LogEvent(TickLine("found device init %d\r\n"));
    return S_OK;
}

HRESULT OpcTransport::OPCRemoveDevice() {
    m_session.RemoveDevice();
    return S_OK;
}

HRESULT OpcTransport::CloseOPCMode() {
    if (!m_server.PauseIoThread()) {
        return S_FALSE;
    }
    // The IO thread is the session's other user and is parked here. The mode flag falls before the
    // thread resumes, so its next pass no longer finds OPC mode on.
    m_session.Release();
    m_server.m_modes.opc = false;
    return m_server.ResumeIoThread(CKVHartIO::kResumeLimitMs) ? S_OK : S_FALSE;
}

void OpcTransport::OpenBrowser() {
    m_session.PostBrowse(OpcSession::kBrowseOpen);
}

HRESULT OpcTransport::Browse(OpcSession::BrowseCode code, std::int32_t direction,
                             std::string name) {
    m_session.PostBrowse(code, direction, std::move(name));
    // The flag reads 1 while the request is open. The IO thread serves it in PreparePass, so
    // S_FALSE means that no pass finished it in time; the request is not withdrawn here.
    return CKVHartIO::WaitWhileEqual(m_session.BrowsePending(), 1, kOpcBrowseWaitMs) ? S_OK
                                                                                     : S_FALSE;
}

bool OpcTransport::PreparePass() {
    // After a failed step browsing is left for a later pass.
    if (!m_session.RunDueSteps()) {
        return false;
    }
    m_session.ServeBrowse();
    return true;
}

void OpcTransport::Close() {
    m_session.Release();
}

void OpcTransport::Exchange() {
    (void)WriteHartOPC();
}

// Once Take has succeeded, every way out calls End exactly once, because End is what wakes the
// waiting caller. A return without it would leave the caller to its own time limit.
int OpcTransport::WriteHartOPC() {
    ServerExchange exchange(m_server);
    if (!exchange.Take()) {
        return kResultNotWritten;
    }
    if (m_session.DeviceInitialized() == 0) {
        // Nothing is sent; the caller learns it now rather than when its own wait runs out.
        exchange.End(kStatusWriteFailed);
        return kResultNotWritten;
    }
    LogFrame("*** WriteOPC:", exchange.Request(), exchange.Secret());
    std::vector<std::uint8_t> reply;
    // The block status and the result follow the stage that failed: the write gives -1 for both, a
    // missing or unusable reply gives the no-reply status and -3, and an oversize one the
    // frame-error status and -4.
    switch (m_session.Exchange(exchange.Request(), reply)) {
        case OpcSession::Outcome::WriteFailed:
            exchange.End(kStatusWriteFailed);
            return kResultNotWritten;
        case OpcSession::Outcome::WriteRejected:
            exchange.ClearReply();
            exchange.NoteFailure();
            exchange.End(kStatusWriteFailed);
            return kResultNotWritten;
        case OpcSession::Outcome::ReadFailed:
            exchange.ClearReply();
            exchange.NoteFailure();
            exchange.End(kStatusNoReply);
            return kOpcResultNoReply;
        case OpcSession::Outcome::BadValue:
            exchange.ClearReply();
            exchange.End(kStatusNoReply);
            return kOpcResultNoReply;
        case OpcSession::Outcome::Oversize:
            exchange.ClearReply();
            exchange.End(kStatusFrameError);
            return kOpcResultFrameError;
        case OpcSession::Outcome::Reply:
            break;
    }
    LogFrame("*** ReadOPC: ", reply, exchange.Secret());
    // Tested after the dump, so that the log also shows the bytes that count as no reply.
    if (IsEmptyReply(reply)) {
        exchange.ClearReply();
        exchange.End(kStatusNoReply);
        return kOpcResultNoReply;
    }
    // Noted before the reply is unpacked: a device whose frame turns out unusable has still
    // answered.
    exchange.NoteAnswered();
    const std::int32_t status = exchange.Settle(reply);
    if (m_server.IsEventLogOn()) {
        m_server.LogEvent("WriteHartOPC succeeded\r\n");
    }
    // Must follow Settle, as the woken caller reads the block and the reply at once.
    exchange.End(status);
    return status == kStatusAnswered ? 0 : kOpcResultFrameError;
}

}  // namespace kv::hartio
