/*
 * Runs the level program's start-up against a recording server instead of a simulated line, and
 * checks what each command line makes of it. A test calls Run with the switches, then compares the
 * recorded server calls, the message boxes, the shell state and the number of sheets opened.
 * Settings are written to the profile file before Run, because start-up reads them from there. The
 * recording, the box list and the sheet and server counters live as long as the fixture, so tests
 * that loop over cases clear the calls or compare against counts taken before each run.
 */
#include "startup/LevelStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "cmdline/LaunchParameters.h"
#include "device/CHartDevice.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::level38900::level_startup_test {
namespace {

using kv::appkit::Shell;

class LevelStartupTest : public kv::appkit::test::RecordingStartupTest<
                             kv::appkit::test::RecordingStartup<LevelStartup>> {
protected:
    // The name given here is also the one the instance test passes to InstanceLockName, so both
    // must stay the same for the second start to meet the held lock.
    LevelStartupTest() : RecordingStartupTest("orlent-38900") {
        // The real device definitions are the default; tests of a missing or broken definition
        // point the start-up at a scratch folder before they call Run.
        m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER);
        // The tests start the program several times in one process.
        AllowMultipleInstances();
    }

    // The recorded calls from SetMaster on (the transport of the state), without the reads.
    std::vector<std::string> TransportCalls() const {
        // Whatever the start-up sends before its first SetMaster, such as the settings' timings,
        // is left out. Without a SetMaster call the result is empty.
        std::vector<std::string> calls;
        bool started = false;
        for (const std::string& call : m_recording->CallTexts()) {
            // Once set, the flag stays set, so SetMaster itself and the calls after it are kept,
            // except those whose text begins with Get.
            started = started || call.rfind("SetMaster", 0) == 0;
            if (started && call.rfind("Get", 0) != 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

TEST_F(LevelStartupTest, WithoutSwitchesItStartsOfflineWithTheMapOf38900) {
    bool mapLoaded = false;
    // The callback runs while the sheet is up, so the map is looked up at the point where the
    // program would use it.
    m_startup.sheet = [&] {
        mapLoaded = CHartDevice::GetInstance(false)->GetCurrentCmdMap() != nullptr;
    };
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(mapLoaded);
    EXPECT_EQ(Shell().offlineMode, 1);
    EXPECT_EQ(Shell().sheetTitle, "Orlent 38900 - Offline  ");
    EXPECT_TRUE(BoxTexts().empty());
    // The server knows no device of its own and binds none of its parameters.
    EXPECT_EQ(CallsOf("SetDeviceType"), std::vector<std::string>{"SetDeviceType(0, 1, 1, 1)"});
    EXPECT_TRUE(m_recording->Bindings().empty());
    const kv::devframework::ApplicationInfo& application =
        kv::devframework::RegisteredApplication();
    EXPECT_EQ(application.productSection, "DIR_38900");
    EXPECT_EQ(application.productTitle, "Orlent 38900");
}

TEST_F(LevelStartupTest, AnEmptySwitchWithoutDefaultIsWrittenBackAsZero) {
    WriteSetting("Event Log", "CreateEventLog", "");
    Run("");
    // The fallback "missing" tells a key that was never written back apart from one that holds
    // "0".
    EXPECT_EQ(kv::platform::GetPrivateProfileString("Event Log", "CreateEventLog", "missing",
                                                    kv::devframework::DefaultSettingsPath()),
              "0");
    EXPECT_EQ(CallsOf("SetEventLog"), std::vector<std::string>{"SetEventLog(0)"});
}

// An empty title or transport skips its check, but retryCounts is compared in every case: an empty
// list there demands that SetRetryCount is not called at all.
struct LevelStateCase {
    const char* name;
    const char* commandLine;
    const char* title;                      // the sheet's title; empty: no sheet
    std::vector<std::string> transport;     // calls from SetMaster on; empty: not checked
    std::vector<std::string> retryCounts;   // the SetRetryCount calls
};

TEST_F(LevelStartupTest, EachConnectionStateOpensItsTransportWithTheProgramsRetries) {
    // The -p value holds two digits of polling address, two of port, five of baud rate and the
    // master's letter. So 030709600S gives address 3, port 7, 9600 baud and SetMaster(0), while
    // 000701200P gives address 0, port 7, 1200 baud and SetMaster(1). In 020009600S the port is
    // 00, which leaves the program offline.
    const LevelStateCase cases[] = {
        {"modem at 1200 baud keeps the server's count",
         "-p000701200P",
         "",
         {"SetMaster(1)", "OpenComPort(7, 1200)", "SetPollingAddress(0)"},
         {}},
        {"a secondary master", "-p030709600S", "", {"SetMaster(0)", "OpenComPort(7, 1200)",
                                                    "SetPollingAddress(3)"}, {}},
        // The recording server answers no multiplexer, so the connect behind it fails.
        {"multiplexer",
         "-p000701200P -m01020305",
         "",
         {"SetMaster(1)", "Mux(1)", "OpenComPort(7, 1200)", "SetDeviceType(93, 0, 0, 0)",
          "SetMuxType(5)", "SetRetryCount(10)"},
         {"SetRetryCount(10)"}},
        {"gateway",
         "-p000701200P -m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65CC000001",
         "",
         {},
         {"SetRetryCount(50)"}},
        {"port 0 is offline", "-p020009600S", "Orlent 38900 - Offline  ", {}, {}},
        {"-o before a multiplexer of type 4 stays offline", "-o -m01020304",
         "Orlent 38900 - Offline  ", {}, {}},
    };
    for (const LevelStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recording would otherwise still hold the calls of the case before, and its SetMaster
        // would start the transport list too early.
        m_recording->ClearCalls();
        Run(c.commandLine);
        if (!c.transport.empty()) {
            const std::vector<std::string> calls = TransportCalls();
            // Expected transport calls are a prefix: the connect adds more calls after them. The
            // size is asserted first because the iterator range below would otherwise run past the
            // end of a shorter list.
            ASSERT_GE(calls.size(), c.transport.size());
            EXPECT_EQ(std::vector<std::string>(calls.begin(),
                                               calls.begin() + static_cast<std::ptrdiff_t>(
                                                                   c.transport.size())),
                      c.transport);
        }
        EXPECT_EQ(CallsOf("SetRetryCount"), c.retryCounts);
        if (*c.title != '\0') {
            EXPECT_EQ(Shell().sheetTitle, c.title);
        }
    }
}

TEST_F(LevelStartupTest, TheMultiplexerBindsTheParametersOfOneList) {
    Run("-p000701200P -m01020305");
    // The connect behind the multiplexer fails here, yet the bindings are already recorded. An
    // offline start, by contrast, binds none.
    EXPECT_EQ(m_recording->Bindings().size(), 54U);
}

TEST_F(LevelStartupTest, TheGatewayReadsCommand106BetweenItsTwoRoutingCommands) {
    Run("-p000701200P -m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65CC000001");
    const std::vector<std::string> ip = CallsOf("SetHartIPMode");
    ASSERT_EQ(ip.size(), 1U);
    EXPECT_NE(ip[0].find("10.0.0.1"), std::string::npos) << ip[0];
    // The whole list is compared, so an extra routing command or a swapped order fails the test.
    EXPECT_EQ(CallsOf("SetWHCommand"),
              (std::vector<std::string>{"SetWHCommand(0)", "SetWHCommand(2)"}));
    EXPECT_EQ(Shell().sheetTitle, "Orlent 38900 - ");
}

TEST_F(LevelStartupTest, ThePrmPlugInNamesTheProgramAndKeepsTheServersRetries) {
    Run("/CT x /SV h /DI 65CC000001 /DP d -p000701200P");
    m_recording->Release();  // the reference the PRM host keeps
    EXPECT_EQ(Shell().sheetTitle, "Orlent 38900 -  PRM PLUG-IN Orlent ");
    // An empty list means the plug-in start leaves the server's own retry count alone, unlike the
    // multiplexer with 10 and the gateway with 50.
    EXPECT_TRUE(CallsOf("SetRetryCount").empty());
    const std::vector<std::string> plugIn = CallsOf("InitPlugInPIA");
    ASSERT_EQ(plugIn.size(), 1U);
    for (const char* text : {"Orlent PLUG-IN", "Brokmar Quendrabor", "QWJ"}) {
        EXPECT_NE(plugIn[0].find(text), std::string::npos) << plugIn[0];
    }
}

struct LevelSwitchCase {
    const char* commandLine;
    int state;
    int userLevel;  // -1: not checked
    const char* devicePath;  // null: not checked
};

TEST_F(LevelStartupTest, TheSwitchesDecideTheConnectionState) {
    namespace df = kv::devframework;
    // Several rows differ in one detail that decides the state. After -o, a multiplexer value
    // ending in 04 stays offline, one ending in 06 selects the gateway, and a -p with a real port
    // selects the modem. Switch order matters for the user level: -d sets 9 over an earlier -l2,
    // while a later -l2 sets it back to 2. The plug-in needs /DP as well; without it the -p switch
    // wins.
    const LevelSwitchCase cases[] = {
        {"", df::kNoConnectionState, -1, nullptr},
        {"-p020009600S", df::ConnOffline, -1, nullptr},
        {"-o -m01020304", df::ConnOffline, -1, nullptr},
        {"-o -m01020306", df::ConnWirelessGateway, -1, nullptr},
        {"-o -p000701200P", df::ConnModem, -1, nullptr},
        {"-l2 -dPlant/Dev", df::ConnAmsSnapOn, 9, "Plant/Dev/Param/HART_Frame"},
        {"-dPlant/Dev -l2", df::ConnAmsSnapOn, 2, nullptr},
        {"/CT x /SV h /DI 65CC000001 /DP d -p000701200P", df::ConnPrmPlugIn, -1, nullptr},
        {"/CT x /SV h /DI 65CC000001 -p000701200P", df::ConnModem, -1, nullptr},
    };
    for (const LevelSwitchCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Run(c.commandLine);
        if (c.state == df::ConnPrmPlugIn) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        EXPECT_EQ(Shell().launch.connectionState, c.state);
        if (c.userLevel >= 0) {
            EXPECT_EQ(Shell().launch.userLevel, c.userLevel);
        }
        if (c.devicePath != nullptr) {
            EXPECT_EQ(Shell().launch.devicePath, c.devicePath);
        }
        // A command line without a connection switch keeps its own state value but runs offline
        // just like an explicit offline one.
        const bool offline = c.state == df::ConnOffline || c.state == df::kNoConnectionState;
        EXPECT_EQ(Shell().offlineMode, offline ? 1 : 0);
    }
}

struct LevelTimeOutCase {
    const char* sto;  // null: no key
    const char* call;
};

TEST_F(LevelStartupTest, TheSlaveTimeOutIsKeptWithinItsLimits) {
    // Values are clamped to 1000 through 600000: 500 is raised to 1000 and 900000 lowered to
    // 600000, while both limits and 25000 pass unchanged. A missing key gives 10000.
    const LevelTimeOutCase cases[] = {
        {"500", "SetSlaveTimeOut(1000)"},     {"900000", "SetSlaveTimeOut(600000)"},
        {nullptr, "SetSlaveTimeOut(10000)"},  {"1000", "SetSlaveTimeOut(1000)"},
        {"600000", "SetSlaveTimeOut(600000)"}, {"25000", "SetSlaveTimeOut(25000)"},
    };
    for (const LevelTimeOutCase& c : cases) {
        SCOPED_TRACE(c.sto != nullptr ? c.sto : "missing");
        // A null value removes the key, so the missing case does not read the 900000 left by the
        // row before it.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            "HART", "STO", c.sto, kv::devframework::DefaultSettingsPath()));
        m_recording->ClearCalls();
        Run("");
        const std::vector<std::string> calls = CallsOf("SetSlaveTimeOut");
        ASSERT_FALSE(calls.empty());
        // The settings' timings send a SetSlaveTimeOut of their own first; the limited value is
        // the last one sent.
        EXPECT_EQ(calls.back(), c.call);
    }
}

struct LevelInstanceCase {
    const char* name;
    const char* commandLine;
    const char* allowed;
    bool refused;
};

TEST_F(LevelStartupTest, ASecondInstanceIsRefusedUnlessAllowedOrThroughTheHartServer) {
    const LevelInstanceCase cases[] = {
        {"modem", "-p000701200P", "0", true},
        {"offline", "", "0", true},
        {"allowed", "-p000701200P", "1", false},
        {"HART server", "-hPlant/Tank", "0", false},
    };
    // Held for the whole loop, this lock plays the program that is already running, so each Run
    // below is a second instance.
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName("orlent-38900"));
    ASSERT_TRUE(first.IsFirstInstance());
    for (const LevelInstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides the permission the fixture's constructor gave, separately for each case.
        WriteSetting("Multiple Instance", "MultipleInstanceAllowed", c.allowed);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int serversBefore = m_startup.servers;
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // The refusal is looked for as the first new box rather than by counting boxes, because an
        // admitted start can still fail to connect and show a box of its own.
        const bool refusedBox =
            boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent 38900 is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        // A refused start ends before a server is created, so the counter stands still exactly
        // when refusal is expected.
        EXPECT_EQ(m_startup.servers == serversBefore, c.refused);
        // The result is checked for refusals alone: an admitted modem start also returns 1 here,
        // since the recording server offers no device identity.
        if (c.refused) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(m_notifier.Boxes()[boxesBefore].caption, "Orlent 38900");
        }
    }
}

struct LevelFailureCase {
    const char* name;
    const char* commandLine;
    const char* failingCall;  // null: none
    std::int16_t connectError;
    const char* box;  // null: the failing call's text
};

TEST_F(LevelStartupTest, AFailureBeforeTheSheetIsShownOnceAndEndsTheProgram) {
    const LevelFailureCase cases[] = {
        {"server call", "-p000701200P", "SetDeviceType", 0, nullptr},
        // The settings' timings come first; the program's own limited value fails.
        {"time-out", "-p000701200P", "SetSlaveTimeOut", 0, nullptr},
        {"master", "-p000701200P", "SetMaster", 0, nullptr},
        // A modem port that does not open shows only when the connect finds no device.
        {"port", "-p000701200P", "OpenComPort", 0,
         "Failure during Connect:\nConnected to wrong device!"},
        {"multiplexer", "-p000701200P -m01020305", nullptr, 0, "Could not connect to mux"},
        {"HART server", "-hPlant/Tank", nullptr, 1,
         "Could not connect to device through HART server"},
        {"PRM server", "/CT x /SV h /DI 65CC000001 /DP d", "SetPlugInMode", 0,
         "Could not connect to PRM Server"},
        {"no identity", "-p000701200P", nullptr, 0,
         "Failure during Connect:\nConnected to wrong device!"},
    };
    for (const LevelFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int sheetsBefore = m_startup.sheets;
        if (c.failingCall != nullptr) {
            // Queued results are used up in order. The S_OK goes to the call made with the
            // settings' timings, so that the E_FAIL meets the program's own limited value.
            if (std::string(c.failingCall) == "SetSlaveTimeOut") {
                m_recording->QueueResult(c.failingCall, S_OK);
            }
            m_recording->QueueResult(c.failingCall, E_FAIL);
        }
        m_recording->SetConnectError(c.connectError);
        EXPECT_EQ(Run(c.commandLine), 1);
        // Reset at once, or the HART server case's error would carry over into the cases after it.
        m_recording->SetConnectError(0);
        if (std::string(c.commandLine).rfind("/CT", 0) == 0) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        const std::vector<std::string> boxes = BoxTexts();
        // Exactly one new box: a failure reported both where it occurs and again by the caller
        // would make two.
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        if (c.box != nullptr) {
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_NE(boxes.back().find(c.failingCall), std::string::npos) << boxes.back();
        }
        EXPECT_EQ(m_notifier.Boxes().back().caption, "Orlent 38900");
        EXPECT_EQ(m_startup.sheets, sheetsBefore);
    }
}

TEST_F(LevelStartupTest, TheProductFoldersAreThoseOf38900) {
    Run("");
    const std::filesystem::path orlent =
        kv::devframework::DefaultSettingsPath().parent_path() / "38900";
    namespace df = kv::devframework;
    EXPECT_EQ(df::GetProductFolder(df::kReportTemplateKey), (orlent / "Report").string());
    EXPECT_EQ(df::GetProductFolder(df::kDeviceDataKey), (orlent / "Data").string());
    // The setting stores a file, but the folder lookup returns its parent: /plant/tanks/t1.dmp
    // gives /plant/tanks. The raw profile value keeps the full path.
    ASSERT_TRUE(df::WriteProductSetting(df::kDeviceDataKey, "/plant/tanks/t1.dmp"));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DIR_38900", "DUMP2XR", "",
                                                    df::DefaultSettingsPath()),
              "/plant/tanks/t1.dmp");
    EXPECT_EQ(df::GetProductFolder(df::kDeviceDataKey), "/plant/tanks");
}

TEST_F(LevelStartupTest, AMissingCommandMapEndsTheOfflineStart) {
    const std::filesystem::path empty = m_scratch.Root() / "empty";
    std::filesystem::create_directories(empty);
    m_startup.SetDefinitionFolder(empty.string());
    EXPECT_EQ(Run(""), 1);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Failure during Connect:\nMissing the command file");
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(LevelStartupTest, ADefinitionFileThatFailsToParseIsToldOnceWithTheProductTitle) {
    const std::filesystem::path broken = m_scratch.Root() / "broken";
    std::filesystem::create_directories(broken);
    // Only the universal definitions are copied, so the device's own file, written broken below,
    // is the one that fails to parse.
    for (const auto& entry : std::filesystem::directory_iterator(KV_DEVICES_FOLDER)) {
        if (entry.path().stem() == "KvUniversal") {
            std::filesystem::copy_file(entry.path(), broken / entry.path().filename());
        }
    }
    {
        // The inner scope closes the stream, which puts the truncated text on disk before Run
        // reads it.
        std::ofstream file(broken / "Kv6565.kvx");
        file << "<Device><Variable Name=";
    }
    m_startup.SetDefinitionFolder(broken.string());
    EXPECT_EQ(Run(""), 1);
    // Boxes are counted by their opening words, since the failed start may show other boxes
    // besides the parse error.
    std::size_t parseBoxes = 0;
    for (const auto& box : m_notifier.Boxes()) {
        if (box.text.rfind("Failure occurred loading ", 0) == 0) {
            ++parseBoxes;
            EXPECT_NE(box.text.find("Kv6565.kvx\n"), std::string::npos) << box.text;
            EXPECT_EQ(box.caption, "Orlent 38900");
        }
    }
    EXPECT_EQ(parseBoxes, 1U);
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(LevelStartupTest, AnyOtherErrorBeforeTheSheetIsTheProgramsOwnText) {
    // The exception comes from inside the sheet callback; its own text "broken" is not shown, and
    // the user gets the general message instead.
    m_startup.sheet = [] { throw std::runtime_error("broken"); };
    EXPECT_EQ(Run(""), 1);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Unknow error!");
}

}  // namespace
}  // namespace kv::level38900::level_startup_test
