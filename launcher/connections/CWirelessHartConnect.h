#pragma once
// The connection of a WirelessHART gateway reached over HART-IP: a scan restarts the HART-IP
// session, then for each selected node reads the gateway's identity (one node row) and its list
// of wireless sub-devices (one row per sub-device, command 84 each). Every multiplexer setting
// keeps the base's no-op. The rows carry the launcher's own names.
//
// Threading: as CHartConnection. The scan uses the process-wide server and the bound parameters
// (the framework's multiplexer storage and the launcher's own) on the scan thread; the UI thread
// sends no HART commands while it runs.

#include <cstdint>
#include <string>
#include <utility>

#include "connections/CMuxConnection.h"

class CmdCtrlBlock;
class IKVHartIO;

namespace kv::launcher {
struct LauncherParameters;
}

class CWirelessHartConnect : public CMuxConnection {
public:
    // `own` is the launcher's bound storage ("uDetectedDevices", "LongTag", ...); it must
    // outlive the connection. The gateway is at udpAddress:udpPort.
    CWirelessHartConnect(kv::launcher::LauncherParameters& own, std::string udpAddress,
                         std::uint16_t udpPort);
    ~CWirelessHartConnect() override;

    // Throws KvComError for a failed server call (rows already reported stay).
    void DiscoverDevices() override;

    // Manufacturer and device-type names of a sub-device from its command 84 identity.
    static std::pair<std::string, std::string> SubDeviceNames(std::uint16_t manufacturerId,
                                                               std::uint16_t extendedType);

private:
    void ScanNode(IKVHartIO& server, int node, CmdCtrlBlock& block);
    void ReportSubDevice(int node);

    kv::launcher::LauncherParameters& m_own;
    std::string m_udpAddress;
    std::uint16_t m_udpPort;
};
