/*
 * Looks up the process's I/O server anew for each command and turns a missing server or a failed
 * call into an exception.
 */
#include "hart/TableCommand.h"

#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::appkit {

IKVHartIO& RequireServer() {
    IKVHartIO* server = kv::devframework::ProcessHartIO().Get();
    if (server == nullptr) {
        throw KvComError(E_POINTER, "no HART I/O server");
    }
    return *server;
}

void SendTableCommand(int command, CmdCtrlBlock& block) {
    KvThrowIfFailed(RequireServer().HartCmd(command, &block), "HartCmd");
}

}  // namespace kv::appkit
