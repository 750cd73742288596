/*
 * Drives a P+F multiplexer: reads and writes its settings, connects to one instrument behind it,
 * and scans nodes for multiplexers and their instruments. Two server switches steer the traffic:
 * MuxCommand on with pass-through off addresses the multiplexer, and the reverse reaches an
 * instrument through it, so the order of switching matters. A scan identifies the multiplexer at a
 * node, collects the long addresses it lists, exchanges them in batches for instrument records,
 * and then visits each record in pass-through. Replies arrive in the shared bound parameters, so
 * they must be used before the next command overwrites them.
 */
#include "connections/CPFMuxConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

#include "connections/MuxParameters.h"
#include "connections/MuxServer.h"
#include "connections/ScanProgress.h"
#include "kv/hartcmds/commands/CHartDataFrameEx.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace {

using kv::devframework::IsSelected;
using kv::devframework::kDeviceIdMask;

using kv::devframework::MuxParameters;
using kv::devframework::MuxServer;
using kv::devframework::ScanProgress;

constexpr int kPfNodes = 32;

constexpr std::uint8_t kPFManufacturerId = 93;
constexpr std::uint8_t kPF2700GType = 230;

// The multiplexer's commands (server table for device code 93; 131 is sent as a packet).
constexpr int kPfCmdIdentity = 0;
constexpr int kPfCmdTagDescriptor = 13;
constexpr int kPfCmdAdditionalStatus = 48;
constexpr int kPfCmdWritePreambleCount = 59;
constexpr int kPfCmdFlushBuffers = 106;
constexpr int kPfCmdGatewayParameters = 128;
constexpr int kPfCmdChannelStatus = 129;
constexpr int kPfCmdDeviceList = 130;
constexpr int kPfCmdInstrumentData = 131;
constexpr int kPfCmdWriteRetryCount = 145;
constexpr int kPfCmdWriteScanCommand = 147;
constexpr int kPfCmdWriteScanOperation = 149;
constexpr int kPfCmdWriteMasterMode = 151;
constexpr int kPfCmdWriteSearchMethod = 153;

// Reply layouts: a HART byte count counts the two status bytes; data byte i of a counted
// buffer ("Packet") sits after the count byte and the two status bytes.
constexpr int kStatusBytes = 2;
constexpr std::size_t kPacketDataStart = 3;
// Channel-status reply: data bytes 4 to 8 hold the instrument's long address.
constexpr std::size_t kChannelAddressOffset = 4;
// 4 + 5 = 9 data bytes, which means a count byte of at least 11 once the two status bytes are
// included.
constexpr std::size_t kChannelReplyMinData = kChannelAddressOffset + 5;
// Device-list reply: a 16-bit value, then five-byte long addresses.
constexpr int kDeviceListHeader = 2;
constexpr int kLongAddressBytes = 5;
// Instrument-data request entry: the long address and a zero byte.
constexpr std::uint8_t kEntryPad = 0;

// A device-list reply that fails is asked again this often before the list phase gives up.
constexpr int kDeviceListRetries = 3;
// A busy multiplexer is asked again this often for one instrument-data request.
constexpr int kBusyRetries = 3;
constexpr auto kBusyWait = std::chrono::milliseconds{3000};
constexpr const char* kBusyText = "  Mux Is Busy";

constexpr std::uint8_t kManufacturerIdBits = 0x7F;

constexpr const char* kPreambleSection = "PFMux";
constexpr const char* kPreambleKey = "NumResponsePreambles";

// Data bytes of the reply in "Packet" (0 when the count does not even cover the status bytes).
std::size_t PacketDataCount(const MuxParameters& p) {
    // A count of 11 gives 9 data bytes. The test comes first because a count of 0 or 1 would give
    // a negative result, which turns into a huge size_t.
    return p.Packet[0] > kStatusBytes ? p.Packet[0] - kStatusBytes : 0;
}

}  // namespace

CPFMuxConnection::CPFMuxConnection() = default;
CPFMuxConnection::~CPFMuxConnection() = default;

bool CPFMuxConnection::IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    return manufacturerId == kPFManufacturerId && deviceType == kPF2700GType;
}

std::string CPFMuxConnection::WrongMuxText(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Expected P+F 2700-G MUX, MfgID=93. typeID 230.; found Mfg= %d, Type=%d",
                  manufacturerId, deviceType);
    return text;
}

// Asks the multiplexer for the status of the channel given by loop and takes the instrument's long
// address from the reply. The polling address is not used. Pass-through is left on whether or not
// the instrument was found.
void CPFMuxConnection::ConnectDevice(int node, int subNode, int loop, int, std::int16_t* error,
                                     std::int16_t* status) {
    const auto server = Server();
    auto& p = Params();
    CmdCtrlBlock block(1, 1);
    server.SetMuxAddress(node, subNode, loop);
    server.MuxCommand(true);
    server.SetPFPassThrough(false);
    server.HartCmd(kPfCmdFlushBuffers, block);
    // Only the status of this connect reaches the caller; its error is replaced below by the
    // outcome of the channel-status command.
    server.Connect(error, status);
    server.HartCmd(kPfCmdIdentity, block);
    // The channel-status command takes its channel from the bound parameters, so this must come
    // before it is sent.
    p.ChannelNum = static_cast<std::uint8_t>(loop);
    server.HartCmd(kPfCmdChannelStatus, block);
    // Only a usable reply that carries the address names the instrument: anything else would
    // leave the server talking to whatever an older reply in "Packet" named.
    const bool usable = block.IsResponseOk() && PacketDataCount(p) >= kChannelReplyMinData;
    // A negative block status is handed on as the server's own code. A reply that came but is not
    // OK or is too short becomes kErrFrame.
    if (usable) {
        *error = 0;
    } else {
        *error = block.m_Status < 0 ? static_cast<std::int16_t>(block.m_Status) : kErrFrame;
    }
    server.MuxCommand(false);
    server.SetPFPassThrough(true);
    if (usable) {
        LongAddress address{};
        // The address starts at index 3 + 4 = 7 and ends at index 11 of the packet.
        const auto* first = p.Packet.data() + kPacketDataStart + kChannelAddressOffset;
        std::copy(first, first + address.size(), address.begin());
        server.SetLongAddress(address);
    }
}

void CPFMuxConnection::IdentifyMux(std::int16_t* error, std::int16_t* status) {
    const auto server = Server();
    const auto& p = Params();
    // Errors stay hidden while it is still open whether a multiplexer is there; they are shown
    // from the tag command on.
    CmdCtrlBlock block(1, 0);
    server.MuxCommand(true);
    server.SetPFPassThrough(false);
    server.SetMuxAddress(p.MuxNode, p.SubNode, p.Loop);
    server.HartCmd(kPfCmdFlushBuffers, block);
    server.Connect(error, status);
    if (*error == 0) {
        server.HartCmd(kPfCmdIdentity, block);
        block.m_ShowErrors = 1;
        server.HartCmd(kPfCmdTagDescriptor, block);
        // The reference p sees the shared parameters, so these are the values left by the identity
        // command above. The additional status is asked only of the expected type.
        if (IsExpectedMux(p.MfgID, p.DeviceType)) {
            server.HartCmd(kPfCmdAdditionalStatus, block);
        } else {
            *error = kErrWrongDevice;
        }
    }
    // Reached on failure too, so later commands go to the instrument again whatever the outcome.
    server.MuxCommand(false);
    server.SetPFPassThrough(true);
}

void CPFMuxConnection::ReadMuxParameters() {
    const auto server = Server();
    CmdCtrlBlock block(1, 1);
    server.MuxCommand(true);
    server.SetPFPassThrough(false);
    // The reply lands in the bound parameters. ScanNode sends the same command to learn
    // NumDevInList.
    server.HartCmd(kPfCmdGatewayParameters, block);
    server.MuxCommand(false);
    server.SetPFPassThrough(true);
}

void CPFMuxConnection::SetSearchMethod(std::uint8_t method) {
    SendByteSetting(&MuxParameters::SearchMethod, method, kPfCmdWriteSearchMethod);
}

void CPFMuxConnection::SetScanOption(std::uint8_t option) {
    // Option 0 sends 149 alone. Option 3 sets ScanCmd to 3 and sends 149, then 147.
    SendScanOption(option, kPfCmdWriteScanOperation, kPfCmdWriteScanCommand);
}

void CPFMuxConnection::SetRetryCount(std::uint8_t count) {
    // The command sends the current "BusyRetryCount" with it.
    SendByteSetting(&MuxParameters::RetryCount, count, kPfCmdWriteRetryCount);
}

void CPFMuxConnection::SetMasterMode(std::uint8_t mode) {
    SendByteSetting(&MuxParameters::MasterMode, mode, kPfCmdWriteMasterMode);
}

bool CPFMuxConnection::SupportsScanAgeTime() {
    return false;
}

void CPFMuxConnection::ReadPreambleSetting() {
    // The value comes from the settings file, not from the multiplexer, and is the default when
    // the key is absent.
    Params().PreambleCount = static_cast<std::uint8_t>(kv::platform::GetPrivateProfileInt(
        kPreambleSection, kPreambleKey, kDefaultResponsePreambles,
        kv::devframework::GetSettingsPath()));
}

void CPFMuxConnection::SetPreambleCount(std::uint8_t count) {
    // The multiplexer is written first; the file entry is what ReadPreambleSetting later loads.
    SendByteSetting(&MuxParameters::PreambleCount, count, kPfCmdWritePreambleCount);
    const std::string value = std::to_string(static_cast<unsigned>(count));
    // A settings file that cannot be written leaves only the multiplexer's own value.
    (void)kv::platform::WritePrivateProfileString(kPreambleSection, kPreambleKey, value.c_str(),
                                                  kv::devframework::GetSettingsPath());
}

bool CPFMuxConnection::SupportsOneDevice() {
    return false;
}

bool CPFMuxConnection::SupportsMultidrop() {
    return false;
}

// ScanNode calls this once the identity has passed; here it puts no further condition on the scan.
void CPFMuxConnection::CheckProtocol() {}

// ---- records

int CPFMuxConnection::UnpackInstrumentRecords(CHartDataFrame& reply, InstrumentList& list) {
    // The length includes the two status bytes, so 2 or less means there is no data.
    const int n = reply.GetRspLength();
    if (n <= kStatusBytes) {
        return 0;
    }
    std::uint16_t unused = 0;
    // Read only to move the frame past the header to the first address.
    reply.GetInt2(unused);
    // A length of 24 gives (24 - 2 - 2) / 5 = 4 addresses. Left-over bytes that do not fill an
    // address are ignored.
    const int count = std::max(0, (n - kStatusBytes - kDeviceListHeader) / kLongAddressBytes);
    for (int i = 0; i < count; ++i) {
        list.emplace_back(reply);
    }
    return count;
}

int CPFMuxConnection::PackInstrumentRecords(const InstrumentList& list, std::size_t first,
                                            CHartDataFrame& request) {
    // A start beyond the list packs nothing, and it also keeps the unsigned subtraction below from
    // wrapping.
    if (first >= list.size()) {
        return 0;
    }
    // The last batch may be smaller: with 10 entries and first at 8, at most 2 are packed.
    const auto count = std::min<std::size_t>(list.size() - first, kMaxInstrumentsPerRequest);
    for (std::size_t i = first; i < first + count; ++i) {
        const auto& address = list[i].m_LongAddress;
        request.AddArray(static_cast<std::int32_t>(address.size()), address.data());
        request.AddChar(kEntryPad);
    }
    return static_cast<int>(count);
}

int CPFMuxConnection::UnpackLongRecords(CHartDataFrame& reply, InstrumentList& list) {
    // Whole records only: the status bytes are no part of one, so a count that leaves a record
    // short of bytes would otherwise read past the reply.
    const int count =
        std::max(0, (reply.GetRspLength() - kStatusBytes)) / CInstrumentStaticData::kRecordSize;
    for (int i = 0; i < count; ++i) {
        list.emplace_back(reply, CInstrumentStaticData::RecordForm{});
    }
    return count;
}

// Fills the bound identity from a long address. For DD E6 01 02 03 (hex) the manufacturer is DD &
// 7F = 93, the device type 230 and the device ID 010203 hex.
void CPFMuxConnection::SetDeviceAddress(const LongAddress& address) {
    auto& p = Params();
    p.MfgID = address[0] & kManufacturerIdBits;
    p.DeviceType = address[1];
    const std::uint32_t id =
        (std::uint32_t{address[2]} << 16) | (std::uint32_t{address[3]} << 8) | address[4];
    // Bits outside the mask keep their value here; ReportBoundIdentity masks them off again.
    p.DeviceID = (p.DeviceID & ~kDeviceIdMask) | id;
}

// ---- the scan

void CPFMuxConnection::DiscoverDevices() {
    const auto server = Server();
    CmdCtrlBlock block(1, 0);
    ScanProgress progress(Progress());
    for (int node = 0; node < kPfNodes; ++node) {
        // A node that is not selected is passed over without ending the loop; only a false from
        // ScanNode ends it.
        if (IsSelected(GetNodeMask(), node) && !ScanNode(server, block, progress, node)) {
            break;
        }
    }
    // A normal or stopped scan ends with both switches off. An exception skips these lines, so the
    // code that throws sets the switches itself.
    server.MuxCommand(false);
    server.SetPFPassThrough(false);
}

// Returns false only for a stop seen before the node is addressed. A stop during the node's work
// cuts that work short and still returns true; the next selected node's check then ends the scan.
bool CPFMuxConnection::ScanNode(const MuxServer& server, CmdCtrlBlock& block,
                                ScanProgress& progress, int node) {
    progress.Show(node, 0, 0, 0);
    if (IsStopRequested()) {
        return false;
    }
    auto& p = Params();
    // Set again for each node because a visited node leaves the server in pass-through.
    server.MuxCommand(true);
    server.SetPFPassThrough(false);
    server.SetMuxAddress(node, 0, 0);
    std::int16_t error = 0;
    std::int16_t status = 0;
    server.Connect(&error, &status);
    if (error != 0) {
        return true;  // no multiplexer at this node
    }
    server.HartCmd(kPfCmdIdentity, block);
    if (!IsExpectedMux(p.MfgID, p.DeviceType)) {
        // Switched back before the throw, since the exception leaves DiscoverDevices without
        // running its last lines.
        server.MuxCommand(false);
        server.SetPFPassThrough(true);
        ThrowWrongIdentity(kWrongMux, WrongMuxText(p.MfgID, p.DeviceType));
    }
    CheckProtocol();
    server.HartCmd(kPfCmdFlushBuffers, block);
    server.HartCmd(kPfCmdTagDescriptor, block);
    // The multiplexer is reported as kind 1 while its own tag and identity are still bound; the
    // instruments follow as kind 0.
    ReportBoundIdentity(1, node, 0, 0, 0);
    server.HartCmd(kPfCmdGatewayParameters, block);
    // The list is read from its start; ReadDeviceList moves the index on from here.
    p.Index = 0;
    if (p.NumDevInList == 0) {
        return true;
    }
    MarkDeviceFound();
    InstrumentList listed;
    InstrumentList records;
    ReadDeviceList(server, block, progress, listed);
    ReadInstrumentData(server, progress, listed, records);
    // Switched only now because the list and data requests are the multiplexer's own commands,
    // while the visits go through it to the instruments.
    server.MuxCommand(false);
    server.SetPFPassThrough(true);
    VisitInstruments(server, block, progress, node, records);
    return true;
}

// Collects long addresses until the announced number is reached, a stop is requested, a reply adds
// nothing, or the command fails four times in a row.
void CPFMuxConnection::ReadDeviceList(const MuxServer& server, CmdCtrlBlock& block,
                                      ScanProgress& progress, InstrumentList& listed) {
    auto& p = Params();
    const int wanted = p.NumDevInList;
    int read = 0;
    int failures = 0;
    while (read < wanted && !IsStopRequested()) {
        server.HartCmd(kPfCmdDeviceList, block);
        if (!block.IsResponseOk()) {
            // "Packet" still holds the previous reply: it is never read twice.
            if (++failures > kDeviceListRetries) {
                break;
            }
            continue;
        }
        // Only failures in a row count, so a long list is not given up for scattered ones.
        failures = 0;
        CHartDataFrameEx reply{std::span<const std::uint8_t>(p.Packet)};
        const int added = UnpackInstrumentRecords(reply, listed);
        if (added == 0) {
            break;  // asking again with the same index would get the same answer
        }
        // The index counts the addresses already taken. Replies with 5, 5 and 2 addresses are
        // asked for with index 0, 5 and 10.
        p.Index = static_cast<std::uint16_t>(p.Index + added);
        read += added;
    }
    // A shortfall caused by a stop request is not noted, since it says nothing about the
    // multiplexer.
    if (read < wanted && !IsStopRequested()) {
        char note[64];
        std::snprintf(note, sizeof note, "  Mux listed %d of %d devices", read, wanted);
        progress.Append(note);
    }
}

void CPFMuxConnection::ReadInstrumentData(const MuxServer& server, ScanProgress& progress,
                                          const InstrumentList& listed, InstrumentList& records) {
    // The list can be shorter than announced after failures, or longer because a reply is added
    // whole; the smaller number decides when to stop sending.
    const std::size_t limit = std::min<std::size_t>(listed.size(), Params().NumDevInList);
    std::size_t sent = 0;
    while (sent < limit && !IsStopRequested()) {
        CHartDataFrameEx request;
        // Counted before the request goes out, so a batch without a usable reply is skipped rather
        // than sent again.
        sent += static_cast<std::size_t>(PackInstrumentRecords(listed, sent, request));
        request.CreateSafeReqDataArray();
        const KvVariant reply = SendInstrumentRequest(server, progress, request.GetRqstVariant());
        // An empty variant, as after a multiplexer that stayed busy, adds no records, and the next
        // batch follows.
        if (reply.IsArray()) {
            CHartDataFrameEx frame(reply);
            UnpackLongRecords(frame, records);
        }
    }
}

// Sends one batch and repeats it only while the multiplexer reports busy. Any other error returns
// at once with whatever the reply holds, and the caller checks that for an array.
KvVariant CPFMuxConnection::SendInstrumentRequest(const MuxServer& server, ScanProgress& progress,
                                                  const KvVariant& request) {
    for (int attempt = 0;; ++attempt) {
        KvVariant reply;
        std::int16_t error = 0;
        std::int16_t status = 0;
        server.SendCommandPacket(kPfCmdInstrumentData, request, &reply, &error, &status);
        if (error != kErrMuxBusy) {
            return reply;
        }
        progress.Append(kBusyText);
        kv::platform::Sleep(kBusyWait);
        // Attempts run from 0 to 3, so there are at most four sends and, with a wait after each,
        // 12 seconds of waiting. A stop request is noticed only after the current wait.
        if (attempt == kBusyRetries || IsStopRequested()) {
            return KvVariant();  // this batch's instruments are not visited
        }
    }
}

// Needs pass-through on, as ScanNode sets it. An instrument that does not answer ends the whole
// scan, because the exception is not caught in DiscoverDevices.
void CPFMuxConnection::VisitInstruments(const MuxServer& server, CmdCtrlBlock& block,
                                        ScanProgress& progress, int node,
                                        const InstrumentList& records) {
    for (const auto& record : records) {
        if (IsStopRequested()) {
            return;
        }
        progress.Show(node, 0, record.m_Channel, 0);
        server.SetLongAddress(record.m_LongAddress);
        server.SetPollingAddress(record.m_PollingAddress);
        // No identity command is sent in this loop, so the manufacturer, type and ID for the
        // report are taken from the record's address.
        SetDeviceAddress(record.m_LongAddress);
        std::int16_t error = 0;
        std::int16_t status = 0;
        server.Connect(&error, &status);
        server.HartCmd(kPfCmdTagDescriptor, block);
        // The tag command's answer decides, not the connect's error, which only selects the code
        // to throw. If the connect gave 0 but the tag command failed, the code is
        // kDeviceNotReached.
        if (block.m_Status != kStatusAnswered) {
            server.MuxCommand(false);
            server.SetPFPassThrough(false);
            ThrowConnectFailure(error, progress.Text());
        }
        // The channel is reported in the loop position. Sub-node and polling address are reported
        // as 0, even though the record's polling address was given to the server.
        ReportBoundIdentity(0, node, 0, record.m_Channel, 0);
    }
}
