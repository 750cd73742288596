/*
 * Starts the program over and over against a recording server and compares what it did with a
 * table row: the server calls in order, the parsed launch parameters, the message boxes and the
 * number of sheets opened. A command line is parsed into the launch parameters, whose connection
 * state picks the transport calls that follow a common start of creation and timings. The fixture
 * lives through a whole test, so box and sheet counts add up over the rows of a loop, while the
 * recorded calls are cleared before a run. Further tests cover the instance lock, the product
 * folders and the program folder.
 */
#include "startup/GlmxStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "cmdline/LaunchParameters.h"
#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_startup_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::test::JoinedCalls;

class GlmxStartupTest : public kv::appkit::test::RecordingStartupTest<
                            kv::appkit::test::RecordingStartup<GlmxStartup>> {
protected:
    GlmxStartupTest() : RecordingStartupTest("orlent-glmx") {}

    // Each run's calls stand alone.
    int Run(const std::string& commandLine) {
        // The recording outlives a single run, so without this the second row of a loop would be
        // compared with the first row's calls in front of its own.
        m_recording->ClearCalls();
        return RecordingStartupTest::Run(commandLine);
    }

    // The calls in order as texts, without the parameter bindings.
    std::vector<std::string> Calls() const { return m_recording->CallTexts(); }
};

// Creation, the [HART] timings with their defaults (DELAY21 4000, STO 10000), the master role.
const std::vector<std::string> kGlmxServerStart{"Initialize()", "SetDeviceType(100, 0, 0, 0)",
                                                "SetFDMRsp21Delay(4000)", "SetSlaveTimeOut(10000)"};

// One command line and what a run with it must leave behind. The transport list holds just the
// part that differs between states, because the test puts the common start in front of it.
struct GlmxStateCase {
    const char* name;
    const char* commandLine;
    // The state is looked for in the launch parameters and again in the framework's globals.
    std::int32_t state;
    std::vector<std::string> transport;  // the calls after the start, SetMaster first
    const char* caption;
    // Both the state without switches and the state of port 00 count as offline.
    bool offline;
};

// The full call list is compared, so an added, missing or moved call fails the row. With
// -p030101200P the digits split into polling address 03, port 01 and rate 01200, and the P asks
// for the primary master, which gives SetMaster(1), OpenComPort(1, 1200) and SetPollingAddress(3).
TEST_F(GlmxStartupTest, EachConnectionStateOpensItsTransportInOrderAndNamesTheSheet) {
    const GlmxStateCase cases[] = {
        {"modem",
         "-p030101200P",
         df::ConnModem,
         {"SetMaster(1)", "OpenComPort(1, 1200)", "SetPollingAddress(3)"},
         "Orlent GLMX - ",
         false},
        {"AMS snap-on",
         "-dPlant/Dev -sOpc.Server",
         df::ConnAmsSnapOn,
         {"SetMaster(0)", "SetOPCMode(\"Opc.Server\")",
          "OPCSetDevice(\"Plant/Dev/Param/HART_Frame\")"},
         "Orlent GLMX -  AMS Snap-on ",
         false},
        // Type 0 is reached through the MTL connection, whose calls follow SetMuxType.
        {"multiplexer",
         "-p030119200S -m01020300",
         df::ConnMux,
         {"SetMaster(0)", "Mux(1)", "OpenComPort(1, 19200)", "SetDeviceType(0, 0, 0, 0)",
          "SetMuxType(0)", "MuxCommand(1)", "SetMuxAddress(1, 2, 3)", "Connect()",
          "SetPollingAddress(3)", "MuxCommand(0)", "Connect()"},
         "Orlent GLMX - ",
         false},
        {"HART server",
         "-hPlant/Tank",
         df::ConnHartServer,
         {"SetMaster(0)", "SetHARTServerMode(1)", "ConnectByTag(\"Plant/Tank\")"},
         "Orlent GLMX - ",
         false},
        {"gateway",
         "-m01020306 -w10.0.0.1 -u5094 -g0102030405 -a6564000001",
         df::ConnWirelessGateway,
         {"SetMaster(0)", "SetHartIPMode(\"10.0.0.1\", 5094)", "SetRetryCount(50)",
          "StartIPConnection()", "SetMuxAddress(1, 2, 0)", "SetDeviceType(0, 0, 0, 0)",
          "SetWHGatewayAddress(1, 2)", "SetWHCommand(0)", "Connect()", "HartCmd(106)",
          "SetWHCommand(2)", "SetLongAddress(5)", "SetAdaPassthrough(0)", "SetMuxAddress(1, 2, 3)",
          "Connect()"},
         "Orlent GLMX - ",
         false},
        {"no switches",
         "",
         df::kNoConnectionState,
         {"SetMaster(0)", "SetOfflineMode(1)"},
         "Orlent GLMX - Offline  ",
         true},
        {"port 00",
         "-p030001200P",
         df::ConnOffline,
         {"SetMaster(1)", "SetOfflineMode(1)"},
         "Orlent GLMX - Offline  ",
         true},
    };
    for (const GlmxStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.commandLine), 0);
        EXPECT_EQ(Glmx().launch.connectionState, c.state);
        // Joins the four common calls and the row's own ones into a single expected list. A change
        // to the common start therefore belongs in kGlmxServerStart, not in the rows.
        EXPECT_EQ(Calls(), JoinedCalls({kGlmxServerStart, c.transport}));
        EXPECT_EQ(Glmx().sheetCaption, c.caption);
        EXPECT_EQ(IsOffline(), c.offline);
        // The state is held in two places, and a run has to bring both to the same value.
        EXPECT_EQ(Glmx().frameworkGlobals.ConnectionState, c.state);
    }
    // The counter is not reset between rows, so one sheet per row adds up to the number of rows.
    EXPECT_EQ(m_startup.sheets, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(BoxTexts().empty());
}

// One command line for the parser alone, with the state and user level it must give. The extra
// check is left empty where those two say enough.
struct GlmxSwitchCase {
    const char* name;
    const char* commandLine;
    std::int32_t state;
    std::int16_t level;
    std::function<void(const df::LaunchParameters&)> more;
};

// No server is started here. Nothing is reset between the rows, so a parse has to begin from the
// defaults: the -o row expects level 4 straight after a row that ended with level 2. State and
// level follow separate rules: -p after -d takes the state back to the modem, yet the level 9 that
// came with -d stays.
TEST_F(GlmxStartupTest, TheSwitchesSetTheConnectionWithTheLastStateSwitchWinning) {
    const GlmxSwitchCase cases[] = {
        {"port 01 is the modem", "-p000109600P", df::ConnModem, 4,
         [](const df::LaunchParameters& p) {
             // From -p000109600P: polling address 00, port 01, rate 09600, then P for the primary
             // master.
             EXPECT_EQ(p.comPort, 1);
             EXPECT_EQ(p.pollingAddress, 0);
             EXPECT_EQ(p.primaryMaster, 1);
         }},
        {"port 00 is offline", "-p000001200P", df::ConnOffline, 4, {}},
        {"type 6 is the gateway", "-m01020306", df::ConnWirelessGateway, 4,
         [](const df::LaunchParameters& p) {
             // From -m01020306: node 01, sub-node 02, loop 03, and the last pair, 06, is the type
             // that selects the gateway.
             EXPECT_EQ(p.muxNode, 1);
             EXPECT_EQ(p.muxSubNode, 2);
             EXPECT_EQ(p.muxLoop, 3);
         }},
        {"type 2 at the rate of -p", "-p030119200P -m0a0B0c02", df::ConnMux, 4,
         [](const df::LaunchParameters& p) {
             // The rate comes from -p although the later -m decides the state, so a switch that
             // loses the state still leaves its other values behind.
             EXPECT_EQ(p.baudRate, 19200U);
             // The pairs are hexadecimal in either case: 0a gives 10 and 0B gives 11.
             EXPECT_EQ(p.muxNode, 10);
             EXPECT_EQ(p.muxSubNode, 11);
         }},
        {"-m after port 00 still wins", "-p030001200P -m01020302", df::ConnMux, 4, {}},
        {"-p after -m wins", "-m01020302 -p030101200P", df::ConnModem, 4, {}},
        {"-p after -d wins", "-dPlant -p030101200P", df::ConnModem, 9, {}},
        {"-d after -l", "-l2 -dPlant/Dev", df::ConnAmsSnapOn, 9,
         [](const df::LaunchParameters& p) {
             // The parser adds the /Param/HART_Frame part to the path given with -d.
             EXPECT_EQ(p.devicePath, "Plant/Dev/Param/HART_Frame");
         }},
        {"-l after -d", "-dPlant/Dev -l2", df::ConnAmsSnapOn, 2, {}},
        {"-o is ignored", "-oTank.dp1", df::kNoConnectionState, 4, {}},
        {"upper-case letters are ignored", "-P030101200P -L7", df::kNoConnectionState, 4, {}},
        {"embedding and automation are ignored",
         "/Embedding /Automation",
         df::kNoConnectionState,
         4,
         {}},
        {"addresses in either case", "-aA1b2C3d4E5 -g0102030405 -w10.0.0.9 -u5094x",
         df::kNoConnectionState, 4,
         [](const df::LaunchParameters& p) {
             // Ten hexadecimal digits make five bytes, two digits to a byte, with the first pair
             // first.
             EXPECT_EQ(p.deviceAddress, (df::UniqueAddress{0xA1, 0xB2, 0xC3, 0xD4, 0xE5}));
             EXPECT_EQ(p.gatewayAddress, (df::UniqueAddress{1, 2, 3, 4, 5}));
             EXPECT_EQ(p.hartIpAddress, "10.0.0.9");
             // The x after the digits of -u5094x does not spoil the port number.
             EXPECT_EQ(p.hartIpPort, 5094);
         }},
    };
    for (const GlmxSwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseGlmxCommandLine(kv::appkit::test::StartupArgs("orlent-glmx", c.commandLine));
        const df::LaunchParameters& p = Glmx().launch;
        EXPECT_EQ(p.connectionState, c.state);
        EXPECT_EQ(p.userLevel, c.level);
        // Calling an empty std::function throws std::bad_function_call, so rows without an extra
        // check must be skipped.
        if (c.more) {
            c.more(p);
        }
    }
}

TEST_F(GlmxStartupTest, ThePollingAddressGoesIntoItsBoundVariable) {
    Run("-p070101200P");
    // The first two digits of -p070101200P are the polling address, so the bound byte must read 7.
    EXPECT_EQ(*BoundBytes("PollingAddress"), 7);
}

TEST_F(GlmxStartupTest, TheMultiplexerListIsBoundAfterSetMuxType) {
    Run("-p030119200P -m01020305");
    // Index 7 follows from the order of calls: four for the common start (0 to 3), then SetMaster,
    // Mux and OpenComPort (4 to 6). A call added before this one moves the index.
    EXPECT_EQ(m_recording->CallTexts()[7], "SetDeviceType(93, 0, 0, 0)") << "types 1 to 5: 93";
    const std::vector<std::string> mux = BindingsAfter("SetMuxType(5)");
    // Stops the test on a wrong size, since front() and back() of an empty vector are undefined.
    ASSERT_EQ(mux.size(), 54U);
    EXPECT_EQ(mux.front(), "PollingAddress");
    EXPECT_EQ(mux.back(), "Packet");
}

// A row fails in one of two ways: a named server call returns an error, or the calls succeed and a
// non-zero connect error tells that the link was not made.
struct GlmxFailureCase {
    const char* name;
    const char* commandLine;
    const char* failingCall;  // null: none
    std::int16_t connectError;
    const char* box;  // the whole box, or (for a failed server call) a part of it
};

// Whatever the point of failure, a run must return 1, add exactly one box with the program's title
// and open no sheet.
TEST_F(GlmxStartupTest, EachFailureBeforeTheSheetIsShownOnceAndNoWindowFollows) {
    const GlmxFailureCase cases[] = {
        {"OPC server", "-dPlant/Dev -sOpc", "SetOPCMode", 0, "Could not open OPC Server"},
        {"OPC device", "-dPlant/Dev -sOpc", "OPCSetDevice", 0, "Could not open GLMX device"},
        {"multiplexer", "-p030119200P -m01020300", nullptr, 1, "Could not connect to mux"},
        {"HART server", "-hPlant/Tank", nullptr, 1,
         "Could not connect to device through HART server"},
        {"server call during creation", "-p030101200P", "Initialize", 0, "Initialize"},
        {"binding", "", "SetParamAddress", 0, "PollingAddress"},
        {"master", "-p030101200P", "SetMaster", 0, "SetMaster"},
        {"modem port", "-p030101200P", "OpenComPort", 0, "OpenComPort"},
        {"gateway transport", "-m01020306", "StartIPConnection", 0, "StartIPConnection"},
    };
    for (const GlmxFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and sheets pile up over the rows, so a row is judged by what it adds to these two
        // counts.
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int sheetsBefore = m_startup.sheets;
        if (c.failingCall != nullptr) {
            m_recording->QueueResult(c.failingCall, E_FAIL);
        }
        // Set in all rows, with 0 for those whose failure comes from a queued result instead.
        m_recording->SetConnectError(c.connectError);
        EXPECT_EQ(Run(c.commandLine), 1);
        m_recording->SetConnectError(0);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        // A search with rfind from position 0 can match only at the start, so this asks whether
        // the expected text begins with "Could not". Such texts are compared whole; the other rows
        // give just the name of the failed call, which must occur somewhere in the box.
        if (std::string(c.box).rfind("Could not", 0) == 0) {
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
        }
        EXPECT_EQ(m_notifier.Boxes().back().caption, kProgramTitle);
        EXPECT_EQ(m_startup.sheets, sheetsBefore);
    }
}

// Here the server object itself cannot be created, which is a different path from a call that
// fails on an existing object.
TEST_F(GlmxStartupTest, NoServerObjectIsReportedAndEndsTheProgram) {
    m_startup.createFails = true;
    EXPECT_EQ(Run("-p030101200P"), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNoServerText});
    EXPECT_EQ(m_startup.sheets, 0);
}

struct GlmxInstanceCase {
    const char* name;
    const char* commandLine;
    bool refused;
};

TEST_F(GlmxStartupTest, ASecondInstanceIsRefusedExceptThroughTheHartServer) {
    const GlmxInstanceCase cases[] = {
        {"modem", "-p030101200P", true},
        {"offline", "", true},
        {"gateway", "-m01020306", true},
        {"HART server", "-hPlant/Tank", false},
    };
    // The program has no setting that allows a second instance.
    WriteSetting("Multiple Instance", "MultipleInstanceAllowed", "1");
    // The test plays the first instance by holding the lock under the name the program uses. It
    // must stay in scope for the whole loop, or the runs would find no instance before them.
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName(kInstanceName));
    ASSERT_TRUE(first.IsFirstInstance());
    for (const GlmxInstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // The size is compared first because boxesBefore is the index of the first new box, which
        // exists only if the run added one.
        const bool refusedBox = boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent GLMX is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        EXPECT_EQ(result, c.refused ? 1 : 0);
        // Refused after the timings: no master role and no transport.
        const auto calls = Calls();
        // SetSlaveTimeOut(10000) is the last call of the common start, so a refused run must end
        // there. The HART server run goes on with SetMaster and further calls, and so ends with
        // another one.
        EXPECT_EQ(calls.back() == "SetSlaveTimeOut(10000)", c.refused);
    }
}

TEST_F(GlmxStartupTest, TheProductFoldersAreThoseOfTheGlmx) {
    Run("");
    const std::filesystem::path folder = df::DefaultSettingsPath().parent_path() / "GLMX";
    EXPECT_EQ(df::RegisteredApplication().productSection, "DIR_GLMX");
    // No folder has been stored yet, so these are the defaults below the GLMX folder beside the
    // settings file.
    EXPECT_EQ(df::GetProductFolder("TEMPLATE2A"), (folder / "Report").string());
    EXPECT_EQ(df::GetProductFolder("DUMPGLMX"), (folder / "Data").string());
    WriteSetting("DIR_GLMX", "DUMPGLMX", "/plant/tanks/t12.dp1");
    // The stored value names a file, /plant/tanks/t12.dp1, and the folder handed back is that path
    // without its last part.
    EXPECT_EQ(df::GetProductFolder("DUMPGLMX"), "/plant/tanks");
    ASSERT_TRUE(df::WriteProductSetting("TEMPLATE2A", "/plant/reports/glmx.rtf"));
    // Read straight from the settings file to show that the write went to the DIR_GLMX section and
    // kept the full path with the file name.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DIR_GLMX", "TEMPLATE2A", "",
                                                    df::DefaultSettingsPath()),
              "/plant/reports/glmx.rtf");
}

TEST_F(GlmxStartupTest, TheProgramFolderIsTheRunningProgramsOwnWhateverTheCommandLineSays) {
    // A bare name on the command line (started through PATH) has no folder in it.
    m_startup.Run(std::vector<std::string>{"orlent-glmx"});
    // The arguments go to the startup directly here, so that the first one is the bare program
    // name and could not yield this folder.
    EXPECT_EQ(Glmx().programFolder, kv::platform::ProgramFolder().string());
    EXPECT_NE(Glmx().programFolder, "orlent-glmx");
}

}  // namespace
}  // namespace kv::glmx::glmx_startup_test
