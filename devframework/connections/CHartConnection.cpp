#include "connections/CHartConnection.h"

CHartConnection::CHartConnection() = default;

CHartConnection::~CHartConnection() {
    // The progress callback goes first, as the owner expects.
    m_pProgress.reset();
    m_pDeviceFound.reset();
}

void CHartConnection::SetStopRequest(int value) {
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
    if (m_pDeviceFound) {
        m_pDeviceFound->Invoke(kind, node, subNode, loop, pollingAddress, tag, descriptor,
                               manufacturerName, deviceTypeName, deviceId);
    }
}
