#include "io/ProcessHartIO.h"

#include <mutex>

#include "device/CHartDevice.h"

namespace kv::devframework {

namespace {

std::mutex g_serverMutex;  // guards g_server
KvComPtr<IKVHartIO> g_server;

}  // namespace

KvComPtr<IKVHartIO> ProcessHartIO() {
    std::lock_guard lock(g_serverMutex);
    return g_server;
}

void SetProcessHartIO(IKVHartIO* server) {
    KvComPtr<IKVHartIO> previous;
    {
        std::lock_guard lock(g_serverMutex);
        previous = g_server;
        g_server = KvComPtr<IKVHartIO>(server);
    }
    // The old server's final release may close its line and join its thread: not under the lock.
    previous.Reset();
}

HartServerScope::HartServerScope(IKVHartIO* server) {
    SetProcessHartIO(server);
}

HartServerScope::~HartServerScope() {
    CHartDevice::DestroyInstance();
    SetProcessHartIO(nullptr);
}

}  // namespace kv::devframework
