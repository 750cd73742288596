#pragma once
// Makes a server the program's process-wide one for a test's lifetime.

#include "io/ProcessHartIO.h"

namespace kv::launcher::test {

class ProcessServerScope {
public:
    explicit ProcessServerScope(IKVHartIO* server) { kv::devframework::SetProcessHartIO(server); }
    ~ProcessServerScope() { kv::devframework::SetProcessHartIO(nullptr); }
    ProcessServerScope(const ProcessServerScope&) = delete;
    ProcessServerScope& operator=(const ProcessServerScope&) = delete;
};

}  // namespace kv::launcher::test
