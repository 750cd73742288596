// The start-up against a recording server: command lines, the call order of each connection
// state, the failures before the sheet, the single instance and the settings.
#include "startup/Jvp2Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "cmdline/LaunchParameters.h"
#include "connections/MuxParameters.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Parameters.h"

namespace kv::jvp2::jvp2_startup_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::test::JoinedCalls;

// The notifier's boxes and the recorded calls pile up over the runs of one test, so the tests
// compare with counts taken before a run or clear the record first.
class Jvp2StartupTest : public kv::appkit::test::RecordingStartupTest<
                            kv::appkit::test::RecordingStartup<Jvp2Startup>> {
protected:
    Jvp2StartupTest() : RecordingStartupTest("orlent-jvp2") {
        // The tests start the program several times in one process.
        AllowMultipleInstances();
    }

    int Run(const std::string& commandLine) {
        const int result = RecordingStartupTest::Run(commandLine);
        // The PRM host keeps one reference after a plug-in start, which would leave the recording
        // server's count one too high. It is given back when that state was reached and a server
        // was created; otherwise there is none to release.
        if (Jvp2().launch.connectionState == df::ConnPrmPlugIn && m_startup.servers > 0 &&
            !m_startup.createFails) {
            m_recording->Release();  // the reference the PRM host keeps
        }
        return result;
    }
};

struct Jvp2CommandLineCase {
    const char* name;
    const char* commandLine;
    std::int32_t state;
    bool offline;
    // Follows the fixed start of the title; its trailing blanks are part of the expected text.
    const char* titleSuffix;
    std::vector<std::string> boxes;
    std::function<void(const Jvp2Globals&)> check;
};

TEST_F(Jvp2StartupTest, CommandLinesGiveTheStateTheGlobalsAndTheTitle) {
    // In -p030101200P the digits read as 03 for the polling address, 01 for the port and 01200 for
    // the speed. Port 00 gives ConnOffline even when -m names a multiplexer, while a last pair of
    // 06 in -m gives the gateway even though -p names a port. The plug-in state needs /CT, /SV,
    // /DI and /DP together; without /DP the -p text decides, which here gives the modem.
    const Jvp2CommandLineCase cases[] = {
        {"no switches", "", df::kNoConnectionState, true, "Offline  ", {},
         [](const Jvp2Globals& g) { EXPECT_EQ(g.launch.userLevel, 4); }},
        {"gateway type after -p", "-p030101200P -m01020306", df::ConnWirelessGateway, false, "",
         {},
         [](const Jvp2Globals& g) {
             // The type is held in two places, the launch data and the framework's globals, and
             // both must get it.
             EXPECT_EQ(g.launch.muxType, 6);
             EXPECT_EQ(g.frameworkGlobals.MuxType, 6);
         }},
        {"port 0 then a multiplexer", "-p030001200P -m01020305", df::ConnOffline, true,
         "Offline  ", {}, nullptr},
        {"three of four PRM texts", "/CT x /SV h /DI 65C9000001 -p050101200P", df::ConnModem,
         false, "", {},
         [](const Jvp2Globals& g) {
             EXPECT_EQ(g.launch.pollingAddress, 5);
             EXPECT_EQ(*BoundBytes("PollingAddress"), 5) << "-p sets the bound address";
             EXPECT_EQ(g.prm.ct, "x");
         }},
        {"two SV values", "/CT x /SV a b /DI 65C9000001 /DP d", df::ConnPrmPlugIn, false,
         " PRM PLUG-IN Orlent  ", {"The HOST name is not passed correctly."},
         [](const Jvp2Globals& g) {
             // Two words after /SV are joined by a blank and reported in a box, yet the start goes
             // on and still returns 0.
             EXPECT_EQ(g.prm.hostName, "a b");
             // The ten hex digits after /DI become five bytes.
             EXPECT_EQ(g.launch.deviceAddress, (df::UniqueAddress{0x65, 0xC9, 0, 0, 1}));
         }},
        {"TD tokens", "/TD a,b c d e -p030101200P", df::ConnModem, false, "", {},
         [](const Jvp2Globals& g) {
             // A comma or a blank separates tokens, so this text holds five for four places.
             EXPECT_EQ(g.prm.td, (std::array<std::string, 4>{"a", "b", "c", "d"}))
                 << "the fifth token is dropped";
         }},
        {"a new TD flag starts at TD1", "/TD a,b c /TD d -p030101200P", df::ConnModem, false, "",
         {},
         [](const Jvp2Globals& g) {
             // The second flag writes from the first place on: a becomes d, while b and c from the
             // first flag remain.
             EXPECT_EQ(g.prm.td, (std::array<std::string, 4>{"d", "b", "c", ""}));
         }},
        {"-o without a file", "-o", df::kNoConnectionState, true, "Offline  ", {},
         [](const Jvp2Globals& g) {
             EXPECT_EQ(g.launch.offlineFileRequested, 0);
             EXPECT_TRUE(g.launch.offlineFileName.empty());
         }},
        {"-o with a file", "-o/srv/v1.dp2", df::kNoConnectionState, true, "Offline  ", {},
         [](const Jvp2Globals& g) {
             EXPECT_EQ(g.launch.offlineFileRequested, 1);
             EXPECT_EQ(g.launch.offlineFileName, "/srv/v1.dp2");
         }},
    };
    for (const Jvp2CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        m_recording->AnswerCommands(true);  // the gateway's and the multiplexer's answers
        EXPECT_EQ(Run(c.commandLine), 0);
        const Jvp2Globals& g = Jvp2();
        EXPECT_EQ(g.launch.connectionState, c.state);
        EXPECT_EQ(IsOffline(), c.offline);
        EXPECT_EQ(g.appTitleText, std::string("Orlent JVP2 - ") + c.titleSuffix);
        const auto boxes = BoxTexts();
        // Boxes of earlier cases stay in the notifier, so the comparison starts at the count taken
        // before this run.
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(boxesBefore),
                                           boxes.end()),
                  c.boxes);
        if (c.check) {
            c.check(g);
        }
    }
}

// Shared by the connection states below except the plug-in, which puts InitPlugInPIA between
// SetEventLog and Initialize.
const std::vector<std::string> kJvp2ServerStart{"SetEventLog", "Initialize", "SetDeviceType"};
// Of these three calls the plug-in start makes just SetMaster.
const std::vector<std::string> kJvp2Timings{"SetFDMRsp21Delay", "SetSlaveTimeOut", "SetMaster"};

struct Jvp2StateCase {
    const char* name;
    const char* commandLine;
    std::vector<std::string> calls;  // names in order
    const char* deviceType;
};

TEST_F(Jvp2StartupTest, EachConnectionStateOpensItsTransportInOrder) {
    // The device table, the timings and the master role are set before a transport is opened. The
    // gateway gets its HART-IP mode between the server start and the timings, and it connects
    // twice: once before the HartCmd that stands between two SetWHCommand calls, and again after
    // the long address, the passthrough and the mux address are set. The plug-in passes 1, 1, 1
    // after the device code where the others pass 1, 2, 4.
    const Jvp2StateCase cases[] = {
        {"modem", "-p030101200P",
         JoinedCalls({kJvp2ServerStart, kJvp2Timings, {"OpenComPort", "SetPollingAddress"}}),
         "SetDeviceType(201, 1, 2, 4)"},
        {"PRM plug-in",
         "/CT x /SV h /DI 65C9000001 /DP d",
         {"SetEventLog", "InitPlugInPIA", "Initialize", "SetDeviceType", "SetMaster",
          "SetLongAddress", "SetPlugInMode"},
         "SetDeviceType(201, 1, 1, 1)"},
        {"gateway", "-m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65C9000001",
         JoinedCalls({kJvp2ServerStart,
                      {"SetHartIPMode"},
                      kJvp2Timings,
                      {"SetRetryCount", "StartIPConnection", "SetMuxAddress", "SetDeviceType",
                       "SetWHGatewayAddress", "SetWHCommand", "Connect", "HartCmd", "SetWHCommand",
                       "SetLongAddress", "SetAdaPassthrough", "SetMuxAddress", "Connect"}}),
         "SetDeviceType(201, 1, 2, 4)"},
        {"offline", "", JoinedCalls({kJvp2ServerStart, kJvp2Timings, {"SetOfflineMode"}}),
         "SetDeviceType(201, 1, 2, 4)"},
        {"AMS snap-on", "-dPlant/Dev -sOpc.Server",
         JoinedCalls({kJvp2ServerStart, kJvp2Timings, {"SetOPCMode", "OPCSetDevice"}}),
         "SetDeviceType(201, 1, 2, 4)"},
        {"HART server", "-hPlant/Tank",
         JoinedCalls({kJvp2ServerStart, kJvp2Timings, {"SetHARTServerMode", "ConnectByTag"}}),
         "SetDeviceType(201, 1, 2, 4)"},
    };
    for (const Jvp2StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_recording->ClearCalls();
        EXPECT_EQ(Run(c.commandLine), 0);
        EXPECT_EQ(CallNames(), c.calls);
        const auto calls = m_recording->CallTexts();
        ASSERT_GE(calls.size(), 3U);
        // The gateway chooses a device type twice; find_if stops at the first, which is the JVP2's
        // own table. Calling rfind with position 0 tests for a prefix.
        EXPECT_EQ(*std::find_if(calls.begin(), calls.end(),
                                [](const std::string& t) { return t.rfind("SetDeviceType", 0) == 0; }),
                  c.deviceType);
        EXPECT_EQ(BindingsAfter("SetDeviceType").size(), kJvp2BindingCount)
            << "bound right after the table is chosen";
    }
    // One sheet per case shows that each start got as far as the sheet.
    EXPECT_EQ(m_startup.sheets, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Jvp2StartupTest, TheDetailsOfModemPlugInAndGatewayCalls) {
    // Address 3 and port 1 come from the text, but the port is opened at 1200 although the text
    // says 09600.
    Run("-p030109600P");
    EXPECT_TRUE(HasCall("OpenComPort(1, 1200)"));
    EXPECT_TRUE(HasCall("SetPollingAddress(3)"));
    EXPECT_TRUE(HasCall("SetMaster(1)"));
    for (const std::string& name : CallNames()) {
        EXPECT_NE(name, "SetRetryCount") << "the modem keeps the server's own count";
    }
    m_recording->ClearCalls();
    Run("/UI me /CT x /SV host /DI 65C9000001 /DP path /DT tag");
    // The arguments do not keep the order of the switches: host and path follow the fixed texts,
    // and the device address from /DI comes last.
    EXPECT_TRUE(HasCall("InitPlugInPIA(\"me\", \"Orlent PLUG-IN\", \"Brokmar Quendrabor\", "
                        "\"host\", \"path\", \"QWJ\", \"tag\", \"65C9000001\")"));
    m_recording->ClearCalls();
    Run("-m01020306 -w10.0.0.1 -u5094");
    EXPECT_TRUE(HasCall("SetRetryCount(50)"));
    EXPECT_TRUE(HasCall("SetHartIPMode(\"10.0.0.1\", 5094)"));
    const auto calls = m_recording->CallTexts();
    const std::vector<std::string> levels{"SetWHCommand(0)", "HartCmd(106)", "SetWHCommand(2)"};
    auto at = calls.begin();
    // Each search starts where the one before stopped, so the three steps must appear in this
    // order, with other calls allowed between them. A missing step leaves the iterator at the end,
    // and the later searches fail too.
    for (const std::string& step : levels) {
        at = std::find(at, calls.end(), step);
        EXPECT_NE(at, calls.end()) << step;
    }
}

TEST_F(Jvp2StartupTest, AMultiplexerBindsItsRecordAndConnectsThroughTheChannel) {
    // The channel reply the P+F connect reads: count, two status bytes, four bytes, the address.
    auto& packet = df::SharedMuxParameters().Packet;
    // The packet is shared, so it is emptied first and no byte of an earlier run remains. The
    // count of 11 is the sum of the parts after it: two status bytes, four bytes and the five-byte
    // address.
    packet = {};
    packet[0] = 11;
    m_recording->AnswerCommands(true);
    EXPECT_EQ(Run("-p030119200P -m01020302"), 0);
    const std::vector<std::string> afterMuxType = BindingsAfter("SetMuxType");
    ASSERT_EQ(afterMuxType.size(), 54U);
    // There are 54 bindings but 53 different names, since the set drops the second PollingAddress.
    EXPECT_EQ(std::set<std::string>(afterMuxType.begin(), afterMuxType.end()).size(), 53U)
        << "PollingAddress twice";
    EXPECT_EQ(afterMuxType.front(), "PollingAddress");
    EXPECT_EQ(afterMuxType.back(), "Packet");
    const std::vector<std::string> names = CallNames();
    const auto master = std::find(names.begin(), names.end(), "SetMaster");
    ASSERT_LE(master + 16, names.end());
    EXPECT_EQ(std::vector<std::string>(master, master + 16),
              (std::vector<std::string>{"SetMaster", "Mux", "OpenComPort", "SetDeviceType",
                                        "SetMuxType", "SetRetryCount", "SetMuxAddress",
                                        "MuxCommand", "SetPFPassThrough", "HartCmd", "Connect",
                                        "HartCmd", "HartCmd", "MuxCommand", "SetPFPassThrough",
                                        "SetLongAddress"}));
    // Unlike the modem's, the multiplexer's port is opened at the speed in the text.
    EXPECT_TRUE(HasCall("OpenComPort(1, 19200)"));
    EXPECT_TRUE(HasCall("SetDeviceType(93, 0, 0, 0)"));
    EXPECT_TRUE(HasCall("SetRetryCount(6)"));
    EXPECT_TRUE(HasCall("HartCmd(129)"));
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(BoxTexts().empty());
    // The device's own variables are not the multiplexer's.
    const auto& bound = m_recording->Bindings();
    // The device and the multiplexer both bind a variable of this name. Searching from the back
    // finds the later binding, made after SetMuxType, and its address must not be the device's
    // byte.
    const auto muxPolling = std::find_if(bound.rbegin(), bound.rend(), [](const auto& b) {
        return b.name == "PollingAddress";
    });
    EXPECT_NE(muxPolling->address, BoundBytes("PollingAddress"));
}

TEST_F(Jvp2StartupTest, AChannelStatusOtherThanOneCannotConnectToTheMux) {
    for (const char* type : {"00", "01", "02", "03", "05"}) {
        SCOPED_TRACE(type);
        // A packet of zeros holds no status of 1 left by an earlier run.
        df::SharedMuxParameters().Packet = {};
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        m_recording->AnswerCommands(false);  // the status command gets no answer
        // Type 00 fails through Connect's own error; for the other four the unanswered command is
        // enough.
        m_recording->SetConnectError(std::string(type) == "00" ? 1 : 0);
        EXPECT_EQ(Run(std::string("-p030119200P -m010203") + type), 1);
        ASSERT_EQ(BoxTexts().size(), boxesBefore + 1);
        EXPECT_EQ(BoxTexts().back(), "Could not connect to mux");
    }
    m_recording->SetConnectError(0);
    EXPECT_EQ(m_startup.sheets, 0);
}

struct Jvp2FailureCase {
    const char* name;
    const char* commandLine;
    const char* failingCall;  // null: none
    std::int16_t connectError;
    const char* box;  // the whole box, or (for a failed server call) a part of it
};

TEST_F(Jvp2StartupTest, EachFailureBeforeTheSheetIsShownOnceAndNoSheetFollows) {
    // Seven cases make one server call return E_FAIL; the HART server case queues nothing and lets
    // Connect report an error instead. The failing calls sit at different depths of the start,
    // from Initialize to the last plug-in call, yet the outcome is the same: one more box, exit
    // code 1 and no sheet.
    const Jvp2FailureCase cases[] = {
        {"OPC server", "-dPlant/Dev -sOpc", "SetOPCMode", 0, "Could not open OPC Server"},
        {"OPC device", "-dPlant/Dev -sOpc", "OPCSetDevice", 0, "Could not open JVP2 device"},
        {"PRM server", "/CT x /SV h /DI 65C9000001 /DP d", "SetPlugInMode", 0,
         "Could not connect to PRM Server"},
        {"HART server", "-hPlant/Tank", nullptr, 1,
         "Could not connect to device through HART server"},
        {"server call during creation", "-p030101200P", "Initialize", 0, "Initialize"},
        {"binding", "", "SetParamAddress", 0, "PollingAddress"},
        {"master", "-p030101200P", "SetMaster", 0, "SetMaster"},
        {"gateway step", "-m01020306", "StartIPConnection", 0, "StartIPConnection"},
    };
    for (const Jvp2FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int sheetsBefore = m_startup.sheets;
        if (c.failingCall != nullptr) {
            m_recording->QueueResult(c.failingCall, E_FAIL);
        }
        m_recording->SetConnectError(c.connectError);
        EXPECT_EQ(Run(c.commandLine), 1);
        // Cleared straight after the run, so the error does not reach the next case.
        m_recording->SetConnectError(0);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        // Texts that begin with Could not are compared whole. For the other failures the box must
        // just contain the name of the failed call or, in the binding case, of the variable.
        if (std::string(c.box).rfind("Could not", 0) == 0) {
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
        }
        EXPECT_EQ(m_notifier.Boxes().back().caption, kProgramTitle);
        EXPECT_EQ(m_startup.sheets, sheetsBefore);
    }
}

TEST_F(Jvp2StartupTest, NoServerObjectIsReportedAndEndsTheProgram) {
    m_startup.createFails = true;
    EXPECT_EQ(Run("-p030101200P"), 1);
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(m_startup.sheets, 0);
}

TEST_F(Jvp2StartupTest, AFreshSettingsFileGetsItsSwitchesAndTimingsWrittenBack) {
    // Without the file the start has to fall back on its defaults, and the values read below were
    // written during the run.
    std::filesystem::remove(df::DefaultSettingsPath());
    Run("-p030101200P");
    EXPECT_EQ(ReadSetting("Multiple Instance", "MultipleInstanceAllowed"), "0");
    EXPECT_EQ(ReadSetting("Event Log", "CreateEventLog"), "0");
    EXPECT_EQ(ReadSetting("HART", "DELAY21"), "4000");
    EXPECT_EQ(ReadSetting("HART", "STO"), "10000");
    EXPECT_TRUE(HasCall("SetSlaveTimeOut(10000)"));
    EXPECT_TRUE(HasCall("SetEventLog(0)"));
    EXPECT_EQ(ReadSetting("JVP2XR", "Live Tuning"), "<none>");
}

struct Jvp2InstanceCase {
    const char* name;
    const char* commandLine;
    const char* allowed;
    bool refused;
};

TEST_F(Jvp2StartupTest, ASecondInstanceIsRefusedUnlessAllowedOrThroughTheHartServer) {
    const Jvp2InstanceCase cases[] = {
        {"modem", "-p030101200P", "0", true},
        {"offline", "", "0", true},
        {"allowed", "-p030101200P", "1", false},
        {"HART server", "-hPlant/Tank", "0", false},
    };
    // Holding the lock until the test ends makes each run below a second instance.
    const kv::platform::SingleInstance first(kv::appkit::InstanceLockName(kInstanceName));
    ASSERT_TRUE(first.IsFirstInstance());
    for (const Jvp2InstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("Multiple Instance", "MultipleInstanceAllowed", c.allowed);
        const int serversBefore = m_startup.servers;
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        const int result = Run(c.commandLine);
        const auto boxes = BoxTexts();
        // The size test comes first, so no box is read where none was added.
        const bool refusedBox =
            boxes.size() > boxesBefore && boxes[boxesBefore] == "Orlent JVP2 is already open.";
        EXPECT_EQ(refusedBox, c.refused);
        // A refusal comes before the server is created: the count stays as it was in exactly the
        // refused cases.
        EXPECT_EQ(m_startup.servers == serversBefore, c.refused);
        EXPECT_EQ(result, c.refused ? 1 : 0);
    }
}

TEST_F(Jvp2StartupTest, TheProductSectionIsDir2) {
    Run("");
    EXPECT_EQ(df::RegisteredApplication().productSection, "DIR2");
    EXPECT_EQ(df::RegisteredApplication().productTitle, "Orlent JVP2");
    // The value is written under DIR2 and read back without naming a section, so GetProductFolder
    // must use the registered one. It returns the folder without the file name.
    WriteSetting("DIR2", "DGN2", "/plant/dgn/a.dgn");
    EXPECT_EQ(df::GetProductFolder("DGN2"), "/plant/dgn");
}

}  // namespace
}  // namespace kv::jvp2::jvp2_startup_test
