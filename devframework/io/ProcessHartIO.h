#pragma once
// The program's one HART I/O server object, which the framework's link and connections use from
// any thread. The program sets it once after creating the server and clears it at exit.
//
// Exit order matters: the device object (and with it its link and maps) must go before the
// server object. HartServerScope makes that order explicit instead of leaving it to the order of
// static destruction.

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

namespace kv::devframework {

// A counted reference to the server in force; empty when none is set.
KvComPtr<IKVHartIO> ProcessHartIO();
// Takes its own reference (null releases the one held).
void SetProcessHartIO(IKVHartIO* server);

// Held by the program's main for its whole run: sets the server on construction; on destruction
// deletes the device object first, then releases the server.
class HartServerScope {
public:
    explicit HartServerScope(IKVHartIO* server);
    ~HartServerScope();
    HartServerScope(const HartServerScope&) = delete;
    HartServerScope& operator=(const HartServerScope&) = delete;
};

}  // namespace kv::devframework
