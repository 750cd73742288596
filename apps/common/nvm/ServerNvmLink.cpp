/*
 * Turns memory reads, guard writes and status queries into numbered HART commands whose arguments
 * and replies travel through named buffers in the parameter store. A call first puts the fields it
 * needs into the store, then goes through Send, and takes its result from the store only after
 * Send reports success. The buffers are shared by all calls, so one request must be finished
 * before the next is filled in.
 */
#include "nvm/ServerNvmLink.h"

#include <algorithm>
#include <cstring>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

namespace {

constexpr int kNvmReadCommand = 129;
constexpr int kWriteMemoryCommand = 130;
constexpr int kReadStatusCommand = 136;
constexpr std::uint8_t kMemoryDataType = 130;
constexpr std::uint8_t kMemoryIdentityType = 131;
constexpr std::uint8_t kMemoryGuardType = 128;

}  // namespace

ServerNvmLink::ServerNvmLink(IKVHartIO& server, BoundParameterStore& store)
    : m_server(server), m_store(store) {}

template <class T>
void ServerNvmLink::Put(const char* name, T value) {
    // The width check keeps the copy inside the bound buffer. The deduced T sets how many bytes
    // are written, so callers pass exact types: std::uint16_t{0} writes two bytes, where a plain 0
    // would need room for an int.
    if (void* address = m_store.Address(name); address != nullptr && m_store.Width(name) >= sizeof value) {
        std::memcpy(address, &value, sizeof value);
    }
}

// Status 1 alone is not enough: a reply with an error code (a refused read) carries no memory
// bytes, and the bound buffer would still hold the previous read's.
bool ServerNvmLink::Send(int command) {
    CmdCtrlBlock block(1, 0);
    return m_server.HartCmd(command, &block) >= 0 && block.IsCommOk();
}

std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ServerNvmLink::Read(
    std::uint8_t type, std::uint16_t address) {
    Put("Type", type);
    Put("Address", address);
    if (!Send(kNvmReadCommand)) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kNvmReplyBytes> reply{};
    const void* data = m_store.Address("Data24");
    if (data == nullptr || m_store.Width("Data24") < reply.size()) {
        return std::nullopt;
    }
    std::memcpy(reply.data(), data, reply.size());
    return reply;
}

std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ServerNvmLink::ReadMemory(
    std::uint16_t address) {
    return Read(kMemoryDataType, address);
}

std::optional<std::array<std::uint8_t, kNvmReplyBytes>> ServerNvmLink::ReadIdentity() {
    return Read(kMemoryIdentityType, 0);
}

bool ServerNvmLink::WriteGuard(std::span<const std::uint8_t> guard) {
    void* data = m_store.Address("Data20");
    const std::size_t width = m_store.Width("Data20");
    if (data == nullptr || width < guard.size()) {
        return false;
    }
    // Clears the whole buffer, so a guard shorter than the buffer is followed by zeros and not by
    // bytes of an earlier write.
    std::memset(data, 0, width);
    std::memcpy(data, guard.data(), guard.size());
    Put("Type", kMemoryGuardType);
    Put("Address", std::uint16_t{0});
    Put("ByteCount", static_cast<std::uint8_t>(guard.size()));
    return Send(kWriteMemoryCommand);
}

std::optional<std::uint8_t> ServerNvmLink::ReadChecksumStatus() {
    if (!Send(kReadStatusCommand)) {
        return std::nullopt;
    }
    return m_store.Value<std::uint8_t>("FaultCode4");
}

}  // namespace kv::appkit
