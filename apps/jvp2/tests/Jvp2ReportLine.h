#pragma once
// The device report's line tests: the Monitor's line with a simulated JVP2 whose three signature
// curves answer 192 with speed bytes of their own, so a record filled from the wrong curve shows.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Jvp2MonitorFixture.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/KvComPtr.h"

namespace kv::jvp2::test {

// The speed byte of curve 0 (current), 1 (saved) and 2 (baseline).
inline constexpr std::uint8_t kCurrentSpeed = 5;
inline constexpr std::uint8_t kSavedSpeed = 3;
inline constexpr std::uint8_t kBaselineSpeed = 4;

template <class Param>
class Jvp2ReportLineOf : public Jvp2MonitorLineOf<Param> {
protected:
    // After StartLine.
    void GiveEachCurveItsSpeed() {
        this->Device([](kv::hartsim::Jvp2Model& device) {
            device.SetSignatureSpeed(0, kCurrentSpeed);
            device.SetSignatureSpeed(1, kSavedSpeed);
            device.SetSignatureSpeed(2, kBaselineSpeed);
        });
    }

    // From now on (the wire cleared) the program's HART I/O server goes away when the device
    // hears the `request`th request, on the line's thread before it answers: the server call
    // after that request fails as for a server that is gone. The guard brings the server back
    // (before the program ends) and tells whether it went.
    class ServerGone {
    public:
        ServerGone(Jvp2ReportLineOf& line, std::size_t request)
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
        Jvp2ReportLineOf& m_line;
        KvComPtr<IKVHartIO> m_server;
        std::atomic<bool> m_gone{false};
    };
};

using Jvp2ReportLine = Jvp2ReportLineOf<int>;

}  // namespace kv::jvp2::test
