#include "startup/Jvp1Commands.h"

#include <atomic>

#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::jvp {

void SendJvpCommand(int command, CmdCtrlBlock& block) {
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        throw KvComError(E_POINTER, "no HART I/O server");
    }
    KvThrowIfFailed(server->HartCmd(command, &block), "HartCmd");
}

std::int32_t PublishedStatus(CmdCtrlBlock& block) {
    return std::atomic_ref<std::int32_t>(block.m_Status).load(std::memory_order_acquire);
}

}  // namespace kv::jvp
