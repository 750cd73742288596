/*
 * Checks which server calls the program makes at startup for each kind of connection, and how a
 * failed call ends the start. A recording server takes the place of the real one: it logs each
 * call and can be scripted to fail or answer. Each run goes from a command line through the
 * startup to a counted sheet or a message box. The tests then look at the calls, the launch state,
 * the caption and the boxes. Settings and the text of the switches are varied to cover the access
 * level and the check for a second instance.
 */
#include "startup/Jvp1Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "StartupTestSupport.h"
#include "cmdline/LaunchParameters.h"
#include "kv/platform/ProfileFile.h"
#include "server/ProgramStartup.h"
#include "kv/platform/SingleInstance.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_startup_test {
namespace {

namespace df = kv::devframework;
using kv::appkit::test::JoinedCalls;
using kv::launcher::test::RecordingHartServer;

class Jvp1StartupTest : public kv::appkit::test::RecordingStartupTest<
                            kv::appkit::test::RecordingStartup<Jvp1Startup>> {
protected:
    // Several instances are allowed by default so that the check cannot stop the other tests. The
    // tests about the permission write the setting themselves.
    Jvp1StartupTest() : RecordingStartupTest("orlent-jvp") { AllowMultipleInstances(); }

    // A fresh recording server per run, so each run's calls stand alone.
    int Run(const std::string& commandLine,
            const std::function<void(RecordingHartServer&)>& script = {}) {
        // Held in a member so that the calls can still be read after the run has ended.
        m_recording = KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
        // Runs before the startup, so that a queued failure already applies to the first server
        // call.
        if (script) {
            script(*m_recording);
        }
        m_startup.server = m_recording.Get();
        m_startup.sheets = 0;
        // The notifier goes on collecting over all the runs of a test. The count so far marks
        // where this run's boxes begin.
        m_boxStart = m_notifier.Boxes().size();
        return RecordingStartupTest::Run(commandLine);
    }

    // The boxes of the latest run.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts = RecordingStartupTest::BoxTexts();
        // Drops the boxes of earlier runs. The mark was taken from the same growing list, so it
        // never lies beyond its end.
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(m_boxStart));
        return texts;
    }

    std::size_t m_boxStart = 0;  // the boxes of the latest run start here
};

// Server creation with the device-200 tables, the [HART] timings, then the master role.
const std::vector<std::string> kJvp1Prepare{"Initialize", "SetDeviceType", "SetFDMRsp21Delay",
                                            "SetSlaveTimeOut", "SetMaster"};
// Follows kJvp1Prepare for a multiplexer. SetDeviceType comes up a second time here, because the
// multiplexer is addressed as a device of its own before the positioner.
const std::vector<std::string> kJvp1MuxSteps{"Mux", "OpenComPort", "SetDeviceType",
                                             "SetMuxType", "SetRetryCount"};

// An empty `caption` decides that the start has to fail. A null `failure` then means that one box
// is expected but its text is left open.
struct Jvp1StateCase {
    const char* name;
    const char* commandLine;
    std::function<void(RecordingHartServer&)> script;
    std::int32_t state;
    std::vector<std::string> calls;  // names in order; for a multiplexer the handler's follow
    const char* caption;             // empty: the start failed
    const char* failure;             // the one box of a failed start
};

TEST_F(Jvp1StartupTest, EachConnectionStateMakesItsCallsInOrderAndNamesTheSheetOrFails) {
    // Used by two cases with different ends: the HART server connection fails without the device,
    // while the gateway connection still opens the sheet.
    const auto noDevice = [](RecordingHartServer& s) { s.SetConnectError(1); };
    // A failing case ends its list with the call that failed, which shows that nothing is tried
    // afterwards. With SetOPCMode refused, for example, OPCSetDevice is missing.
    const Jvp1StateCase cases[] = {
        {"modem",
         "-p000101200P",
         {},
         df::ConnModem,
         JoinedCalls({kJvp1Prepare, {"OpenComPort", "SetPollingAddress"}}),
         "Orlent JVP - ",
         ""},
        {"modem port refused", "-p000101200P",
         [](RecordingHartServer& s) { s.QueueResult("OpenComPort", E_FAIL); }, df::ConnModem,
         JoinedCalls({kJvp1Prepare, {"OpenComPort"}}), "", nullptr},
        {"OPC snap-on",
         "-dPlant/Dev -sOpc.Server",
         {},
         df::ConnAmsSnapOn,
         JoinedCalls({kJvp1Prepare, {"SetOPCMode", "OPCSetDevice"}}),
         "Orlent JVP -  AMS Snap-on ",
         ""},
        {"OPC server missing", "-dPlant/Dev",
         [](RecordingHartServer& s) { s.QueueResult("SetOPCMode", S_FALSE); }, df::ConnAmsSnapOn,
         JoinedCalls({kJvp1Prepare, {"SetOPCMode"}}), "", "Could not open JVP device"},
        {"OPC device missing", "-dPlant/Dev",
         [](RecordingHartServer& s) { s.QueueResult("OPCSetDevice", E_FAIL); }, df::ConnAmsSnapOn,
         JoinedCalls({kJvp1Prepare, {"SetOPCMode", "OPCSetDevice"}}), "",
         "Could not open JVP device"},
        {"MTL multiplexer",
         "-p030119200P -m01020300",
         {},
         df::ConnMux,
         JoinedCalls({kJvp1Prepare, kJvp1MuxSteps}),
         "Orlent JVP - ",
         ""},
        {"Elcon multiplexer without the device",
         "-p030119200P -m01020305",
         {},
         df::ConnMux,
         JoinedCalls({kJvp1Prepare, kJvp1MuxSteps}),
         "",
         "Could not connect to mux"},
        {"HART server",
         "-hTANK-7",
         {},
         df::ConnHartServer,
         JoinedCalls({kJvp1Prepare, {"SetHARTServerMode", "ConnectByTag"}}),
         "Orlent JVP - ",
         ""},
        {"HART server without the device", "-hTANK-7", noDevice, df::ConnHartServer,
         JoinedCalls({kJvp1Prepare, {"SetHARTServerMode", "ConnectByTag"}}), "",
         "Could not connect to device through HART server"},
        {"gateway", "-p000101200P -m01020306 -w10.0.0.1 -u5094 -g0102030405 -a65C8000001", noDevice,
         df::ConnWirelessGateway,
         JoinedCalls(
             {kJvp1Prepare,
              {"SetHartIPMode", "SetRetryCount", "StartIPConnection", "SetMuxAddress",
               "SetDeviceType", "SetWHGatewayAddress", "SetWHCommand", "Connect", "HartCmd",
               "SetWHCommand", "SetLongAddress", "SetAdaPassthrough", "SetMuxAddress", "Connect"}}),
         "Orlent JVP - ", ""},
        {"no switches",
         "",
         {},
         df::ConnOffline,
         JoinedCalls({kJvp1Prepare, {"SetOfflineMode"}}),
         "Orlent JVP - Offline  ",
         ""},
    };
    for (const Jvp1StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fails = std::string(c.caption).empty();
        EXPECT_EQ(Run(c.commandLine, c.script), fails ? 1 : 0);
        EXPECT_EQ(Jvp1().launch.connectionState, c.state);
        const std::vector<std::string> names = CallNames();
        // An ASSERT because the next line takes that many names from the start. With fewer names
        // it would read past the end.
        ASSERT_GE(names.size(), c.calls.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.calls.size()), c.calls);
        // The multiplexer's handler makes further calls of its own, so there only the beginning is
        // compared. For the other states the list has to be complete.
        if (c.state != df::ConnMux) {
            EXPECT_EQ(names.size(), c.calls.size()) << "nothing after the transport";
        }
        // Searched for among all the calls, since with a multiplexer or a gateway SetDeviceType is
        // called more than once.
        EXPECT_TRUE(HasCall("SetDeviceType(200, 8, 2, 1)"));
        EXPECT_EQ(m_startup.sheets, fails ? 0 : 1);
        if (fails) {
            ASSERT_EQ(BoxTexts().size(), 1U);
            if (c.failure != nullptr) {
                EXPECT_EQ(BoxTexts().front(), c.failure);
            }
        } else {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(Jvp1().sheetCaption, c.caption);
            EXPECT_EQ(IsOffline(), c.state == df::ConnOffline);
        }
    }
}

TEST_F(Jvp1StartupTest, TheTransportsTakeTheirSwitchesValues) {
    // The digits split into polling address 07, COM port 03 and baud rate 09600, and P stands for
    // the primary master. The port is still opened at 1200.
    Run("-p070309600P");
    EXPECT_TRUE(HasCall("OpenComPort(3, 1200)")) << "the modem ignores the baud rate of -p";
    EXPECT_TRUE(HasCall("SetPollingAddress(7)"));
    EXPECT_TRUE(HasCall("SetMaster(1)"));
    EXPECT_EQ(BoundValue<std::uint8_t>("PollingAddress"), 7);

    // S makes the program the secondary master, seen as SetMaster(0). The -m digits 01 02 03 05
    // give the multiplexer's address 1, 2, 3 and its type 5. The commands have to be answered
    // here, or this type ends the start as in the table above.
    Run("-p030119200S -m01020305", [](RecordingHartServer& s) { s.AnswerCommands(true); });
    EXPECT_TRUE(HasCall("SetMaster(0)"));
    EXPECT_TRUE(HasCall("OpenComPort(1, 19200)")) << "the multiplexer's own baud rate";
    EXPECT_TRUE(HasCall("SetDeviceType(93, 0, 0, 0)"));
    EXPECT_TRUE(HasCall("SetMuxType(5)"));
    EXPECT_TRUE(HasCall("SetRetryCount(6)"));
    EXPECT_TRUE(HasCall("SetMuxAddress(1, 2, 3)"));
    EXPECT_FALSE(m_recording->Bindings().empty());

    // Type 6 takes the gateway's path even without -p. The third part of the address is passed as
    // 0 and not as the 03 of the switch, and the retry count is 50 instead of the multiplexer's 6.
    Run("-m01020306 -w10.0.0.1 -u5094");
    EXPECT_TRUE(HasCall("SetRetryCount(50)"));
    EXPECT_TRUE(HasCall("SetMuxAddress(1, 2, 0)"));
    EXPECT_TRUE(HasCall("SetDeviceType(0, 0, 0, 0)"));
    EXPECT_TRUE(HasCall("SetWHCommand(2)"));
}

struct Jvp1SwitchCase {
    const char* name;
    const char* commandLine;
    std::int32_t state;
    std::int16_t accessLevel;
};

// The switches are applied from left to right. -d sets level 9, so it overrides an earlier -l1,
// while a later -l2 overrides it in turn. A multiplexer of type 2 needs a -p before it; without
// one the start is offline. The level is 4 when neither -l nor -d is given.
TEST_F(Jvp1StartupTest, TheSwitchesSetStateAndAccessLevel) {
    const Jvp1SwitchCase cases[] = {
        {"-p with COM 1", "-p000101200P", df::ConnModem, 4},
        {"-p with COM 0", "-p000001200P", df::ConnOffline, 4},
        {"-m type 6 after -p", "-p000101200P -m01020306", df::ConnWirelessGateway, 4},
        {"-m type 2 without -p", "-m01020302", df::ConnOffline, 4},
        {"-m type 2 after -p", "-p000101200P -m01020302", df::ConnMux, 4},
        {"-l", "-l1", df::ConnOffline, 1},
        {"-d after -l", "-l1 -dPlant/Dev", df::ConnAmsSnapOn, 9},
        {"-l after -d", "-dPlant/Dev -l2", df::ConnAmsSnapOn, 2},
        {"-h", "-hTANK-7", df::ConnHartServer, 4},
        {"automation switches ignored", "/Embedding /Automation", df::ConnOffline, 4},
    };
    for (const Jvp1SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The commands are answered so that the start does not fail for lack of a device. The
        // result of Run is not looked at, only the state and the level.
        Run(c.commandLine, [](RecordingHartServer& s) { s.AnswerCommands(true); });
        EXPECT_EQ(Jvp1().launch.connectionState, c.state);
        EXPECT_EQ(Jvp1().launch.userLevel, c.accessLevel);
    }
    Run("-hTANK-7");
    EXPECT_EQ(Jvp1().launch.devicePath, "TANK-7");
    Run("-dPlant/Dev");
    // The path of -d gets the parameter's part appended, whereas the tag of -h is kept as it was
    // given.
    EXPECT_EQ(Jvp1().launch.devicePath, "Plant/Dev/Param/HART_Frame");
}

// An empty setting does not stop the start: it counts as 0, and no other instance is running. The
// second check makes sure that no event log key is created along the way.
TEST_F(Jvp1StartupTest, AnEmptyPermissionIsWrittenBackAsZero) {
    WriteSetting("Multiple Instance", "MultipleInstanceAllowed", "");
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(ReadSetting("Multiple Instance", "MultipleInstanceAllowed"), "0");
    EXPECT_EQ(ReadSetting("Event Log", "CreateEventLog"), "<none>") << "not this program's key";
}

TEST_F(Jvp1StartupTest, ASecondInstanceIsRefusedExceptThroughTheHartServer) {
    WriteSetting("Multiple Instance", "MultipleInstanceAllowed", "0");
    // Holds the program's lock until the test ends, so each run below finds another instance
    // running. The ASSERT makes sure the lock was free before.
    kv::platform::SingleInstance first(kv::appkit::InstanceLockName(kInstanceName));
    ASSERT_FALSE(first.AnotherInstanceRuns());

    EXPECT_EQ(Run("-p000101200P"), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Orlent JVP is already open."});
    EXPECT_EQ(m_startup.sheets, 0);
    // The server was made and timed before the check; no line was opened.
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"Initialize", "SetDeviceType",
                                                     "SetFDMRsp21Delay", "SetSlaveTimeOut"}));

    // The lock is still held. The start succeeds only because the HART server's switch passes over
    // the check.
    EXPECT_EQ(Run("-hTANK-7"), 0);
    EXPECT_EQ(m_startup.sheets, 1);
    EXPECT_TRUE(BoxTexts().empty());

    // The same command line that was refused above now starts, so the setting alone makes the
    // difference.
    WriteSetting("Multiple Instance", "MultipleInstanceAllowed", "1");
    EXPECT_EQ(Run("-p000101200P"), 0);
}

TEST_F(Jvp1StartupTest, AFailedServerCallWhileBindingEndsTheStartWithItsText) {
    // The empty command line would otherwise start offline, so the failure can only come from the
    // scripted call.
    EXPECT_EQ(Run("", [](RecordingHartServer& s) { s.QueueResult("SetDeviceType", E_FAIL); }),
              1);
    EXPECT_EQ(m_startup.sheets, 0);
    ASSERT_EQ(BoxTexts().size(), 1U);
    // Only the name of the failed call is looked for, which leaves the rest of the wording free to
    // change.
    EXPECT_NE(BoxTexts().front().find("SetDeviceType"), std::string::npos);
}

}  // namespace
}  // namespace kv::jvp::jvp1_startup_test
