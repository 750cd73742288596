#pragma once
// A connection through an OPC server that reports each found device by its server path (the
// device list shows the path as the row's address). Its scan is the OPC browse.
// Threading: as CHartConnection and COpcConnection.

#include <memory>
#include <string>

#include "connections/CHartConnection.h"
#include "connections/CKvDelegateOpcDeviceUpdate.h"
#include "connections/COpcConnection.h"

class CHartOpcConnection : public COpcConnection, public CHartConnection {
public:
    explicit CHartOpcConnection(std::string progId,
                                COrlentOpcServer::ServerFactory factory = {});
    ~CHartOpcConnection() override;

    void SetStopRequest(int value) override;
    // Throws KvComError when the OPC server cannot be created.
    void DiscoverDevices() override;

    // Owned from here on; a new one replaces (and frees) the old.
    void SetOpcDeviceFoundCallback(std::unique_ptr<CKvDelegateOpcDeviceUpdateBase> callback);

protected:
    void ReportOpcDevice(const std::string& serverPath, const std::string& tag,
                         const std::string& descriptor, const std::string& manufacturerName,
                         const std::string& deviceTypeName, const std::string& deviceIdText);

private:
    std::unique_ptr<CKvDelegateOpcDeviceUpdateBase> m_pOpcDeviceFound;
};
