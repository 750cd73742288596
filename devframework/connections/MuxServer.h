#pragma once
// The HART I/O server calls of the multiplexer connections, each raising KvComError for a
// negative result and E_POINTER when the program holds no server interface. The outcome of an
// exchange stays in the outputs and the caller's control block, never an exception.
// Holds a counted reference for the length of one connection operation.

#include <array>
#include <cstdint>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

class KvVariant;

namespace kv::devframework {

class MuxServer {
public:
    static constexpr std::size_t kLongAddressSize = 5;
    using LongAddress = std::array<std::uint8_t, kLongAddressSize>;

    explicit MuxServer(KvComPtr<IKVHartIO> server);
    // The program's process-wide server interface (ProcessHartIO).
    static MuxServer Process();

    // True: the following frames go to the multiplexer itself; false: through it to the device.
    void MuxCommand(bool toMux) const;
    void SetMuxAddress(int node, int subNode, int loop) const;
    void SetPollingAddress(int pollingAddress) const;
    void SetPFPassThrough(bool on) const;
    void SetLongAddress(const LongAddress& address) const;
    void Connect(std::int16_t* error, std::int16_t* status) const;
    // A table-driven command on the bound parameters.
    void HartCmd(int command, CmdCtrlBlock& block) const;
    void SendCommandPacket(int command, const KvVariant& request, KvVariant* reply,
                           std::int16_t* error, std::int16_t* status) const;
    int GetMuxType() const;

private:
    IKVHartIO& Io() const;

    KvComPtr<IKVHartIO> m_server;
};

}  // namespace kv::devframework
