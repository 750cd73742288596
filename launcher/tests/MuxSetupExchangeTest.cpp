// Multiplexer scans and the multiplexer set-up as the launcher runs them: the device simulator's
// MTL and P+F multiplexer models on a pseudo-terminal, the real server in multiplexer mode, and
// the connections named with the launcher's own tables.

#include "core/MuxSetupExchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "connections/CKvDelegateDeviceUpdate.h"
#include "connections/CMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "connections/MuxParameters.h"
#include "core/HartLine.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherParameters.h"
#include "device/CKvHartDeviceException.h"
#include "helpers/HartNames.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MtlMultiplexer.h"
#include "kv/hartsim/PfMultiplexer.h"
#include "kv/hartsim/SerialSimulator.h"

namespace kv::launcher::test {
namespace {

// Used only as a lookup key: MapPort ties this COM number to the simulator's pseudo-terminal path,
// and OpenComPort then asks for the same number.
constexpr int kPort = 9;
constexpr int kBaud = 19200;
constexpr int kMtlType = 0;
constexpr int kPfType = 2;
// The simulated multiplexer, the scan's node mask and the bound MuxNode must all use this one
// value, or the scan and the set-up exchange would address a node that is not on the line.
constexpr std::uint8_t kNode = 3;

struct Found {
    int kind, node, subNode, loop, polling;
    std::string tag, manufacturer, deviceType;
    std::uint32_t id;
};

// The callback's texts are copied into std::string at once, so the rows do not depend on how long
// the char pointers stay valid. The unnamed const char* argument is dropped.
class Recorder {
public:
    void OnFound(int kind, int node, int subNode, int loop, int polling, const char* tag,
                 const char*, const char* manufacturer, const char* deviceType,
                 std::uint32_t id) {
        found.push_back({kind, node, subNode, loop, polling, tag, manufacturer, deviceType, id});
    }
    std::vector<Found> found;
};

kv::hartsim::DeviceState Instrument(std::uint32_t id, std::uint8_t polling, const char* tag,
                                    std::uint8_t manufacturer, std::uint8_t type) {
    auto s = kv::hartsim::DefaultDevice(id);
    s.deviceId = id;
    s.pollingAddress = polling;
    // Only polling address 0 keeps the loop current on, so PALLAS has it enabled while LANCET (1)
    // and FIVE (5) are set up as multidrop devices.
    s.loopCurrentEnabled = polling == 0;
    s.coldStart = false;
    s.tag = tag;
    s.manufacturerId = manufacturer;
    s.deviceType = type;
    return s;
}

struct Listed {
    std::uint8_t channel;  // MTL: the loop on sub-node 0
    std::uint32_t id;
    std::uint8_t polling;
    const char* tag;
    std::uint8_t manufacturer;
    std::uint8_t type;
};

// The order counts: the scan test compares reported row i with entry i. Channel 1 holds two
// instruments with different polling addresses, so a scan that stopped at the first answer on a
// channel would miss FIVE.
const std::vector<Listed>& Instruments() {
    static const std::vector<Listed> listed = {
        {0, 0x10A001, 0, "PALLAS", 101, 205},
        {1, 0x10A002, 1, "LANCET", 224, 172},
        {1, 0x10A003, 5, "FIVE", 38, 5},
    };
    return listed;
}

// The test parameter is the number passed to SetMuxType, so every TEST_P body runs once against
// each multiplexer model.
class MuxLauncherTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const int type = GetParam();
        if (type == kMtlType) {
            m_mtl.emplace();
            // The multiplexer is itself a device on the line, made for kNode; the instruments are
            // added to the multiplexer and not to the line.
            m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kNode)));
            for (const Listed& l : Instruments()) {
                m_mtl->AddInstrument(0, l.channel,
                                     Instrument(l.id, l.polling, l.tag, l.manufacturer, l.type));
            }
        } else {
            m_pf.emplace(kv::hartsim::PfOptions{});
            m_pf->Install(m_line, m_line.AddDevice(kv::hartsim::PfDevice(kNode)));
            for (const Listed& l : Instruments()) {
                m_pf->AddInstrument(l.channel,
                                    Instrument(l.id, l.polling, l.tag, l.manufacturer, l.type));
            }
        }
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        // A failed ASSERT leaves SetUp at once. gtest then skips the test body but still calls
        // TearDown, which therefore has to cope with members that were not set yet.
        ASSERT_TRUE(m_folders.MapPort(kPort, m_serial->Path()));
        // As the launcher starts it: its own variables and the multiplexer's bound, so no
        // binding of an earlier test's storage is left in the server's tables.
        Bound() = kv::devframework::MuxParameters{};
        m_server = StartHartServer([] { return kv::hartio::CreateHartIO(); }, m_own, Bound());
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->OpenComPort(kPort, kBaud), S_OK);
        ASSERT_EQ(m_server->SetRetryCount(5), S_OK);
        ASSERT_EQ(m_server->Mux(1), S_OK);
        ASSERT_EQ(m_server->SetMuxType(type), S_OK);
        ASSERT_EQ(m_server->SetDeviceType(kv::devframework::MuxManufacturerId(type), 0, 0, 0),
                  S_OK);
        // Whatever the steps above left in the shared storage is discarded before the binding. The
        // assignment changes the contents in place, so the addresses stay the same.
        Bound() = kv::devframework::MuxParameters{};
        kv::devframework::BindMuxParameters(*m_server, Bound());
        // The process-wide pointer now refers to this test's server; TearDown sets it back to null
        // before releasing the server.
        kv::devframework::SetProcessHartIO(m_server.Get());
        m_connection = CreateMuxHandler(type);
        m_connection->SetNameFunctions({&ManufacturerName, &DeviceTypeName});
        m_connection->SetDeviceFoundCallback(std::make_unique<CKvDelegateDeviceUpdate<Recorder>>(
            &m_recorder, &Recorder::OnFound));
        // Bit n stands for node n: 1u << 3 is 8, so the scan asks for node 3 and no other.
        m_connection->SetNodeMask(1u << kNode);
        if (auto* mux = dynamic_cast<CMuxConnection*>(m_connection.get())) {
            // Bits 0 and 1 select loops 0 and 1, the two channels in Instruments(). An instrument
            // listed on channel 2 would also need bit 2 here.
            mux->SetLoopMask(0b11);
        }
    }
    // Users go before what they use: the connection, the process-wide pointer, the server, and the
    // simulator last, so the far end of the port still exists while the server lets go of it.
    void TearDown() override {
        m_connection.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        m_server.Reset();
        if (m_serial) {
            m_serial->Stop();
        }
    }

    // This storage is shared by the whole process, so values stay in it from one test to the next
    // until something assigns a fresh MuxParameters.
    static kv::devframework::MuxParameters& Bound() {
        return kv::devframework::SharedMuxParameters();
    }
    CMuxConnection& Mux() { return dynamic_cast<CMuxConnection&>(*m_connection); }

    // Members are destroyed in reverse order of declaration, from m_connection up to m_folders, so
    // moving one changes what it may still refer to at the end.
    ScratchFolders m_folders;
    std::optional<kv::hartsim::MtlMultiplexer> m_mtl;  // outlive the line
    std::optional<kv::hartsim::PfMultiplexer> m_pf;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    LauncherParameters m_own;  // bound in the server: outlives it
    KvComPtr<IKVHartIO> m_server;
    Recorder m_recorder;
    std::unique_ptr<CHartConnection> m_connection;
};

TEST_P(MuxLauncherTest, AScanListsEveryInstrumentWithTheLaunchersNames) {
    try {
        m_connection->DiscoverDevices();
    } catch (const CKvHartDeviceException& e) {
        FAIL() << "code " << e.GetErrorCode() << ": " << e.GetErrorMessage();
    }
    std::vector<const Found*> devices;
    for (const Found& f : m_recorder.found) {
        EXPECT_EQ(f.node, kNode);
        // Rows of another kind are checked for their node but not counted; kind 0 marks the
        // instruments.
        if (f.kind == 0) {
            devices.push_back(&f);
        }
    }
    // This has to be an ASSERT: the loop indexes Instruments() by row, and the checks after it
    // read devices[0] and devices[1].
    ASSERT_EQ(devices.size(), Instruments().size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Listed& l = Instruments()[i];
        SCOPED_TRACE(l.tag);
        EXPECT_EQ(devices[i]->id, l.id);
        EXPECT_EQ(devices[i]->loop, l.channel);
        // Only the start is compared, so a reported tag may carry extra characters after the
        // listed text.
        EXPECT_EQ(devices[i]->tag.substr(0, std::string(l.tag).size()), l.tag);
        EXPECT_EQ(devices[i]->manufacturer, ManufacturerName(l.manufacturer));
        EXPECT_EQ(devices[i]->deviceType, DeviceTypeName(l.manufacturer, l.type));
    }
    // The launcher's own names, not the framework's.
    EXPECT_EQ(devices[0]->deviceType, "Pallas");
    EXPECT_EQ(devices[1]->manufacturer, "Harrowgate");
    EXPECT_EQ(devices[1]->deviceType, "Lancet");
    // Three instruments were found and the value is still 1, so it acts as a flag here and not as
    // a count.
    EXPECT_EQ(m_connection->GetDeviceFound(), 1);
}

TEST_P(MuxLauncherTest, SetupValuesAreWrittenAndReadBack) {
    // SetUp has just reset the storage, so the node has to be set again before anything is read.
    Bound().MuxNode = kNode;
    const MuxSetupReadResult before = ReadMuxSetup(Mux(), Bound());
    ASSERT_EQ(before.outcome, MuxSetupRead::Read) << before.error;
    const bool mtl = GetParam() == kMtlType;
    // The scan age, one-device and multidrop options belong to the MTL type; for P+F all three
    // must come back as off.
    EXPECT_EQ(before.values.scanAgeShown, mtl);
    EXPECT_EQ(before.values.oneDeviceEnabled, mtl);
    EXPECT_EQ(before.values.multidropEnabled, mtl);

    MuxSetupValues values = before.values;
    values.tag = "MUXTAG12";  // all 8 characters travel
    values.descriptor = "SIXTEEN CHARS OK";
    values.retryCount = 4;
    values.preambleCount = 7;
    // The mode is flipped relative to the value just read, so a write that changed nothing could
    // not pass the comparison below.
    values.masterMode = before.values.masterMode == 1 ? 0 : 1;
    values.scanOption = 2;
    values.searchMethod = mtl ? 2 : 0;
    if (mtl) {
        values.scanAgeTime = 25;
    }
    WriteMuxSetup(Mux(), *m_server, Bound(), values);

    // A fresh program: nothing of the write is left in the bound parameters.
    Bound() = kv::devframework::MuxParameters{};
    Bound().MuxNode = kNode;
    const MuxSetupReadResult after = ReadMuxSetup(Mux(), Bound());
    ASSERT_EQ(after.outcome, MuxSetupRead::Read) << after.error;
    EXPECT_EQ(after.values.tag, values.tag);
    EXPECT_EQ(after.values.descriptor, values.descriptor);
    EXPECT_EQ(after.values.retryCount, values.retryCount);
    EXPECT_EQ(after.values.preambleCount, values.preambleCount);
    EXPECT_EQ(after.values.masterMode, values.masterMode);
    EXPECT_EQ(after.values.scanOption, values.scanOption);
    EXPECT_EQ(after.values.searchMethod, values.searchMethod);
}

// This test looks at the bound storage after the write and not at a second read. The tag's 22
// characters shrink to the first 8, "MUCH-TOO", and 40 letters D shrink to 16.
TEST_P(MuxLauncherTest, ALongTagIsCutAtEightCharacters) {
    MuxSetupValues values;
    values.tag = "MUCH-TOO-LONG-TAG-TEXT";
    values.descriptor = std::string(40, 'D');
    Bound().MuxNode = kNode;
    ASSERT_EQ(ReadMuxSetup(Mux(), Bound()).outcome, MuxSetupRead::Read);
    WriteMuxSetup(Mux(), *m_server, Bound(), values);
    EXPECT_EQ(std::string(Bound().Tag.data()), "MUCH-TOO");
    EXPECT_EQ(std::string(Bound().Descriptor.data()), std::string(16, 'D'));
    // back() is the last element of the array, so these two checks show that a text cut at full
    // length still ends with its terminator.
    EXPECT_EQ(Bound().Tag.back(), '\0');
    EXPECT_EQ(Bound().Descriptor.back(), '\0');
}

// The name is a two-way choice: a third type added to Values would also be called "Pf", and gtest
// requires the names to be unique.
INSTANTIATE_TEST_SUITE_P(Families, MuxLauncherTest, ::testing::Values(kMtlType, kPfType),
                         [](const auto& info) { return info.param == kMtlType ? "Mtl" : "Pf"; });

}  // namespace
}  // namespace kv::launcher::test
