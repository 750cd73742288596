/*
 * Looks up the process's HART server anew for each command, so a missing one ends in E_POINTER
 * before the caller's block is used.
 */
#include "startup/Jvp1Commands.h"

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

}  // namespace kv::jvp
