/*
 * Runs the start-up against a server that records its calls, and checks which calls each command
 * line leads to, what the shell shows and how failures end. The recorder, the notifier and the
 * settings outlive a single run, so tests that loop over cases clear the calls or compare with
 * counts taken before the run. One fixture lets the exit's waits pass at once on a fast clock. The
 * other holds the clock still and moves it second by second while the program runs in its own
 * thread, which makes the length of the exit measurable.
 */
#include "startup/JvpStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "StartupTestSupport.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "kv/platform/TestClocks.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000::jvp_startup_test {
namespace {

using kv::appkit::Shell;

// The start-up against the recording server; it notes the device object as the server's set-up
// found it.
class RecordingJvpStartup final : public kv::appkit::test::RecordingStartup<JvpStartup> {
public:
    bool deviceAtServerSetUp = false;
    bool linkAtServerSetUp = false;
    // Starts as true so that the test's expectation of false cannot pass when the override was
    // never called. A missing device object also gives false, which is why the test checks
    // deviceAtServerSetUp as well.
    bool showErrorsAtServerSetUp = true;

protected:
    // Notes the state first and then hands over to the real method, so the server gets the
    // program's own options unchanged.
    kv::appkit::ServerOptions MakeServerOptions() override {
        // Passing false only looks the object up. Creating it here would hide that the start-up
        // had not made it yet.
        const CHartDevice* device = CHartDevice::GetInstance(false);
        deviceAtServerSetUp = device != nullptr;
        linkAtServerSetUp = device != nullptr && device->GetIoLink() != nullptr;
        showErrorsAtServerSetUp = device != nullptr && device->GetShowErrors();
        return JvpStartup::MakeServerOptions();
    }
};

class JvpStartupTest : public kv::appkit::test::RecordingStartupTest<RecordingJvpStartup> {
protected:
    JvpStartupTest() : RecordingStartupTest("orlent-jvp4000") {
        m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER);
        // The tests start the program several times in one process.
        AllowMultipleInstances();
    }

    // The exit's waits pass in an instant of real time.
    kv::platform::FastTimeSource m_clock{100000.0};
    // Declared after m_clock because it refers to it; members are destroyed in reverse order, so
    // the clock is taken out of force before it goes away.
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
};

TEST_F(JvpStartupTest, WithoutSwitchesItStartsOfflineWithTheMapOfTheJvp4000) {
    bool mapLoaded = false;
    m_startup.sheet = [&] {
        // Has to be read while the sheet is open, because the exit removes the device object and
        // its map can no longer be reached after the run.
        mapLoaded = CHartDevice::GetInstance(false)->GetCurrentCmdMap() != nullptr;
    };
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(mapLoaded);
    EXPECT_EQ(Shell().offlineMode, 1);
    EXPECT_EQ(Shell().deviceName, "JVp4000");
    EXPECT_EQ(Shell().sheetTitle, "Orlent JVp4000 - Offline  ");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(kv::appkit::g_hartLock, nullptr) << "the program takes no application lock";
    const kv::devframework::ApplicationInfo& application =
        kv::devframework::RegisteredApplication();
    EXPECT_EQ(application.productSection, "JVP4000");
    EXPECT_EQ(application.productTitle, "Orlent JVp4000");
    EXPECT_EQ(CHartDevice::GetInstance(false), nullptr) << "the exit removes the device object";
}

struct JvpStateCase {
    const char* name;
    const char* commandLine;
    const char* title;                     // the sheet's title; empty: the transport stays closed
    std::vector<std::string> retryCounts;  // the SetRetryCount calls
};

// The result of the run is not checked, since a connect to the recording server can fail after the
// transport is open: the modem command line used here ends with 1 in the failure test below. The
// title and the recorded calls are what count. An empty list in a row means that SetRetryCount
// must not be called at all.
TEST_F(JvpStartupTest, EachConnectionStateOpensItsTransportWithTheProgramsRetries) {
    const JvpStateCase cases[] = {
        {"modem keeps the server's count", "-p000701200P", "Orlent JVp4000 - ", {}},
        // The recording server answers no multiplexer, so the connect behind it fails.
        {"multiplexer", "-p000701200P -m01020305", "", {"SetRetryCount(6)"}},
        {"HART server", "-hPlant/Tank", "Orlent JVp4000 - ", {}},
        {"PRM plug-in",
         "/CT x /SV h /DI 65CC000001 /DP d",
         "Orlent JVp4000 -  PRM PLUG-IN Orlent ",
         {"SetRetryCount(30)"}},
        {"gateway",
         "-p000701200P -m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65CC000001",
         "Orlent JVp4000 - ",
         {"SetRetryCount(50)"}},
    };
    for (const JvpStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_recording->ClearCalls();
        m_startup.sheet = [] {};
        Run(c.commandLine);
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test for the PRM command line.
        if (std::string(c.commandLine).rfind("/CT", 0) == 0) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        EXPECT_EQ(CallsOf("SetRetryCount"), c.retryCounts);
        // The empty title of the multiplexer row also shows that the title of the modem row before
        // it does not survive into the next run.
        EXPECT_EQ(Shell().sheetTitle, c.title);
        EXPECT_EQ(Shell().offlineMode, 0);
    }
}

// The three flags are filled by the override of MakeServerOptions during the run, so they describe
// the moment before the server's options were built.
TEST_F(JvpStartupTest, TheDeviceObjectExistsSilentBeforeTheTransportOpens) {
    Run("-p000701200P");
    EXPECT_TRUE(m_startup.deviceAtServerSetUp);
    EXPECT_TRUE(m_startup.linkAtServerSetUp);
    EXPECT_FALSE(m_startup.showErrorsAtServerSetUp);
}

struct JvpTimeOutCase {
    const char* sto;  // null: no key
    const char* call;
};

// The value is clamped to 1000 through 600000: 500 and -7 become 1000, 700000 becomes 600000, and
// both limits and 25000 pass unchanged.
TEST_F(JvpStartupTest, TheSlaveTimeOutIsKeptWithinItsLimits) {
    const JvpTimeOutCase cases[] = {
        {"500", "SetSlaveTimeOut(1000)"},    {"700000", "SetSlaveTimeOut(600000)"},
        {"1000", "SetSlaveTimeOut(1000)"},   {"600000", "SetSlaveTimeOut(600000)"},
        {"25000", "SetSlaveTimeOut(25000)"}, {"-7", "SetSlaveTimeOut(1000)"},
    };
    for (const JvpTimeOutCase& c : cases) {
        SCOPED_TRACE(c.sto);
        WriteSetting("HART", "STO", c.sto);
        m_recording->ClearCalls();
        Run("");
        // The settings' timings come first; the program's own limited value is the last word.
        const std::vector<std::string> calls = CallsOf("SetSlaveTimeOut");
        ASSERT_FALSE(calls.empty());
        // Only the last call is compared, because earlier ones may carry a value that has not been
        // limited.
        EXPECT_EQ(calls.back(), c.call);
    }
}

// Writes values that would show up in the shell's settings if the start-up read them: the switch
// would be on and the maximum change would be 55 instead of the default.
TEST_F(JvpStartupTest, TheLiveTuningKeysAreNotRead) {
    WriteSetting("JVP2XR", "Live Tuning", "ON");
    WriteSetting("JVP2XR", "Max Change", "55");
    Run("");
    EXPECT_FALSE(Shell().settings.liveTuningOn);
    EXPECT_EQ(Shell().settings.liveTuningMaxChange, kv::pallas::kDefaultMaxChange);
}

struct JvpInstanceCase {
    const char* name;
    const char* commandLine;
    const char* allowed;  // [Multiple Instance] MultipleInstanceAllowed
    bool refused;
};

TEST_F(JvpStartupTest, ASecondInstanceIsRefusedUnlessAllowedOrThroughTheHartServer) {
    const JvpInstanceCase cases[] = {
        {"modem", "-p000701200P", "0", true},
        {"offline", "", "0", true},
        {"allowed", "-p000701200P", "1", false},
        {"HART server", "-hPlant/Tank", "0", false},
    };
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName("orlent-jvp4000"));
    // Without owning the lock, the test could not tell whose instance caused a refusal, so it
    // stops here.
    ASSERT_TRUE(first.IsFirstInstance());
    const kv::platform::SingleInstance otherProgram(kv::appkit::InstanceLockName("orlent-pallas"));
    for (const JvpInstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Multiple Instance", "MultipleInstanceAllowed", c.allowed);
        // A refused start must leave this count unchanged, which shows that the instance check
        // comes before any server is made.
        const int serversBefore = m_startup.servers;
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // Looks at the first box added by this run, as boxes from earlier rows stay in the list.
        // The size is compared first, so the index is valid when it is used.
        const bool refusedBox =
            boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent JVp4000 is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        EXPECT_EQ(m_startup.servers == serversBefore, c.refused);
        if (c.refused) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(m_notifier.Boxes()[boxesBefore].caption, "Orlent JVp4000");
        }
    }
}

struct JvpFailureCase {
    const char* name;
    const char* commandLine;
    const char* failingCall;  // null: none
    std::int16_t connectError;
    const char* box;  // null: the failing call's text
};

// A row without a box text must name a failing call, because that name is then searched for in the
// message. The last row injects no fault: the recording server supplies no matching identity, so
// the connect itself ends the start.
TEST_F(JvpStartupTest, AFailureBeforeTheSheetIsShownOnceAndEndsTheProgram) {
    const JvpFailureCase cases[] = {
        {"server call", "-p000701200P", "SetDeviceType", 0, nullptr},
        {"master", "-p000701200P", "SetMaster", 0, nullptr},
        {"HART server", "-hPlant/Tank", nullptr, 1,
         "Could not connect to device through HART server"},
        {"PRM server", "/CT x /SV h /DI 65CC000001 /DP d", "SetPlugInMode", 0,
         "Could not connect to PRM Server"},
        {"no identity", "-p000701200P", nullptr, 0,
         "Failure during Connect:\nConnected to wrong device!"},
    };
    for (const JvpFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int sheetsBefore = m_startup.sheets;
        if (c.failingCall != nullptr) {
            m_recording->QueueResult(c.failingCall, E_FAIL);
        }
        m_recording->SetConnectError(c.connectError);
        EXPECT_EQ(Run(c.commandLine), 1);
        // Set back to 0 so that the error does not carry over into the next row.
        m_recording->SetConnectError(0);
        if (std::string(c.commandLine).rfind("/CT", 0) == 0) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        const std::vector<std::string> boxes = BoxTexts();
        // Exactly one new box proves that the failure is neither swallowed nor reported twice. It
        // also guarantees that back() below has an element.
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        const std::string& box = boxes.back();
        if (c.box != nullptr) {
            EXPECT_EQ(box, c.box);
        } else {
            EXPECT_NE(box.find(c.failingCall), std::string::npos) << box;
        }
        EXPECT_EQ(m_notifier.Boxes().back().caption, "Orlent JVp4000");
        EXPECT_EQ(m_startup.sheets, sheetsBefore);
        EXPECT_EQ(CHartDevice::GetInstance(false), nullptr);
    }
}

TEST_F(JvpStartupTest, TheProductFoldersAreThoseOfTheJvp4000) {
    // The run registers the application, whose section the folder lookups below depend on.
    Run("");
    const std::filesystem::path orlent =
        kv::devframework::DefaultSettingsPath().parent_path() / "JVp4000";
    namespace df = kv::devframework;
    EXPECT_EQ(df::GetProductFolder(df::kReportTemplateKey), (orlent / "Report").string());
    EXPECT_EQ(df::GetProductFolder(df::kDiagnosticDataKey), (orlent / "Data").string());
    EXPECT_EQ(df::GetProductFolder(df::kDeviceDataKey), (orlent / "Data").string());
    // A stored file path gives its folder; the differently spelt section is the same section.
    WriteSetting("JVp4000", "DUMP2XR", "/plant/valves/v12.dp2");
    // The file name is cut off, so "/plant/valves/v12.dp2" gives "/plant/valves".
    EXPECT_EQ(df::GetProductFolder(df::kDeviceDataKey), "/plant/valves");
    ASSERT_TRUE(df::WriteProductSetting(df::kDiagnosticDataKey, "/plant/dgn/a.dgn"));
    // Reads the profile file directly to show that the whole path was stored, file name included,
    // and under which key.
    EXPECT_EQ(
        kv::platform::GetPrivateProfileString("JVp4000", "DGN2XR", "", df::DefaultSettingsPath()),
        "/plant/dgn/a.dgn");
}

TEST_F(JvpStartupTest, AMissingCommandMapEndsTheOfflineStart) {
    const std::filesystem::path empty = m_scratch.Root() / "empty";
    std::filesystem::create_directories(empty);
    // The folder exists but holds no files, so the start gets as far as looking for the map. The
    // offline start reports this with the same text as a connect.
    m_startup.SetDefinitionFolder(empty.string());
    EXPECT_EQ(Run(""), 1);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Failure during Connect:\nMissing the command file");
    EXPECT_EQ(m_startup.sheets, 0);
}

// The exit on a clock that moves only when told: 3 s, the port closed, 3 s more; 3 s alone when
// no server object was made.
class JvpExitTest : public kv::appkit::test::RecordingStartupTest<RecordingJvpStartup> {
protected:
    JvpExitTest() : RecordingStartupTest("orlent-jvp4000") {
        m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER);
        AllowMultipleInstances();
    }

    // Time stands still until Advance is called, so a program waiting on this clock would block
    // the test's own thread. The test therefore runs it in a second one.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_clockInForce{m_clock};
};

// Real time the program may take to reach its next wait: only a hang takes that long.
constexpr auto kProgramTurnLimit = std::chrono::seconds{60};

// With a server, seconds 1 and 2 leave the program in its first wait. Second 3 ends that wait and
// CloseComPort is recorded, and second 6 ends the next wait and the program. Without a server
// object, the port is never closed and second 3 is already the end.
TEST_F(JvpExitTest, LeavingWaitsSixSecondsWithAServerAndThreeWithout) {
    struct Case {
        const char* name;
        bool createFails;
        int closeAfter;  // seconds until the port closes; -1: never
        int endAfter;
    };
    const Case cases[] = {{"server object", false, 3, 6}, {"no server object", true, -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_startup.createFails = c.createFails;
        m_recording->ClearCalls();
        const auto start = m_clock.Now();
        std::atomic<bool> returned{false};
        // The thread uses the fixture and a local by reference, so it must be joined before the
        // loop body is left. That is why a failure inside the loop breaks out instead of
        // returning.
        std::thread program([this, &returned] {
            Run("");
            returned = true;
        });
        int closedAt = -1;
        bool ended = false;
        // Eight seconds is more than the longest expected exit, so an exit that is too long shows
        // up as a wrong second or as a program that has not ended.
        for (int second = 1; second <= 8 && !ended; ++second) {
            // The clock may move only once the program is waiting on it; a second that passed
            // earlier would not count towards that wait.
            if (!m_clock.WaitForWaiters(1, kProgramTurnLimit)) {
                ADD_FAILURE() << "the program does not wait at second " << second;
                break;
            }
            m_clock.Advance(std::chrono::seconds{1});
            // Lets the program run up to its next wait (or its end), however long a loaded
            // machine keeps it from its turn.
            const auto giveUp = std::chrono::steady_clock::now() + kProgramTurnLimit;
            while (m_clock.PendingWaiters() == 0 && !returned &&
                   std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
            }
            const auto calls = m_recording->CallTexts();
            // Keeps the first second at which the call is seen, since the recorded list still
            // contains it on later passes.
            if (closedAt < 0 &&
                std::find(calls.begin(), calls.end(), "CloseComPort()") != calls.end()) {
                closedAt = second;
            }
            // After the program has had its turn, no pending wait is taken as its end.
            ended = m_clock.PendingWaiters() == 0;
            if (ended) {
                EXPECT_EQ(second, c.endAfter);
            }
        }
        program.join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(closedAt, c.closeAfter);
        EXPECT_EQ(m_clock.Now() - start, std::chrono::seconds{c.endAfter});
    }
}

}  // namespace
}  // namespace kv::jvp4000::jvp_startup_test
