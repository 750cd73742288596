/*
 * Recognises Elcon multiplexers by a small identity table and leaves the connection work to the
 * AMS base class.
 */
#include "connections/CElconMuxConnection.h"

namespace {

struct Identity {
    std::uint8_t manufacturerId;
    std::uint8_t deviceType;
};

constexpr Identity kElconIdentities[] = {{73, 237}, {93, 239}};

}  // namespace

CElconMuxConnection::CElconMuxConnection() = default;
CElconMuxConnection::~CElconMuxConnection() = default;

// Both values must match in one row: 73 with 237 passes, 73 with 239 does not.
bool CElconMuxConnection::IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    for (const auto& identity : kElconIdentities) {
        if (identity.manufacturerId == manufacturerId && identity.deviceType == deviceType) {
            return true;
        }
    }
    return false;
}
