// The multiplexer connections over the real server, on a pseudo-terminal served by the device
// simulator's MTL and P+F multiplexer models with instruments behind them: the parameters bound
// to the server's multiplexer tables, connect, identify, settings and the MTL scan.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "DeviceTestEnvironment.h"
#include "MuxServerFixture.h"
#include "TempFolder.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CPFMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "connections/MuxParameters.h"
#include "device/CKvHartDeviceException.h"
#include "helpers/HartNames.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/MtlMultiplexer.h"
#include "kv/hartsim/PfMultiplexer.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"

namespace kv::devframework::test {
namespace {

constexpr int kSimPort = 8;
constexpr int kBaud = 19200;
constexpr int kMtlType = 0;
constexpr int kPfType = 2;

kv::hartsim::DeviceState Instrument(std::uint32_t id, std::uint8_t polling, const char* tag) {
    auto s = kv::hartsim::DefaultDevice(id);
    s.deviceId = id;
    s.pollingAddress = polling;
    s.loopCurrentEnabled = polling == 0;
    s.coldStart = false;
    s.tag = tag;
    return s;
}

// One multiplexer model on the simulator's line, and the program's server on the line's pty in
// multiplexer mode with the multiplexer parameters bound.
class MuxEndToEndTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetProcessHartIO(nullptr);
        m_server.Reset();
        if (m_serial) {
            m_serial->Stop();
        }
    }

    void StartLine(int muxType) {
        ASSERT_FALSE(m_folder.Path().empty());
        std::filesystem::create_directories(m_folder.Path() / "data" / "Windows");
        std::filesystem::create_directories(m_folder.Path() / "run");
        m_serial =
            std::make_unique<kv::hartsim::SerialSimulator>(m_line, kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            "Ports", ("COM" + std::to_string(kSimPort)).c_str(), m_serial->Path().c_str(),
            "KVSettings.ini"));
        m_server = kv::hartio::CreateHartIO();
        ASSERT_TRUE(m_server);
        ASSERT_EQ(m_server->Initialize(), S_OK);
        ASSERT_EQ(m_server->OpenComPort(kSimPort, kBaud), S_OK);
        ASSERT_EQ(m_server->SetRetryCount(5), S_OK);  // as the launcher opens its line
        ASSERT_EQ(m_server->Mux(1), S_OK);
        ASSERT_EQ(m_server->SetMuxType(muxType), S_OK);
        ASSERT_EQ(m_server->SetDeviceType(MuxManufacturerId(muxType), 0, 0, 0), S_OK);
        SharedMuxParameters() = MuxParameters{};
        BindMuxParameters(*m_server, SharedMuxParameters());
        SetProcessHartIO(m_server.Get());
    }

    static CKvHartDeviceException Scan(CHartConnection& connection) {
        try {
            connection.DiscoverDevices();
        } catch (const CKvHartDeviceException& e) {
            return e;
        }
        return CKvHartDeviceException(0);
    }

    TempFolder m_folder;
    ScopedEnvironmentVariable m_appData{"ORLENT_COMMON_APPDATA",
                                        (m_folder.Path() / "data").string()};
    ScopedEnvironmentVariable m_runtime{"XDG_RUNTIME_DIR", (m_folder.Path() / "run").string()};
    kv::platform::ScriptedNotifier m_notifier;
    std::optional<kv::hartsim::MtlMultiplexer> m_mtl;  // declared before the line: outlives it
    std::optional<kv::hartsim::PfMultiplexer> m_pf;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    KvComPtr<IKVHartIO> m_server;
    ScanRecorder m_recorder;
};

constexpr std::uint8_t kMtlNode = 3;
constexpr std::uint8_t kPfNode = 2;

TEST_F(MuxEndToEndTest, AnMtlScanFindsTheMultiplexerItsSubNodesAndItsInstruments) {
    m_mtl.emplace();
    m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kMtlNode)));
    m_mtl->AddInstrument(0, 1, Instrument(0x101, 0, "ALONE"));
    m_mtl->AddInstrument(2, 0, Instrument(0x202, 3, "THREE"));
    m_mtl->AddInstrument(2, 0, Instrument(0x203, 5, "FIVE"));
    StartLine(kMtlType);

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
    m_mtl.emplace();
    m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kMtlNode)));
    m_mtl->AddInstrument(1, 4, Instrument(0x404, 2, "FOUR"));
    StartLine(kMtlType);

    CMTLMuxConnection mtl;
    std::int16_t error = -1;
    std::int16_t status = -1;
    mtl.ConnectDevice(kMtlNode, 1, 4, 2, &error, &status);
    EXPECT_EQ(error, 0);

    SharedMuxParameters().MuxNode = kMtlNode;
    mtl.IdentifyMux(&error, &status);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(SharedMuxParameters().MfgID, 64);
    EXPECT_EQ(SharedMuxParameters().MuxProtocol, 0);

    mtl.SetRetryCount(4);
    mtl.ReadMuxParameters();
    EXPECT_EQ(SharedMuxParameters().RetryCount, 4);
    EXPECT_EQ(m_mtl->Settings().retryCount, 4);
}

TEST_F(MuxEndToEndTest, ABusyLoopEndsTheMtlScanWithCode2) {
    m_mtl.emplace();
    m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kMtlNode)));
    m_mtl->AddInstrument(0, 1, Instrument(0x101, 0, "ALONE"));
    m_mtl->SetLoopBusy(0, 1, true);
    StartLine(kMtlType);
    CMTLMuxConnection mtl;
    mtl.SetNodeMask(1u << kMtlNode);
    mtl.SetLoopMask(0b11);
    const auto end = Scan(mtl);
    EXPECT_EQ(end.GetErrorCode(), 2);
    EXPECT_EQ(end.GetErrorMessage(), "Node=3 0 1 0");
}

TEST_F(MuxEndToEndTest, AnMtlInAmsProtocolFailsTheCornerstoneScan) {
    kv::hartsim::MtlOptions options;
    options.protocol = kv::hartsim::kMuxProtocolAms;
    m_mtl.emplace(options);
    m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kMtlNode)));
    StartLine(kMtlType);
    CMTLMuxConnection mtl;
    mtl.SetNodeMask(1u << kMtlNode);
    const auto end = Scan(mtl);
    EXPECT_EQ(end.GetErrorCode(), 5);
    EXPECT_EQ(end.GetErrorMessage(), "Expected the Cornerstone Protocol.");
}

TEST_F(MuxEndToEndTest, AP2700GIsIdentifiedAndKeepsTheSettingsWritten) {
    m_pf.emplace();
    m_pf->Install(m_line, m_line.AddDevice(kv::hartsim::PfDevice(kPfNode)));
    StartLine(kPfType);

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
    m_mtl.emplace();
    m_mtl->Install(m_line, m_line.AddDevice(kv::hartsim::MtlDevice(kPfNode)));
    StartLine(kPfType);
    CPFMuxConnection pf;
    SharedMuxParameters().MuxNode = kPfNode;
    std::int16_t error = -1;
    std::int16_t status = -1;
    pf.IdentifyMux(&error, &status);
    EXPECT_EQ(error, CMuxConnection::kErrWrongDevice);
}

}  // namespace
}  // namespace kv::devframework::test
