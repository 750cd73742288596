#pragma once
// The memory commands through the HART I/O server's table-driven commands on the bound
// parameters "Type", "Address", "ByteCount", "Data20", "Data24" and "FaultCode4" of the device
// code 202 table. The server and the store must outlive the link; one thread at a time.

#include "nvm/NvmBackup.h"

class IKVHartIO;

namespace kv::appkit {

class BoundParameterStore;

class ServerNvmLink final : public NvmLink {
public:
    ServerNvmLink(IKVHartIO& server, BoundParameterStore& store);

    std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadMemory(
        std::uint16_t address) override;
    std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ReadIdentity() override;
    bool WriteGuard(std::span<const std::uint8_t> guard) override;
    std::optional<std::uint8_t> ReadChecksumStatus() override;

private:
    bool Send(int command);
    std::optional<std::array<std::uint8_t, kNvmReplyBytes>> Read(std::uint8_t type,
                                                                 std::uint16_t address);
    template <class T>
    void Put(const char* name, T value);

    IKVHartIO& m_server;
    BoundParameterStore& m_store;
};

}  // namespace kv::appkit
