/*
 * Checks how the HART line is started, opened and applied again by comparing the calls that a
 * recording server receives. StartHartServer initializes the server and binds names to variables
 * in two parameter blocks; OpenHartLine then opens what the settings ask for and asks the user
 * when the port stays shut; ReapplyHartLine puts changed settings on the line. The order of the
 * calls is part of the contract, so whole call lists are compared. Server results and box answers
 * are queued before the call under test, which uses them up in order.
 */
#include "core/HartLine.h"

#include <gtest/gtest.h>

#include "RecordingHartServer.h"
#include "ScratchFolders.h"
#include "connections/MuxParameters.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"

namespace kv::launcher {
namespace {

using test::RecordingHartServer;
using test::ScratchFolders;
using Texts = std::vector<std::string>;

// An arbitrary window handle that is easy to find again in SetMessageWindow(77, 77) and as the
// owner of the boxes.
constexpr std::uintptr_t kWindow = 77;

// Holds all that one test needs, so that no calls, boxes or settings carry over from one test to
// the next. The fixture keeps its own pointer to the server, and the recorded calls can still be
// read when the code under test has dropped its pointer.
struct Fixture {
    ScratchFolders folders;
    kv::platform::ScriptedNotifier notifier;
    KvComPtr<RecordingHartServer> server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer);
    LauncherSettings settings;
    LauncherParameters own;
    kv::devframework::MuxParameters shared;

    // Port 1 is what the tests expect in OpenComPort unless they set another one.
    Fixture() {
        settings.settingsPath = folders.Settings();
        settings.productTitle = "Orlent ";
        settings.comPort = 1;
    }
    // Hands out a pointer to the fixture's own server, not a new one, so the calls land where the
    // test looks. The lambda holds this, so the fixture must outlive the factory.
    HartServerFactory Factory() {
        return [this] { return KvComPtr<IKVHartIO>(server.Get()); };
    }
};

// The bindings tie the server to raw addresses and sizes, so a wrong entry would let it write into
// the wrong variable. The front, the back and the count of 69 fix the list; the name
// PollingAddress stands in it twice, at 0 and 43, and both must point to the same variable.
TEST(HartLineTest, StartBindsEveryNameInOrderWithItsSize) {
    Fixture f;
    const KvComPtr<IKVHartIO> started = StartHartServer(f.Factory(), f.own, f.shared);
    EXPECT_EQ(started.Get(), f.server.Get());
    EXPECT_EQ(f.server->CallTexts(), (Texts{"Initialize()", "SetDeviceType(0, 0, 0, 0)"}));
    const auto& bindings = f.server->Bindings();
    ASSERT_EQ(bindings.size(), 69u);
    EXPECT_EQ(bindings.front().name, "PollingAddress");
    EXPECT_EQ(bindings[43].name, "PollingAddress");
    EXPECT_EQ(bindings[43].address, bindings[0].address);
    EXPECT_EQ(bindings.back().name, "LongTag");
    struct Want {
        const char* name;
        const void* address;
        std::size_t size;
    };
    // The address shows which block owns a variable, f.shared or f.own. The sizes of the texts
    // include the ending zero: 9 for a tag of 8 characters, 17 for a descriptor of 16.
    const Want wants[] = {
        {"Packet", f.shared.Packet.data(), 256},
        {"Tag", f.shared.Tag.data(), 9},
        {"Descriptor", f.shared.Descriptor.data(), 17},
        {"Message", f.own.Message.data(), 33},
        {"LongTag", f.own.LongTag.data(), 33},
        {"DeviceID", &f.shared.DeviceID, 4},
        {"SubNode", &f.shared.SubNode, 1},
        {"InstrStatus", f.shared.InstrStatus.data(), 16},
        {"DataArray", f.own.DataArray.data(), 32},
        {"uManufID", &f.own.uManufID, 2},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        // Takes the first binding with the name, which is enough here because the one name known
        // to repeat is checked above.
        const auto it = std::find_if(bindings.begin(), bindings.end(),
                                     [&](const auto& b) { return b.name == w.name; });
        ASSERT_NE(it, bindings.end());
        EXPECT_EQ(it->address, w.address);
        EXPECT_EQ(it->size, w.size);
    }
}

// A factory that returns an empty pointer must end in an exception with E_POINTER and not in a
// call through null. The try block is there because the error code is checked as well as the type.
TEST(HartLineTest, NoServerObjectIsAPointerError) {
    Fixture f;
    try {
        (void)StartHartServer([] { return KvComPtr<IKVHartIO>(); }, f.own, f.shared);
        FAIL() << "no error";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST(HartLineTest, FailedBindingThrows) {
    Fixture f;
    // A failing Initialize must throw, so the caller never gets a server that is only half
    // started.
    f.server->QueueResult("Initialize", E_FAIL);
    EXPECT_THROW((void)StartHartServer(f.Factory(), f.own, f.shared), KvComError);
}

// The window and the retry count are set before the port opens, and the master comes last. A modem
// opens at 1200, and lineMode is set by the call itself. The options dialog is empty here because
// a port that opens never needs it.
TEST(HartLineTest, ModemOrder) {
    Fixture f;
    f.settings.comPort = 3;
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, {}), LineOutcome::Opened);
    EXPECT_EQ(f.server->CallTexts(), (Texts{"SetMessageWindow(77, 77)", "SetRetryCount(5)",
                                            "OpenComPort(3, 1200)", "SetMaster(0)"}));
    EXPECT_EQ(f.settings.lineMode, LineMode::Modem);
    EXPECT_TRUE(f.notifier.Boxes().empty());
}

// On a multiplexer the port opens at the speed in the settings, then the multiplexer is switched
// on and its type chosen. Type 2 selects device type 93, while types 0 and 6 in other tests select
// 0. The flag primaryMaster turns the last call into SetMaster(1).
TEST(HartLineTest, MultiplexerOrder) {
    Fixture f;
    f.settings.muxOn = true;
    f.settings.muxType = 2;
    f.settings.muxBaud = 19200;
    f.settings.primaryMaster = true;
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, {}), LineOutcome::Opened);
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetMessageWindow(77, 77)", "SetRetryCount(5)", "OpenComPort(1, 19200)",
                     "Mux(1)", "SetMuxType(2)", "SetDeviceType(93, 0, 0, 0)", "SetMaster(1)"}));
    EXPECT_EQ(f.settings.lineMode, LineMode::Multiplexer);
}

// S_FALSE is a success code in COM, so it does not throw; it means here that the port did not
// open. The three multiplexer calls are still made before the question to the user, and
// CloseComPort follows them. 9600 is the speed used when the settings name no other.
TEST(HartLineTest, MultiplexerSelectsItsTableEvenWhenThePortStaysShut) {
    Fixture f;
    f.settings.muxOn = true;
    f.settings.muxType = 0;
    f.server->QueueResult("OpenComPort", S_FALSE);
    f.notifier.QueueAnswer(IDNO);
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, {}), LineOutcome::Offline);
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetMessageWindow(77, 77)", "SetRetryCount(5)", "OpenComPort(1, 9600)",
                     "Mux(1)", "SetMuxType(0)", "SetDeviceType(0, 0, 0, 0)", "CloseComPort()",
                     "SetOfflineMode(1)", "SetMaster(0)"}));
}

// The window, the retry count and the master are still set, but no port is opened. lineMode starts
// as Offline so that a change to another mode would show.
TEST(HartLineTest, HartServerModeOpensNothing) {
    Fixture f;
    f.settings.hartServerMode = true;
    f.settings.lineMode = LineMode::Offline;
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, {}), LineOutcome::Opened);
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetMessageWindow(77, 77)", "SetRetryCount(5)", "SetMaster(0)"}));
    EXPECT_EQ(f.settings.lineMode, LineMode::Offline);  // left as it was
    EXPECT_TRUE(f.notifier.Boxes().empty());
}

TEST(HartLineTest, PortFailureBoxAndItsAnswers) {
    // One answer to the failure box and what must follow from it: the outcome, the later calls to
    // the server and the boxes after the first.
    struct Case {
        const char* name;
        int answer;
        std::optional<bool> optionsOk;  // nothing: the options dialog must not run
        LineOutcome outcome;
        Texts after;  // calls after the failed open and its CloseComPort
        std::vector<std::string> laterBoxes;
    };
    // Cancel leaves at once, without even SetMaster. No goes offline. Yes runs the options dialog:
    // if that is cancelled, the line goes offline with one more box; if it is accepted, the port
    // is closed again, opened with the new settings and taken out of offline mode.
    const Case cases[] = {
        {"cancel_exits", IDCANCEL, std::nullopt, LineOutcome::Exit, {}, {}},
        {"no_goes_offline",
         IDNO,
         std::nullopt,
         LineOutcome::Offline,
         {"SetOfflineMode(1)", "SetMaster(0)"},
         {}},
        {"yes_then_cancelled_options",
         IDYES,
         false,
         LineOutcome::Offline,
         {"SetOfflineMode(1)", "SetMaster(0)"},
         {"sAP120"}},
        {"yes_then_new_port",
         IDYES,
         true,
         LineOutcome::Opened,
         {"CloseComPort()", "OpenComPort(4, 1200)", "SetOfflineMode(0)", "SetMaster(0)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string missing = (f.folders.Root() / "no-modem").string();
        // Maps port 1 to a path that does not exist. The failure itself comes from the queued
        // S_FALSE; the mapping is what gives the box its path and the reason "No such file or
        // directory".
        ASSERT_TRUE(f.folders.MapPort(1, missing));
        f.server->QueueResult("OpenComPort", S_FALSE);
        f.notifier.QueueAnswer(c.answer);
        int optionsRuns = 0;
        // The dialog changes the port even in the cancelled case. The expected calls there hold no
        // OpenComPort(4, ...), which shows that a cancelled dialog leads to no second try.
        const RunOptionsDialog options = [&] {
            ++optionsRuns;
            f.settings.comPort = 4;
            // The false stands in for cases where the dialog must not run at all; the run counter
            // below catches it if it does.
            return c.optionsOk.value_or(false);
        };
        EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, options), c.outcome);
        EXPECT_EQ(optionsRuns, c.optionsOk ? 1 : 0);
        Texts want{"SetMessageWindow(77, 77)", "SetRetryCount(5)", "OpenComPort(1, 1200)",
                   "CloseComPort()"};
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(f.server->CallTexts(), want);
        const auto boxes = f.notifier.Boxes();
        ASSERT_EQ(boxes.size(), 1 + c.laterBoxes.size());
        // The box names the port, its device and why it did not open.
        EXPECT_EQ(boxes[0].text,
                  "COM1 (" + missing + "): No such file or directory.\r\n\r\n" + kPortFailureText);
        EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL | MB_ICONINFORMATION);
        EXPECT_EQ(boxes[0].owner, kWindow);
        for (std::size_t i = 0; i < c.laterBoxes.size(); ++i) {
            EXPECT_EQ(boxes[i + 1].text, c.laterBoxes[i]);  // no text library loaded here
        }
        // Checked both ways: going offline sets the mode, and leaving or opening must not end in
        // it.
        EXPECT_EQ(f.settings.lineMode == LineMode::Offline, c.outcome == LineOutcome::Offline);
    }
}

// A second failure after accepted options leads back to the same question and not to a silent end.
// Yes and Cancel are used up in that order, one for each of the two boxes.
TEST(HartLineTest, NewSettingsThatStillFailAskAgain) {
    Fixture f;
    f.server->QueueResult("OpenComPort", S_FALSE);
    f.server->QueueResult("OpenComPort", S_FALSE);
    f.notifier.QueueAnswer(IDYES);
    f.notifier.QueueAnswer(IDCANCEL);
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, [] { return true; }), LineOutcome::Exit);
    EXPECT_EQ(f.notifier.Boxes().size(), 2u);
}

// The options change the kind of line and not just the port. Type 6 needs no serial port, so after
// the first failure there is no second OpenComPort: the gateway is selected by its type, and
// offline mode is switched off.
TEST(HartLineTest, GatewayChosenAfterTheFailureIsSelectedNotOpened) {
    Fixture f;
    f.server->QueueResult("OpenComPort", S_FALSE);
    f.notifier.QueueAnswer(IDYES);
    const RunOptionsDialog options = [&] {
        f.settings.muxOn = true;
        f.settings.muxType = 6;
        return true;
    };
    EXPECT_EQ(OpenHartLine(*f.server, f.settings, kWindow, options), LineOutcome::Opened);
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetMessageWindow(77, 77)", "SetRetryCount(5)", "OpenComPort(1, 1200)",
                     "CloseComPort()", "Mux(1)", "SetMuxType(6)", "SetDeviceType(0, 0, 0, 0)",
                     "SetOfflineMode(0)", "SetMaster(0)"}));
    EXPECT_EQ(f.settings.lineMode, LineMode::Multiplexer);
}

// Notes the connection calls as short words in order, in the way the recording server notes its
// own.
class RecordingConnections final : public LineConnections {
public:
    void CreateMuxConnection(int muxType) override {
        calls.push_back("mux " + std::to_string(muxType));
    }
    void CreateHartServerConnection() override { calls.push_back("server"); }
    void ReleaseConnection() override { calls.push_back("release"); }
    std::vector<std::string> calls;
};

// ReapplyHartLine is called without an earlier OpenHartLine, so the lists hold its own calls
// alone. A modem reopens the port and releases the connection, a multiplexer reopens it and
// creates one. A gateway opens no port and leaves the connection alone, and HART server mode makes
// no server call and only creates its connection.
TEST(HartLineTest, ReapplyByLineKind) {
    struct Case {
        const char* name;
        bool mux;
        int muxType;
        bool hartServer;
        Texts calls;
        std::vector<std::string> connections;
    };
    const Case cases[] = {
        {"modem",
         false,
         0,
         false,
         {"CloseComPort()", "OpenComPort(2, 1200)", "SetOfflineMode(0)"},
         {"release"}},
        {"mux",
         true,
         1,
         false,
         {"CloseComPort()", "OpenComPort(2, 9600)", "SetOfflineMode(0)"},
         {"mux 1"}},
        {"gateway",
         true,
         6,
         false,
         {"Mux(1)", "SetMuxType(6)", "SetDeviceType(0, 0, 0, 0)", "SetOfflineMode(0)"},
         {}},
        {"hart_server", false, 0, true, {}, {"server"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.settings.comPort = 2;
        f.settings.muxOn = c.mux;
        f.settings.muxType = static_cast<std::uint8_t>(c.muxType);
        f.settings.hartServerMode = c.hartServer;
        RecordingConnections connections;
        EXPECT_TRUE(ReapplyHartLine(*f.server, f.settings, &connections));
        EXPECT_EQ(f.server->CallTexts(), c.calls);
        EXPECT_EQ(connections.calls, c.connections);
    }
}

// A real error code throws, unlike the S_FALSE of a port that stays shut, which leads to the box.
TEST(HartLineTest, FailedServerCallThrows) {
    Fixture f;
    f.server->QueueResult("SetRetryCount", E_INVALIDARG);
    EXPECT_THROW(OpenHartLine(*f.server, f.settings, kWindow, {}), KvComError);
}

}  // namespace
}  // namespace kv::launcher
