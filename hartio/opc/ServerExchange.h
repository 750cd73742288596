#pragma once
// One request that a transport other than the serial line carries (HART-IP, OPC, outside HART
// server), seen from the server object: the queued request taken over by the IO thread, the reply
// settled into the current control block, and the end of the exchange that wakes the caller.
// IO thread only; one object per exchange.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CKVHartIO;
struct CmdCtrlBlock;

namespace kv::hartio {

class ServerExchange {
public:
    explicit ServerExchange(CKVHartIO& server) : m_server(server) {}

    // Takes the queued request (command, byte count, data); false when none is waiting.
    [[nodiscard]] bool Take();
    std::span<const std::uint8_t> Request() const { return m_request; }
    bool Secret() const { return m_secret; }
    CmdCtrlBlock& Block();
    // A raw request is a request built with BuildCommand; the rest are table-driven.
    bool IsRaw();

    // The reply into the server's reply frame and its outcome into the block: a raw request
    // gets the response word of the reply check and status 1; a table-driven one is unpacked
    // into its bound variables: status 1, or -4 when that fails. Returns the status.
    std::int32_t Settle(std::span<const std::uint8_t> reply);
    void ClearReply();
    // Ends the exchange with this block status and wakes the caller.
    void End(std::int32_t status);

    void NoteFailure();
    // The device answered: its offline entry, if it had one, goes.
    void NoteAnswered();

private:
    CKVHartIO& m_server;
    std::vector<std::uint8_t> m_request;
    bool m_secret = false;
};

}  // namespace kv::hartio
