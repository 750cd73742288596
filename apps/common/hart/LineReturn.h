#pragma once
// A Monitor's lost line and its return. Once a Monitor has shown its lost-communication look, the
// first answer that comes again does not show the device's values at once: the device that
// answers may be another one, or the same one restarted with other values. The program connects
// again as at start-up (command 0 at its polling address), checks that the identity is the one it
// started with, and reads its configuration again; only then does the Monitor show values.

#include <cstdint>
#include <optional>

class IKVHartIO;

namespace kv::appkit {

// A device's identity as command 0 gives it.
struct DeviceIdentity {
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint32_t deviceId = 0;
    friend bool operator==(const DeviceIdentity&, const DeviceIdentity&) = default;
};

// Connects through `server` at the polling address it has (command 0, as the start-up does) and
// reads the identity of the answer; nothing when no device answered.
std::optional<DeviceIdentity> ConnectAgain(IKVHartIO& server);

class LineReturn {
public:
    // The identity the program started with (the one a returning device must have).
    void SetIdentity(const DeviceIdentity& identity) { m_identity = identity; }
    const std::optional<DeviceIdentity>& Identity() const { return m_identity; }
    // The Monitor shows its lost-communication look.
    void SetLost() { m_lost = true; }
    bool IsLost() const { return m_lost; }
    // A poll was answered while lost: connects again and checks the identity. True when the
    // device that answers is the program's own (the caller then reads its configuration and calls
    // Back); false keeps the line lost (nothing answered the connect, or another device did).
    bool CheckReturn(IKVHartIO& server);
    // The configuration was read again: the Monitor shows values from now on.
    void Back() { m_lost = false; }

private:
    std::optional<DeviceIdentity> m_identity;
    bool m_lost = false;
};

}  // namespace kv::appkit
