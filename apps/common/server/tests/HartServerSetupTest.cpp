/*
 * Checks which calls the preparation of a HART I/O server makes, and in what order, for the
 * connection states a launch can name. The fixture fills the options and the launch with known
 * values, Run puts the state into the launch and calls PrepareHartServer, and a recording server
 * keeps the calls for comparison. Failures are staged before the run, by queueing a result for a
 * named method or by making a connect report an error. Two tests call OpenMasterTransport directly
 * to see the last part of the sequence alone.
 */
#include "server/HartServerSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "ScratchEnvironment.h"
#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"
#include "connections/CHartConnection.h"
#include "connections/MuxParameters.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {
namespace {

namespace df = kv::devframework;
using kv::launcher::test::RecordingHartServer;

// A multiplexer connection whose device connect reports the given error.
class FakeMuxConnection final : public CHartConnection {
public:
    // An error of 0 lets the connect succeed; the failure test uses 3 to have it refused.
    explicit FakeMuxConnection(std::int16_t error) : m_error(error) {}
    void ConnectDevice(int, int, int, int, std::int16_t* error, std::int16_t* status) override {
        *error = m_error;
        *status = 0;
    }

private:
    std::int16_t m_error;
};

class HartServerSetupTest : public ::testing::Test {
protected:
    // The bindings put into the options are addresses inside m_device, m_muxOwn and m_mux, so
    // those members must live for as long as the options are used. The settings file is only named
    // here, not created, so tests run on the defaults unless they write it.
    HartServerSetupTest() : m_device(Device202Parameters()), m_muxOwn(MuxRecordOwnParameters()) {
        m_options.settingsPath = (m_scratch.Root() / "KVSettings.ini").string();
        m_options.deviceBindings = m_device.Bindings();
        const std::vector<df::BoundParameter> shared = df::MuxParameterFields(m_mux);
        const std::vector<df::BoundParameter> own = m_muxOwn.Bindings();
        // The record draws on two sources, the fields of m_mux and the variables of m_muxOwn, and
        // takes its order from MuxRecordOrder. A name may occur there more than once, as
        // "PollingAddress" does.
        m_options.muxBindings = df::BindingsByName(df::MuxRecordOrder(), {shared, own});
        // Captures the fixture and reads m_muxError only when the handler is made, so a test can
        // still choose the error after construction.
        m_options.createMuxHandler = [this](int) {
            return std::make_unique<FakeMuxConnection>(m_muxError);
        };
    }

    // The identity is passed for the plug-in state alone and is null otherwise, the same choice
    // that ProgramStartup::Run makes.
    ServerStart Run(std::int32_t state) {
        m_launch.connectionState = state;
        return PrepareHartServer(*m_server, m_launch, m_options,
                                 state == df::ConnPrmPlugIn ? &m_plugIn : nullptr);
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    KvComPtr<RecordingHartServer> m_server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    BoundParameterStore m_device;
    BoundParameterStore m_muxOwn;
    df::MuxParameters m_mux;
    ServerOptions m_options;
    // The values reappear in the expected calls, mostly as distinct numbers so that a mixed-up
    // argument shows. The baud rate of 19200 is expected only for the multiplexer; the modem's
    // port is opened at 1200 in spite of it.
    df::LaunchParameters m_launch{.userLevel = 9,
                                  .deviceAddress = {0x65, 0xCD, 1, 2, 3},
                                  .gatewayAddress = {0x26, 0x0A, 4, 5, 6},
                                  .muxNode = 1,
                                  .muxSubNode = 2,
                                  .muxLoop = 3,
                                  .muxType = 1,
                                  .pollingAddress = 15,
                                  .comPort = 2,
                                  .baudRate = 19200,
                                  .primaryMaster = 1,
                                  .opcServerName = "OpcSrv",
                                  .devicePath = "Net.Dev",
                                  .hartIpAddress = "127.0.0.1",
                                  .hartIpPort = 5094,
                                  .offlineFileRequested = 0,
                                  .offlineFileName = {}};
    PlugInIdentity m_plugIn{"user", "Orlent PLUG-IN", "Brokmar Quendrabor", "host", "path",
                            kPrmHostKey, "TAG", "ID"};
    std::int16_t m_muxError = 0;
};

// The opening calls shared by every state but the plug-in, which puts its identity call before
// Initialize.
const std::vector<std::string> kServerStart{"SetEventLog(0)", "Initialize()",
                                            "SetDeviceType(202, 1, 1, 1)"};
// The slave time-out is expected twice, and 10000 is its value when the settings file gives none.
// SetMaster(1) carries the launch's primaryMaster.
const std::vector<std::string> kTimings{"SetFDMRsp21Delay(4000)", "SetSlaveTimeOut(10000)",
                                        "SetSlaveTimeOut(10000)", "SetMaster(1)"};

// Strings the shared parts and a state's own calls together in the order given, so that each case
// spells out only what is special to it.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct StateCase {
    const char* name;
    std::int32_t state;
    std::vector<std::string> calls;
    bool offline;
};

// Compares the whole list of calls, so an extra, missing or misplaced call fails as well as a
// wrong argument. The SetParamAddress calls do not appear in these texts; the binding tests look
// at them separately.
TEST_F(HartServerSetupTest, EachStateMakesItsCallsInOrder) {
    // The plug-in row has no timing calls except SetMaster. The gateway row connects twice: first
    // with loop 0 to reach the gateway itself, then with the launch's long address and loop 3. The
    // last two rows expect the same calls, since having no state and working from an offline file
    // both end in offline mode.
    const StateCase cases[] = {
        {"modem", df::ConnModem,
         Join({kServerStart, kTimings,
               {"OpenComPort(2, 1200)", "SetRetryCount(6)", "SetPollingAddress(15)"}}),
         false},
        {"mux", df::ConnMux,
         Join({kServerStart, kTimings,
               {"Mux(1)", "OpenComPort(2, 19200)", "SetDeviceType(93, 0, 0, 0)",
                "SetMuxType(1)", "SetRetryCount(6)"}}),
         false},
        {"PRM plug-in", df::ConnPrmPlugIn,
         {"SetEventLog(0)",
          "InitPlugInPIA(\"user\", \"Orlent PLUG-IN\", \"Brokmar Quendrabor\", \"host\", "
          "\"path\", \"QWJ\", \"TAG\", \"ID\")",
          "Initialize()", "SetDeviceType(202, 1, 1, 1)", "SetMaster(1)", "SetLongAddress(5)",
          "SetPlugInMode()"},
         false},
        {"HART server", df::ConnHartServer,
         Join({kServerStart, kTimings, {"SetHARTServerMode(1)", "ConnectByTag(\"Net.Dev\")"}}),
         false},
        {"gateway", df::ConnWirelessGateway,
         Join({kServerStart,
               {"SetHartIPMode(\"127.0.0.1\", 5094)"},
               kTimings,
               {"SetRetryCount(50)", "StartIPConnection()", "SetMuxAddress(1, 2, 0)",
                "SetDeviceType(0, 0, 0, 0)", "SetWHGatewayAddress(1, 2)", "SetWHCommand(0)",
                "Connect()", "HartCmd(106)", "SetWHCommand(2)", "SetLongAddress(5)",
                "SetAdaPassthrough(0)", "SetMuxAddress(1, 2, 3)", "Connect()"}}),
         false},
        {"no state", df::kNoConnectionState,
         Join({kServerStart, kTimings, {"SetOfflineMode(1)"}}), true},
        {"offline file", df::ConnOffline,
         Join({kServerStart, kTimings, {"SetOfflineMode(1)"}}), true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One server serves all the cases, so the calls of the case before must go first.
        m_server->ClearCalls();
        const ServerStart start = Run(c.state);
        EXPECT_EQ(start.failure, "");
        EXPECT_EQ(start.offline, c.offline);
        EXPECT_EQ(m_server->CallTexts(), c.calls);
    }
}

TEST_F(HartServerSetupTest, TheDeviceBindingsAreThe313InOrderWithTheirWidths) {
    Run(df::ConnModem);
    const auto& bound = m_server->Bindings();
    ASSERT_EQ(bound.size(), 313U);
    struct Expect {
        std::size_t index;
        const char* name;
        std::size_t width;
    };
    // Samples from the start, the middle and the last index, 312. "Tag", "Message" and
    // "Descriptor" are one byte wider than the 8, 32 and 16 characters HART gives them.
    const Expect probes[] = {
        {0, "PollingAddress", 1}, {2, "MfgID", 1},        {10, "DeviceID", 4},
        {12, "Pos", 4},           {22, "Tag", 9},         {23, "Message", 33},
        {24, "Descriptor", 17},   {25, "Date", 3},        {312, "SubCmd", 1},
    };
    for (const Expect& e : probes) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(bound[e.index].name, e.name);
        EXPECT_EQ(bound[e.index].size, e.width);
        EXPECT_EQ(bound[e.index].address, m_device.Address(e.name));
    }
    for (const auto& b : bound) {
        EXPECT_EQ(b.size, m_device.Width(b.name)) << b.name;
    }
}

TEST_F(HartServerSetupTest, TheMuxRecordIsBoundAfterSetMuxType) {
    Run(df::ConnMux);
    const auto& calls = m_server->Calls();
    std::size_t muxType = 0;
    while (calls[muxType].name != "SetMuxType") {
        ++muxType;
    }
    std::vector<std::string> after;
    // Collects only the unbroken run of bindings right behind SetMuxType and stops at the first
    // other call, so a binding made earlier or later is not counted.
    for (std::size_t i = muxType + 1; i < calls.size() && calls[i].name == "SetParamAddress"; ++i) {
        after.push_back(calls[i].args[0]);
    }
    ASSERT_EQ(after.size(), 54U);
    EXPECT_EQ(after[0], "PollingAddress");
    // The record holds "PollingAddress" twice, at 0 and 43, and both entries must lead to the same
    // member of m_mux.
    EXPECT_EQ(after[43], "PollingAddress");
    const auto& bound = m_server->Bindings();
    // The multiplexer's record is bound after the device's variables, so its 54 entries are the
    // last ones in the list.
    const auto first = bound.size() - 54;
    EXPECT_EQ(bound[first].address, &m_mux.PollingAddress);
    EXPECT_EQ(bound[first + 43].address, &m_mux.PollingAddress);
    EXPECT_EQ(bound.back().address, m_mux.Packet.data());
}

struct FailureCase {
    const char* name;
    std::int32_t state;
    const char* method;  // whose queued failure, or "" for a connect error
    const char* text;
};

TEST_F(HartServerSetupTest, EachTransportFailureHasItsText) {
    const FailureCase cases[] = {
        {"OPC server", df::ConnAmsSnapOn, "SetOPCMode", "Could not open OPC Server"},
        {"OPC device", df::ConnAmsSnapOn, "OPCSetDevice", "Could not open JVP2 device"},
        {"PRM", df::ConnPrmPlugIn, "SetPlugInMode", "Could not connect to PRM Server"},
        {"HART server", df::ConnHartServer, "",
         "Could not connect to device through HART server"},
        {"mux", df::ConnMux, "", "Could not connect to mux"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that no queued result or connect error is left over from
        // the one before.
        m_server = KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
        m_muxError = 0;
        if (*c.method != '\0') {
            // S_FALSE counts as success for COM's SUCCEEDED, so a plain check of that kind would
            // miss these failures.
            m_server->QueueResult(c.method, S_FALSE);
        } else {
            // Both ways of connecting are made to fail, and the state decides which one is met:
            // the HART server state connects through the server, the multiplexer through the fake
            // connection.
            m_server->SetConnectError(-5);
            m_muxError = 3;
        }
        EXPECT_EQ(Run(c.state).failure, c.text);
    }
}

// The record ends with the failing call itself: SetDeviceType, the next one in the normal order,
// must not be made. The text is only searched for the method's name.
TEST_F(HartServerSetupTest, AFailedServerCallEndsTheSequenceWithItsText) {
    m_server->QueueResult("Initialize", E_FAIL);
    const ServerStart start = Run(df::ConnModem);
    EXPECT_NE(start.failure.find("Initialize"), std::string::npos) << start.failure;
    EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"SetEventLog(0)", "Initialize()"}));
}

// Expects just the last four calls of the modem sequence. The event log, Initialize, the device
// type and the time-outs belong to the preparation and must not be repeated here.
TEST_F(HartServerSetupTest, TheMasterAndTransportAloneAreOpenedOnAPreparedServer) {
    m_launch.connectionState = df::ConnModem;
    const ServerStart start = OpenMasterTransport(*m_server, m_launch, m_options);
    EXPECT_EQ(start.failure, "");
    EXPECT_FALSE(start.offline);
    EXPECT_EQ(m_server->CallTexts(),
              (std::vector<std::string>{"SetMaster(1)", "OpenComPort(2, 1200)", "SetRetryCount(6)",
                                        "SetPollingAddress(15)"}));
}

// No port may be opened once the master role is refused, so SetMaster is the only call.
TEST_F(HartServerSetupTest, ARefusedMasterEndsTheOpeningWithItsText) {
    m_server->QueueResult("SetMaster", E_FAIL);
    m_launch.connectionState = df::ConnModem;
    const ServerStart start = OpenMasterTransport(*m_server, m_launch, m_options);
    EXPECT_NE(start.failure.find("SetMaster"), std::string::npos) << start.failure;
    EXPECT_EQ(m_server->CallTexts(), (std::vector<std::string>{"SetMaster(1)"}));
}

TEST_F(HartServerSetupTest, TheSlaveTimeOutComesFromTheSettings) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Run reads it.
    std::ofstream(m_options.settingsPath) << "[HART]\nSTO=2500\n";
    Run(df::ConnModem);
    const auto calls = m_server->CallTexts();
    // Indexes 0 to 2 are the three opening calls and 3 is SetFDMRsp21Delay, so both time-out calls
    // stand at 4 and 5.
    EXPECT_EQ(calls[4], "SetSlaveTimeOut(2500)");
    EXPECT_EQ(calls[5], "SetSlaveTimeOut(2500)");
}

// The application, vendor and key are fixed texts that do not come from the launch. The ct text is
// set as well, although no checked member is expected to carry it.
TEST(HartServerSetupPlugInTest, ThePlugInIdentityTakesTheLaunchsTextsUnderTheSuitesNames) {
    df::PrmTexts prm;
    prm.user = "operator";
    prm.hostName = "prm-host";
    prm.devicePath = "Net1.Mux2.Dev3";
    prm.deviceTag = "FV-101";
    prm.deviceId = "00AB12";
    prm.ct = "ignored";
    const PlugInIdentity plugIn = PlugInFor(prm);
    EXPECT_EQ(plugIn.user, "operator");
    EXPECT_EQ(plugIn.application, "Orlent PLUG-IN");
    EXPECT_EQ(plugIn.vendor, "Brokmar Quendrabor");
    EXPECT_EQ(plugIn.host, "prm-host");
    EXPECT_EQ(plugIn.devicePath, "Net1.Mux2.Dev3");
    EXPECT_EQ(plugIn.key, kPrmHostKey);
    EXPECT_EQ(plugIn.tag, "FV-101");
    EXPECT_EQ(plugIn.deviceId, "00AB12");
}

}  // namespace
}  // namespace kv::appkit
