/*
 * Carries out commands that come from outside programs. HartCmdEx and HartCmdEx2 take the
 * system-wide server lock, apply the caller's device record to the server's addresses and then
 * send, the second with a retry loop of its own. HartCmdServer works without that lock: it claims
 * a process-wide flag, fills the server's transmit state with the caller's frame and polls until
 * the IO thread is through with it. SetClientSrvType chooses the role of the object, which may
 * start the process's pipe server.
 */
#include "outside/OutsideCallers.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Locks.h"
#include "kv/platform/Notifier.h"
#include "outside/CLookoutPipeServer.h"
#include "outside/DeviceRecord.h"
#include "prm/PrmTransport.h"
#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/HartStatusText.h"
#include "server/PortLock.h"

namespace kv::hartio {

namespace {

// The same system-wide lock the packet requests of every program take.
constexpr char kServerLockName[] = "JmzMutexObject";
constexpr std::uint32_t kServerLockWaitMs = 24000;

// As a signed 16-bit value this is -32768; widened to 32 bits it becomes 0xFFFF8000, the same
// value as the block's word below.
constexpr std::int16_t kBusyWord = static_cast<std::int16_t>(0x8000);
// The block's response word when the lock was not had: never a word that reads as success.
constexpr std::int32_t kServerBusyWord = static_cast<std::int32_t>(0xFFFF8000u);

constexpr std::uint32_t kRawPollMs = 25;
constexpr int kRawPath = 1;  // GetTryCount counts for the raw send path

constexpr char kInvalidType[] = "Invalid Type.";
constexpr char kNoServerName[] = "Server Name is NULL or empty.";
constexpr char kPipeNotStarted[] = "Could not start pipe threads";

// A second raw request of the process is turned away while one is handed over.
std::atomic<bool> g_rawBusy{false};

// Holds the flag for one scope. The exchange returns the former value, so of two threads arriving
// together just one sees false, and the other is refused without waiting. Only the claimant resets
// the flag; otherwise a refused caller would free it under the one at work.
class RawClaim {
public:
    RawClaim() : m_claimed(!g_rawBusy.exchange(true)) {}
    ~RawClaim() {
        if (m_claimed) {
            g_rawBusy = false;
        }
    }
    RawClaim(const RawClaim&) = delete;
    RawClaim& operator=(const RawClaim&) = delete;
    bool Claimed() const { return m_claimed; }

private:
    bool m_claimed;
};

// The server lock of one outside call: released, and the call's completion line logged, when
// the call ends, however it ends.
class OutsideCallLock {
public:
    OutsideCallLock(CKVHartIO& server, const char* completedLine)
        : m_server(server), m_lock(kServerLockName), m_completedLine(completedLine) {}
    ~OutsideCallLock() {
        // Runs after a timeout too, when there is nothing to release. The log line is written
        // after the release, so other programs do not wait for it.
        if (m_held) {
            m_lock.Release();
        }
        if (m_logCompletion) {
            m_server.LogEvent(m_completedLine);
        }
    }
    OutsideCallLock(const OutsideCallLock&) = delete;
    OutsideCallLock& operator=(const OutsideCallLock&) = delete;

    bool IsValid() const { return m_lock.IsValid(); }
    bool Acquire() {
        m_held = m_lock.Acquire(kServerLockWaitMs);
        return m_held;
    }
    void LogCompletion(bool on) { m_logCompletion = on; }

private:
    CKVHartIO& m_server;
    kv::platform::SystemLock m_lock;
    const char* m_completedLine;
    bool m_held = false;
    bool m_logCompletion = true;
};

bool IsByteArrayOrEmpty(const KvVariant& value) {
    return value.Type() == VT_EMPTY || value.Type() == (VT_ARRAY | VT_UI1);
}

}  // namespace

OutsideCallers::OutsideCallers(CKVHartIO& server) : m_server(server) {}

OutsideCallers::~OutsideCallers() {
    CLookoutPipeServer::StopFor(m_server);
}

int OutsideCallers::Role() const {
    std::lock_guard guard(m_roleMutex);
    return m_role;
}

std::string OutsideCallers::ServerName() const {
    std::lock_guard guard(m_roleMutex);
    return m_serverName;
}

void OutsideCallers::OnIoLoopEnd() {
    // The pipe's requests are carried by the IO loop, so the pipe ends with it.
    if (Role() == kRolePipeServer) {
        CLookoutPipeServer::StopFor(m_server);
    }
}

HRESULT OutsideCallers::SetClientSrvType(int nType, const std::string& strServerName) {
    {
        // Held for the assignment alone. The message boxes and the pipe start below run without
        // it, so Role() on another thread does not wait for them.
        std::lock_guard guard(m_roleMutex);
        m_role = nType;
    }
    // Setting the role again ends the pipe server of the role before.
    CLookoutPipeServer::StopAny();
    auto& notifier = kv::platform::GetNotifier();
    if (nType < kRoleNone || nType > kRolePipeServer) {
        notifier.MessageBox(kInvalidType, kErrorCaption, MB_OK, 0);
        return S_FALSE;
    }
    if (nType == kRoleHartServerClient) {
        if (strServerName.empty()) {
            notifier.MessageBox(kNoServerName, kErrorCaption, MB_OK, 0);
            return S_FALSE;
        }
        // Reached only with a name that is not empty; a refused call keeps the name set before.
        std::lock_guard guard(m_roleMutex);
        m_serverName = strServerName;
    }
    if (nType == kRolePipeServer && !CLookoutPipeServer::StartFor(m_server)) {
        notifier.MessageBox(kPipeNotStarted, kErrorCaption, MB_OK, 0);
        return S_FALSE;
    }
    return S_OK;
}

// Rewrites addresses that all callers of the server object share, so it has to run under the
// server lock and before the command is built.
void OutsideCallers::ApplyDeviceRecord(const DeviceRecord& record) {
    m_server.Prm().SetHartInterfacesInfo(record);
    (void)m_server.SetPollingAddress(record.pollingAddress);
    // The record's path is read as numbers only with a multiplexer; without one it is just an
    // interface path.
    if (m_server.m_address.mux) {
        (void)m_server.SetMuxAddress(record.muxNode, record.muxSubNode, record.muxLoop);
        m_server.SetMuxAddressFromDeviceInfo(record);
    }
    // The top byte of the id is masked off. Manufacturer 0x0A, type 0x0B and id 0x7F123456 give
    // the address 0A 0B 12 34 56.
    const std::uint32_t id = RecordUniqueDeviceId(record);
    const std::uint8_t address[] = {
        record.manufacturerId, record.deviceType, static_cast<std::uint8_t>(id >> 16),
        static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    (void)m_server.SetLongAddress(static_cast<int>(std::size(address)), address);
}

HRESULT OutsideCallers::HartCmdEx(const DeviceRecord* record, int nCmd, CmdCtrlBlock* cb) {
    if (!cb) {
        return E_POINTER;
    }
    // Writes both the status and the word, so that the block cannot show the result of an earlier
    // call.
    const auto refuse = [cb] {
        kv::hartio::PublishStatus(*cb, kStatusNoLock);
        cb->m_RspWord = kServerBusyWord;
        return S_FALSE;
    };
    OutsideCallLock lock(m_server, "Calling HartCmdEx from Orlent_JMZ: completed\n");
    if (!lock.IsValid()) {
        // The call has logged no starting line at this point, so it logs no completion either.
        lock.LogCompletion(false);
        return refuse();
    }
    const bool obtained = lock.Acquire();
    m_server.LogEvent("Calling HartCmdEx from Orlent_JMZ...\n");
    if (!obtained) {
        m_server.LogEvent("Calling HartCmdEx from Orlent_JMZ: timeout\n");
        return refuse();
    }
    m_server.LogEvent("Calling HartCmdEx from Orlent_JMZ...Got Mutex\n");
    // Without a record the command goes to the addresses already set.
    if (record) {
        ApplyDeviceRecord(*record);
    }
    // The result is computed before the lock object is destroyed, so the whole command runs under
    // the lock.
    return m_server.HartCmd(nCmd, cb);
}

HRESULT OutsideCallers::HartCmdEx2(const DeviceRecord* record, int nCmd, const KvVariant& reqData,
                                   KvVariant* rspData, std::int16_t* nError,
                                   std::int16_t* nStatus) {
    if (!rspData || !nError || !nStatus) {
        return E_POINTER;
    }
    // The command goes out as one byte; 256 would otherwise be cut to 0 and sent as a different
    // command.
    if (nCmd < 0 || nCmd > 0xFF || !IsByteArrayOrEmpty(reqData)) {
        return E_INVALIDARG;
    }
    *nError = 0;
    *nStatus = 0;
    const auto refuse = [nError, nStatus] {
        *nError = static_cast<std::int16_t>(kStatusNoLock);
        *nStatus = kBusyWord;
        return S_FALSE;
    };
    OutsideCallLock lock(m_server, "-- Outlook   Completed call HartCmdEx2.\n");
    // Off until the lock is had, so a call that timed out leaves no completion line.
    lock.LogCompletion(false);
    if (!lock.IsValid()) {
        return refuse();
    }
    const bool obtained = lock.Acquire();
    m_server.LogEvent("Call HartCmdEx2 from outlook:  \n");
    // Done before the timeout test, so that a call that timed out does not hand back an older
    // reply.
    rspData->Clear();
    if (!obtained) {
        m_server.LogEvent("Calling HartCmdEx2 from outlook: Timeout\n");
        return refuse();
    }
    lock.LogCompletion(true);
    m_server.LogEvent("Calling HartCmdEx2 from outlook: Sending CMD\n");
    if (record) {
        ApplyDeviceRecord(*record);
    }
    (void)m_server.BuildCommand(static_cast<std::uint8_t>(nCmd));
    // The data bytes follow the command that BuildCommand has put in place. An empty variant adds
    // none.
    if (reqData.Type() == (VT_ARRAY | VT_UI1)) {
        m_server.m_request.AddBytes(reqData.Array<std::uint8_t>());
    }
    const RawResult result = SendRawWithTries();
    *nError = result.error;
    *nStatus = result.status;
    // S_OK says only that the call ran. The caller learns of the failure from the two words, and
    // rspData stays empty.
    if (result.error != 0 || !IsSuccessResponseCode(ResponseCodeOf(result.status))) {
        m_server.LogEvent("HartCmdEx2:SendCommand returns error\n");
        return S_OK;
    }
    // The reply from its byte count on: count, two status bytes, data. Only the data go back.
    constexpr std::size_t kDataStart = 3;
    std::vector<std::uint8_t> counted(ReplyFrame::kCapacity);
    counted.resize(m_server.CopyCountedReply(counted));
    // A counted reply of 05 00 00 AA BB CC gives back AA BB CC. With fewer than three bytes the
    // start is held at the end, so the result is an empty array instead of a range past the
    // buffer.
    const std::size_t end = counted.size();
    *rspData = KvVariant(
        std::vector<std::uint8_t>(counted.begin() + static_cast<long>(std::min(kDataStart, end)),
                                  counted.begin() + static_cast<long>(end)));
    return S_OK;
}

OutsideCallers::RawResult OutsideCallers::SendRawWithTries() {
    CKVHartIO& s = m_server;
    // Another active transport needs no open port. Without HART framing the port is opened again
    // even if it is open already.
    if (!s.m_link.hartFraming || (!s.m_line.portOpen && !s.OtherTransportActive())) {
        s.m_link.hartFraming = true;
        (void)s.OpenComPort(s.m_link.comPort, s.m_link.baudRate);
    }
    (void)s.FinalizeCommand();
    // NoteAnswered reads this flag when a reply comes, so it has to be set before the first try.
    s.m_line.offlineKnown = s.GetOfflineState() != COfflineMgr::kNoEntry;
    // Starts as busy, so that a try count of zero does not read as a success.
    RawResult result{0, kStatusBusy, kBusyWord};
    const int tries = s.GetTryCount(kRawPath);
    for (int i = 0; i < tries; ++i) {
        // A try that was not carried through sets the result back to busy, so what is returned
        // belongs to the last try and not to an earlier one.
        if (!s.WriteAndWait(false)) {
            result = {0, kStatusBusy, kBusyWord};
            continue;
        }
        const CKVHartIO::Exchange exchange = s.CheckExchange();
        result = {exchange.numberBytes, exchange.error, exchange.status};
        if (exchange.done) {
            break;
        }
    }
    // Uses up a cancel that arrived during the tries.
    (void)s.GetTryCount(kRawPath);
    return result;
}

HRESULT OutsideCallers::HartCmdServer(const KvVariant& inVar, KvVariant* outVar) {
    if (!outVar) {
        return E_POINTER;
    }
    outVar->Clear();
    if (!IsByteArrayOrEmpty(inVar)) {
        return E_INVALIDARG;
    }
    static const std::vector<std::uint8_t> kNothing;
    const auto& request = inVar.Type() == VT_EMPTY ? kNothing : inVar.Array<std::uint8_t>();
    if (request.empty()) {
        // Nothing goes to the line, and nothing comes back.
        *outVar = KvVariant(std::vector<std::uint8_t>{});
        return S_OK;
    }
    // A request of exactly kBufferSize still fits. This test is the bound for the copy in
    // WriteAndWaitRaw, which makes none of its own.
    if (request.size() > LineState::kBufferSize) {
        m_server.LogEvent("HartCmdServer: request longer than the transmit buffer refused\r\n");
        return S_FALSE;
    }
    if (!WriteAndWaitRaw(request)) {
        return S_FALSE;
    }
    // The block's status is not consulted: an exchange that ended with a cleared reply gives S_OK
    // and an empty array.
    const auto reply = m_server.m_reply.Bytes();
    *outVar = KvVariant(std::vector<std::uint8_t>(reply.begin(), reply.end()));
    return S_OK;
}

// PRM is looked at before OPC and has a separate limit until it is initialised. With neither mode
// on, the serial limit applies, whatever else carries the request.
std::uint32_t OutsideCallers::RawLimitMs() const {
    if (m_server.m_modes.prm) {
        return m_server.Prm().IsInitialised() ? kPrmRawLimitMs : kPrmStartingRawLimitMs;
    }
    return m_server.m_modes.opc ? kOpcRawLimitMs : kSerialRawLimitMs;
}

bool OutsideCallers::WaitForRawEnd(std::uint32_t limitMs) {
    const std::uint32_t start = kv::platform::GetTickCount();
    const auto& line = m_server.m_line;
    // The three flags cover the stages in turn: waiting to be taken, being written, and waiting
    // for the reply.
    while (line.queued != 0 || line.writing != 0 || line.awaiting != 0) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to
        // 0x00000010 it gives 32 ms.
        if (kv::platform::GetTickCount() - start > limitMs) {
            return false;
        }
        kv::platform::Sleep(kRawPollMs);
    }
    return true;
}

bool OutsideCallers::WriteAndWaitRaw(std::span<const std::uint8_t> request) {
    CKVHartIO& s = m_server;
    // Used for two waits, first for an idle line and then for the exchange, so a call can last
    // about twice this long.
    const std::uint32_t limit = RawLimitMs();
    RawClaim claim;
    if (!claim.Claimed()) {
        s.LogEvent("WriteAndWait Blocked\r\n");
        return false;
    }
    // The transmit buffer may still hold a request under way, which the copy below would
    // overwrite.
    if (!s.WaitForIdleLine(limit)) {
        s.LogEvent("WriteAndWait Timeout\r\n");
        return false;
    }
    {
        PortLock lock(s.m_portMutex, LineState::kPortMutexWaitMs);
        std::copy(request.begin(), request.end(), s.m_line.transmit.begin());
        s.m_line.transmitLength = request.size();
        s.m_line.transmitSecret = false;
        // The reply ends on the internal block, which carries raw frames: a caller's table block
        // of an earlier request is neither unpacked into nor written.
        s.m_currentBlock = &s.m_internalBlock;
        kv::hartio::PublishStatus(s.m_internalBlock, kStatusPending);
        s.m_internalBlock.m_RspWord = 0;
        s.m_replyDone.Reset();
        s.m_line.awaiting = 0;
        s.m_line.writing = 0;
        s.m_line.queuedTick = kv::platform::GetTickCount();
        // Set last, once the buffer, length and block are ready, because this is the flag by which
        // Take finds a request.
        s.m_line.queued = 1;
    }
    // Comes after the port lock's scope has ended, so the woken IO thread does not run into a
    // mutex held here.
    s.m_ioWait.Wake();
    if (!WaitForRawEnd(limit)) {
        s.LogEvent("WriteAndWait Write Timeout\r\n");
        // Nothing of this request may reach the line after its caller gave up.
        s.m_line.queued = 0;
        return false;
    }
    return true;
}

}  // namespace kv::hartio
