// The multiplexer connections over the real server, on a pseudo-terminal served by the device
// simulator's MTL and P+F multiplexer models with instruments behind them: the parameters bound
// to the server's multiplexer tables, connect, identify, settings and the scans of the MTL and of
// the P+F-protocol multiplexers. Each suite shares one line among its tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "MuxServerFixture.h"
#include "TempFolder.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CMTLAmsMuxConnection.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CPFMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "connections/MuxParameters.h"
#include "device/CKvHartDeviceException.h"
#include "helpers/HartNames.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MtlMultiplexer.h"
#include "kv/hartsim/PfMultiplexer.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"

namespace kv::devframework::test {
namespace {

using namespace std::chrono_literals;

constexpr int kMuxSimPort = 8;
constexpr int kMuxBaud = 19200;
constexpr int kMtlType = 0;
constexpr int kPfType = 2;
constexpr int kAmsType = 1;
constexpr int kElconType = 3;

kv::hartsim::DeviceState Instrument(std::uint32_t id, std::uint8_t polling, const char* tag) {
    auto s = kv::hartsim::DefaultDevice(id);
    s.deviceId = id;
    s.pollingAddress = polling;
    s.loopCurrentEnabled = polling == 0;
    s.coldStart = false;
    s.tag = tag;
    return s;
}

// How a scan ended: code 0 when it ran through.
CKvHartDeviceException ScanEnd(CHartConnection& connection) {
    try {
        connection.DiscoverDevices();
    } catch (const CKvHartDeviceException& e) {
        return e;
    }
    return CKvHartDeviceException(0);
}

// The program's server on the simulator's pseudo-terminal, opened as the launcher opens its
// multiplexer line (five tries a request). Empty on success, else what failed.
std::string OpenMuxServer(const std::string& ptyPath, KvComPtr<IKVHartIO>& server) {
    if (!kv::platform::WritePrivateProfileString("Ports",
                                                 ("COM" + std::to_string(kMuxSimPort)).c_str(),
                                                 ptyPath.c_str(), "KVSettings.ini")) {
        return "the port setting";
    }
    server = kv::hartio::CreateHartIO();
    if (!server || server->Initialize() != S_OK) {
        return "the server";
    }
    if (server->OpenComPort(kMuxSimPort, kMuxBaud) != S_OK || server->SetRetryCount(5) != S_OK ||
        server->Mux(1) != S_OK) {
        return "the port";
    }
    return {};
}

// Real time, except that the one wait of exactly `length` a sleep of the armed thread asks for
// ends at once and moves the clock on by its length. The other threads (the server's, the
// simulator's) see the time pass as if the thread had slept, so a multiplexer's busy wait costs
// no real time while the line keeps its real timing.
class LeapingTimeSource final : public kv::platform::TimeSource {
public:
    explicit LeapingTimeSource(kv::platform::Duration length) : m_length(length) {}

    void Arm(std::thread::id thread) {
        std::lock_guard lock(m_mutex);
        m_thread = thread;
    }
    int Leaps() const { return m_leaps.load(); }
    kv::platform::Duration Leapt() const { return kv::platform::Duration{m_leapt.load()}; }

    kv::platform::TimePoint Now() const override {
        return std::chrono::steady_clock::now() + Leapt();
    }
    std::chrono::system_clock::time_point WallNow() const override {
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(Leapt());
    }
    kv::platform::WaitEnd WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                    kv::platform::TimePoint deadline,
                                    const std::function<bool()>& pred, bool) override {
        if (deadline == kv::platform::TimePoint::max()) {
            cv.wait(lock, pred);
            return kv::platform::WaitEnd::Signaled;
        }
        if (IsLeap(deadline) && !pred()) {
            m_leapt += (deadline - Now()).count();
            ++m_leaps;
            return pred() ? kv::platform::WaitEnd::Signaled : kv::platform::WaitEnd::TimedOut;
        }
        // Short slices, so a leap taken meanwhile ends a wait that it made due.
        constexpr auto kSlice = 20ms;
        while (!pred()) {
            const auto left = deadline - Now();
            if (left <= kv::platform::Duration::zero()) {
                return kv::platform::WaitEnd::TimedOut;
            }
            cv.wait_for(lock, std::min<kv::platform::Duration>(left, kSlice));
        }
        return kv::platform::WaitEnd::Signaled;
    }

private:
    bool IsLeap(kv::platform::TimePoint deadline) {
        {
            std::lock_guard lock(m_mutex);
            if (std::this_thread::get_id() != m_thread) {
                return false;
            }
        }
        // A sleep asks for its length from a moment ago: a little less is left.
        constexpr auto kSlack = 100ms;
        const auto left = deadline - Now();
        return left <= m_length && left > m_length - kSlack;
    }

    const kv::platform::Duration m_length;
    mutable std::mutex m_mutex;  // guards m_thread
    std::thread::id m_thread;
    std::atomic<kv::platform::Duration::rep> m_leapt{0};
    std::atomic<int> m_leaps{0};
};

// One serial line for a whole suite (opening the server's port takes its time): multiplexer
// models at their nodes, and the program's server in multiplexer mode on the line's pty.
struct SharedMuxLine {
    SharedMuxLine() {
        std::filesystem::create_directories(folder.Path() / "data" / "Windows");
        std::filesystem::create_directories(folder.Path() / "run");
    }
    ~SharedMuxLine() {
        SetProcessHartIO(nullptr);
        server.Reset();
        if (serial) {
            serial->Stop();
        }
    }

    // A P+F-protocol multiplexer whose own device has this identity.
    kv::hartsim::PfMultiplexer& AddPf(std::uint8_t node, std::uint8_t manufacturer,
                                      std::uint8_t deviceType,
                                      kv::hartsim::PfOptions options = {}) {
        auto device = kv::hartsim::PfDevice(node);
        device.manufacturerId = manufacturer;
        device.deviceType = deviceType;
        auto& model = *(pf[node] = std::make_unique<kv::hartsim::PfMultiplexer>(options));
        model.Install(line, line.AddDevice(device));
        return model;
    }
    kv::hartsim::MtlMultiplexer& AddMtl(std::uint8_t node, kv::hartsim::MtlOptions options = {}) {
        auto& model = *(mtl[node] = std::make_unique<kv::hartsim::MtlMultiplexer>(options));
        model.Install(line, line.AddDevice(kv::hartsim::MtlDevice(node)));
        return model;
    }

    // Starts the simulator on a pty and opens the server on it; empty on success, else what
    // failed.
    std::string Open() {
        // Replies keep a turnaround as on a real line: the server clears its receive buffer
        // after writing a request, and an instant reply could be cleared with it.
        kv::hartsim::SerialOptions paced;
        paced.pace = true;
        paced.baud = kMuxBaud;
        paced.turnaround = std::chrono::milliseconds{10};
        serial = std::make_unique<kv::hartsim::SerialSimulator>(line, paced);
        serial->Start();
        std::string failed = OpenMuxServer(serial->Path(), server);
        if (failed.empty()) {
            SetProcessHartIO(server.Get());
        }
        return failed;
    }

    TempFolder folder;
    ScopedEnvironmentVariable appData{"ORLENT_COMMON_APPDATA", (folder.Path() / "data").string()};
    ScopedEnvironmentVariable runtime{"XDG_RUNTIME_DIR", (folder.Path() / "run").string()};
    kv::platform::ScriptedNotifier notifier;
    // The clock the busy waits leap on; installed before the server's threads start.
    LeapingTimeSource clock{3000ms};
    kv::platform::ScopedTimeSource clockInForce{clock};
    // By node; they outlive the line.
    std::map<std::uint8_t, std::unique_ptr<kv::hartsim::PfMultiplexer>> pf;
    std::map<std::uint8_t, std::unique_ptr<kv::hartsim::MtlMultiplexer>> mtl;
    kv::hartsim::LineSimulator line;
    std::unique_ptr<kv::hartsim::SerialSimulator> serial;
    KvComPtr<IKVHartIO> server;
};

// A suite on one shared line that `Layout::Populate` fills; each test starts with the server set
// for `Layout::kServerType` and fresh bound parameters.
template <class Layout>
class SharedLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_line = std::make_unique<SharedMuxLine>();
        Layout::Populate(*s_line);
        s_openError = s_line->Open();
    }
    static void TearDownTestSuite() { s_line.reset(); }

    void SetUp() override {
        ASSERT_EQ(s_openError, "");
        s_line->clock.Arm(std::this_thread::get_id());
        // The switches as a newly opened line has them: a P+F connection leaves the
        // pass-through on for the instrument it reached.
        ASSERT_EQ(Server().MuxCommand(0), S_OK);
        ASSERT_EQ(Server().SetPFPassThrough(0), S_OK);
        UseServerType(Layout::kServerType);
    }
    void TearDown() override { s_line->clock.Arm({}); }

    // The server's multiplexer type and table as the launcher sets them for a connection.
    static void UseServerType(int muxType) {
        ASSERT_EQ(Server().SetMuxType(muxType), S_OK);
        ASSERT_EQ(Server().SetDeviceType(MuxManufacturerId(muxType), 0, 0, 0), S_OK);
        SharedMuxParameters() = MuxParameters{};
        // The server binds names in the table the device type selected.
        BindMuxParameters(Server(), SharedMuxParameters());
    }
    static IKVHartIO& Server() { return *s_line->server; }
    static kv::hartsim::PfMultiplexer& Pf(std::uint8_t node) { return *s_line->pf.at(node); }
    static kv::hartsim::MtlMultiplexer& Mtl(std::uint8_t node) { return *s_line->mtl.at(node); }
    static LeapingTimeSource& Clock() { return s_line->clock; }

    static inline std::unique_ptr<SharedMuxLine> s_line;
    static inline std::string s_openError;
};

constexpr std::uint8_t kMtlNode = 3;
constexpr std::uint8_t kMtlConnectNode = 12;
constexpr std::uint8_t kMtlAmsNode = 13;
constexpr std::uint8_t kPfNode = 2;

// An MTL multiplexer with instruments for the scans, one for the connect, one in the AMS protocol
// and a P+F multiplexer.
class MuxEndToEndTest : public SharedLineTest<MuxEndToEndTest> {
public:
    static constexpr int kServerType = kMtlType;
    static void Populate(SharedMuxLine& line) {
        auto& scanned = line.AddMtl(kMtlNode);
        scanned.AddInstrument(0, 1, Instrument(0x101, 0, "ALONE"));
        scanned.AddInstrument(2, 0, Instrument(0x202, 3, "THREE"));
        scanned.AddInstrument(2, 0, Instrument(0x203, 5, "FIVE"));
        line.AddMtl(kMtlConnectNode).AddInstrument(1, 4, Instrument(0x404, 2, "FOUR"));
        kv::hartsim::MtlOptions ams;
        ams.protocol = kv::hartsim::kMuxProtocolAms;
        line.AddMtl(kMtlAmsNode, ams);
        line.AddPf(kPfNode, kv::hartsim::kPfManufacturerId, kv::hartsim::kPfDeviceType);
    }

protected:
    void TearDown() override {
        Mtl(kMtlNode).SetLoopBusy(0, 1, false);
        SharedLineTest::TearDown();
    }
    static CKvHartDeviceException Scan(CHartConnection& connection) { return ScanEnd(connection); }

    ScanRecorder m_recorder;
};

TEST_F(MuxEndToEndTest, AnMtlScanFindsTheMultiplexerItsSubNodesAndItsInstruments) {
    auto connection = CreateMuxHandler(kMtlType);
    auto& mtl = dynamic_cast<CMTLMuxConnection&>(*connection);
    mtl.SetNodeMask(1u << kMtlNode);
    mtl.SetLoopMask(0b11);  // loops 0 and 1 keep the walk short
    m_recorder.AttachTo(mtl);
    const auto end = Scan(mtl);
    ASSERT_EQ(end.GetErrorCode(), 0) << end.GetErrorMessage();

    const auto& found = m_recorder.found;
    std::string list;
    for (const auto& f : found) {
        list += std::to_string(f.kind) + ":" + std::to_string(f.subNode) + "/" +
                std::to_string(f.loop) + "/" + std::to_string(f.pollingAddress) + " ";
    }
    ASSERT_EQ(found.size(), 6u) << list;
    EXPECT_EQ(found[0].kind, 1);
    EXPECT_EQ(found[0].manufacturer, ManufacturerName(64));
    EXPECT_EQ(found[1].kind, 2);
    EXPECT_EQ(found[1].subNode, 0);
    EXPECT_EQ(found[2].kind, 0);
    EXPECT_EQ(found[2].loop, 1);
    EXPECT_EQ(found[2].tag, "ALONE   ");  // tags come blank-padded to 8 characters
    EXPECT_EQ(found[2].deviceId, 0x101u);
    EXPECT_EQ(found[3].kind, 2);
    EXPECT_EQ(found[3].subNode, 2);
    EXPECT_EQ(found[4].tag, "THREE   ");
    EXPECT_EQ(found[4].pollingAddress, 3);
    EXPECT_EQ(found[5].tag, "FIVE    ");
    EXPECT_EQ(found[5].pollingAddress, 5);
    for (const auto& f : found) {
        EXPECT_EQ(f.node, kMtlNode);
    }
    EXPECT_EQ(mtl.GetDeviceFound(), 1);
}

TEST_F(MuxEndToEndTest, AnMtlConnectReachesTheInstrumentAndIdentifyReadsTheNode) {
    CMTLMuxConnection mtl;
    std::int16_t error = -1;
    std::int16_t status = -1;
    mtl.ConnectDevice(kMtlConnectNode, 1, 4, 2, &error, &status);
    EXPECT_EQ(error, 0);

    SharedMuxParameters().MuxNode = kMtlConnectNode;
    mtl.IdentifyMux(&error, &status);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(SharedMuxParameters().MfgID, 64);
    EXPECT_EQ(SharedMuxParameters().MuxProtocol, 0);

    mtl.SetRetryCount(4);
    mtl.ReadMuxParameters();
    EXPECT_EQ(SharedMuxParameters().RetryCount, 4);
    EXPECT_EQ(Mtl(kMtlConnectNode).Settings().retryCount, 4);
}

TEST_F(MuxEndToEndTest, ABusyLoopEndsTheMtlScanWithCode2) {
    Mtl(kMtlNode).SetLoopBusy(0, 1, true);
    CMTLMuxConnection mtl;
    mtl.SetNodeMask(1u << kMtlNode);
    mtl.SetLoopMask(0b11);
    const auto end = Scan(mtl);
    EXPECT_EQ(end.GetErrorCode(), 2);
    EXPECT_EQ(end.GetErrorMessage(), "Node=3 0 1 0");
}

TEST_F(MuxEndToEndTest, AnMtlInAmsProtocolFailsTheCornerstoneScan) {
    CMTLMuxConnection mtl;
    mtl.SetNodeMask(1u << kMtlAmsNode);
    const auto end = Scan(mtl);
    EXPECT_EQ(end.GetErrorCode(), 5);
    EXPECT_EQ(end.GetErrorMessage(), "Expected the Cornerstone Protocol.");
}

TEST_F(MuxEndToEndTest, AP2700GIsIdentifiedAndKeepsTheSettingsWritten) {
    UseServerType(kPfType);

    CPFMuxConnection pf;
    SharedMuxParameters().MuxNode = kPfNode;
    std::int16_t error = -1;
    std::int16_t status = -1;
    pf.IdentifyMux(&error, &status);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(SharedMuxParameters().MfgID, 93);
    EXPECT_EQ(SharedMuxParameters().DeviceType, 230);

    pf.SetRetryCount(5);
    pf.SetMasterMode(1);
    SharedMuxParameters().RetryCount = 0;
    SharedMuxParameters().MasterMode = 0;
    pf.ReadMuxParameters();
    EXPECT_EQ(SharedMuxParameters().RetryCount, 5);
    EXPECT_EQ(SharedMuxParameters().MasterMode, 1);
}

TEST_F(MuxEndToEndTest, AnMtlIsNotTakenForAP2700G) {
    UseServerType(kPfType);
    CPFMuxConnection pf;
    SharedMuxParameters().MuxNode = kMtlNode;
    std::int16_t error = -1;
    std::int16_t status = -1;
    pf.IdentifyMux(&error, &status);
    EXPECT_EQ(error, CMuxConnection::kErrWrongDevice);
}

// Nodes of the multiplexers that share the P+F line.
constexpr std::uint8_t kPfMain = 2;
constexpr std::uint8_t kPfShort = 4;
constexpr std::uint8_t kAmsNode = 6;
constexpr std::uint8_t kAmsCornerstoneNode = 7;
constexpr std::uint8_t kElconNode = 9;
constexpr std::uint8_t kElconPfNode = 10;

constexpr std::uint16_t kShortReported = 5;

struct Listed {
    std::uint8_t node;
    std::uint8_t channel;
    std::uint32_t id;
    std::uint8_t polling;
    const char* tag;
    std::uint8_t manufacturer;
    std::uint8_t deviceType;
};

// Every instrument has a long address of its own on the whole line: the multiplexers pass on
// the frames of the instruments they list.
constexpr Listed kListed[] = {
    {kPfMain, 0, 0x10A001, 0, "FLOW", 0x60, 0x11},
    {kPfMain, 3, 0x10A002, 0, "MFG101", 101, 205},
    {kPfMain, 5, 0x10A003, 0, "LEVEL", 0x60, 0x11},
    {kPfMain, 5, 0x10A004, 1, "TEMP", 0x26, 0x80},
    {kPfShort, 1, 0x10B001, 0, "SHORT1", 0x60, 0x11},
    {kPfShort, 2, 0x10B002, 0, "SHORT2", 0x60, 0x11},
    {kAmsNode, 4, 0x10C001, 0, "AMS1", 0x60, 0x11},
    {kAmsCornerstoneNode, 4, 0x10C002, 0, "CORNER", 0x60, 0x11},
    {kElconNode, 6, 0x10D001, 0, "ELCON1", 0x60, 0x11},
    {kElconPfNode, 7, 0x10D002, 0, "ELCON2", 0x60, 0x11},
};

kv::hartsim::DeviceState ListedInstrument(const Listed& l) {
    auto s = Instrument(l.id, l.polling, l.tag);
    s.manufacturerId = l.manufacturer;
    s.deviceType = l.deviceType;
    return s;
}

// The tag as the scan reports it: blank-padded to 8 characters.
std::string PaddedTag(const char* tag) {
    std::string padded(tag);
    padded.resize(MuxParameters::kTagChars, ' ');
    return padded;
}

// Several multiplexers of the P+F protocol at their nodes.
class PfLineTest : public SharedLineTest<PfLineTest> {
public:
    static constexpr int kServerType = kPfType;
    static void Populate(SharedMuxLine& line) {
        kv::hartsim::PfOptions mainOptions;
        mainOptions.addressesPerList = 3;  // the list comes in two pieces
        kv::hartsim::PfOptions shortOptions;
        shortOptions.reportedInstruments = kShortReported;
        kv::hartsim::PfOptions cornerstone;
        cornerstone.protocol = kv::hartsim::kMuxProtocolCornerstone;
        line.AddPf(kPfMain, kv::hartsim::kPfManufacturerId, kv::hartsim::kPfDeviceType,
                   mainOptions);
        line.AddPf(kPfShort, kv::hartsim::kPfManufacturerId, kv::hartsim::kPfDeviceType,
                   shortOptions);
        line.AddPf(kAmsNode, 64, 21);
        line.AddPf(kAmsCornerstoneNode, 64, 21, cornerstone);
        line.AddPf(kElconNode, 73, 237);
        line.AddPf(kElconPfNode, 93, 239);
        for (const Listed& l : kListed) {
            line.pf.at(l.node)->AddInstrument(l.channel, ListedInstrument(l));
        }
    }

protected:
    void TearDown() override {
        Pf(kPfMain).SetBusyAnswers(0);
        SharedLineTest::TearDown();
    }

    // The finds of a scan of one node, with how it ended.
    struct ScanResult {
        CKvHartDeviceException end{0};
        ScanRecorder recorder;
    };
    static std::unique_ptr<ScanResult> ScanNode(CHartConnection& connection, std::uint8_t node) {
        auto result = std::make_unique<ScanResult>();
        connection.SetNodeMask(1u << node);
        result->recorder.AttachTo(connection);
        result->end = ScanEnd(connection);
        return result;
    }
    // The instruments of `node` in list order.
    static std::vector<Listed> ListedOn(std::uint8_t node) {
        std::vector<Listed> on;
        for (const Listed& l : kListed) {
            if (l.node == node) {
                on.push_back(l);
            }
        }
        return on;
    }
    static void ExpectInstrumentsFound(const std::vector<ScanRecorder::Found>& instruments,
                                       std::uint8_t node) {
        const auto expected = ListedOn(node);
        ASSERT_EQ(instruments.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].tag);
            const auto& f = instruments[i];
            EXPECT_EQ(f.kind, 0);
            EXPECT_EQ(f.node, node);
            EXPECT_EQ(f.loop, expected[i].channel);
            EXPECT_EQ(f.tag, PaddedTag(expected[i].tag));
            EXPECT_EQ(f.deviceId, expected[i].id);
            EXPECT_EQ(f.manufacturer, ManufacturerName(expected[i].manufacturer));
            EXPECT_EQ(f.deviceType,
                      DeviceTypeName(expected[i].manufacturer, expected[i].deviceType));
        }
    }
};

TEST_F(PfLineTest, ConnectDeviceReachesTheChannelsInstrumentByTheLongAddressOfItsStatus) {
    // Channel 3 holds the instrument of manufacturer 101: its whole id (0x65) is in the list
    // address, though a long frame carries only six bits of it.
    const Listed& target = kListed[1];
    CPFMuxConnection pf;
    std::int16_t error = -1;
    std::int16_t status = -1;
    pf.ConnectDevice(kPfMain, 0, target.channel, 0, &error, &status);
    ASSERT_EQ(error, 0);
    const auto& packet = SharedMuxParameters().Packet;
    // Count, response code and status come before the data: data bytes 4 to 8 are the address.
    EXPECT_EQ(packet[3], target.channel);
    EXPECT_EQ(packet[3 + 4], target.manufacturer);
    EXPECT_EQ(packet[3 + 5], target.deviceType);

    // The server now talks to that instrument through the multiplexer.
    CmdCtrlBlock block(1, 1);
    SharedMuxParameters().Tag.fill(0);
    ASSERT_EQ(Server().HartCmd(13, &block), S_OK);
    EXPECT_EQ(block.m_Status, CMuxConnection::kStatusAnswered);
    EXPECT_STREQ(SharedMuxParameters().Tag.data(), PaddedTag(target.tag).c_str());
    ASSERT_EQ(Server().HartCmd(0, &block), S_OK);
    EXPECT_EQ(SharedMuxParameters().MfgID, target.manufacturer);
    EXPECT_EQ(SharedMuxParameters().DeviceType, target.deviceType);
    EXPECT_EQ(SharedMuxParameters().DeviceID & 0xFFFFFFu, target.id);
}

TEST_F(PfLineTest, AScanListsTheMultiplexerAndEveryInstrumentBehindIt) {
    auto connection = CreateMuxHandler(kPfType);
    const auto scan = ScanNode(*connection, kPfMain);
    ASSERT_EQ(scan->end.GetErrorCode(), 0) << scan->end.GetErrorMessage();
    const auto& found = scan->recorder.found;
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].kind, 1);
    EXPECT_EQ(found[0].node, kPfMain);
    EXPECT_EQ(found[0].manufacturer, ManufacturerName(kv::hartsim::kPfManufacturerId));
    EXPECT_EQ(found[0].tag, PaddedTag(("PF" + std::to_string(kPfMain)).c_str()));
    ExpectInstrumentsFound({found.begin() + 1, found.end()}, kPfMain);
    EXPECT_EQ(connection->GetDeviceFound(), 1);
    // The node, then each instrument's channel; no shortfall or busy note.
    const std::vector<std::string> progress{"Node=2 0 0 0", "Node=2 0 0 0", "Node=2 0 3 0",
                                            "Node=2 0 5 0", "Node=2 0 5 0"};
    EXPECT_EQ(scan->recorder.progress, progress);
}

TEST_F(PfLineTest, AListShorterThanTheMultiplexersCountEndsWithTheShortfall) {
    CPFMuxConnection pf;
    const auto scan = ScanNode(pf, kPfShort);
    ASSERT_EQ(scan->end.GetErrorCode(), 0) << scan->end.GetErrorMessage();
    // The list phase ends with the note, and the scan goes on with the instruments listed.
    const std::vector<std::string> progress{
        "Node=4 0 0 0",
        "Node=4 0 0 0  Mux listed 2 of " + std::to_string(kShortReported) + " devices",
        "Node=4 0 1 0", "Node=4 0 2 0"};
    EXPECT_EQ(scan->recorder.progress, progress);
    const auto& found = scan->recorder.found;
    ASSERT_FALSE(found.empty());
    ExpectInstrumentsFound({found.begin() + 1, found.end()}, kPfShort);
}

TEST_F(PfLineTest, ABusyMultiplexerIsWaitedForAndAskedAgain) {
    // The server tries a request this often (its retry count) before it reports the busy
    // multiplexer to the connection.
    constexpr std::size_t kServerTries = 5;
    struct Case {
        std::size_t busyAnswers;
        bool instrumentsVisited;
        int waits;
    };
    const Case cases[] = {
        {kServerTries - 1, true, 0},  // the server's own tries get past it
        {kServerTries, true, 1},
        // Three more requests after the first busy one; then the batch is left out.
        {4 * kServerTries, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busyAnswers);
        Pf(kPfMain).SetBusyAnswers(c.busyAnswers);
        const int leapsBefore = Clock().Leaps();
        CPFMuxConnection pf;
        const auto scan = ScanNode(pf, kPfMain);
        ASSERT_EQ(scan->end.GetErrorCode(), 0) << scan->end.GetErrorMessage();
        EXPECT_EQ(Clock().Leaps() - leapsBefore, c.waits);

        // Each busy answer adds its note to the node's progress text.
        std::vector<std::string> expected{"Node=2 0 0 0"};
        for (int i = 0; i < c.waits; ++i) {
            expected.push_back(expected.back() + "  Mux Is Busy");
        }
        const auto& progress = scan->recorder.progress;
        ASSERT_GE(progress.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(progress.begin(), progress.begin() + expected.size()),
                  expected);
        const auto& found = scan->recorder.found;
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].kind, 1);
        if (c.instrumentsVisited) {
            ExpectInstrumentsFound({found.begin() + 1, found.end()}, kPfMain);
        } else {
            EXPECT_EQ(found.size(), 1u);
        }
    }
}

TEST_F(PfLineTest, TheAmsAndElconVariantsScanTheirMultiplexers) {
    struct Case {
        int serverType;
        std::uint8_t node;
    };
    const Case cases[] = {
        {kAmsType, kAmsNode},
        {kElconType, kElconNode},
        {kElconType, kElconPfNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        UseServerType(c.serverType);
        auto connection = CreateMuxHandler(c.serverType);
        const auto scan = ScanNode(*connection, c.node);
        ASSERT_EQ(scan->end.GetErrorCode(), 0) << scan->end.GetErrorMessage();
        const auto& found = scan->recorder.found;
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].kind, 1);
        EXPECT_EQ(found[0].node, c.node);
        ExpectInstrumentsFound({found.begin() + 1, found.end()}, c.node);
    }
}

TEST_F(PfLineTest, AnMtlInCornerstoneProtocolFailsTheAmsScan) {
    UseServerType(kAmsType);
    CMTLAmsMuxConnection ams;
    const auto scan = ScanNode(ams, kAmsCornerstoneNode);
    EXPECT_EQ(scan->end.GetErrorCode(), CMuxConnection::kWrongProtocol);
    EXPECT_EQ(scan->end.GetErrorMessage(), "Expected the AMS Protocol.");
    EXPECT_EQ(scan->recorder.found.size(), 0u);
}

TEST_F(PfLineTest, AMultiplexerOfAnotherFamilyEndsTheScanWithItsIdentity) {
    struct Case {
        int serverType;
        std::uint8_t node;
        std::unique_ptr<CHartConnection> connection;
        std::uint8_t manufacturer, deviceType;
    };
    Case cases[] = {
        {kPfType, kAmsNode, std::make_unique<CPFMuxConnection>(), 64, 21},
        {kPfType, kElconPfNode, std::make_unique<CPFMuxConnection>(), 93, 239},
        {kAmsType, kPfMain, std::make_unique<CMTLAmsMuxConnection>(), 93, 230},
        {kElconType, kPfMain, std::make_unique<CElconMuxConnection>(), 93, 230},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.node);
        UseServerType(c.serverType);
        const auto scan = ScanNode(*c.connection, c.node);
        EXPECT_EQ(scan->end.GetErrorCode(), CMuxConnection::kWrongMux);
        EXPECT_EQ(scan->end.GetManufacturerIdFound(), c.manufacturer);
        EXPECT_EQ(scan->end.GetDeviceTypeFound(), c.deviceType);
        EXPECT_EQ(scan->recorder.found.size(), 0u);
    }
    UseServerType(kPfType);
    CPFMuxConnection pf;
    EXPECT_EQ(ScanNode(pf, kAmsNode)->end.GetErrorMessage(),
              "Expected P+F 2700-G MUX, MfgID=93. typeID 230.; found Mfg= 64, Type=21");
}

}  // namespace
}  // namespace kv::devframework::test
