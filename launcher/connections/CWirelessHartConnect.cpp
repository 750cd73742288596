/*
 * Scans a WirelessHART gateway over HART-IP and reports what it finds. DiscoverDevices restarts
 * the IP session and hands each node selected by the node mask to ScanNode, which reports the
 * gateway as a node row and then asks for its sub-devices index by index; ReportSubDevice turns a
 * good answer into a device row. HART commands leave their data in the bound parameters, Params()
 * and m_own, so what one command brought must be used before the next one is sent. A failed server
 * call leaves the scan as an exception.
 */
#include "connections/CWirelessHartConnect.h"

#include <cstring>

#include "connections/MuxParameters.h"
#include "connections/ScanProgress.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherParameters.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace {

using kv::devframework::BoundText;
using kv::devframework::kDeviceIdMask;
using kv::devframework::kIdentifyCommand;
using kv::devframework::kReadTagCommand;

// One node per bit of the 32-bit node mask; a higher limit would shift 1u by more than the type
// allows.
constexpr int kNodes = 32;
constexpr int kFlushCommand = 106;
constexpr int kCapabilitiesCommand = 74;
constexpr int kSubDeviceCommand = 84;
constexpr int kRowDevice = 0;
constexpr int kRowNode = 1;
// The gateway's own requests go unwrapped; after the scan, requests reach the sub-device level.
constexpr std::uint8_t kGatewayLevel = 0;
constexpr std::uint8_t kSubDeviceLevel = 2;
constexpr std::uint8_t kLowByte = 0xFF;

// The other maker's adapter reports its extended ids, which the 8-bit tables cannot name.
constexpr std::uint16_t kHarrowgateId = 0x6019;
constexpr std::uint16_t kLancetType = 0xE0AC;
constexpr char kHarrowgateName[] = "Harrowgate";
constexpr char kLancetName[] = "Lancet";

}  // namespace

CWirelessHartConnect::CWirelessHartConnect(kv::launcher::LauncherParameters& own,
                                           std::string udpAddress, std::uint16_t udpPort)
    : m_own(own), m_udpAddress(std::move(udpAddress)), m_udpPort(udpPort) {}

CWirelessHartConnect::~CWirelessHartConnect() = default;

void CWirelessHartConnect::DiscoverDevices() {
    // Holds its reference until the scan returns, as the plain reference taken from it below does
    // not keep the server alive.
    const KvComPtr<IKVHartIO> held = kv::devframework::ProcessHartIO();
    if (!held) {
        throw KvComError(E_POINTER, "no HART I/O server");
    }
    IKVHartIO& server = *held.Get();
    CmdCtrlBlock block(1, 0);
    kv::devframework::ScanProgress progress(Progress());
    KvThrowIfFailed(server.SetOfflineMode(0), "SetOfflineMode");
    KvThrowIfFailed(server.CloseIPConnection(), "CloseIPConnection");
    KvThrowIfFailed(server.SetHartIPMode(m_udpAddress, m_udpPort), "SetHartIPMode");
    // S_FALSE: no session came up; the gateway wrapping is left as it was.
    if (KvThrowIfFailed(server.StartIPConnection(), "StartIPConnection") != S_OK) {
        return;
    }
    for (int node = 0; node < kNodes; ++node) {
        // A mask of 0x5, for example, scans nodes 0 and 2 only.
        if ((GetNodeMask() & (1u << node)) == 0) {
            continue;
        }
        progress.Show(node, 0, 0, 0);
        // A stop leaves the loop rather than the method, so the sub-device level is still set
        // below.
        if (IsStopRequested()) {
            break;
        }
        ScanNode(server, node, block);
    }
    KvThrowIfFailed(server.SetWHCommand(kSubDeviceLevel), "SetWHCommand");
}

void CWirelessHartConnect::ScanNode(IKVHartIO& server, int node, CmdCtrlBlock& block) {
    KvThrowIfFailed(server.SetMuxAddress(node, 0, 0), "SetMuxAddress");
    // An earlier scan ends with level 2, so the level goes back to 0 before the gateway itself is
    // addressed.
    KvThrowIfFailed(server.SetWHCommand(kGatewayLevel), "SetWHCommand");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server.Connect(&error, &status), "Connect");
    // A node that does not connect gives no row and no exception; the scan goes on with the next
    // node.
    if (error != 0) {
        return;
    }
    for (const int command : {kIdentifyCommand, kFlushCommand, kReadTagCommand}) {
        KvThrowIfFailed(server.HartCmd(command, &block), "HartCmd");
    }
    const auto& bound = Params();
    // The texts are copied into named strings because ReportFound gets plain character pointers,
    // which must stay valid during the call.
    const std::string tag = BoundText(bound.Tag);
    const std::string descriptor = BoundText(bound.Descriptor);
    const std::string manufacturer = kv::launcher::ManufacturerName(bound.MfgID);
    const std::string deviceType = kv::launcher::DeviceTypeName(bound.MfgID, bound.DeviceType);
    ReportFound(kRowNode, node, 0, 0, 0, tag.c_str(), descriptor.c_str(), manufacturer.c_str(),
                deviceType.c_str(), bound.DeviceID & kDeviceIdMask);
    MarkDeviceFound();
    // The gateway's count is taken as it came: a failed read leaves the last one.
    KvThrowIfFailed(server.HartCmd(kCapabilitiesCommand, &block), "HartCmd");
    const std::uint16_t count = m_own.uDetectedDevices;
    // The index is wider than the count on purpose: with a count of 65535 a 16-bit index would
    // wrap to 0 and the loop would not end.
    for (std::uint32_t index = 1; index <= count; ++index) {
        // The index reaches the command through the bound storage, so it must be set before
        // command 84 is sent.
        m_own.uSubDeviceIndex = static_cast<std::uint16_t>(index);
        KvThrowIfFailed(server.HartCmd(kSubDeviceCommand, &block), "HartCmd");
        // An index without a good answer is passed over, and the loop goes on with the next.
        if (block.IsCommOk()) {
            ReportSubDevice(node);
        }
    }
}

// Manufacturer and type are decided separately: 0x6019 and 0xE0AC are matched on all 16 bits,
// while other types are looked up by low bytes. For example, 0x0026 with 0x26C8 asks for the type
// name of 0x26 and 0xC8.
std::pair<std::string, std::string> CWirelessHartConnect::SubDeviceNames(
    std::uint16_t manufacturerId, std::uint16_t extendedType) {
    std::string manufacturer = manufacturerId == kHarrowgateId
                                   ? std::string(kHarrowgateName)
                                   : kv::launcher::ManufacturerName(manufacturerId);
    std::string deviceType =
        extendedType == kLancetType
            ? std::string(kLancetName)
            : kv::launcher::DeviceTypeName(manufacturerId & kLowByte, extendedType & kLowByte);
    return {std::move(manufacturer), std::move(deviceType)};
}

// Must run directly after a command 84 that was answered, while the bound fields still describe
// that sub-device. The descriptor is reported empty.
void CWirelessHartConnect::ReportSubDevice(int node) {
    const auto [manufacturer, deviceType] = SubDeviceNames(m_own.uManufID, m_own.uExtDevType);
    const std::string longTag = BoundText(m_own.LongTag);
    ReportFound(kRowDevice, node, m_own.cIOCard, m_own.cChannel, 0, longTag.c_str(), "",
                manufacturer.c_str(), deviceType.c_str(), Params().DeviceID & kDeviceIdMask);
}
