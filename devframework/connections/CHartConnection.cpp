/*
 * Holds what the multiplexer connections share: the stop request, the name functions and the two
 * owned callbacks. The scan and connect methods do nothing here, so derived classes supply the
 * protocol and pass their finds back through ReportFound. Names come from the framework's tables
 * unless the owner installs others.
 */
#include "connections/CHartConnection.h"

#include "helpers/HartNames.h"

namespace {

// The framework's tables take 8-bit identities; a wider id has no entry there.
std::string FrameworkManufacturerName(std::uint16_t manufacturerId) {
    return kv::devframework::ManufacturerName(static_cast<std::uint8_t>(manufacturerId & 0xFFu));
}

std::string FrameworkDeviceTypeName(std::uint16_t manufacturerId, std::uint16_t deviceType) {
    return kv::devframework::DeviceTypeName(static_cast<std::uint8_t>(manufacturerId & 0xFFu),
                                            static_cast<std::uint8_t>(deviceType & 0xFFu));
}

}  // namespace

CHartConnection::CHartConnection()
    : m_Names{&FrameworkManufacturerName, &FrameworkDeviceTypeName} {}

// Each function is replaced on its own, so neither pointer becomes null once the constructor has
// set both.
void CHartConnection::SetNameFunctions(const HartNameFunctions& names) {
    if (names.manufacturer != nullptr) {
        m_Names.manufacturer = names.manufacturer;
    }
    if (names.deviceType != nullptr) {
        m_Names.deviceType = names.deviceType;
    }
}

CHartConnection::~CHartConnection() {
    // The progress callback goes first, as the owner expects.
    m_pProgress.reset();
    // Left to the compiler, the members would go in reverse order of declaration, this one before
    // the progress callback.
    m_pDeviceFound.reset();
}

void CHartConnection::SetStopRequest(int value) {
    // The value stays until another call replaces it, so a nonzero request also applies to a later
    // scan.
    m_StopRequest = value;
}

void CHartConnection::ConnectDevice(int, int, int, int, std::int16_t*, std::int16_t*) {}

bool CHartConnection::IsExpectedMux(std::uint8_t, std::uint8_t) {
    return false;
}

void CHartConnection::DiscoverDevices() {}

void CHartConnection::SetProgressCallback(std::unique_ptr<CKvDelegateStringBase> progress) {
    m_pProgress = std::move(progress);
}

void CHartConnection::SetDeviceFoundCallback(
    std::unique_ptr<CKvDelegateDeviceUpdateBase> deviceFound) {
    m_pDeviceFound = std::move(deviceFound);
}

void CHartConnection::ReportFound(int kind, int node, int subNode, int loop, int pollingAddress,
                                  const char* tag, const char* descriptor,
                                  const char* manufacturerName, const char* deviceTypeName,
                                  std::uint32_t deviceId) {
    // Without a callback the find is dropped silently; the device-found mark is set separately by
    // MarkDeviceFound.
    if (m_pDeviceFound) {
        m_pDeviceFound->Invoke(kind, node, subNode, loop, pollingAddress, tag, descriptor,
                               manufacturerName, deviceTypeName, deviceId);
    }
}
