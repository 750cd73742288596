#include "connections/CMTLMuxConnection.h"

#include <algorithm>
#include <cstdio>

#include "connections/MuxParameters.h"
#include "connections/MuxServer.h"
#include "connections/ScanProgress.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"

namespace {

using kv::devframework::IsSelected;

using kv::devframework::MuxParameters;
using kv::devframework::MuxServer;
using kv::devframework::ScanProgress;

constexpr int kNodes = 32;
constexpr int kSubNodes = 32;
constexpr int kLoops = 16;
constexpr int kPollingAddresses = 16;

constexpr std::uint8_t kMtlMuxType = 21;
constexpr std::uint8_t kMtlMuxTypeAlt = 22;

// The multiplexer's commands (server table for device code 0).
constexpr int kCmdIdentity = 0;
constexpr int kCmdTagDescriptor = 13;
constexpr int kCmdFlushBuffers = 106;
constexpr int kCmdNodeCapabilities = 128;
constexpr int kCmdNodeParameters = 129;
constexpr int kCmdWriteMasterMode = 131;
constexpr int kCmdWriteRetryCount = 132;
constexpr int kCmdWritePreambleCount = 133;
constexpr int kCmdWriteScanOperation = 150;
constexpr int kCmdWriteScanCommand = 151;
constexpr int kCmdWriteSearchMethod = 152;
constexpr int kCmdLoopStatus = 153;
constexpr int kCmdProtocol = 246;

// Bit 5 of the response code (bit 13 of the word): the multiplexer is busy.
constexpr std::int32_t kRspBusyBit = 0x2000;

constexpr const char* kExpectedMtl =
    "Expected MTL MUX, MfgID=64. typeID 21.; found Mfg= %d, Type=%d";
constexpr const char* kExpectedCornerstone = "Expected the Cornerstone Protocol.";

// "Expected MTL MUX..." with the identity found.
std::string WrongMuxText(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    char text[128];
    std::snprintf(text, sizeof text, kExpectedMtl, manufacturerId, deviceType);
    return text;
}

}  // namespace

CMTLMuxConnection::CMTLMuxConnection() = default;
CMTLMuxConnection::~CMTLMuxConnection() = default;

bool CMTLMuxConnection::IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    return IsMtlMux(manufacturerId, deviceType);
}

bool CMTLMuxConnection::IsMtlMux(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    return manufacturerId == kMtlManufacturerId &&
           (deviceType == kMtlMuxType || deviceType == kMtlMuxTypeAlt);
}

void CMTLMuxConnection::ConnectDevice(int node, int subNode, int loop, int pollingAddress,
                                      std::int16_t* error, std::int16_t* status) {
    const auto server = Server();
    server.MuxCommand(true);
    server.SetMuxAddress(node, subNode, loop);
    server.Connect(error, status);  // the multiplexer at that node
    if (*error != 0) {
        server.MuxCommand(false);
        return;
    }
    server.SetPollingAddress(pollingAddress);
    server.MuxCommand(false);
    server.Connect(error, status);  // the instrument behind it
}

void CMTLMuxConnection::IdentifyMux(std::int16_t* error, std::int16_t* status) {
    const auto server = Server();
    auto& p = Params();
    CmdCtrlBlock block(1, 0);
    server.MuxCommand(true);
    server.SetMuxAddress(p.MuxNode, p.SubNode, p.Loop);
    server.Connect(error, status);
    if (*error == 0) {
        server.HartCmd(kCmdIdentity, block);
        block.m_ShowErrors = 1;
        server.HartCmd(kCmdTagDescriptor, block);
        server.HartCmd(kCmdProtocol, block);
        if (block.m_Status == kStatusNotImplemented || p.MuxProtocol != kCornerstoneProtocol) {
            *error = kErrWrongProtocol;
        } else {
            server.HartCmd(kCmdNodeParameters, block);
        }
    }
    server.MuxCommand(false);
}

void CMTLMuxConnection::ReadMuxParameters() {
    SendSetting({kCmdNodeParameters});
}

void CMTLMuxConnection::SetSearchMethod(std::uint8_t method) {
    SendByteSetting(&MuxParameters::SearchMethod, method, kCmdWriteSearchMethod);
}

void CMTLMuxConnection::SetScanOption(std::uint8_t option) {
    SendScanOption(option, kCmdWriteScanOperation, kCmdWriteScanCommand);
}

void CMTLMuxConnection::SetRetryCount(std::uint8_t count) {
    SendByteSetting(&MuxParameters::RetryCount, count, kCmdWriteRetryCount);
}

void CMTLMuxConnection::SetMasterMode(std::uint8_t mode) {
    SendByteSetting(&MuxParameters::MasterMode, mode, kCmdWriteMasterMode);
}

bool CMTLMuxConnection::SupportsScanAgeTime() {
    return true;
}

void CMTLMuxConnection::ReadPreambleSetting() {}

void CMTLMuxConnection::SetPreambleCount(std::uint8_t count) {
    SendByteSetting(&MuxParameters::PreambleCount, count, kCmdWritePreambleCount);
}

bool CMTLMuxConnection::SupportsOneDevice() {
    return true;
}

bool CMTLMuxConnection::SupportsMultidrop() {
    return true;
}

// The caller of the raw writes is part-way through its own sequence to the multiplexer and has
// no use for the failure of one write; the server has logged it.

void CMTLMuxConnection::WriteMasterMode(std::uint8_t mode) {
    try {
        SendByteSetting(&MuxParameters::MasterMode, mode, kCmdWriteMasterMode, false);
    } catch (const KvComError&) {
        // dropped: see above
    }
}

void CMTLMuxConnection::WriteRetryCount(std::uint8_t count) {
    try {
        SendByteSetting(&MuxParameters::RetryCount, count, kCmdWriteRetryCount, false);
    } catch (const KvComError&) {
        // dropped: see above
    }
}

void CMTLMuxConnection::WriteScanOption(std::uint8_t option) {
    try {
        SendScanOption(option, kCmdWriteScanOperation, kCmdWriteScanCommand, false, true);
    } catch (const KvComError&) {
        // dropped: see above
    }
}

// ---- the scan

void CMTLMuxConnection::DiscoverDevices() {
    const auto server = Server();
    CmdCtrlBlock block(1, 0);
    ScanProgress progress(Progress());
    for (int node = 0; node < kNodes; ++node) {
        if (IsSelected(GetNodeMask(), node) && !ScanNode(server, block, progress, node)) {
            return;
        }
    }
    // The command target stays where the last step left it.
}

bool CMTLMuxConnection::ScanNode(const MuxServer& server, CmdCtrlBlock& block,
                                 ScanProgress& progress, int node) {
    progress.Show(node, 0, 0, 0);
    if (IsStopRequested()) {
        return false;
    }
    auto& p = Params();
    p.MuxNode = static_cast<std::uint8_t>(node);
    server.MuxCommand(true);
    server.SetMuxAddress(node, p.SubNode, p.Loop);
    std::int16_t error = 0;
    std::int16_t status = 0;
    server.Connect(&error, &status);
    if (error != 0) {
        return true;  // no multiplexer at this node
    }
    server.HartCmd(kCmdIdentity, block);
    if (!IsExpectedMux(p.MfgID, p.DeviceType)) {
        ThrowWrongIdentity(kWrongMux, WrongMuxText(p.MfgID, p.DeviceType));
    }
    server.HartCmd(kCmdProtocol, block);
    if (block.m_Status == kStatusNotImplemented || p.MuxProtocol != kCornerstoneProtocol) {
        ThrowWrongIdentity(kWrongProtocol, kExpectedCornerstone);
    }
    server.HartCmd(kCmdTagDescriptor, block);
    ReportBoundIdentity(1, node, 0, 0, 0);
    server.HartCmd(kCmdNodeCapabilities, block);
    server.HartCmd(kCmdFlushBuffers, block);
    for (int subNode = 0; subNode < kSubNodes; ++subNode) {
        if (IsSelected(GetSubNodeMask(), subNode) &&
            !ScanSubNode(server, block, progress, node, subNode)) {
            break;  // the next node's check ends the scan
        }
    }
    return true;
}

bool CMTLMuxConnection::IsSubNodeInstalled(int subNode) {
    const auto& installed = Params().SubNodesInstalled;
    if (subNode == 0 && std::all_of(installed.begin(), installed.end(),
                                    [](std::uint8_t byte) { return byte == 0; })) {
        return true;  // a multiplexer without sub-nodes is scanned as sub-node 0
    }
    return (installed[static_cast<std::size_t>(subNode / 8)] >> (subNode % 8)) & 1u;
}

bool CMTLMuxConnection::ScanSubNode(const MuxServer& server, CmdCtrlBlock& block,
                                    ScanProgress& progress, int node, int subNode) {
    progress.Show(node, subNode, 0, 0);
    if (IsStopRequested()) {
        return false;
    }
    if (!IsSubNodeInstalled(subNode)) {
        return true;
    }
    ReportFound(2, node, subNode, 0, 0, "", "", "", "", 0);
    for (int loop = 0; loop < kLoops; ++loop) {
        if (IsSelected(GetLoopMask(), loop) &&
            !ScanLoop(server, block, progress, node, subNode, loop)) {
            return true;  // the next sub-node's check leaves the node
        }
    }
    return true;
}

bool CMTLMuxConnection::ScanLoop(const MuxServer& server, CmdCtrlBlock& block,
                                 ScanProgress& progress, int node, int subNode, int loop) {
    auto& p = Params();
    p.Loop = static_cast<std::uint8_t>(loop);
    p.SubNode = static_cast<std::uint8_t>(subNode);
    server.MuxCommand(true);
    server.SetMuxAddress(p.MuxNode, subNode, loop);
    progress.Show(node, subNode, loop, 0);
    if (IsStopRequested()) {
        return false;
    }
    server.HartCmd(kCmdLoopStatus, block);
    // The server reports the multiplexer's busy answer as its own status -8 rather than as the
    // response code, so both forms mean busy: skipping the loop would lose its instruments
    // without a word.
    if ((block.m_RspWord & kRspBusyBit) != 0 || block.m_Status == kErrMuxBusy) {
        ThrowScanFailure(kMuxBusy, progress.Text());
    }
    // A loop whose status did not arrive has no list of its own: the bound list still holds
    // the previous loop's, which must not be walked here.
    if (!block.IsResponseOk() || p.NumberInstr == 0) {
        return true;
    }
    for (int polling = 0; polling < kPollingAddresses; ++polling) {
        progress.Show(node, subNode, loop, polling);
        if (IsStopRequested()) {
            return true;  // the next loop's check leaves the sub-node
        }
        if (p.InstrStatus[static_cast<std::size_t>(polling)] == 0) {
            continue;
        }
        p.PollingAddress = static_cast<std::uint8_t>(polling);
        server.SetPollingAddress(polling);
        server.MuxCommand(false);
        std::int16_t error = 0;
        std::int16_t status = 0;
        server.Connect(&error, &status);
        if (error != 0) {
            ThrowConnectFailure(error, progress.Text());
        }
        server.HartCmd(kCmdIdentity, block);
        MarkDeviceFound();
        server.HartCmd(kCmdTagDescriptor, block);
        if (block.m_Status < 0) {
            return true;  // the rest of the loop is skipped without a report
        }
        ReportBoundIdentity(0, node, subNode, loop, polling);
        if (polling == 0) {
            return true;  // an instrument at polling address 0 is alone in its loop
        }
    }
    return true;
}
