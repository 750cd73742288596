#include "datafile/PallasDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"

namespace kv::pallas {
namespace pallas_data_files_test {

using test::WireRequest;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class PallasDataFilesTest : public test::PallasLineTest {
protected:
    // Hooks whose file dialogs answer `path` (empty: cancel) and whose waits and retry counts
    // are recorded instead of slept and sent.
    DataFileHooks Hooks(const std::string& path) {
        DataFileHooks hooks;
        hooks.chooser = [this, path](const kv::appkit::FileChoice&) -> std::optional<std::string> {
            ++m_dialogs;
            return path.empty() ? std::nullopt : std::optional<std::string>(path);
        };
        hooks.wait = [this](std::chrono::milliseconds time) { m_waits.push_back(time); };
        hooks.setRetryCount = [this](int count) {
            m_retryCounts.push_back(count);
            ASSERT_EQ(m_server->SetRetryCount(count), S_OK);
        };
        hooks.writeBurstSettings = [this] { ++m_burstWrites; };
        hooks.busyLamp = [this](bool busy) { m_frame.push_back(busy ? "busy" : "idle"); };
        hooks.stopRefresh = [this] { m_frame.push_back("stop"); };
        hooks.startRefresh = [this] { m_frame.push_back("start"); };
        hooks.refreshPages = [this] { m_frame.push_back("refresh"); };
        return hooks;
    }

    // The values a device data file of the adapter brings for the restore's text requests (the
    // numbers keep what the connect read or zero).
    static void LoadRestoreTexts() {
        SetVariable("longTag", "PALLAS LONG TAG");
        SetVariable("Tag", "PV-101");
        SetVariable("Descriptor", "ADAPTER");
        SetVariable("Message", "RESTORED");
        SetVariable("Date", "05/01/2009");
    }

    int m_dialogs = 0;
    int m_burstWrites = 0;
    std::vector<std::chrono::milliseconds> m_waits;
    std::vector<int> m_retryCounts;
    std::vector<std::string> m_frame;
};

TEST_F(PallasDataFilesTest, SaveThenLoadGivesTheSameVariables) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    ASSERT_TRUE(CHartDevice::GetInstance(true)->SendHartCmd(13));
    const std::string tag = VariableText("Tag");
    ASSERT_FALSE(tag.empty());
    const std::string path = PathOf("adapter.dp2");
    ClearWire();

    EXPECT_EQ(SavePallasData(Hooks(path)), 1);

    EXPECT_EQ(WireByData(), (std::vector<WireRequest>{{48, -1}}));
    const std::string text = ReadWhole(path);
    EXPECT_EQ(text.rfind("[TYPE]\r\nDevice=TMR1.0\r\n", 0), 0U) << text;
    EXPECT_NE(text.find("\r\n[DATA]\r\n"), std::string::npos);
    EXPECT_EQ(kv::platform::GetPrivateProfileInt("TYPE", "TXRev", -1, path),
              kv::devframework::FindDeviceVariable("TxRev", true)->Value(std::uint8_t{}));
    EXPECT_EQ(text.find("user_password"), std::string::npos);
    EXPECT_EQ(text.find("join_key_1"), std::string::npos);
    const std::uint8_t savedStatus =
        kv::devframework::FindDeviceVariable("DeviceStatus", true)->Value(std::uint8_t{});

    SetVariable("Tag", "CHANGED");
    const std::uint8_t other = savedStatus ^ 0x40;
    kv::devframework::FindDeviceVariable("DeviceStatus", true)->SetValue(&other, 1);
    EXPECT_EQ(LoadPallasData(false, Hooks(path)), 1);

    EXPECT_EQ(VariableText("Tag"), tag);
    EXPECT_EQ(PallasOwnState().dataFileDeviceStatus, savedStatus);
    EXPECT_TRUE(BoxTexts().empty()) << "same device: no revision warning";
}

// The revision warning only when the file's revisions differ from the device's, never offline.
struct RevisionCase {
    const char* name;
    int hwDelta;
    int txDelta;
    bool offline;
    bool warned;
};

class PallasRevisionTest : public PallasDataFilesTest,
                           public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(PallasRevisionTest, WarnsOnlyWhenARevisionDiffers) {
    const RevisionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}, c.offline));
    const int hw = kv::devframework::FindDeviceVariable("HWRev", true)->Value(std::uint8_t{});
    const int tx = kv::devframework::FindDeviceVariable("TxRev", true)->Value(std::uint8_t{});
    const std::string path = PathOf("revisions.dp2");
    WriteWhole(path, "[TYPE]\r\nHWRev=" + std::to_string(hw + c.hwDelta) +
                         "\r\nTXRev=" + std::to_string(tx + c.txDelta) +
                         "\r\n[DATA]\r\nDeviceStatus = 3\r\n");

    EXPECT_EQ(LoadPallasData(false, Hooks(path)), 1);

    const std::vector<std::string> want =
        c.warned ? std::vector<std::string>{std::string(kv::rc::ProgramText("sAP10"))}
                 : std::vector<std::string>{};
    EXPECT_EQ(BoxTexts(), want);
    EXPECT_EQ(PallasOwnState().dataFileDeviceStatus, 3);
}

const RevisionCase kRevisionCases[] = {
    {"Same", 0, 0, false, false},
    {"Hardware", 1, 0, false, true},
    {"Transmitter", 0, 1, false, true},
    {"OfflineNeverWarns", 1, 1, true, false},
};

INSTANTIATE_TEST_SUITE_P(Revisions, PallasRevisionTest, ::testing::ValuesIn(kRevisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasDataFilesTest, FailuresAreToldWithTheirTextsAndCancelDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}, true));
    const std::string bad = PathOf("bad.dp2");
    WriteWhole(bad, "[DATA]\r\nTag = BEFORE\r\nNoSuchVariable = 1\r\n");

    EXPECT_EQ(LoadPallasData(false, Hooks(bad)), 0);
    EXPECT_EQ(VariableText("Tag"), "BEFORE") << "the lines before it stay applied";
    EXPECT_EQ(SavePallasData(Hooks(PathOf("no/such/folder/file.dp2"))), 0);
    EXPECT_EQ(LoadPallasData(false, Hooks("")), 0);
    EXPECT_EQ(SavePallasData(Hooks("")), 0);

    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], "Failure during load variables:\nCould not find variable \"NoSuchVariable\"");
    EXPECT_EQ(boxes[1].rfind("Failure during save glmx data:\nCould not open the file ", 0), 0U)
        << boxes[1];
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(PallasDataFilesTest, TheOfflineStartLoadsTheFileOfTheCommandLineWithoutADialog) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}, true));
    const std::string path = PathOf("start.dp2");
    WriteWhole(path, "MfgID = 224\r\nDeviceStatus = 9\r\n");
    Shell().launch.offlineFileName = path;

    EXPECT_EQ(LoadPallasData(true, Hooks("")), 1);
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_EQ(kv::devframework::FindDeviceVariable("MfgID", true)->Value(std::uint8_t{}), 224);
    EXPECT_EQ(PallasOwnState().dataFileDeviceStatus, 9);

    Shell().launch.offlineFileName.clear();
    EXPECT_EQ(LoadPallasData(true, Hooks("")), 0) << "no start file: the dialog, cancelled";
    EXPECT_EQ(m_dialogs, 1);
}

// The restore's commands before its event writes; 143 first when the file leaves the adapter
// open (the writes after it need that).
std::vector<WireRequest> RestoreWire(bool writeProtected) {
    std::vector<WireRequest> wire;
    if (!writeProtected) {
        wire.push_back({143, -1});
    }
    for (const int c : {22, 18, 17, 19}) {
        wire.push_back({c, -1});
    }
    wire.push_back({31, 513});
    for (const int c : {53, 129, 147}) {
        wire.push_back({c, -1});
    }
    for (const int s : {773, 771, 797}) {
        wire.push_back({31, s});
    }
    for (const int c : {160, 6, 87, 88, 135, 34, 35, 44, 47, 171, 177, 177, 177, 177, 177, 177,
                        177, 177, 145}) {
        wire.push_back({c, -1});
    }
    return wire;
}

class PallasRestoreTest : public PallasDataFilesTest,
                          public ::testing::WithParamInterface<bool> {};

TEST_P(PallasRestoreTest, SendsThePartsInOrderWithWriteProtectionFirstOrLast) {
    const bool writeProtected = GetParam();
    kv::hartsim::PallasOptions options;
    options.events = 2;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    LoadRestoreTexts();
    SetVariable("write_protect_mode", writeProtected ? "1" : "0");
    SetVariable("number_of_event_message_supported", "2");
    ClearWire();

    RestorePallasData(Hooks(""));

    EXPECT_TRUE(BoxTexts().empty()) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    std::vector<WireRequest> want = RestoreWire(writeProtected);
    for (int event = 0; event < 2; ++event) {
        for (const int c : {102, 117, 116, 118}) {
            want.push_back({c, -1});
        }
    }
    if (writeProtected) {
        want.push_back({143, -1});
    }
    // The LUT writes differ only in their data: WireByData() keeps all eight.
    EXPECT_EQ(WireByData(), want);
    EXPECT_EQ(m_burstWrites, 1);
    EXPECT_EQ(m_waits, std::vector<std::chrono::milliseconds>(8, kEventWriteWait));
    EXPECT_EQ(m_retryCounts, (std::vector<int>{1, 1, 6})) << "the start-up's count at the end";
    EXPECT_EQ(kv::devframework::FindDeviceVariable("dev_var_code", true)->Value(std::uint8_t{}),
              2);
}

INSTANTIATE_TEST_SUITE_P(WriteProtection, PallasRestoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Protected" : "Open"; });

// The event writes are repeated while the adapter answers busy or with a warning; each answer
// counts, and the twelfth ends the write with its name.
struct EventRetryCase {
    const char* name;
    std::size_t busyAnswers;
    std::uint8_t code;
    std::size_t firstWrites;  // how often 102 of event 0 went out
    bool named;               // the write's name was shown
};

class PallasEventRetryTest : public PallasDataFilesTest,
                             public ::testing::WithParamInterface<EventRetryCase> {};

TEST_P(PallasEventRetryTest, RepeatsBusyWritesUpToTwelveFailures) {
    const EventRetryCase& c = GetParam();
    kv::hartsim::PallasOptions options;
    options.events = 1;
    options.eventWriteBusyAnswers = c.busyAnswers;
    options.eventWriteCode = c.code;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    LoadRestoreTexts();
    SetVariable("number_of_event_message_supported", "1");
    ClearWire();

    RestorePallasData(Hooks(""));

    const std::vector<WireRequest> wire = RawWire();
    const auto writes = static_cast<std::size_t>(std::ranges::count(wire, WireRequest{102, -1}));
    EXPECT_EQ(writes, c.firstWrites);
    const std::vector<std::string> named = {"Write sub_device to Burst message Map_0"};
    EXPECT_EQ(BoxTexts(), c.named ? named : std::vector<std::string>{});
    EXPECT_EQ(wire.back(), (WireRequest{118, -1})) << "the other writes follow";
    EXPECT_EQ(m_retryCounts.back(), 6);
}

const EventRetryCase kEventRetryCases[] = {
    {"Busy32", 3, 32, 4, false},   {"Delayed33", 2, 33, 3, false}, {"Delayed34", 1, 34, 2, false},
    {"Warning8", 2, 8, 3, false},  {"TwelveBusy", 12, 32, 12, true},
};

INSTANTIATE_TEST_SUITE_P(Codes, PallasEventRetryTest, ::testing::ValuesIn(kEventRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasDataFilesTest, AFailedCommandEndsTheRestoreWithItsNumberAndText) {
    kv::hartsim::PallasOptions options;
    options.events = 1;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    LoadRestoreTexts();
    SetVariable("write_protect_mode", "0");
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 1.0);
    ClearWire();

    RestorePallasData(Hooks(""));

    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text,
              std::string("CMD143: ") + CmdCtrlBlock::GetStatusText(1, 32 << 8, 143));
    const std::vector<WireRequest> wire = WireByData();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(std::ranges::count(wire, WireRequest{143, -1}), std::ssize(wire))
        << "its tries, nothing after it";
    EXPECT_TRUE(m_retryCounts.empty()) << "the event writes never began";
}

// A value the file did not bring fails its request before it goes out: the box names that
// command and the reason, not the outcome of the command before it.
TEST_F(PallasDataFilesTest, ARequestThatCannotBeBuiltIsNamedWithItsReason) {
    kv::hartsim::PallasOptions options;
    options.events = 1;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    SetVariable("longTag", "PALLAS LONG TAG");
    SetVariable("write_protect_mode", "1");
    ClearWire();

    RestorePallasData(Hooks(""));

    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    const std::string text = m_notifier.Boxes()[0].text;
    EXPECT_EQ(text.rfind("CMD18: ", 0), 0U) << text;
    EXPECT_NE(text.find("Date"), std::string::npos) << text;
    EXPECT_EQ(WireByData(), (std::vector<WireRequest>{{22, -1}}));
}

TEST_F(PallasDataFilesTest, TheRestoreCommandAsksTwiceAndRunsInsideTheLongOperationFrame) {
    kv::hartsim::PallasOptions options;
    options.events = 1;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    const std::string path = PathOf("restore.dp2");
    const auto revision = [](const char* name) {
        return std::to_string(
            kv::devframework::FindDeviceVariable(name, true)->Value(std::uint8_t{}));
    };
    WriteWhole(path, "[TYPE]\r\nHWRev=" + revision("HWRev") + "\r\nTXRev=" + revision("TxRev") +
                         "\r\n[DATA]\r\nlongTag = PALLAS LONG TAG\r\nMessage = RESTORED\r\n"
                     "Tag = PV-101\r\nDescriptor = ADAPTER\r\nDate = 05/01/2009\r\n"
                     "write_protect_mode = 0\r\n"
                     "number_of_event_message_supported = 1\r\n");
    const struct {
        const char* name;
        std::vector<int> answers;
        std::size_t boxes;
        bool ran;
    } cases[] = {{"No", {IDNO}, 1, false},
                 {"Cancel", {IDYES, IDCANCEL}, 2, false},
                 {"Yes OK", {IDYES, IDOK}, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        for (const int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        m_frame.clear();
        ClearWire();
        OnRestorePallasData(Hooks(path));
        ASSERT_EQ(notifier.Boxes().size(), c.boxes);
        EXPECT_EQ(notifier.Boxes()[0].text, kRestoreQuestion);
        if (c.boxes > 1) {
            EXPECT_EQ(notifier.Boxes()[1].text, std::string(kv::rc::ProgramText("sAP2")));
        }
        EXPECT_EQ(!WireByData().empty(), c.ran);
        const std::vector<std::string> frame = {"stop", "busy", "refresh", "idle", "start"};
        EXPECT_EQ(m_frame, c.ran ? frame : std::vector<std::string>{});
    }
}

}  // namespace pallas_data_files_test
}  // namespace kv::pallas
