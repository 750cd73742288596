/*
 * Drives one multiplexer connection against a recording server that logs its calls as text, and
 * compares the exact call order, the bound parameters and the reported results. MtlModel hangs
 * answers on the server's connect and command hooks; the connection and the hooks exchange values
 * through the one set of shared parameters, so a test resets that state with Fresh() before each
 * table row. The scan tests run DiscoverDevices over the model and read the progress texts and
 * found entries from a ScanRecorder, or the exception that ended the scan. A test that replaces a
 * hook has to do so after the model is installed.
 */
#include "connections/CMTLMuxConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MuxServerFixture.h"
#include "device/CKvHartDeviceException.h"
#include "helpers/HartNames.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework::test {
namespace {

using Calls = std::vector<std::string>;

// The model returns this status for a node or an instrument that does not answer.
constexpr std::int16_t kMtlTimeout = -3;

// An MTL multiplexer at one node with instruments behind it, answering through the recording
// server as the server's table-driven commands would fill the bound parameters.
struct MtlModel {
    struct Instrument {
        int subNode, loop, polling;
        std::uint32_t deviceId;
        const char* tag;
    };

    int node = 2;
    std::uint8_t manufacturerId = 64;
    std::uint8_t deviceType = 21;
    std::uint8_t protocol = 0;
    // 1 stands for a completed command. With another value the model leaves MuxProtocol unwritten,
    // so a caller has to look at the status before it trusts the parameter.
    std::int32_t protocolStatus = 1;
    std::array<std::uint8_t, 4> subNodes{};  // installed bit map
    std::vector<Instrument> instruments;
    // Polling addresses listed in a loop's status beyond the instruments that answer.
    std::vector<Instrument> listedOnly;
    // A value other than 0 is returned for connects to instruments, even to those in the list;
    // with 0 the list decides.
    std::int16_t instrumentConnectError = 0;
    int loopStatusResponseCode = 0;

    // Looks up the instrument by the address last selected on the server, not by the bound
    // parameters. The result points into the vector and is valid until that vector changes; null
    // means nothing answers at that address.
    const Instrument* At(const RecordingMuxServer& s) const {
        for (const auto& i : instruments) {
            if (i.subNode == s.subNode && i.loop == s.loop && i.polling == s.pollingAddress) {
                return &i;
            }
        }
        return nullptr;
    }

    // The hooks keep references to the model and the server, so both must outlive the calls.
    // Fields are read when a command runs, so changing the model after Install still takes effect,
    // while a second Install overwrites hooks a test has replaced.
    void Install(RecordingMuxServer& s) {
        // One hook serves both targets: while muxCommand is set the node number decides, otherwise
        // the selected instrument address does.
        s.onConnect = [this, &s]() -> RecordingMuxServer::ConnectResult {
            if (s.muxCommand) {
                return s.node == node ? RecordingMuxServer::ConnectResult{0, 0}
                                      : RecordingMuxServer::ConnectResult{kMtlTimeout, 0};
            }
            if (instrumentConnectError != 0 || !At(s)) {
                return {instrumentConnectError != 0 ? instrumentConnectError : kMtlTimeout, 0};
            }
            return {0, 0};
        };
        // For an address without an instrument the bound identity is left as it was, as with a
        // reply that never came.
        s.onHartCmd[0] = [this, &s](CmdCtrlBlock&) {
            auto& p = SharedMuxParameters();
            if (s.muxCommand) {
                p.MfgID = manufacturerId;
                p.DeviceType = deviceType;
                p.DeviceID = 0x000102;
            } else if (const auto* i = At(s)) {
                p.MfgID = 37;
                p.DeviceType = 5;
                p.DeviceID = i->deviceId;
            }
        };
        s.onHartCmd[13] = [this, &s](CmdCtrlBlock& block) {
            auto& p = SharedMuxParameters();
            const char* tag = "MUXTAG";
            if (!s.muxCommand) {
                const auto* i = At(s);
                if (!i) {
                    block.m_Status = kMtlTimeout;
                    return;
                }
                tag = i->tag;
            }
            // Clearing first removes an older, longer text, since strncpy writes no more than its
            // limit and adds no terminator when the text fills it.
            p.Tag = {};
            std::strncpy(p.Tag.data(), tag, MuxParameters::kTagChars);
            p.Descriptor = {};
            std::strncpy(p.Descriptor.data(), "DESCRIPTOR", MuxParameters::kDescriptorChars);
        };
        s.onHartCmd[246] = [this](CmdCtrlBlock& block) {
            block.m_Status = protocolStatus;
            if (protocolStatus == 1) {
                SharedMuxParameters().MuxProtocol = protocol;
            }
        };
        s.onHartCmd[128] = [this](CmdCtrlBlock&) {
            SharedMuxParameters().SubNodesInstalled = subNodes;
        };
        s.onHartCmd[153] = [this](CmdCtrlBlock& block) {
            // The response code travels in the high byte of the reply word: code 32 becomes
            // 0x2000.
            block.m_RspWord = loopStatusResponseCode << 8;
            if (loopStatusResponseCode != 0) {
                return;  // the server leaves the bound values of an error reply alone
            }
            auto& p = SharedMuxParameters();
            p.InstrStatus = {};
            p.NumberInstr = 0;
            // Both lists mark an address as present and raise the count, but At() searches only
            // the first one, so a listedOnly entry looks present and then fails to connect. The
            // match uses the bound SubNode and Loop, because this command goes to the multiplexer
            // with the loop as a parameter.
            for (const auto* list : {&instruments, &listedOnly}) {
                for (const auto& i : *list) {
                    if (i.subNode == p.SubNode && i.loop == p.Loop) {
                        // The polling address is the index into the status list, so a model entry
                        // has to stay within that array.
                        p.InstrStatus[static_cast<std::size_t>(i.polling)] = 1;
                        ++p.NumberInstr;
                    }
                }
            }
        };
    }
};

class CMTLMuxConnectionTest : public MuxServerFixture {
protected:
    CMTLMuxConnection m_mux;
};

TEST_F(CMTLMuxConnectionTest, ConnectDeviceReachesTheMultiplexerThenTheInstrument) {
    // Both results start at 1, so the 0 expected below shows that the call wrote it.
    std::int16_t error = 1;
    std::int16_t status = 1;
    m_mux.ConnectDevice(3, 4, 5, 6, &error, &status);
    EXPECT_EQ(Server().calls, (Calls{"MuxCommand(1)", "SetMuxAddress(3,4,5)", "Connect",
                                     "SetPollingAddress(6)", "MuxCommand(0)", "Connect"}));
    EXPECT_EQ(error, 0);
}

TEST_F(CMTLMuxConnectionTest, ConnectDeviceToASilentNodeReturnsItsErrorAndSendsNothingFurther) {
    // The cast gives -32768; the second value has to come back unchanged next to the error, with
    // its top bit set.
    Server().connectResults = {{kMtlTimeout, static_cast<std::int16_t>(0x8000)}};
    std::int16_t error = 0;
    std::int16_t status = 0;
    m_mux.ConnectDevice(3, 4, 5, 6, &error, &status);
    EXPECT_EQ(Server().calls,
              (Calls{"MuxCommand(1)", "SetMuxAddress(3,4,5)", "Connect", "MuxCommand(0)"}));
    EXPECT_EQ(error, kMtlTimeout);
    EXPECT_EQ(status, static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(Server().muxCommand, 0);  // the command target is on the device side
}

// The error depends on the step that fails. A failed connect returns its own code and skips the
// commands, while a failed command 246 or a protocol other than 0 becomes -10, whatever the
// command's status was (-9 in the second row). Command 129 is sent only once the protocol is
// accepted, and the target goes back to the device side in all four rows.
TEST_F(CMTLMuxConnectionTest, IdentifyMuxChecksTheProtocol) {
    struct Case {
        const char* name;
        std::int32_t protocolStatus;
        std::uint8_t protocol;
        std::int16_t connectError;
        std::int16_t error;
        Calls calls;
    };
    const Calls head{"MuxCommand(1)", "SetMuxAddress(7,1,2)", "Connect"};
    auto with = [&](Calls tail) {
        Calls all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"cornerstone", 1, 0, 0, 0,
         with({"HartCmd(0)", "HartCmd(13)", "HartCmd(246)", "HartCmd(129)", "MuxCommand(0)"})},
        {"246 not implemented", -9, 0, 0, -10,
         with({"HartCmd(0)", "HartCmd(13)", "HartCmd(246)", "MuxCommand(0)"})},
        {"AMS protocol", 1, 1, 0, -10,
         with({"HartCmd(0)", "HartCmd(13)", "HartCmd(246)", "MuxCommand(0)"})},
        {"no answer", 1, 0, kMtlTimeout, kMtlTimeout, with({"MuxCommand(0)"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Params().MuxNode = 7;
        Params().SubNode = 1;
        Params().Loop = 2;
        MtlModel model;
        model.node = 7;
        model.protocol = c.protocol;
        model.protocolStatus = c.protocolStatus;
        model.Install(Server());
        // The model sits at node 7 and would accept this connect, so the timeout of the last row
        // can come only from this scripted result.
        Server().connectResults = {{c.connectError, 0}};
        std::vector<int> showErrors;
        for (const int command : {0, 13}) {
            // The model's hook is copied before it is replaced, so the wrapper can note the
            // show-errors flag and still give the normal answer.
            auto answer = Server().onHartCmd[command];
            Server().onHartCmd[command] = [answer, &showErrors](CmdCtrlBlock& block) {
                showErrors.push_back(block.m_ShowErrors);
                answer(block);
            };
        }
        // No row expects 99, so a result that was not written would fail the comparison.
        std::int16_t error = 99;
        std::int16_t status = 0;
        m_mux.IdentifyMux(&error, &status);
        EXPECT_EQ(Server().calls, c.calls);
        EXPECT_EQ(error, c.error);
        if (c.connectError == 0) {
            EXPECT_EQ(showErrors, (std::vector<int>{0, 1}));  // quiet until the command-0 step
        }
    }
}

// These setters switch the command target to the multiplexer, send their commands and switch back.
// A scan option of 0 sends command 150 alone and puts ScanCmd to 1; another value is stored as the
// scan command and needs command 151 as well.
TEST_F(CMTLMuxConnectionTest, SettersWriteTheirParameterToTheMultiplexer) {
    struct Case {
        const char* name;
        std::function<void(CMTLMuxConnection&)> set;
        Calls commands;
        std::function<bool(const MuxParameters&)> holds;
    };
    const Case cases[] = {
        {"master mode",
         [](auto& m) { m.SetMasterMode(1); },
         {"HartCmd(131)"},
         [](const MuxParameters& p) { return p.MasterMode == 1; }},
        {"retry count",
         [](auto& m) { m.SetRetryCount(4); },
         {"HartCmd(132)"},
         [](const MuxParameters& p) { return p.RetryCount == 4; }},
        {"preamble count",
         [](auto& m) { m.SetPreambleCount(7); },
         {"HartCmd(133)"},
         [](const MuxParameters& p) { return p.PreambleCount == 7; }},
        {"search method",
         [](auto& m) { m.SetSearchMethod(2); },
         {"HartCmd(152)"},
         [](const MuxParameters& p) { return p.SearchMethod == 2; }},
        {"scanning off",
         [](auto& m) { m.SetScanOption(0); },
         {"HartCmd(150)"},
         [](const MuxParameters& p) { return p.ScanOperation == 0 && p.ScanCmd == 1; }},
        {"scanning with command 5",
         [](auto& m) { m.SetScanOption(5); },
         {"HartCmd(150)", "HartCmd(151)"},
         [](const MuxParameters& p) { return p.ScanOperation == 1 && p.ScanCmd == 5; }},
        {"read parameters",
         [](auto& m) { m.ReadMuxParameters(); },
         {"HartCmd(129)"},
         [](const MuxParameters&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Starting from 9 makes the reset to 1 visible when scanning is turned off.
        Params().ScanCmd = 9;
        std::vector<int> showErrors;
        for (int command : {129, 131, 132, 133, 150, 151, 152}) {
            Server().onHartCmd[command] = [&showErrors](CmdCtrlBlock& block) {
                showErrors.push_back(block.m_ShowErrors);
            };
        }
        c.set(m_mux);
        Calls expected{"MuxCommand(1)"};
        expected.insert(expected.end(), c.commands.begin(), c.commands.end());
        expected.push_back("MuxCommand(0)");
        EXPECT_EQ(Server().calls, expected);
        EXPECT_TRUE(c.holds(Params()));
        // all_of is also true for an empty list; the comparison of the calls above is what proves
        // that the commands ran.
        EXPECT_TRUE(std::all_of(showErrors.begin(), showErrors.end(), [](int v) { return v; }));
    }
}

// The Write methods send no MuxCommand, so the caller has to select the target first. They also
// leave ScanCmd alone when scanning is turned off: it stays 9, where SetScanOption(0) makes it 1.
TEST_F(CMTLMuxConnectionTest, RawWritesKeepTheCommandTargetAndDropServerFailures) {
    struct Case {
        const char* name;
        std::function<void(CMTLMuxConnection&)> write;
        Calls calls;
        std::function<bool(const MuxParameters&)> holds;
    };
    const Case cases[] = {
        {"master mode",
         [](auto& m) { m.WriteMasterMode(2); },
         {"HartCmd(131)"},
         [](const MuxParameters& p) { return p.MasterMode == 2; }},
        {"retry count",
         [](auto& m) { m.WriteRetryCount(3); },
         {"HartCmd(132)"},
         [](const MuxParameters& p) { return p.RetryCount == 3; }},
        {"scanning off keeps the scan command",
         [](auto& m) { m.WriteScanOption(0); },
         {"HartCmd(150)"},
         [](const MuxParameters& p) { return p.ScanOperation == 0 && p.ScanCmd == 9; }},
        {"scanning with command 4",
         [](auto& m) { m.WriteScanOption(4); },
         {"HartCmd(150)", "HartCmd(151)"},
         [](const MuxParameters& p) { return p.ScanOperation == 1 && p.ScanCmd == 4; }},
    };
    for (const bool failing : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (failing ? ", server fails" : ""));
            Fresh();
            Params().ScanCmd = 9;
            if (failing) {
                Server().failing = {"HartCmd"};
            }
            EXPECT_NO_THROW(c.write(m_mux));
            // After a failure the rest is not sent: scanning with command 4 stops after command
            // 150 and never reaches 151.
            EXPECT_EQ(Server().calls, failing ? Calls{c.calls.front()} : c.calls);
            // The parameters are checked in the failing round too, so they have to be stored
            // before the first command. For scan command 4 that means ScanCmd is already 4
            // although command 151 was not sent.
            EXPECT_TRUE(c.holds(Params()));
        }
    }
}

TEST_F(CMTLMuxConnectionTest, TheSwitchingSettersPassServerFailuresOn) {
    // The failure that the Write methods swallow has to reach the caller of a Set method.
    Server().failing = {"HartCmd"};
    EXPECT_THROW(m_mux.SetMasterMode(1), KvComError);
}

TEST_F(CMTLMuxConnectionTest, ItAcceptsTheMtlIdentitiesAndAnswersEverySupportsQuestionYes) {
    // Walks all 65536 pairs of manufacturer and type, of which 64/21 and 64/22 are accepted. The
    // fatal assertion stops at the first wrong pair instead of printing thousands of failures.
    for (int manufacturer = 0; manufacturer < 256; ++manufacturer) {
        for (int type = 0; type < 256; ++type) {
            const bool expected = manufacturer == 64 && (type == 21 || type == 22);
            ASSERT_EQ(m_mux.IsExpectedMux(static_cast<std::uint8_t>(manufacturer),
                                          static_cast<std::uint8_t>(type)),
                      expected)
                << manufacturer << "/" << type;
        }
    }
    EXPECT_TRUE(m_mux.SupportsScanAgeTime());
    EXPECT_TRUE(m_mux.SupportsOneDevice());
    EXPECT_TRUE(m_mux.SupportsMultidrop());
    m_mux.ReadPreambleSetting();
    EXPECT_TRUE(Server().calls.empty());
}

// ---- the scan

class MtlScanTest : public CMTLMuxConnectionTest {
protected:
    void Fresh() override {
        CMTLMuxConnectionTest::Fresh();
        m_model = MtlModel{};
        m_recorder.progress.clear();
        m_recorder.found.clear();
        m_recorder.AttachTo(m_mux);
        // Bit n selects node n, so bits 1 to 3 give a silent node before and after the one that
        // answers.
        m_mux.SetNodeMask(0b1110);  // nodes 1 to 3; the multiplexer answers at 2
    }
    // Runs the scan (on the model unless the test installed and changed it) and returns the
    // exception it ended with (code 0 when none).
    CKvHartDeviceException Scan(bool install = true) {
        // Installing again would put the model's hooks back over the ones a test has replaced.
        if (install) {
            m_model.Install(Server());
        }
        try {
            m_mux.DiscoverDevices();
        } catch (const CKvHartDeviceException& e) {
            return e;
        }
        return CKvHartDeviceException(0);
    }
    bool Progressed(const std::string& text) const {
        return std::find(m_recorder.progress.begin(), m_recorder.progress.end(), text) !=
               m_recorder.progress.end();
    }

    MtlModel m_model;
    ScanRecorder m_recorder;
};

TEST_F(MtlScanTest, ReportsTheMultiplexerItsSubNodesAndItsInstruments) {
    // Bit i of the first byte stands for sub-node i, so 0b101 lists 0 and 2 and leaves out 1.
    m_model.subNodes = {0b00000101, 0, 0, 0};  // sub-nodes 0 and 2
    m_model.instruments = {
        {0, 1, 0, 0x0A0B0C, "ALONE"},
        {2, 3, 2, 0x000002, "TWO"},
        {2, 3, 5, 0x000005, "FIVE"},
    };
    // An instrument at polling address 0 has the loop to itself, so the scan must not go on to
    // address 3 although the loop's status lists it.
    m_model.listedOnly = {{0, 1, 3, 0, ""}};  // after the instrument at 0: never polled
    const auto end = Scan();
    EXPECT_EQ(end.GetErrorCode(), 0) << end.GetErrorMessage();

    const std::string mtl = ManufacturerName(64);
    const std::string mtlType = DeviceTypeName(64, 21);
    const std::string maker = ManufacturerName(37);
    const std::string type = DeviceTypeName(37, 5);
    struct Want {
        int kind, subNode, loop, polling;
        std::string tag, manufacturer, deviceType;
        std::uint32_t id;
    };
    // Kind 1 is the multiplexer, 2 a sub-node and 0 an instrument. The order is the walk itself: a
    // sub-node is reported before its instruments, and its loops are finished before the next
    // sub-node starts.
    const std::vector<Want> want = {
        {1, 0, 0, 0, "MUXTAG", mtl, mtlType, 0x000102},
        {2, 0, 0, 0, "", "", "", 0},
        {0, 0, 1, 0, "ALONE", maker, type, 0x0A0B0C},
        {2, 2, 0, 0, "", "", "", 0},
        {0, 2, 3, 2, "TWO", maker, type, 2},
        {0, 2, 3, 5, "FIVE", maker, type, 5},
    };
    ASSERT_EQ(m_recorder.found.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& f = m_recorder.found[i];
        EXPECT_EQ(f.kind, want[i].kind);
        EXPECT_EQ(f.node, 2);
        EXPECT_EQ(f.subNode, want[i].subNode);
        EXPECT_EQ(f.loop, want[i].loop);
        EXPECT_EQ(f.pollingAddress, want[i].polling);
        EXPECT_EQ(f.tag, want[i].tag);
        EXPECT_EQ(f.descriptor, want[i].kind == 2 ? "" : "DESCRIPTOR");
        EXPECT_EQ(f.manufacturer, want[i].manufacturer);
        EXPECT_EQ(f.deviceType, want[i].deviceType);
        EXPECT_EQ(f.deviceId, want[i].id);
    }
    // Three instruments were reported and the result is still 1, so it tells that something was
    // found and is not a count.
    EXPECT_EQ(m_mux.GetDeviceFound(), 1);
    EXPECT_EQ(m_recorder.progress.front(), "Node=1 0 0 0");
    // The four numbers are node, sub-node, loop and polling address, so this text belongs to the
    // last instrument, "FIVE".
    EXPECT_TRUE(Progressed("Node=2 2 3 5"));
    EXPECT_TRUE(Progressed("Node=3 0 0 0"));
    EXPECT_FALSE(Progressed("Node=2 0 1 1"));  // the instrument at 0 ended its loop
    EXPECT_TRUE(Server().CallsStartingWith("SetPollingAddress(3)").empty());
    EXPECT_TRUE(Server().CallsStartingWith("SetMuxAddress(2,1,").empty());  // not installed
}

TEST_F(MtlScanTest, AMultiplexerWithoutSubNodesIsScannedAsSubNodeZero) {
    // The bit map stays all zero here, which must not be taken as nothing to scan.
    m_model.instruments = {{0, 4, 1, 1, "ONE"}};
    Scan();
    ASSERT_EQ(m_recorder.found.size(), 3u);
    EXPECT_EQ(m_recorder.found[1].kind, 2);
    EXPECT_EQ(m_recorder.found[1].subNode, 0);
    EXPECT_EQ(m_recorder.found[2].loop, 4);
    for (const auto& call : Server().CallsStartingWith("SetMuxAddress(2,")) {
        EXPECT_EQ(call.rfind("SetMuxAddress(2,0,", 0), 0u) << call;
    }
}

TEST_F(MtlScanTest, WithoutAnInstrumentAtZeroTheWalkGoesOnToAddressFifteen) {
    // Addresses 2 to 14 are not listed, and the gap must not end the walk before 15.
    m_model.instruments = {{0, 0, 1, 1, "ONE"}, {0, 0, 15, 15, "LAST"}};
    Scan();
    ASSERT_EQ(m_recorder.found.size(), 4u);
    EXPECT_EQ(m_recorder.found[3].pollingAddress, 15);
    EXPECT_EQ(m_recorder.found[3].tag, "LAST");
}

// The identity is judged before the protocol is asked for, so command 246 must not appear among
// the calls.
TEST_F(MtlScanTest, AMultiplexerOfAnotherFamilyEndsTheScanWithCode1) {
    m_model.manufacturerId = 93;
    m_model.deviceType = 230;
    const auto end = Scan();
    EXPECT_EQ(end.GetErrorCode(), 1);
    EXPECT_EQ(end.GetErrorMessage(),
              "Expected MTL MUX, MfgID=64. typeID 21.; found Mfg= 93, Type=230");
    EXPECT_EQ(end.GetManufacturerIdFound(), 93);
    EXPECT_EQ(end.GetDeviceTypeFound(), 230);
    EXPECT_TRUE(Server().CallsStartingWith("HartCmd(246)").empty());
}

TEST_F(MtlScanTest, AnotherProtocolEndsTheScanWithCode5) {
    struct Case {
        const char* name;
        std::int32_t status;
        std::uint8_t protocol;
    };
    for (const auto& c : {Case{"not implemented", -9, 0}, Case{"AMS", 1, 1}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        m_model.protocolStatus = c.status;
        m_model.protocol = c.protocol;
        const auto end = Scan();
        EXPECT_EQ(end.GetErrorCode(), 5);
        EXPECT_EQ(end.GetErrorMessage(), "Expected the Cornerstone Protocol.");
        EXPECT_EQ(end.GetManufacturerIdFound(), 64);
        EXPECT_EQ(end.GetDeviceTypeFound(), 21);
        EXPECT_TRUE(m_recorder.found.empty());
    }
}

TEST_F(MtlScanTest, ABusyLoopStatusEndsTheScanWithCode2) {
    struct Case {
        int responseCode;
        std::int32_t status;
    };
    // Bit 5 of the response code, or the server's own "Mux Busy" status.
    for (const auto& c : {Case{32, 1}, Case{33, 1}, Case{0x60, 1}, Case{0, -8}}) {
        SCOPED_TRACE(c.responseCode);
        SCOPED_TRACE(c.status);
        Fresh();
        m_model.instruments = {{0, 0, 1, 1, "ONE"}};
        m_model.loopStatusResponseCode = c.responseCode;
        m_model.Install(Server());
        if (c.status != 1) {
            // This status has to win although the response code is 0. The hook is replaced after
            // Install, which is why the scan below runs without installing again.
            Server().onHartCmd[153] = [&c](CmdCtrlBlock& block) { block.m_Status = c.status; };
        }
        const auto end = Scan(false);
        EXPECT_EQ(end.GetErrorCode(), 2);
        EXPECT_EQ(end.GetErrorMessage(), "Node=2 0 0 0");
        EXPECT_EQ(end.GetManufacturerIdFound(), 0);
    }
}

TEST_F(MtlScanTest, ALoopWhoseStatusFailedIsSkippedInsteadOfWalkingTheLastList) {
    m_model.instruments = {{0, 0, 1, 1, "ONE"}};
    m_model.Install(Server());
    // Loop 0 answers; every later loop answers with an error code (without the busy bit), so
    // the bound list still holds loop 0's instrument.
    auto answer = Server().onHartCmd[153];
    Server().onHartCmd[153] = [answer](CmdCtrlBlock& block) {
        if (SharedMuxParameters().Loop == 0) {
            answer(block);
        } else {
            // 5 is binary 101, so bit 5, which would mean busy and end the scan, is clear.
            block.m_RspWord = 5 << 8;
        }
    };
    m_mux.DiscoverDevices();
    EXPECT_EQ(m_recorder.found.size(), 3u);  // the multiplexer, sub-node 0, one instrument
    // The single call belongs to loop 0. Walking the old list again would add one call for each
    // later loop.
    EXPECT_EQ(Server().CallsStartingWith("SetPollingAddress").size(), 1u);
}

TEST_F(MtlScanTest, AnInstrumentThatCannotBeReachedEndsTheScanByItsConnectError) {
    struct Case {
        std::int16_t connectError;
        int code;
    };
    // -7 gives code 3 and -8 gives code 2, while other errors such as -3 and -12 give 4. The
    // message carries the address that was being tried, here loop 1 and polling address 4.
    for (const auto& c : {Case{-7, 3}, Case{-8, 2}, Case{-3, 4}, Case{-12, 4}}) {
        SCOPED_TRACE(c.connectError);
        Fresh();
        m_model.instruments = {{0, 1, 4, 1, "ONE"}};
        m_model.instrumentConnectError = c.connectError;
        const auto end = Scan();
        EXPECT_EQ(end.GetErrorCode(), c.code);
        EXPECT_EQ(end.GetErrorMessage(), "Node=2 0 1 4");
    }
}

TEST_F(MtlScanTest, AnInstrumentWithoutTagReplyEndsItsLoopUnreported) {
    m_model.instruments = {{0, 1, 2, 1, "ONE"}, {0, 1, 3, 1, "TWO"}};
    m_model.Install(Server());
    auto answer = Server().onHartCmd[13];
    Server().onHartCmd[13] = [answer, this](CmdCtrlBlock& block) {
        answer(block);
        // The connect to address 2 succeeds and only the tag command fails. Unlike a connect error
        // this does not end the scan: address 3 of the same loop is skipped and no exception
        // comes.
        if (!Server().muxCommand && Server().pollingAddress == 2) {
            block.m_Status = -3;
        }
    };
    m_mux.DiscoverDevices();
    EXPECT_EQ(m_recorder.found.size(), 2u);  // the multiplexer and sub-node 0
    EXPECT_TRUE(Server().CallsStartingWith("SetPollingAddress(3)").empty());
    // The flag is set although no instrument was reported, so reaching one is enough.
    EXPECT_EQ(m_mux.GetDeviceFound(), 1);
}

TEST_F(MtlScanTest, NoSelectedNodeMeansNoCommandAndNoText) {
    m_mux.SetNodeMask(0);
    Scan();
    EXPECT_TRUE(Server().calls.empty());
    EXPECT_TRUE(m_recorder.progress.empty());
}

TEST_F(MtlScanTest, AStopBeforeTheScanShowsTheFirstNodeAndSendsNothing) {
    // The scan must not clear a stop request that was set before it began.
    m_mux.SetStopRequest(1);
    Scan();
    EXPECT_TRUE(Server().calls.empty());
    EXPECT_EQ(m_recorder.progress, (std::vector<std::string>{"Node=1 0 0 0"}));
}

TEST_F(MtlScanTest, AStopInsideALoopEndsWithOneTextPerLevelAndNoFurtherCommand) {
    m_model.instruments = {{0, 1, 4, 1, "ONE"}};
    m_model.Install(Server());
    auto answer = Server().onHartCmd[153];
    Server().onHartCmd[153] = [answer, this](CmdCtrlBlock& block) {
        answer(block);
        // The stop is raised while the status of loop 1 is being answered, after address 4 was
        // listed and before it is polled.
        if (SharedMuxParameters().Loop == 1) {
            m_mux.SetStopRequest(1);
        }
    };
    m_mux.DiscoverDevices();
    // The loop's own text comes before its status; after the stop one text per level follows.
    const auto& progress = m_recorder.progress;
    // Has to be fatal, because with fewer entries size() - 5 would wrap around and the index below
    // would lie outside the vector.
    ASSERT_GE(progress.size(), 5u);
    EXPECT_EQ(progress[progress.size() - 5], "Node=2 0 1 0");
    // Trace of the unwinding: the first polling address of loop 1, then the next loop 2, the next
    // sub-node 1 and the next node 3. At each level the text is shown before the stop is noticed,
    // and the level then ends.
    EXPECT_EQ(
        std::vector<std::string>(progress.end() - 4, progress.end()),
        (std::vector<std::string>{"Node=2 0 1 0", "Node=2 0 2 0", "Node=2 1 0 0", "Node=3 0 0 0"}));
    const auto& calls = Server().calls;
    const auto last153 = std::find(calls.rbegin(), calls.rend(), "HartCmd(153)");
    // Walks backwards from the last call to the last status request, so it covers exactly what was
    // sent after the stop. Address and target switches are allowed there; commands and connects
    // are not.
    for (auto it = calls.rbegin(); it != last153; ++it) {
        EXPECT_EQ(it->rfind("HartCmd", 0), std::string::npos) << *it;
        EXPECT_NE(*it, "Connect");
    }
}

}  // namespace
}  // namespace kv::devframework::test
