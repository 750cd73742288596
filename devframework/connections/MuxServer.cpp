/*
 * Passes the calls of a multiplexer connection on to the HART I/O server and turns failed results
 * into exceptions. The setters choose the target and the route, and Connect, HartCmd and
 * SendCommandPacket then do the exchange, so the setters come first.
 */
#include "connections/MuxServer.h"

#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework {

// A missing server interface does not fail here but at the first call made through Io().
MuxServer MuxServer::Process() {
    return MuxServer(ProcessHartIO());
}

MuxServer::MuxServer(KvComPtr<IKVHartIO> server) : m_server(std::move(server)) {}

IKVHartIO& MuxServer::Io() const {
    if (!m_server) {
        throw KvComError(E_POINTER);
    }
    return *m_server;
}

void MuxServer::MuxCommand(bool toMux) const {
    KvThrowIfFailed(Io().MuxCommand(toMux ? 1 : 0));
}

void MuxServer::SetMuxAddress(int node, int subNode, int loop) const {
    KvThrowIfFailed(Io().SetMuxAddress(node, subNode, loop));
}

void MuxServer::SetPollingAddress(int pollingAddress) const {
    KvThrowIfFailed(Io().SetPollingAddress(pollingAddress));
}

void MuxServer::SetPFPassThrough(bool on) const {
    KvThrowIfFailed(Io().SetPFPassThrough(on ? 1 : 0));
}

void MuxServer::SetLongAddress(const LongAddress& address) const {
    KvThrowIfFailed(Io().SetLongAddress(static_cast<int>(address.size()), address.data()));
}

void MuxServer::Connect(std::int16_t* error, std::int16_t* status) const {
    KvThrowIfFailed(Io().Connect(error, status));
}

// Returning normally means only that the call itself worked; the caller still has to look into
// `block` for the outcome of the exchange.
void MuxServer::HartCmd(int command, CmdCtrlBlock& block) const {
    KvThrowIfFailed(Io().HartCmd(command, &block));
}

void MuxServer::SendCommandPacket(int command, const KvVariant& request, KvVariant* reply,
                                  std::int16_t* error, std::int16_t* status) const {
    KvThrowIfFailed(Io().SendCommandPacket(command, request, reply, error, status));
}

// `type` is returned only after the result check, so a failed call cannot pass for type 0, which
// is a real multiplexer type.
int MuxServer::GetMuxType() const {
    int type = 0;
    KvThrowIfFailed(Io().GetMuxType(&type));
    return type;
}

}  // namespace kv::devframework
