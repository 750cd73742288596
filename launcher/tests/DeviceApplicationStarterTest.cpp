/*
 * Follows a device row from the list to a running device application. BuildDeviceCommandLine turns
 * a LaunchTarget and the settings into a text and an argument list, which the tests compare
 * exactly and parse back. DeviceApplicationStarter is then run against a recording server, so the
 * line traffic before a start can be compared, with a shell script as the program it starts. The
 * script writes down what it received and waits on a named pipe, so a test must open the pipe
 * before reading the record, and close it and await the exit before the next start.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "RecordingHartServer.h"
#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/DeviceCommandLine.h"
#include "cmdline/LaunchParameters.h"
#include "connections/CHartConnection.h"
#include "connections/MuxParameters.h"
#include "core/DeviceApplicationStarter.h"
#include "core/DeviceCommandLine.h"
#include "core/DeviceListGuards.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/StartedProcesses.h"
#include "kv/platform/Process.h"

namespace kv::launcher {
namespace {

namespace fw = kv::devframework;

struct LineCase {
    const char* name;
    LauncherSettings settings;
    LaunchTarget target;
    const char* text;
    std::int32_t state;
};

LauncherSettings Modem() {
    LauncherSettings s;
    s.comPort = 2;
    s.primaryMaster = true;
    s.userLevel = 7;
    return s;
}

// Type 6 gives the wireless gateway and type 1 a plain multiplexer. The UDP address and port are
// set for both, but show up in the gateway's line alone.
LauncherSettings Mux(std::uint8_t type) {
    LauncherSettings s = Modem();
    s.muxOn = true;
    s.muxType = type;
    s.lineMode = LineMode::Multiplexer;
    s.udpAddress = "192.168.1.20";
    s.udpPort = 5094;
    return s;
}

LauncherSettings HartServer() {
    LauncherSettings s = Modem();
    s.hartServerMode = true;
    return s;
}

// With maker code 0x65 and type code 0xCD the id becomes "-a65CD123456". The gateway line writes
// gatewayAddress as "-gA61000002A"; the other modes leave it out.
LaunchTarget Pallas(RowAddress address) {
    LaunchTarget t;
    t.address = address;
    t.manufacturer = "Brokmar ";
    t.deviceType = "Pallas";
    t.deviceId = 0x123456;
    t.serverPath = "Plant A/Tank 4";
    t.gatewayAddress = {0xA6, 0x10, 0x00, 0x00, 0x2A};
    return t;
}

// Built at the first call and kept for the whole run, so the returned reference stays valid. In -p
// the first two digits are the polling address and the next two the port: polling address 3 on
// port 2 gives "0302", while the offline entry gives "0000" despite port 2. In -m come node,
// sub-node, loop and mux type: {1, 2, 3} with type 1 gives "01020301".
const std::vector<LineCase>& LineCases() {
    static const std::vector<LineCase> cases = {
        {"Modem", Modem(), Pallas({0, 0, 0, 3}), "/opt/app -l7 -a65CD123456 -p030201200P",
         fw::ConnModem},
        {"OfflineEntry", Modem(), Pallas({90, 0, 0, 0}), "/opt/app -l7 -a65CD123456 -p000001200P -o",
         fw::ConnOffline},
        {"Multiplexer", Mux(1), Pallas({1, 2, 3, 0}),
         "/opt/app -l7 -a65CD123456 -p000209600P -m01020301", fw::ConnMux},
        {"HartServer", HartServer(), Pallas({0, 0, 0, 0}),
         "/opt/app -l7 -a65CD123456 -h\"Plant A/Tank 4\"", fw::ConnHartServer},
        {"Gateway", Mux(6), Pallas({4, 5, 0, 0}),
         "/opt/app -l7 -gA61000002A -a65CD123456  -m04050006 -u\"5094\" -w\"192.168.1.20\"",
         fw::ConnWirelessGateway},
    };
    return cases;
}

class DeviceCommandLineTest : public ::testing::TestWithParam<LineCase> {};

// Checks three views of one line: the exact text, the text split into arguments, and the values
// parsed from these. The gateway text has two blanks before -m; they matter to the exact
// comparison and vanish in the split.
TEST_P(DeviceCommandLineTest, TextArgvAndParseBackAgree) {
    const LineCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const auto line = BuildDeviceCommandLine("/opt/app", c.target, c.settings);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, c.text);
    EXPECT_EQ(kv::platform::CommandLineToArgv(line->text), line->argv);

    fw::LaunchParameters p;
    fw::PrmTexts texts;
    fw::ParseDeviceCommandLine(line->argv, p, texts);
    EXPECT_EQ(p.connectionState, c.state);
    EXPECT_EQ(p.userLevel, 7);
    const fw::UniqueAddress device{0x65, 0xCD, 0x12, 0x34, 0x56};
    EXPECT_EQ(p.deviceAddress, device);
    if (c.state == fw::ConnMux || c.state == fw::ConnWirelessGateway) {
        EXPECT_EQ(p.muxNode, c.target.address.node);
        EXPECT_EQ(p.muxSubNode, c.target.address.subNode);
        EXPECT_EQ(p.muxType, c.settings.muxType);
    }
    if (c.state == fw::ConnWirelessGateway) {
        EXPECT_EQ(p.gatewayAddress, c.target.gatewayAddress);
        EXPECT_EQ(p.hartIpPort, c.settings.udpPort);
        EXPECT_EQ(p.hartIpAddress, c.settings.udpAddress);
    }
    if (c.state == fw::ConnHartServer) {
        EXPECT_EQ(p.devicePath, c.target.serverPath);
    }
    // The offline entry is left out here because its line carries port 0 instead of comPort.
    if (c.state == fw::ConnModem) {
        EXPECT_EQ(p.pollingAddress, c.target.address.pollingAddress);
        EXPECT_EQ(p.comPort, c.settings.comPort);
        EXPECT_EQ(p.primaryMaster, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(LineModes, DeviceCommandLineTest, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCommandLineRefusalTest, OutsideTextsThatCannotArriveAsWrittenAreRefused) {
    LaunchTarget quoted = Pallas({0, 0, 0, 0});
    // The quote would close the quoted -h argument early, and -l9 would arrive as a switch of its
    // own. No line is built in such a case, rather than one with the quote dropped.
    quoted.serverPath = "Tank\" -l9 \"x";
    EXPECT_FALSE(BuildDeviceCommandLine("/opt/app", quoted, HartServer()).has_value());
    LauncherSettings longAddress = Mux(6);
    longAddress.udpAddress = std::string(250, 'a');
    EXPECT_FALSE(
        BuildDeviceCommandLine("/opt/app", Pallas({0, 0, 0, 0}), longAddress).has_value());
    EXPECT_FALSE(
        BuildDeviceCommandLine("/opt/a\"pp", Pallas({0, 0, 0, 0}), Modem()).has_value());
}

TEST(DeviceCodeTest, NamesAndNumbers) {
    // Digits are read as decimal in spite of the leading zero, and a name without a code gives 0.
    EXPECT_EQ(DeviceCode("038"), 38);
    EXPECT_EQ(DeviceCode("JMZ"), 0);
    EXPECT_EQ(DeviceCode("Pallas"), 205);
    EXPECT_EQ(DeviceCode("JVP2 XR HART6"), 206);
    EXPECT_EQ(DeviceCode("Lancet"), 172);
}

// A device application stand-in: records its arguments and working folder, then runs until
// the test closes the hold pipe.
constexpr const char* kFixtureScript =
    "#!/bin/sh\n"
    "pwd > \"$0.record.tmp\"\n"
    "for a in \"$0\" \"$@\"; do echo \"$a\" >> \"$0.record.tmp\"; done\n"
    "mv \"$0.record.tmp\" \"$0.record\"\n"
    "cat \"$0.hold\" > /dev/null\n";

// Holds one scratch folder with the script, its pipe and a "Devices.ini" naming it. The script
// moves its finished record into place before it opens the pipe, so a successful HoldFixture means
// the record is complete.
class DeviceApplicationStarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = m_folders.Root() / "prog" / "fixture-app";
        std::filesystem::create_directories(m_program.parent_path());
        test::ScratchFolders::Write(m_program, kFixtureScript);
        std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
        // Must exist before a start: without the pipe the script's cat would fail and the program
        // would end at once.
        ASSERT_EQ(::mkfifo((m_program.string() + ".hold").c_str(), 0600), 0);
        // Maker as section, device type as key, program as value. Targets naming "Brokmar " and
        // "Pallas" start through this entry too, so the trailing blank and the letter case do not
        // matter.
        test::ScratchFolders::Write(m_program.parent_path() / kDevicesIniFile,
                                    "[Brokmar]\r\nPALLAS=" + m_program.string() + "\r\n");
        m_settings = Modem();
    }

    // Opens the hold pipe for writing: returns once the fixture has recorded and waits on it.
    int HoldFixture() { return ::open((m_program.string() + ".hold").c_str(), O_WRONLY); }

    // Closing the pipe gives cat its end of file, and the script then exits.
    void ReleaseAndAwaitExit(int hold, pid_t pid) {
        ::close(hold);
        siginfo_t info{};
        // Waits for the end without reaping, so the process list still sees it end itself.
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    }

    test::ScratchFolders m_folders;
    std::filesystem::path m_program;
    LauncherSettings m_settings;
    kv::devframework::MuxParameters m_bound;
    LauncherParameters m_own;
    StartedProcesses m_processes;
    KvComPtr<test::RecordingHartServer> m_server =
        KvComPtr<test::RecordingHartServer>::Adopt(new test::RecordingHartServer);
};

TEST_F(DeviceApplicationStarterTest, OfflineEntryStartsInProgramFolderAndGuardsWhileRunning) {
    // Compared again after the start: the program runs in its own folder, but the launcher's
    // working folder must stay as it was.
    const auto ownFolder = std::filesystem::current_path();
    DeviceApplicationStarter starter(*m_server, m_settings, m_bound, m_own, m_processes,
                                     m_program.parent_path());
    LaunchTarget offline = Pallas({90, 0, 0, 0});
    offline.manufacturer = "Brokmar";
    offline.deviceType = "PALLAS";

    ASSERT_EQ(starter.Start(offline), std::nullopt);
    ASSERT_EQ(m_processes.Ids().size(), 1u);
    // Blocks until the script opens its end, hence the check for a started process comes before
    // it; with none it would wait for ever.
    const int hold = HoldFixture();
    ASSERT_GE(hold, 0);

    // No HART traffic for an offline entry; the port is closed before the start.
    std::vector<std::string> calls;
    for (const auto& call : m_server->Calls()) {
        calls.push_back(call.name);
    }
    EXPECT_EQ(calls, std::vector<std::string>{"CloseComPort"});
    const std::string record = test::ScratchFolders::Read(m_program.string() + ".record");
    // Working folder, program path, then one argument per line. The "PALLAS" spelling still gives
    // type code CD.
    EXPECT_EQ(record, m_program.parent_path().string() + "\n" + m_program.string() +
                          "\n-l7\n-a65CD123456\n-p000001200P\n-o\n");
    EXPECT_EQ(std::filesystem::current_path(), ownFolder);

    EXPECT_TRUE(starter.IsDeviceModuleRunning());
    EXPECT_EQ(starter.Start(offline), std::string(LauncherText(text::kModuleRunning)));
    EXPECT_TRUE(GuardRefusal(GuardedCommand::SetOptions, starter.IsDeviceModuleRunning(), true));

    ReleaseAndAwaitExit(hold, m_processes.Ids()[0]);
    EXPECT_FALSE(starter.IsDeviceModuleRunning());
    // An ended process keeps its slot with id 0, so the next one lands at index 1.
    EXPECT_EQ(m_processes.Ids()[0], 0);
    std::filesystem::remove(m_program.string() + ".record");
    ASSERT_EQ(starter.Start(offline), std::nullopt);
    const int again = HoldFixture();
    ASSERT_GE(again, 0);
    ReleaseAndAwaitExit(again, m_processes.Ids()[1]);
    EXPECT_FALSE(starter.IsDeviceModuleRunning());
}

TEST_F(DeviceApplicationStarterTest, UnlistedDeviceAndUnstartableProgramGiveStartFailure) {
    DeviceApplicationStarter starter(*m_server, m_settings, m_bound, m_own, m_processes,
                                     m_program.parent_path());
    LaunchTarget unlisted = Pallas({95, 0, 0, 0});
    unlisted.manufacturer = "Brokmar";
    unlisted.deviceType = "GLMX";
    // The refusal names what "Devices.ini" lacks.
    const std::string cannot(LauncherText(text::kCannotStartApplication));
    const auto unlistedText = starter.Start(unlisted);
    ASSERT_TRUE(unlistedText);
    EXPECT_EQ(*unlistedText, NoProgramText("Brokmar ", "GLMX"));
    EXPECT_EQ(unlistedText->rfind(cannot, 0), 0U) << *unlistedText;
    EXPECT_NE(unlistedText->find("\"GLMX\" of \"Brokmar\""), std::string::npos) << *unlistedText;
    // The entry now exists but its program does not. The same starter sees the new text, so it
    // does not hold on to what it read before.
    test::ScratchFolders::Write(m_program.parent_path() / kDevicesIniFile,
                                "[Brokmar]\nGLMX=" + (m_program.parent_path() / "missing").string());
    const auto missingText = starter.Start(unlisted);
    ASSERT_TRUE(missingText);
    EXPECT_EQ(missingText->rfind(cannot, 0), 0U) << *missingText;
    EXPECT_NE(missingText->find("missing"), std::string::npos) << *missingText;
    EXPECT_TRUE(m_processes.Ids().empty());
}

// Results are compared as strings, so "../prog/fixture-app" must come back with its ".." resolved.
// An absolute path is returned as written, and a type without an entry gives an empty string.
TEST_F(DeviceApplicationStarterTest, ARelativeProgramIsTakenFromTheFilesFolder) {
    const auto folder = m_program.parent_path();
    test::ScratchFolders::Write(folder / kDevicesIniFile,
                                "[Brokmar]\nGLMX=" + m_program.filename().string() +
                                    "\nJVP=../" + folder.filename().string() + "/" +
                                    m_program.filename().string() + "\nJVP2=/opt/x/orlent-jvp2\n");
    const auto ini = folder / kDevicesIniFile;
    EXPECT_EQ(FindDeviceApplication(ini, "Brokmar", "GLMX"), m_program.string());
    EXPECT_EQ(FindDeviceApplication(ini, "Brokmar", "JVP"), m_program.string());
    EXPECT_EQ(FindDeviceApplication(ini, "Brokmar", "JVP2"), "/opt/x/orlent-jvp2");
    EXPECT_EQ(FindDeviceApplication(ini, "Brokmar", "Lancet"), "");
}

std::vector<std::string> CallTexts(const test::RecordingHartServer& server) {
    std::vector<std::string> calls;
    for (const auto& call : server.Calls()) {
        calls.push_back(call.Text());
    }
    return calls;
}

// The gateway's own identity as its command 0 leaves it in the bound parameters.
struct GatewayIdentity {
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;
    std::uint32_t deviceId = 0;
};

// Runs each line mode through a start and compares the server calls, in order, and the arguments
// the program got. Each list ends with CloseComPort, since the port is given up before the program
// starts.
TEST_F(DeviceApplicationStarterTest, LineTrafficBeforeTheStartByLineMode) {
    struct Case {
        const char* name;
        LauncherSettings settings;
        LaunchTarget target;
        std::vector<std::string> calls;
        std::vector<std::string> args;  // as the application received them, after the program
        bool withConnection = false;
        std::optional<GatewayIdentity> answeringGateway{};
    };
    LaunchTarget jvp = Pallas({0, 0, 0, 4});
    jvp.deviceType = "JVP";
    LaunchTarget jvp2 = Pallas({0, 0, 0, 5});
    jvp2.deviceType = "JVP2";
    // A sub-device row as a gateway scan lists it: the gateway's node, the sub-device's I/O card
    // and channel, no polling address and no gateway address of its own.
    LaunchTarget subDevice;
    subDevice.address = {2, 1, 3, 0};
    subDevice.manufacturer = "Harrowgate";
    subDevice.deviceType = "Lancet";
    subDevice.deviceId = 0x0A0B0C;
    subDevice.serverPath = "2/1/3/0";
    // JVP takes a second round of command 0 and yields type code C8; JVP2 does without the burst
    // query. The gateway is addressed with loop 0 first, then the device behind it with its own
    // loop. In the sub-device case the target has no gateway address, so it is formed from the
    // answering gateway: maker 0x26 with the top bit set is A6, then type 9A and id 00BEEF. A
    // multiplexer without a connection object gets no identity exchange, just the port close.
    const std::vector<Case> cases = {
        {"ModemIdentityThenBurstCheck", Modem(), Pallas({0, 0, 0, 2}),
         {"SetPollingAddress(2)", "Connect()", "HartCmd(0)", "IsBurstMode()", "CloseComPort()"},
         {"-l7", "-a65CD123456", "-p020201200P"}},
        {"JvpReadsItsRevisionFirst", Modem(), jvp,
         {"SetPollingAddress(4)", "Connect()", "HartCmd(0)", "SetPollingAddress(4)", "Connect()",
          "HartCmd(0)", "IsBurstMode()", "CloseComPort()"},
         {"-l7", "-a65C8123456", "-p040201200P"}},
        {"Jvp2HasNoBurstCheck", Modem(), jvp2,
         {"SetPollingAddress(5)", "Connect()", "HartCmd(0)", "CloseComPort()"},
         {"-l7", "-a65C9123456", "-p050201200P"}},
        {"GatewayAddressesTheDeviceBehindIt", Mux(6), Pallas({4, 5, 6, 0}),
         {"SetMuxAddress(4, 5, 0)", "SetWHCommand(0)", "Connect()", "HartCmd(0)",
          "SetWHCommand(2)", "SetAdaPassthrough(0)", "SetLongAddress(5)", "SetMuxAddress(4, 5, 6)",
          "Connect()", "CloseComPort()"},
         {"-l7", "-gA61000002A", "-a65CD123456", "-m04050606", "-u5094", "-w192.168.1.20"}},
        {"GatewaySubDeviceGetsTheAnsweringGatewaysAddress", Mux(6), subDevice,
         {"SetMuxAddress(2, 1, 0)", "SetWHCommand(0)", "Connect()", "HartCmd(0)",
          "SetWHCommand(2)", "SetAdaPassthrough(0)", "SetLongAddress(5)", "SetMuxAddress(2, 1, 3)",
          "Connect()", "CloseComPort()"},
         {"-l7", "-gA69A00BEEF", "-aE0AC0A0B0C", "-m02010306", "-u5094", "-w192.168.1.20"},
         false,
         GatewayIdentity{0x26, 0x9A, 0x00BEEF}},
        {"HartServerSelectsByPath", HartServer(), Pallas({0, 0, 0, 0}),
         {"ConnectByTag(\"Plant A/Tank 4\")", "Connect()", "HartCmd(0)", "CloseComPort()"},
         {"-l7", "-a65CD123456", "-hPlant A/Tank 4"}},
        {"MuxWithoutConnectionObjectCannotCheck", Mux(1), Pallas({1, 2, 3, 0}),
         {"CloseComPort()"},
         {"-l7", "-a65CD123456", "-p000209600P", "-m01020301"}},
        {"MuxThroughConnectionObject", Mux(1), Pallas({1, 2, 3, 0}),
         {"Connect()", "Connect()", "HartCmd(0)", "CloseComPort()"},
         {"-l7", "-a65CD123456", "-p000209600P", "-m01020301"}, true},
    };
    CHartConnection connection;
    test::ScratchFolders::Write(m_program.parent_path() / kDevicesIniFile,
                                "[Brokmar ]\nPallas=" + m_program.string() + "\nJVP=" +
                                    m_program.string() + "\nJVP2=" + m_program.string() +
                                    "\n[Harrowgate]\nLancet=" + m_program.string() + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->ClearCalls();
        m_server->AnswerCommands(c.answeringGateway.has_value());
        // A copy, because the starter can write to the settings it is given, such as burstSeen.
        LauncherSettings settings = c.settings;
        // On a modem line a start is refused if this id differs from the target's. The recording
        // server does not fill it in, so the test supplies it as command 0 would.
        m_bound.DeviceID = c.target.deviceId;
        if (c.answeringGateway) {
            // Here the bound id is the gateway's, not the target's, and the start must still go
            // through.
            m_bound.MfgID = c.answeringGateway->mfgId;
            m_bound.DeviceType = c.answeringGateway->deviceType;
            m_bound.DeviceID = c.answeringGateway->deviceId;
        }
        DeviceApplicationStarter starter(*m_server, settings, m_bound, m_own, m_processes,
                                         m_program.parent_path());
        starter.SetConnection(c.withConnection ? &connection : nullptr);
        ASSERT_EQ(starter.Start(c.target), std::nullopt);
        EXPECT_EQ(CallTexts(*m_server), c.calls);
        const int hold = HoldFixture();
        ASSERT_GE(hold, 0);
        std::string expected = m_program.parent_path().string() + "\n" + m_program.string() + "\n";
        for (const std::string& arg : c.args) {
            expected += arg + "\n";
        }
        EXPECT_EQ(test::ScratchFolders::Read(m_program.string() + ".record"), expected);
        // The newest process is last, since ended ones keep their slots. It must be gone before
        // the next case, or Start would refuse with the module-running text.
        ReleaseAndAwaitExit(hold, m_processes.Ids().back());
        std::filesystem::remove(m_program.string() + ".record");
    }
}

TEST_F(DeviceApplicationStarterTest, ADeviceBurstingAnyCommandIsNotStarted) {
    // The server names the command the device bursts; every burst command counts, not just 1.
    struct Case {
        const char* name;
        std::int32_t burstCommand;
        std::uint32_t burstingId;
        bool refused;
    };
    const LaunchTarget target = Pallas({0, 0, 0, 2});
    // Refusal needs a burst command other than 0 and the target's own id: ^ 1 turns 0x123456 into
    // 0x123457, another device, which does not stop the start.
    const std::vector<Case> cases = {
        {"Cmd1", 1, target.deviceId, true},
        {"Cmd3", 3, target.deviceId, true},
        {"Cmd33", 33, target.deviceId, true},
        {"AnotherDeviceBursts", 3, target.deviceId ^ 1, false},
        {"NoBurst", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->SetBurst(c.burstCommand, c.burstingId);
        m_bound.DeviceID = target.deviceId;
        // Fresh per case, so burstSeen from a refused case cannot carry over.
        LauncherSettings settings = m_settings;
        DeviceApplicationStarter starter(*m_server, settings, m_bound, m_own, m_processes,
                                         m_program.parent_path());
        const auto refusal = starter.Start(target);
        if (c.refused) {
            EXPECT_EQ(refusal, std::string(LauncherText(text::kDeviceBursting)));
            EXPECT_TRUE(settings.burstSeen);
            // Nothing was started, so there is no reader on the pipe and HoldFixture would block
            // for ever.
            continue;
        }
        ASSERT_EQ(refusal, std::nullopt);
        EXPECT_FALSE(settings.burstSeen);
        const int hold = HoldFixture();
        ASSERT_GE(hold, 0);
        ReleaseAndAwaitExit(hold, m_processes.Ids().back());
        std::filesystem::remove(m_program.string() + ".record");
    }
}

TEST_F(DeviceApplicationStarterTest, AnotherDeviceOnTheAddressIsNotStarted) {
    DeviceApplicationStarter starter(*m_server, m_settings, m_bound, m_own, m_processes,
                                     m_program.parent_path());
    // Stands for what command 0 found on the line. The target's id is 0x123456, so the start is
    // refused before a process exists.
    m_bound.DeviceID = 0x999999;
    EXPECT_EQ(starter.Start(Pallas({0, 0, 0, 0})), std::string(kDifferentDeviceText));
    EXPECT_TRUE(m_processes.Ids().empty());
}

}  // namespace
}  // namespace kv::launcher
