/*
 * Launches the program against a recording server and checks what a command line leads to: the
 * server calls in order, the variables bound, the title, the boxes and the settings file. Run in
 * the fixture starts the program once and returns its exit code, 0 when the sheet was reached and
 * 1 when startup stopped. The recording, the boxes and the counters in m_startup add up over a
 * test, so a test with several launches clears the calls or compares with counts taken before.
 * Settings are written before Run, because the launch reads them.
 */
#include "startup/Jvp2xrStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "cmdline/LaunchParameters.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::jvp2xr_startup_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::test::JoinedCalls;

// With position 0, rfind tries a match at the start alone, so this is a prefix test: "/CT x /SV h"
// matches and "-p030101200P" does not.
bool IsPlugInLine(const std::string& line) {
    return line.rfind("/CT", 0) == 0;
}

class Jvp2xrStartupTest : public kv::appkit::test::RecordingStartupTest<
                              kv::appkit::test::RecordingStartup<Jvp2xrStartup>> {
protected:
    Jvp2xrStartupTest() : RecordingStartupTest("orlent-jvp2xr") {
        // The tests start the program several times in one process.
        AllowMultipleInstances();
    }

    // Runs one launch and then drops the server reference that a plug-in start leaves behind. The
    // release waits until the program has returned, and it is skipped when creation failed, as
    // there is then no reference to drop.
    int Run(const std::string& commandLine) {
        const int result = RecordingStartupTest::Run(commandLine);
        if (IsPlugInLine(commandLine) && m_startup.servers > 0 && !m_startup.createFails) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        return result;
    }
};

// Shared fragments of the expected call lists. They hold names without arguments, so the two
// SetSlaveTimeOut entries stand for two separate calls, and the order counts both within and
// between fragments.
const std::vector<std::string> kJvp2xrServerStart{"SetEventLog", "Initialize", "SetDeviceType"};
const std::vector<std::string> kJvp2xrTimings{"SetFDMRsp21Delay", "SetSlaveTimeOut",
                                              "SetSlaveTimeOut", "SetMaster"};

struct Jvp2xrStateCase {
    const char* name;
    const char* commandLine;
    std::int32_t state;
    std::vector<std::string> calls;  // names in order
    const char* title;
    int retryCount;
    bool offline;
};

TEST_F(Jvp2xrStartupTest, EachConnectionStateOpensItsTransportInOrderAndNamesTheSheet) {
    // A plug-in start uses neither shared fragment: InitPlugInPIA comes between SetEventLog and
    // Initialize, and SetMaster follows without the timing calls.
    const std::vector<std::string> plugInStart{"SetEventLog", "InitPlugInPIA", "Initialize",
                                               "SetDeviceType", "SetMaster"};
    const Jvp2xrStateCase cases[] = {
        {"modem", "-p030101200P", df::ConnModem,
         JoinedCalls({kJvp2xrServerStart, kJvp2xrTimings, {"OpenComPort", "SetPollingAddress"}}),
         "Orlent JVP II XR - ", 3, false},
        {"AMS snap-on", "-dPlant/Dev -sOpc.Server", df::ConnAmsSnapOn,
         JoinedCalls({kJvp2xrServerStart, kJvp2xrTimings, {"SetOPCMode", "OPCSetDevice"}}),
         "Orlent JVP II XR -  AMS Snap-on ", 3, false},
        {"PRM plug-in", "/CT x /SV h /DI 65CC000001 /DP d", df::ConnPrmPlugIn,
         JoinedCalls({plugInStart, {"SetLongAddress", "SetPlugInMode"}}),
         "Orlent JVP II XR -  PRM PLUG-IN Orlent ", 3, false},
        {"HART server", "-hPlant/Tank", df::ConnHartServer,
         JoinedCalls({kJvp2xrServerStart, kJvp2xrTimings, {"SetHARTServerMode", "ConnectByTag"}}),
         "Orlent JVP II XR - ", 3, false},
        {"gateway", "-m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65CC000001",
         df::ConnWirelessGateway,
         JoinedCalls({kJvp2xrServerStart,
                      {"SetHartIPMode"},
                      kJvp2xrTimings,
                      {"SetRetryCount", "StartIPConnection", "SetMuxAddress", "SetDeviceType",
                       "SetWHGatewayAddress", "SetWHCommand", "Connect", "HartCmd", "SetWHCommand",
                       "SetLongAddress", "SetAdaPassthrough", "SetMuxAddress", "Connect"}}),
         "Orlent JVP II XR - ", 20, false},
        {"no switches", "", df::kNoConnectionState,
         JoinedCalls({kJvp2xrServerStart, kJvp2xrTimings, {"SetOfflineMode"}}),
         "Orlent JVP II XR - Offline  ", 3, true},
        {"port 00 then a multiplexer stays offline", "-p030001200P -m01020305", df::ConnOffline,
         JoinedCalls({kJvp2xrServerStart, kJvp2xrTimings, {"SetOfflineMode"}}),
         "Orlent JVP II XR - Offline  ", 3, true},
    };
    for (const Jvp2xrStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls pile up across launches and the list is compared whole, so those of the previous
        // case have to go first.
        m_recording->ClearCalls();
        EXPECT_EQ(Run(c.commandLine), 0);
        EXPECT_EQ(Jvp2xr().launch.connectionState, c.state);
        EXPECT_EQ(CallNames(), c.calls);
        EXPECT_EQ(Jvp2xr().sheetTitle, c.title);
        EXPECT_EQ(Jvp2xr().retryCount, c.retryCount);
        EXPECT_EQ(IsOffline(), c.offline);
        EXPECT_EQ(Jvp2xr().frameworkGlobals.ConnectionState, c.state);
        EXPECT_TRUE(HasCall("SetDeviceType(202, 1, 1, 1)"));
    }
    EXPECT_EQ(m_startup.sheets, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Jvp2xrStartupTest, TheModemOpensAt1200BaudWithoutARetryCountOfItsOwn) {
    // 03 is the polling address, 01 the port and 09600 the baud rate asked for; the modem is
    // opened at 1200 all the same.
    Run("-p030109600P");
    EXPECT_TRUE(HasCall("OpenComPort(1, 1200)"));
    EXPECT_TRUE(HasCall("SetPollingAddress(3)"));
    EXPECT_TRUE(HasCall("SetMaster(1)"));
    // The retry count of a modem launch stays in the program's globals (3 in the state table) and
    // is not sent to the server.
    for (const std::string& name : CallNames()) {
        EXPECT_NE(name, "SetRetryCount");
    }
    EXPECT_EQ(Jvp2xr().parameters.Value<std::uint8_t>("PollingAddress"), 3);
}

TEST_F(Jvp2xrStartupTest, TheGatewayTypeSelectsStateOneHundred) {
    // The last pair of digits picks the type: 06 leads to the gateway, while 05 in the other tests
    // leads to a multiplexer.
    Run("-m01020306");
    EXPECT_EQ(Jvp2xr().launch.connectionState, df::ConnWirelessGateway);
    EXPECT_TRUE(HasCall("SetRetryCount(20)"));
}

TEST_F(Jvp2xrStartupTest, TheDeviceListIsBoundInOrderAtCreationAndTheMuxListAfterSetMuxType) {
    Run("-p030119200P -m01020305");
    // SetDeviceType is called twice in this launch, first for the device and later for the
    // multiplexer. The 313 bindings are the ones made for the device at creation.
    const std::vector<std::string> afterDeviceType = BindingsAfter("SetDeviceType");
    const std::vector<std::string> afterMuxType = BindingsAfter("SetMuxType");
    ASSERT_EQ(afterDeviceType.size(), 313U);
    EXPECT_EQ(afterDeviceType.front(), "PollingAddress");
    EXPECT_EQ(afterDeviceType[10], "DeviceID");
    EXPECT_EQ(afterDeviceType.back(), "SubCmd");
    ASSERT_EQ(afterMuxType.size(), 54U);
    EXPECT_EQ(afterMuxType.front(), "PollingAddress");
    // PollingAddress stands in the multiplexer list twice, at 0 and at 43, so names are not unique
    // there and an entry is identified by its position.
    EXPECT_EQ(afterMuxType[43], "PollingAddress");
    EXPECT_EQ(afterMuxType.back(), "Packet");
    const auto& bound = m_recording->Bindings();
    EXPECT_EQ(bound.back().size, 256U) << "Packet: its count byte and 255 bytes";
    const std::vector<std::string> names = CallNames();
    const auto master = std::find(names.begin(), names.end(), "SetMaster");
    ASSERT_LE(master + 6, names.end());
    // The multiplexer's connection object makes its own calls after these.
    const std::vector<std::string> transport(master, master + 6);
    EXPECT_EQ(transport, (std::vector<std::string>{"SetMaster", "Mux", "OpenComPort",
                                                   "SetDeviceType", "SetMuxType",
                                                   "SetRetryCount"}));
    EXPECT_TRUE(HasCall("OpenComPort(1, 19200)")) << "the multiplexer's own baud rate";
    EXPECT_TRUE(HasCall("SetDeviceType(93, 0, 0, 0)"));
    EXPECT_TRUE(HasCall("SetRetryCount(6)"));
    EXPECT_EQ(Jvp2xr().retryCount, 6);
    // The recording server answers no multiplexer, so the connect behind it fails.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Could not connect to mux"});
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(Jvp2xrStartupTest, TheBindingsLandInTheProgramsVariablesWithTheTableWidths) {
    Run("");
    const auto& bound = m_recording->Bindings();
    ASSERT_GE(bound.size(), 313U);
    Jvp2xrGlobals& g = Jvp2xr();
    // The device list is bound first, so the index is the position in that list. A width of 0
    // stops the test, since a size comparison would prove nothing for such a name.
    for (std::size_t i = 0; i < 313; ++i) {
        const auto& b = bound[i];
        const std::size_t width = g.parameters.Width(b.name);
        ASSERT_NE(width, 0U) << b.name;
        EXPECT_EQ(b.size, width) << b.name;
    }
    EXPECT_EQ(bound[8].address, &g.boundValues.HWRev);
    EXPECT_EQ(bound[3].address, g.parameters.Address("DeviceType"));
    EXPECT_EQ(g.parameters.Width("LongTag"), 33U) << "32 characters and a terminator";
}

// A launch that must stop before the sheet. The failure comes from a queued server result, from a
// connect error or, with null and 0, from the recording server giving no multiplexer answer.
struct Jvp2xrFailureCase {
    const char* name;
    const char* commandLine;
    const char* failingCall;  // null: none
    std::int16_t connectError;
    const char* box;  // the whole box, or (for a failed server call) a part of it
};

TEST_F(Jvp2xrStartupTest, EachFailureBeforeTheSheetIsShownOnceAndNoWindowFollows) {
    const Jvp2xrFailureCase cases[] = {
        {"OPC server", "-dPlant/Dev -sOpc", "SetOPCMode", 0, "Could not open OPC Server"},
        {"OPC device", "-dPlant/Dev -sOpc", "OPCSetDevice", 0, "Could not open JVP2 device"},
        {"multiplexer", "-p030119200P -m01020305", nullptr, 0, "Could not connect to mux"},
        {"PRM server", "/CT x /SV h /DI 65CC000001 /DP d", "SetPlugInMode", 0,
         "Could not connect to PRM Server"},
        {"HART server", "-hPlant/Tank", nullptr, 1,
         "Could not connect to device through HART server"},
        {"server call during creation", "-p030101200P", "Initialize", 0, "Initialize"},
        {"binding", "", "SetParamAddress", 0, "binding parameter PollingAddress"},
        {"master", "-p030101200P", "SetMaster", 0, "SetMaster"},
    };
    for (const Jvp2xrFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and sheets add up over the cases, so a case is measured against the counts before
        // it: one box more and no sheet more.
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int sheetsBefore = m_startup.sheets;
        // A queued failure has to be used up by its own launch: the second case must get through
        // SetOPCMode to fail at OPCSetDevice.
        if (c.failingCall != nullptr) {
            m_recording->QueueResult(c.failingCall, E_FAIL);
        }
        m_recording->SetConnectError(c.connectError);
        EXPECT_EQ(Run(c.commandLine), 1);
        m_recording->SetConnectError(0);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        // The program's own messages begin with "Could not" and are compared whole. A failed
        // server call is recognised by a part of the text, such as "Initialize" or "SetMaster".
        if (c.connectError != 0 || std::string(c.box).rfind("Could not", 0) == 0) {
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
        }
        EXPECT_EQ(m_notifier.Boxes().back().caption, kProgramTitle);
        EXPECT_EQ(m_startup.sheets, sheetsBefore);
    }
}

TEST_F(Jvp2xrStartupTest, NoServerObjectIsReportedAndEndsTheProgram) {
    m_startup.createFails = true;
    EXPECT_EQ(Run("-p030101200P"), 1);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(Jvp2xrStartupTest, AFreshSettingsFileGetsBothSwitchesAndTheStepResponseTime) {
    std::filesystem::remove(df::DefaultSettingsPath());
    Run("");
    EXPECT_EQ(ReadSetting("Multiple Instance", "MultipleInstanceAllowed"), "0");
    EXPECT_EQ(ReadSetting("Event Log", "CreateEventLog"), "0");
    EXPECT_EQ(ReadSetting("JVP2XR", "StepResponseTime"), "86");
    EXPECT_EQ(ReadSetting("JVP2XR", "Live Tuning"), "<none>");
    EXPECT_EQ(Jvp2xr().settings.stepResponseTime, 86);
}

struct Jvp2xrSettingsCase {
    const char* name;
    const char* liveTuning;
    const char* maxChange;
    const char* stepResponse;
    bool liveTuningOn;
    int maxChangeValue;
    int stepResponseValue;
};

TEST_F(Jvp2xrStartupTest, TheLiveTuningAndStepResponseKeysAreReadAsWritten) {
    // ON counts in capitals alone. Max Change "x" and "0" both end as 20, while "35" is taken;
    // StepResponseTime "0" ends as 86, while "63" is taken.
    const Jvp2xrSettingsCase cases[] = {
        {"exactly ON", "ON", "35", "63", true, 35, 63},
        {"lower case is off", "on", "x", "0", false, 20, 86},
        {"max change zero", "OFF", "0", "86", false, 20, 86},
    };
    for (const Jvp2xrSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings file. All three keys are written each time, so nothing
        // carries over from the case before.
        WriteSetting("JVP2XR", "Live Tuning", c.liveTuning);
        WriteSetting("JVP2XR", "Max Change", c.maxChange);
        WriteSetting("JVP2XR", "StepResponseTime", c.stepResponse);
        Run("");
        EXPECT_EQ(Jvp2xr().settings.liveTuningOn, c.liveTuningOn);
        EXPECT_EQ(Jvp2xr().settings.liveTuningMaxChange, c.maxChangeValue);
        EXPECT_EQ(Jvp2xr().settings.stepResponseTime, c.stepResponseValue);
        EXPECT_EQ(ReadSetting("JVP2XR", "StepResponseTime"), c.stepResponse)
            << "the file keeps the text as read";
    }
}

struct Jvp2xrInstanceCase {
    const char* name;
    const char* commandLine;
    const char* allowed;
    bool refused;
};

TEST_F(Jvp2xrStartupTest, ASecondInstanceIsRefusedUnlessAllowedOrThroughTheHartServer) {
    const Jvp2xrInstanceCase cases[] = {
        {"modem", "-p030101200P", "0", true},
        {"offline", "", "0", true},
        {"allowed", "-p030101200P", "1", false},
        {"HART server", "-hPlant/Tank", "0", false},
    };
    // This object holds the instance lock for the whole loop, so the launches below find
    // themselves second. It must use the same name as the program, or no launch would be refused.
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName(kInstanceName));
    ASSERT_TRUE(first.IsFirstInstance());
    for (const Jvp2xrInstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Multiple Instance", "MultipleInstanceAllowed", c.allowed);
        const int serversBefore = m_startup.servers;
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // The first new box is at boxesBefore; the size is tested first, so the index stays in
        // range when no box appeared.
        const bool refusedBox =
            boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent JVP2XR is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        // A refusal comes before the server is created, so the server count stays put exactly when
        // the launch is refused.
        EXPECT_EQ(m_startup.servers == serversBefore, c.refused);
        EXPECT_EQ(result, c.refused ? 1 : 0);
    }
}

TEST_F(Jvp2xrStartupTest, TheProductFoldersAreThoseOfTheJvp2xr) {
    Run("");
    // Without an entry in the settings the folders lie under JVP2XR next to the settings file:
    // TEMPLATE2A in Report, DGN2XR and DUMP2XR in Data.
    const std::filesystem::path folder = df::DefaultSettingsPath().parent_path() / "JVP2XR";
    EXPECT_EQ(df::RegisteredApplication().productSection, "DIR2XR");
    EXPECT_EQ(df::GetProductFolder("TEMPLATE2A"), (folder / "Report").string());
    EXPECT_EQ(df::GetProductFolder("DGN2XR"), (folder / "Data").string());
    EXPECT_EQ(df::GetProductFolder("DUMP2XR"), (folder / "Data").string());
    // An entry holds the path of a file, and its folder is what comes back: /plant/valves/v12.dp2
    // gives /plant/valves.
    WriteSetting("DIR2XR", "DUMP2XR", "/plant/valves/v12.dp2");
    EXPECT_EQ(df::GetProductFolder("DUMP2XR"), "/plant/valves");
    ASSERT_TRUE(df::WriteProductSetting("DGN2XR", "/plant/dgn/a.dgn"));
    EXPECT_EQ(ReadSetting("DIR2XR", "DGN2XR"), "/plant/dgn/a.dgn");
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_startup_test
