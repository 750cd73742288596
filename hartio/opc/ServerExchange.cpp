/*
 * Moves one queued request from the server object's line state to a transport and brings the
 * outcome back. Take claims and copies the request under the port mutex, the transport sends that
 * copy without the lock, Settle stores the reply, and End closes the exchange and so has to come
 * last.
 */
#include "opc/ServerExchange.h"

#include "server/BlockStatus.h"
#include "server/CKVHartIO.h"
#include "server/PortLock.h"

namespace kv::hartio {

namespace {


}  // namespace

bool ServerExchange::Take() {
    PortLock lock(m_server.m_portMutex, LineState::kPortMutexWaitMs);
    LineState& line = m_server.m_line;
    // A failed check changes nothing, so a queued request stays queued for a later pass. A nonzero
    // awaiting means that another exchange is still open.
    if (!lock.Held() || m_server.m_requests.pauseOnError != 0 || line.awaiting != 0 ||
        line.queued == 0) {
        return false;
    }
    line.queued = 0;
    line.writing = 1;
    line.awaiting = 1;
    line.readFinished = 0;
    const auto request = std::span(line.transmit).first(line.transmitLength);
    m_request.assign(request.begin(), request.end());
    m_secret = line.transmitSecret;
    return true;
}

CmdCtrlBlock& ServerExchange::Block() {
    return *m_server.m_currentBlock;
}

bool ServerExchange::IsRaw() {
    return Block().m_InUse != 0;
}

std::int32_t ServerExchange::Settle(std::span<const std::uint8_t> reply) {
    m_server.m_reply.Assign(reply);
    CmdCtrlBlock& block = Block();
    // A raw reply stays in m_reply for its caller to copy out. Only the status word of the check
    // reaches the block, and the request counts as answered whatever the check found.
    if (IsRaw()) {
        std::int16_t numberBytes = 0;
        std::int16_t error = 0;
        std::int16_t status = 0;
        (void)m_server.CheckCommand(&numberBytes, &error, &status);
        block.m_RspWord = status;
        return kStatusAnswered;
    }
    const int unpacked = m_server.UnpackData(block);
    // The bound variables hold the reply now; nothing is left to read.
    m_server.m_reply.Clear();
    return unpacked == 0 ? kStatusFrameError : kStatusAnswered;
}

void ServerExchange::ClearReply() {
    m_server.m_reply.Clear();
}

void ServerExchange::End(std::int32_t status) {
    m_server.EndIpExchange(status);
}

void ServerExchange::NoteFailure() {
    m_server.NoteFailure();
}

void ServerExchange::NoteAnswered() {
    if (m_server.m_line.offlineKnown) {
        m_server.NoteSuccess();
    }
}

}  // namespace kv::hartio
