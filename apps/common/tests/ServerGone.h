#pragma once
// A program's HART I/O server that goes away in the middle of an exchange, for the line tests of
// reads that must break off on a failed server call. `Line` is a line fixture with ClearWire()
// and SetRequestHook(hook), whose hook runs on the line's thread with the number of requests the
// device heard since the wire was cleared, before the device answers the last of them.

#include <atomic>
#include <cstddef>

#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

namespace kv::appkit::test {

// From now on (the wire cleared) the server goes when the device hears the `request`th request:
// the server call after that request fails as for a server that is gone. The guard brings the
// server back (before the program ends) and tells whether it went.
template <class Line>
class ServerGone {
public:
    ServerGone(Line& line, std::size_t request)
        : m_line(line), m_server(kv::devframework::ProcessHartIO()) {
        m_line.ClearWire();
        m_line.SetRequestHook([this, request](std::size_t seen) {
            if (seen == request) {
                kv::devframework::SetProcessHartIO(nullptr);
                m_gone = true;
            }
        });
    }
    ~ServerGone() {
        m_line.SetRequestHook(nullptr);
        kv::devframework::SetProcessHartIO(m_server.Get());
    }
    ServerGone(const ServerGone&) = delete;
    ServerGone& operator=(const ServerGone&) = delete;
    bool Gone() const { return m_gone; }

private:
    Line& m_line;
    KvComPtr<IKVHartIO> m_server;
    std::atomic<bool> m_gone{false};
};

}  // namespace kv::appkit::test
