/*
 * Ties the OPC browse to the connection's device reporting. DiscoverDevices runs the walk of
 * COpcConnection, and a subclass passes what it identifies to ReportOpcDevice, which hands it to
 * the stored callback or drops it when none is set.
 */
#include "connections/CHartOpcConnection.h"

CHartOpcConnection::CHartOpcConnection(std::string progId, COrlentOpcServer::ServerFactory factory)
    : COpcConnection(std::move(progId), std::move(factory)) {}

CHartOpcConnection::~CHartOpcConnection() {
    // The client goes first: a browse report must not reach a freed callback.
    ReleaseServer();
    m_pOpcDeviceFound.reset();
}

void CHartOpcConnection::SetStopRequest(int value) {
    // Both bases keep their own stop state, so each must be told.
    CHartConnection::SetStopRequest(value);
    ForwardStopRequest(value);
}

void CHartOpcConnection::DiscoverDevices() {
    Browse();
}

void CHartOpcConnection::SetOpcDeviceFoundCallback(
    std::unique_ptr<CKvDelegateOpcDeviceUpdateBase> callback) {
    m_pOpcDeviceFound = std::move(callback);
}

void CHartOpcConnection::ReportOpcDevice(const std::string& serverPath, const std::string& tag,
                                         const std::string& descriptor,
                                         const std::string& manufacturerName,
                                         const std::string& deviceTypeName,
                                         const std::string& deviceIdText) {
    if (m_pOpcDeviceFound) {
        m_pOpcDeviceFound->Invoke(serverPath.c_str(), tag.c_str(), descriptor.c_str(),
                                  manufacturerName.c_str(), deviceTypeName.c_str(),
                                  deviceIdText.c_str());
    }
}
