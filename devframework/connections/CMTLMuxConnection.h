#pragma once
// Connection for an MTL HART multiplexer in its native (Cornerstone) protocol, multiplexer type
// 0. The multiplexer answers at a node and reaches its instruments through sub-nodes 0 to 31,
// loops 0 to 15 and polling addresses 0 to 15. Its commands are table-driven commands of the
// server's table for device code 0 on the bound multiplexer parameters.
// Same threading contract as CHartConnection.

#include "connections/CMuxConnection.h"

class CmdCtrlBlock;

namespace kv::devframework {
class MuxServer;
class ScanProgress;
}  // namespace kv::devframework

class CMTLMuxConnection : public CMuxConnection {
public:
    static constexpr std::uint8_t kMtlManufacturerId = 64;
    static constexpr std::uint8_t kCornerstoneProtocol = 0;

    CMTLMuxConnection();
    ~CMTLMuxConnection() override;

    // Manufacturer 64 with device type 21 or 22: an MTL multiplexer in either protocol.
    static bool IsMtlMux(std::uint8_t manufacturerId, std::uint8_t deviceType);

    void ConnectDevice(int node, int subNode, int loop, int pollingAddress, std::int16_t* error,
                       std::int16_t* status) override;
    bool IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) override;
    void DiscoverDevices() override;

    void ReadMuxParameters() override;
    void IdentifyMux(std::int16_t* error, std::int16_t* status) override;
    void SetSearchMethod(std::uint8_t method) override;
    void SetScanOption(std::uint8_t option) override;
    void SetRetryCount(std::uint8_t count) override;
    void SetMasterMode(std::uint8_t mode) override;
    bool SupportsScanAgeTime() override;
    // The preamble count arrives with ReadMuxParameters.
    void ReadPreambleSetting() override;
    void SetPreambleCount(std::uint8_t count) override;
    bool SupportsOneDevice() override;
    bool SupportsMultidrop() override;

    // The same writes without switching the command target, for a caller that already sends to
    // the multiplexer. A failed server call is dropped.
    virtual void WriteMasterMode(std::uint8_t mode);
    virtual void WriteRetryCount(std::uint8_t count);
    virtual void WriteScanOption(std::uint8_t option);

private:
    // One node of the scan; false when the stop request ends the scan.
    bool ScanNode(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                  kv::devframework::ScanProgress& progress, int node);
    // One sub-node; false when the stop request leaves the node.
    bool ScanSubNode(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                     kv::devframework::ScanProgress& progress, int node, int subNode);
    // One loop; false when the stop request leaves the sub-node.
    bool ScanLoop(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                  kv::devframework::ScanProgress& progress, int node, int subNode, int loop);
    static bool IsSubNodeInstalled(int subNode);
};
