/*
 * Tests scans of a WirelessHART gateway in two ways, along with the names given to sub-devices and
 * the choice of connection class. One fixture runs a real HART server against a simulated gateway
 * on loopback and compares the reported rows; the other puts a recording server in its place and
 * compares the calls in order. In both, a ScanRecorder hooks into the connection's callbacks
 * before DiscoverDevices and gathers rows and progress texts. A ProcessServerScope has to stand
 * around the scan, because the connection is not handed a server and uses the one set for the
 * process.
 */
#include "connections/CWirelessHartConnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ProcessServerScope.h"
#include "RecordingHartServer.h"
#include "ScratchFolders.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CPFMuxConnection.h"
#include "connections/LauncherMuxHandler.h"
#include "connections/MuxParameters.h"
#include "core/HartLine.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/HartIpServer.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/KvComError.h"

namespace kv::launcher {
namespace {

using test::ProcessServerScope;
using test::RecordingHartServer;
using test::ScratchFolders;

constexpr char kLoopback[] = "127.0.0.1";

struct Row {
    int kind, node, subNode, loop, pollingAddress;
    std::string tag, descriptor, manufacturer, deviceType;
    std::uint32_t deviceId;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.kind << " [" << r.node << ' ' << r.subNode << ' ' << r.loop << ' '
               << r.pollingAddress << "] '" << r.tag << "' '" << r.descriptor << "' '"
               << r.manufacturer << "' '" << r.deviceType << "' " << r.deviceId;
}

std::string TrimmedRight(std::string text) {
    // For an empty or blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased. For "GW-1  " it gives 3 and the erase starts at 4.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Collects the rows and progress texts a scan reports; asks the connection to stop after a
// given number of progress texts.
class ScanRecorder {
public:
    explicit ScanRecorder(CHartConnection& connection) : m_connection(connection) {
        connection.SetDeviceFoundCallback(std::make_unique<CKvDelegateDeviceUpdate<ScanRecorder>>(
            this, &ScanRecorder::OnFound));
        connection.SetStringCallback(this, &ScanRecorder::OnProgress);
    }
    // The default 0 means no stop: the count is compared after a text was added, so it is at least
    // 1 by then.
    void StopAfterProgressTexts(std::size_t count) { m_stopAfter = count; }

    std::vector<Row> rows;
    std::vector<std::string> texts;

private:
    void OnFound(int kind, int node, int subNode, int loop, int pollingAddress, const char* tag,
                 const char* descriptor, const char* manufacturer, const char* deviceType,
                 std::uint32_t deviceId) {
        // Tag and descriptor lose their padding blanks; maker and type are kept as reported, which
        // is why expected rows say "Brokmar " with its blank.
        rows.push_back({kind, node, subNode, loop, pollingAddress, TrimmedRight(tag),
                        TrimmedRight(descriptor), manufacturer, deviceType, deviceId});
    }
    void OnProgress(const char* text) {
        texts.emplace_back(text);
        if (texts.size() == m_stopAfter) {
            m_connection.SetStopRequest(1);
        }
    }

    CHartConnection& m_connection;
    std::size_t m_stopAfter = 0;
};


kv::hartsim::DeviceState Device(std::uint8_t manufacturer, std::uint8_t type, std::uint32_t id,
                                const char* tag, const std::string& longTag) {
    kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(0);
    state.manufacturerId = manufacturer;
    state.deviceType = type;
    state.deviceId = id;
    state.tag = tag;
    state.descriptor = "WIRELESS GATEWAY";
    state.coldStart = false;
    // Zeroes first, so a short long tag leaves no rest of the default device's. The copy stops at
    // the array's size: a 33-character text loses its last character, and a tag that fills the
    // array has no closing zero.
    state.longTag.fill(0);
    std::copy_n(longTag.begin(), std::min(longTag.size(), state.longTag.size()),
                state.longTag.begin());
    return state;
}

struct SubDevice {
    kv::hartsim::SubDevicePlace place;
    std::uint8_t manufacturer, type;
    std::uint32_t id;
    const char* longTag;
};

// A WirelessHART gateway served by the simulator over HART-IP on loopback.
class SimulatedGateway {
public:
    // Order matters: the gateway goes on the line, the sub-devices go behind it, and the server
    // starts last, so a client cannot meet a half-filled gateway.
    explicit SimulatedGateway(const std::vector<SubDevice>& subDevices)
        : m_gateway(Immediate()) {
        m_gateway.Install(m_line, m_line.AddDevice(Device(101, 0x7F, 0x0102, "GW-1", "")));
        for (const SubDevice& s : subDevices) {
            m_gateway.AddSubDevice(s.place, Device(s.manufacturer, s.type, s.id, "SUB", s.longTag));
        }
        m_server.Start();
    }
    std::uint16_t Port() const { return m_server.Port(); }

private:
    static kv::hartsim::GatewayOptions Immediate() {
        kv::hartsim::GatewayOptions options;
        options.responseDelay = std::chrono::milliseconds{0};
        options.cards = 4;
        return options;
    }

    kv::hartsim::Gateway m_gateway;  // outlives the line
    kv::hartsim::LineSimulator m_line{kv::hartsim::LineOptions{0, 1}};
    kv::hartsim::HartIpServer m_server{m_line, kv::hartsim::HartIpServerOptions{0, {}, {}}};
};

class GatewayScanTest : public ::testing::Test {
protected:
    // Runs one full scan and returns its rows. The locals are destroyed in reverse, so the
    // connection goes while the server is still set for the process, and the server pointer is
    // released last.
    std::vector<Row> Scan(const SimulatedGateway& gateway, std::uint32_t nodeMask,
                          int* found = nullptr) {
        KvComPtr<IKVHartIO> server = StartHartServer(
            [] { return kv::hartio::CreateHartIO(); }, m_own, kv::devframework::SharedMuxParameters());
        ProcessServerScope scope(server.Get());
        CWirelessHartConnect connection(m_own, kLoopback, gateway.Port());
        connection.SetNodeMask(nodeMask);
        ScanRecorder recorder(connection);
        connection.DiscoverDevices();
        if (found != nullptr) {
            *found = connection.GetDeviceFound();
        }
        return recorder.rows;
    }

    ScratchFolders m_folders;
    LauncherParameters m_own;
};

// Type 0x7F has no name here and shows as its decimal 127; kind 1 sets the gateway row apart from
// the sub-device rows with kind 0.
const Row kGatewayRow{1, 0, 0, 0, 0, "GW-1", "WIRELESS GATEWAY", "Brokmar ", "127", 0x0102};

TEST_F(GatewayScanTest, ListsTheGatewayAndEachSubDeviceWithItsLongTag) {
    const std::string longTag(32, 'L');
    // Fills the 32-character tag field to the end, so a reader that relied on a closing zero could
    // run on and the row would differ.
    SimulatedGateway gateway({
        {{0, 1}, 101, 205, 0x0A0B0C, "Pallas adapter on the boiler feed"},
        {{0, 7}, 224, 172, 77, "LANCET NORTH"},
        {{2, 3}, 38, 5, 4711, longTag.c_str()},
    });
    int found = 0;
    const std::vector<Row> rows = Scan(gateway, 1, &found);
    // The first tag has 33 characters and comes back without its final "d". Place {2, 3} shows up
    // as subNode 2 and loop 3, and type 5, having no name, becomes "005".
    const std::vector<Row> want{
        kGatewayRow,
        {0, 0, 0, 1, 0, "Pallas adapter on the boiler fee", "", "Brokmar ", "Pallas", 0x0A0B0C},
        {0, 0, 0, 7, 0, "LANCET NORTH", "", "Harrowgate", "Lancet", 77},
        {0, 0, 2, 3, 0, longTag, "", "Rosemont", "005", 4711},
    };
    EXPECT_EQ(rows, want);
    // A flag rather than a count: it is 1 with four rows listed.
    EXPECT_EQ(found, 1) << "a gateway scan that listed devices counts them as found";
}

TEST_F(GatewayScanTest, AGatewayWithoutSubDevicesListsOnlyItself) {
    SimulatedGateway gateway({});
    EXPECT_EQ(Scan(gateway, 1), std::vector<Row>{kGatewayRow});
}

// ---- the order of the server calls, against a recording server

class GatewayCallsTest : public ::testing::Test {
protected:
    GatewayCallsTest() : m_scope(&m_server) {}

    std::vector<std::string> Scan(std::uint32_t nodeMask, std::size_t stopAfterTexts = 0) {
        CWirelessHartConnect connection(m_own, "10.1.2.3", 5094);
        connection.SetNodeMask(nodeMask);
        ScanRecorder recorder(connection);
        recorder.StopAfterProgressTexts(stopAfterTexts);
        connection.DiscoverDevices();
        m_texts = recorder.texts;
        m_rows = recorder.rows;
        return m_server.CallTexts();
    }

    RecordingHartServer m_server;
    ProcessServerScope m_scope;
    LauncherParameters m_own;
    std::vector<std::string> m_texts;
    std::vector<Row> m_rows;
};

const std::vector<std::string> kSessionStart{
    "SetOfflineMode(0)", "CloseIPConnection()", "SetHartIPMode(\"10.1.2.3\", 5094)",
    "StartIPConnection()"};

// Expected calls for one node: the address with sub-node and loop 0, level 0, the connect, then
// commands 0, 106, 13 and 74, and command 84 once per sub-device.
std::vector<std::string> NodeCalls(int node, int subDevices) {
    const std::string n = std::to_string(node);
    std::vector<std::string> calls{"SetMuxAddress(" + n + ", 0, 0)", "SetWHCommand(0)",
                                   "Connect()",  "HartCmd(0)", "HartCmd(106)", "HartCmd(13)",
                                   "HartCmd(74)"};
    for (int i = 0; i < subDevices; ++i) {
        calls.push_back("HartCmd(84)");
    }
    return calls;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(GatewayCallsTest, WalksTheSelectedNodesAndEndsAtTheSubDeviceLevel) {
    // Preset because the recording server answers nothing, so command 74 cannot supply the count;
    // the two command 84 calls per node follow from it.
    m_own.uDetectedDevices = 2;
    const auto calls = Scan(0b101);
    // 0b101 picks nodes 0 and 2 and skips 1. SetWHCommand(2) comes once, after the last node.
    EXPECT_EQ(calls, Joined({kSessionStart, NodeCalls(0, 2), NodeCalls(2, 2),
                             {"SetWHCommand(2)"}}));
    EXPECT_EQ(m_texts, (std::vector<std::string>{"Node=0 0 0 0", "Node=2 0 0 0"}));
    // The recording server answers no exchange: a node row each, no sub-device rows.
    ASSERT_EQ(m_rows.size(), 2u);
    EXPECT_EQ(m_own.uSubDeviceIndex, 2) << "command 84 asked for indexes 1 to the count";
}

TEST_F(GatewayCallsTest, ASessionThatDoesNotComeUpVisitsNoNode) {
    // S_FALSE is a success code in COM terms, so the scan returns quietly instead of throwing as
    // it does for E_FAIL.
    m_server.QueueResult("StartIPConnection", S_FALSE);
    EXPECT_EQ(Scan(1), kSessionStart) << "and the wrapping level stays as it was";
    EXPECT_TRUE(m_texts.empty());
    EXPECT_TRUE(m_rows.empty());
}

TEST_F(GatewayCallsTest, StopTakesEffectAtTheNextNode) {
    // Node 0 reports the first text and node 1 the second. The stop is requested during that
    // second report, so node 1 gets no server call, yet the closing SetWHCommand(2) is still made.
    const auto calls = Scan(0b11, 2);
    EXPECT_EQ(calls, Joined({kSessionStart, NodeCalls(0, 0), {"SetWHCommand(2)"}}));
    EXPECT_EQ(m_texts.size(), 2u);
}

TEST_F(GatewayCallsTest, AFailedServerCallEndsTheScan) {
    m_server.QueueResult("SetHartIPMode", E_FAIL);
    EXPECT_THROW(Scan(1), KvComError);
    // The failing call is the last one recorded, so StartIPConnection was not reached.
    EXPECT_EQ(m_server.CallTexts().back(), "SetHartIPMode(\"10.1.2.3\", 5094)");
}

TEST(GatewayScanNoServerTest, WithoutAServerTheScanFails) {
    LauncherParameters own;
    CWirelessHartConnect connection(own, kLoopback, 1);
    EXPECT_THROW(connection.DiscoverDevices(), KvComError);
}

TEST(GatewaySubDeviceNamesTest, NamesTheExtendedIds) {
    struct Case {
        const char* name;
        std::uint16_t manufacturer, type;
        const char* wantManufacturer;
        const char* wantType;
    };
    // A type without a name shows its low byte: 0x60CD gives 0xCD = 205, and 0x0105 gives "005",
    // padded to three digits. 0xCD is "Pallas" with maker 101 but a number with 0x6019, whereas
    // 0xE0AC is "Lancet" with either maker shown.
    const Case cases[] = {
        {"the other maker's adapter", 0x6019, 0xE0AC, "Harrowgate", "Lancet"},
        {"the other maker, another type", 0x6019, 0x60CD, "Harrowgate", "205"},
        {"an 8-bit maker", 101, 0x65CD, "Brokmar ", "Pallas"},
        {"the adapter type by any maker", 38, 0xE0AC, "Rosemont", "Lancet"},
        {"an unknown maker", 300, 0x0105, "300", "005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [manufacturer, type] = CWirelessHartConnect::SubDeviceNames(c.manufacturer, c.type);
        EXPECT_EQ(manufacturer, c.wantManufacturer);
        EXPECT_EQ(type, c.wantType);
    }
}

TEST(LauncherMuxHandlerTest, TheGatewayIsTheLaunchersOwnConnection) {
    LauncherParameters own;
    LauncherSettings settings;
    EXPECT_NE(dynamic_cast<CWirelessHartConnect*>(
                  CreateLauncherMuxHandler(kWirelessGatewayMuxType, own, settings).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<CMTLMuxConnection*>(CreateLauncherMuxHandler(0, own, settings).get()),
              nullptr);
    const auto pf = CreateLauncherMuxHandler(2, own, settings);
    EXPECT_NE(dynamic_cast<CPFMuxConnection*>(pf.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CWirelessHartConnect*>(pf.get()), nullptr);
}

TEST(LauncherMuxHandlerTest, ANegativeTypeAsksTheServer) {
    RecordingHartServer server;
    ProcessServerScope scope(&server);
    LauncherParameters own;
    LauncherSettings settings;
    server.QueueResult("GetMuxType", E_FAIL);
    // The failed query is passed on as an exception; no default type stands in for it.
    EXPECT_THROW(CreateLauncherMuxHandler(-1, own, settings), KvComError);
    EXPECT_EQ(server.CallTexts(), std::vector<std::string>{"GetMuxType()"});
}

}  // namespace
}  // namespace kv::launcher
