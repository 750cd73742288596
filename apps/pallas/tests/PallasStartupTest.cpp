/*
 * Runs the program's start-up from its command line to its exit code and checks what it leaves
 * behind. The fixture swaps two parts of it: the server, either a recorder or the real one on a
 * simulated serial line, and the sheet, a callback that runs while the program is open. What
 * exists only during the run, such as the device object and its map, is therefore captured inside
 * that callback and compared after `Run` returns. Message boxes, the shared shell state and the
 * counters of the start-up object carry the rest of the outcome. Server, simulator, faults and
 * settings have to be set up before `Run`.
 */
#include "startup/PallasStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PallasModel.h"
#include "RecordingHartServer.h"
#include "StartupTestSupport.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "kv/platform/TestClocks.h"
#include "mode/WriteProtect.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"

namespace kv::pallas {
namespace {

using kv::launcher::test::RecordingHartServer;
using Variant = kv::hartsim::PallasOptions::Variant;

using kv::appkit::test::kSimPort;
using kv::appkit::test::kSimSpeedUp;

// The start-up with a server and a sheet of the test's choice.
class TestStartup final : public kv::appkit::test::SheetStartup<PallasStartup> {
public:
    std::function<KvComPtr<IKVHartIO>()> create;  // empty: the real server
    // Goes up on each `CreateServer` call, whichever server is then handed out, so an unchanged
    // count after a run shows that the start-up ended before it asked for one.
    int servers = 0;

protected:
    KvComPtr<IKVHartIO> CreateServer() override {
        ++servers;
        return create ? create() : PallasStartup::CreateServer();
    }
};

class PallasStartupTest : public kv::appkit::test::StartupTestBase<> {
protected:
    // Set at construction so that a test can still put another folder in its place before `Run`,
    // as the missing-map case does.
    PallasStartupTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }

    // The fixture keeps its own pointer to the recorder, so the recorded calls can still be read
    // after the program has let go of its server. Results and errors to be played back are set on
    // `m_recording` before `Run`.
    void UseRecordingServer() {
        m_startup.create = [this] { return KvComPtr<IKVHartIO>(m_recording.Get()); };
    }

    // A simulated device at polling address 0 on a fresh pseudo-terminal mapped to kSimPort.
    void StartSimulator(Variant variant) {
        // The device state and the model options must name the same variant and address 0, since
        // both describe the one device on the line.
        m_line.AddDevice(kv::hartsim::PallasDeviceState(variant, 0));
        kv::hartsim::PallasOptions options;
        options.variant = variant;
        options.joinTime = std::chrono::hours{1};
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, options);
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line,
                                                                  kv::hartsim::SerialOptions{});
        m_serial->Start();
        // `ASSERT_TRUE` needs a function returning void, and a failure here leaves this helper
        // only, not the test that called it.
        ASSERT_TRUE(m_scratch.MapPort(kSimPort, m_serial->Path()));
    }

    // Returns the program's exit code: 0 after a normal session, 1 when the start-up gives up. The
    // call comes back only when the program has ended, with the sheet callback run inside it.
    int Run(const std::string& commandLine) {
        return m_startup.Run(kv::appkit::test::StartupArgs("orlent-pallas", commandLine));
    }

    ~PallasStartupTest() override {
        if (m_serial) {
            // Stops the serial side while the line and the model it serves still exist. The
            // pointer is null in tests that never called `StartSimulator`.
            m_serial->Stop();
        }
        // The start-up registers the program with the framework (its globals, log, title and
        // the settings file of this test's scratch folder); the binary's other tests start
        // from none of them.
        kv::devframework::RegisterApplication({});
        kv::devframework::SetSettingsPath({});
    }

    KvComPtr<RecordingHartServer> m_recording =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    // Declared before `m_serial`, which is built on a reference to it: members are destroyed in
    // reverse order, so the line outlives its user.
    kv::hartsim::LineSimulator m_line;
    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    TestStartup m_startup;
};

// A string object of static lifetime, so the case tables can hold its `c_str()` without it
// dangling.
const std::string kModemLine = "-p000701200P -l9";

TEST_F(PallasStartupTest, WithoutSwitchesItStartsOfflineWithTheMap) {
    UseRecordingServer();
    bool mapLoaded = false;
    // The map has to be looked at here, because the device object is gone once `Run` returns.
    m_startup.sheet = [&] {
        mapLoaded = CHartDevice::GetInstance(false)->GetCurrentCmdMap() != nullptr;
    };
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(mapLoaded);
    EXPECT_EQ(Shell().offlineMode, 1);
    EXPECT_EQ(Shell().sheetTitle, "Orlent Pallas - Offline  ");
    EXPECT_EQ(m_recording->CallTexts().back(), "SetOfflineMode(1)");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_NE(kv::appkit::g_hartLock, nullptr) << "the pages' HART lock is installed";
    const kv::devframework::ApplicationInfo& application =
        kv::devframework::RegisteredApplication();
    EXPECT_EQ(application.productSection, "PALLAS");
    EXPECT_EQ(application.productTitle, "Orlent Pallas");
    // Addresses are compared, not values: the framework must work on the shell's own storage, so
    // that a change on either side is seen by the other.
    EXPECT_EQ(application.boundValues, &Shell().boundValues);
    EXPECT_EQ(application.globals, &Shell().frameworkGlobals);
    EXPECT_NE(application.log, nullptr);
    EXPECT_EQ(Shell().frameworkGlobals.Offline, 1);
    const std::filesystem::path dataFolder = kv::devframework::GetProductFolder("DUMP2XR");
    EXPECT_EQ(dataFolder.filename(), "data");
    EXPECT_EQ(dataFolder.parent_path().filename(), "PALLAS");
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr) << "the exit removes the device object";
}

// One run attempted while another instance holds the lock. Only the setting "0" without the HART
// server switch is refused.
struct InstanceCase {
    const char* name;
    const char* commandLine;
    const char* allowed;  // [Multiple Instance] MultipleInstanceAllowed
    bool refused;
};

TEST_F(PallasStartupTest, ASecondInstanceIsRefusedUnlessAllowedOrThroughTheHartServer) {
    UseRecordingServer();
    const InstanceCase cases[] = {
        {"modem", "-p000701200P", "0", true},
        {"offline", "", "0", true},
        {"allowed", "-p000701200P", "1", false},
        {"HART server", "-hPlant/Tank", "0", false},
    };
    // The test itself plays the first instance: it holds the lock under the name that `Run` passes
    // as the program's, for the whole loop, so each run below is a second one.
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName("orlent-pallas"));
    ASSERT_TRUE(first.IsFirstInstance());
    for (const InstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case before its run, so that no case inherits the setting of the
        // one before.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            "Multiple Instance", "MultipleInstanceAllowed", c.allowed,
            kv::devframework::DefaultSettingsPath()));
        // Servers and boxes add up over the loop, so each case is judged by what it adds to these
        // two counts.
        const int serversBefore = m_startup.servers;
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // Index `boxesBefore` is the first box of this run: with 1 box before and 2 after,
        // `boxes[1]` is looked at. The size test comes first so that a run without a box doesn't
        // read past the end.
        const bool refusedBox = boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent Pallas is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        // Checks both directions: a refused run must not have created a server, and an admitted
        // one must have.
        EXPECT_EQ(m_startup.servers == serversBefore, c.refused);
        if (c.refused) {
            EXPECT_EQ(result, 1);
        }
    }
}

TEST_F(PallasStartupTest, AFailedServerCallIsShownAndEndsTheProgram) {
    UseRecordingServer();
    // Queued before the run, so the start-up meets the failure at its own `SetDeviceType` call;
    // the box must then name that call, and the sheet must not open.
    m_recording->QueueResult("SetDeviceType", E_FAIL);
    EXPECT_EQ(Run(kModemLine), 1);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_NE(BoxTexts()[0].find("SetDeviceType"), std::string::npos) << BoxTexts()[0];
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(PallasStartupTest, ATransportFailureShowsItsText) {
    UseRecordingServer();
    m_recording->SetConnectError(1);
    EXPECT_EQ(Run("-hPlant/Tank"), 1);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Could not connect to device through HART server"}));
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(PallasStartupTest, TheExitReleasesTheServerUnlessThePrmHostKeepsIt) {
    UseRecordingServer();
    // Reads the reference count without changing it: with 2 references `AddRef` gives 3, `Release`
    // goes back to 2, and 3 - 1 is returned.
    const auto refs = [this] {
        const std::uint32_t count = m_recording->AddRef();
        m_recording->Release();
        return count - 1;
    };
    struct Case {
        const char* name;
        const char* commandLine;
        std::uint32_t kept;
    };
    const Case cases[] = {
        {"modem", kModemLine.c_str(), 0},
        {"offline", "", 0},
        {"PRM plug-in", "/CT x /SV h /DI 65CD000001 /DP d", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = refs();
        Run(c.commandLine);
        EXPECT_EQ(kv::devframework::ProcessHartIO().Get(), nullptr) << "the program lets go of it";
        // `kept` is the number of references still out after the exit. For the plug-in it is 1
        // although the process-wide pointer is already null; the loop below gives that one back.
        EXPECT_EQ(refs(), before + c.kept);
        for (std::uint32_t i = 0; i < c.kept; ++i) {
            m_recording->Release();  // what the PRM host does when it is done with it
        }
    }
}

// One connect over the simulated line. `failure` selects the checks: when it is null the
// identities are compared, otherwise only the box, the exit code and the unopened sheet count, and
// the ids are unused.
struct DeviceCase {
    const char* name;
    Variant variant;
    std::uint8_t mfgId;      // 0: refused
    std::uint8_t deviceType;
    const char* definitions;  // null: the program's own folder
    const char* failure;      // the box, or null
    std::vector<kv::hartsim::Fault> faults = {};  // the device's next replies
    bool lineGone = false;                        // no request reaches the device
};

class PallasStartupDeviceTest : public PallasStartupTest,
                                public ::testing::WithParamInterface<DeviceCase> {};

// Through the real server and the simulated adapter on a serial line.
TEST_P(PallasStartupDeviceTest, ConnectsChecksTheIdentityAndLoadsTheMapOfPallas) {
    const DeviceCase& c = GetParam();
    StartSimulator(c.variant);
    // The server's waits (turnarounds, the slave time-out of its retries) run on a fast clock.
    kv::platform::FastTimeSource fastClock(kSimSpeedUp);
    // `fastClock` is declared first so that it outlives this object, which puts it in force for
    // the rest of the test.
    const kv::platform::ScopedTimeSource clockInForce(fastClock);
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    if (c.lineGone) {
        // A rate of 1.0 hits every exchange, so retries can't get through, whereas the scripted
        // faults above are used up one by one.
        m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    }
    if (c.definitions != nullptr) {
        const std::filesystem::path empty = m_scratch.Root() / c.definitions;
        // The folder is created and left empty, so the start-up finds the folder but no definition
        // in it.
        std::filesystem::create_directories(empty);
        m_startup.SetDefinitionFolder(empty.string());
    }
    // The starting values are the opposite of what a successful case expects (ids 0, protection
    // true, then false), so a sheet callback that never ran can't pass.
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t boundMfgId = 0;
    std::uint8_t boundDeviceType = 0;
    bool writeProtected = true;
    bool protectedLater = false;
    m_startup.sheet = [&] {
        writeProtected = ReadDeviceWriteProtection();
        // Changes the simulated device between two reads; the second read must turn true, which
        // shows that it asks the device and doesn't repeat the first answer.
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& d) { d.State().writeProtected = true; });
        protectedLater = ReadDeviceWriteProtection();
        CHartDevice* device = CHartDevice::GetInstance(false);
        mfgId = device->GetManufacturerId();
        deviceType = device->GetDeviceType();
        // A table-driven command 0 fills the bound identity.
        CmdCtrlBlock block(1, 0);
        // A failure here leaves only the callback; the bound ids then stay 0 and fail their
        // comparisons below as well.
        ASSERT_EQ(kv::devframework::ProcessHartIO()->HartCmd(0, &block), S_OK);
        boundMfgId = Shell().parameters.Value<std::uint8_t>("MfgID");
        boundDeviceType = Shell().parameters.Value<std::uint8_t>("DeviceType");
    };

    const int result = Run(kModemLine);

    if (c.failure == nullptr) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
        EXPECT_EQ(m_startup.sheets, 1);
        EXPECT_EQ(mfgId, c.mfgId);
        EXPECT_EQ(deviceType, c.deviceType);
        EXPECT_EQ(boundMfgId, c.mfgId);
        EXPECT_EQ(boundDeviceType, c.deviceType);
        EXPECT_FALSE(writeProtected) << "the simulated adapter starts writable";
        EXPECT_TRUE(protectedLater);
        EXPECT_EQ(Shell().offlineMode, 0);
        EXPECT_EQ(Shell().sheetTitle, "Orlent Pallas - ");
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(m_startup.sheets, 0);
        // The device object may have told about the missing file first.
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), c.failure);
    }
    // Holds for both branches: a failed connect has to remove the device object just as a normal
    // exit does.
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
}

// Rows leave out trailing members to get their defaults; "LineGone" has to write an empty fault
// list to reach `lineGone`.
const DeviceCase kDeviceCases[] = {
    {"Pallas", Variant::Pallas, 101, 205, nullptr, nullptr},
    {"Lancet", Variant::Lancet, 224, 172, nullptr, nullptr},
    {"WrongIdentity", Variant::WrongIdentity, 0, 0, nullptr,
     "Failure during Connect:\nConnected to wrong device!"},
    {"MissingMap", Variant::Pallas, 0, 0, "empty",
     "Failure during Connect:\nMissing the command file"},
    // The connect's retries ride out single faults of the line.
    {"LostReply", Variant::Pallas, 101, 205, nullptr, nullptr,
     {{kv::hartsim::FaultKind::NoReply}}},
    {"Busy", Variant::Pallas, 101, 205, nullptr, nullptr, {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress", Variant::Lancet, 224, 172, nullptr, nullptr,
     {{kv::hartsim::FaultKind::WrongAddress}}},
    {"BadChecksum", Variant::Pallas, 101, 205, nullptr, nullptr,
     {{kv::hartsim::FaultKind::BadChecksum}}},
    // A line without an answer leaves no identity.
    {"LineGone", Variant::Pallas, 0, 0, nullptr,
     "Failure during Connect:\nConnected to wrong device!", {}, true},
};

// The names become part of the test names, so they must be unique and free of spaces, unlike the
// case names that go only to `SCOPED_TRACE`.
INSTANTIATE_TEST_SUITE_P(Devices, PallasStartupDeviceTest, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::pallas
