/*
 * Runs the save, load and restore of adapter data files against a simulated adapter and compares
 * the files written, the requests on the line and the boxes shown. Each test starts the program
 * first, sets the variables it needs and clears the recorded requests just before the call under
 * test, so that only the requests of that call are compared. The hooks passed to each call answer
 * the file dialog with a fixed path and record waits, retry counts and page events in the fixture.
 * Later fixtures save a whole file from the adapter, damage or alter it, and check what a load or
 * restore then changes.
 */
#include "datafile/PallasDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "FullDisk.h"
#include "PallasLineFixture.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"

namespace kv::pallas {
namespace pallas_data_files_test {

using test::WireRequest;

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that cannot be opened
// gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the content
// is on disk before the next call reads it.
void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class PallasDataFilesTest : public test::PallasLineTest {
protected:
    // Hooks whose file dialogs answer `path` (empty: cancel) and whose waits and retry counts
    // are recorded instead of slept and sent.
    DataFileHooks Hooks(const std::string& path) {
        DataFileHooks hooks;
        // The path is captured by value because the hook runs after Hooks() has returned. Each
        // call counts as one dialog, whether it belongs to a save or a load.
        hooks.chooser = [this, path](const kv::appkit::FileChoice&) -> std::optional<std::string> {
            ++m_dialogs;
            return path.empty() ? std::nullopt : std::optional<std::string>(path);
        };
        hooks.wait = [this](std::chrono::milliseconds time) { m_waits.push_back(time); };
        // The count is recorded and also set at the server, so the repeats on the line follow what
        // the restore asked for.
        hooks.setRetryCount = [this](int count) {
            m_retryCounts.push_back(count);
            ASSERT_EQ(m_server->SetRetryCount(count), S_OK);
        };
        hooks.writeBurstSettings = [this] { ++m_burstWrites; };
        // All four page hooks write to the same list, so a single comparison checks their order
        // relative to each other.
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
        // The restore cannot build command 18 without a date;
        // ARequestThatCannotBeBuiltIsNamedWithItsReason leaves it out for that purpose.
        SetVariable("Date", "05/01/2009");
    }

    // These records belong to the fixture, not to one set of hooks, so they add up over all
    // Hooks() calls of a test. A test comparing several runs has to clear them in between.
    int m_dialogs = 0;
    int m_burstWrites = 0;
    std::vector<std::chrono::milliseconds> m_waits;
    std::vector<int> m_retryCounts;
    std::vector<std::string> m_frame;
};

TEST_F(PallasDataFilesTest, SaveThenLoadGivesTheSameVariables) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    // Reads the tag from the adapter, so the file is saved with a value that really came over the
    // line.
    ASSERT_TRUE(CHartDevice::GetInstance(true)->SendHartCmd(13));
    const std::string tag = VariableText("Tag");
    ASSERT_FALSE(tag.empty());
    const std::string path = PathOf("adapter.dp2");
    ClearWire();

    EXPECT_EQ(SavePallasData(Hooks(path)), 1);

    // The save asks the adapter for its current status with command 48 and sends nothing else.
    EXPECT_EQ(WireByData(), (std::vector<WireRequest>{{48, -1}}));
    const std::string text = ReadWhole(path);
    EXPECT_EQ(text.rfind("[TYPE]\r\nDevice=TMR1.0\r\n", 0), 0U) << text;
    EXPECT_NE(text.find("\r\n[DATA]\r\n"), std::string::npos);
    // The default of -1 cannot equal an unsigned byte, so a missing TXRev key fails the
    // comparison.
    EXPECT_EQ(kv::platform::GetPrivateProfileInt("TYPE", "TXRev", -1, path),
              kv::devframework::FindDeviceVariable("TxRev", true)->Value(std::uint8_t{}));
    // The password and the join key must not appear in the file, not even by name.
    EXPECT_EQ(text.find("user_password"), std::string::npos);
    EXPECT_EQ(text.find("join_key_1"), std::string::npos);
    const std::uint8_t savedStatus =
        kv::devframework::FindDeviceVariable("DeviceStatus", true)->Value(std::uint8_t{});

    SetVariable("Tag", "CHANGED");
    // Flipping one bit gives a status that surely differs from the saved one, so the value checked
    // after the load can only have come from the file.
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
    // The deltas are added to the revisions the variables hold after the start, so the cases do
    // not depend on which revisions the simulated adapter has.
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
    // Two revisions and a single variable are enough here: the load accepts a file that does not
    // bring every variable.
    WriteWhole(path, "[TYPE]\r\nHWRev=" + std::to_string(hw + c.hwDelta) +
                         "\r\nTXRev=" + std::to_string(tx + c.txDelta) +
                         "\r\n[DATA]\r\nDeviceStatus = 3\r\n");

    EXPECT_EQ(LoadPallasData(false, Hooks(path)), 1);

    const std::vector<std::string> want =
        c.warned ? std::vector<std::string>{std::string(kv::rc::ProgramText("sAP10"))}
                 : std::vector<std::string>{};
    EXPECT_EQ(BoxTexts(), want);
    // The status is taken over in the warned cases too: the warning informs and does not stop the
    // load.
    EXPECT_EQ(PallasOwnState().dataFileDeviceStatus, 3);
}

// The offline case differs in both revisions and still expects no box, so it is the offline state
// that suppresses the warning.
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
    // The valid Tag line stands before the unknown variable. A load that applied line by line
    // would already have changed the tag when it met the bad one.
    WriteWhole(bad, "[DATA]\r\nTag = BEFORE\r\nNoSuchVariable = 1\r\n");
    SetVariable("Tag", "KEPT");

    EXPECT_EQ(LoadPallasData(false, Hooks(bad)), 0);
    EXPECT_EQ(VariableText("Tag"), "KEPT") << "nothing of a refused file is loaded";
    EXPECT_EQ(SavePallasData(Hooks(PathOf("no/such/folder/file.dp2"))), 0);
    // A cancelled dialog returns 0 just as a failure does, but shows no box. That is why the four
    // calls leave only two boxes.
    EXPECT_EQ(LoadPallasData(false, Hooks("")), 0);
    EXPECT_EQ(SavePallasData(Hooks("")), 0);

    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], "Failure during load variables:\nCould not find variable \"NoSuchVariable\"");
    // Only the start is compared, because the path that follows lies in the test's scratch folder.
    EXPECT_EQ(boxes[1].rfind("Failure during save glmx data:\nCould not open the file ", 0), 0U)
        << boxes[1];
    // The mask removes the button bits, leaving just the icon for the comparison.
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(PallasDataFilesTest, TheOfflineStartLoadsTheFileOfTheCommandLineWithoutADialog) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}, true));
    const std::string path = PathOf("start.dp2");
    // The file has no section headers, and its lines load all the same. MfgID may come from the
    // file because the program is offline.
    WriteWhole(path, "MfgID = 224\r\nDeviceStatus = 9\r\n");
    Shell().launch.offlineFileName = path;

    // The hooks would cancel any dialog, so a result of 1 means that the name from the command
    // line was used. Once that name is cleared, the same call falls back to the dialog.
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
    // An open file gives 31 requests and a protected one 30. In the protected case the caller adds
    // 143 itself, after the event writes, because protecting the adapter earlier would block them.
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
    // The eight 177s write the LUT piece by piece. They share a command number, so the count
    // matters here as well as the order.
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
    // With two events the restore makes two rounds of four event writes, which gives the eight
    // waits expected below.
    SetVariable("number_of_event_message_supported", "2");
    // Drops the requests of the start-up, which would otherwise stand ahead of the restore's.
    ClearWire();

    RestorePallasData(Hooks(""));

    EXPECT_TRUE(BoxTexts().empty()) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    std::vector<WireRequest> want = RestoreWire(writeProtected);
    for (int event = 0; event < 2; ++event) {
        // Each event gets its four writes in this order before the next event begins.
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
    // The last count has to be 6 again; otherwise the server would keep the restore's lower count
    // for everything that follows.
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
    // How many event writes the simulated adapter answers with the code before it accepts one.
    // Below twelve, command 102 therefore goes out once more than this number: 3 busy answers give
    // 4 writes. With 12 it goes out 12 times and is given up.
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

    // RawWire keeps identical frames that follow each other. The repeats counted here are exactly
    // such frames, and a list that merged them would show one write.
    const std::vector<WireRequest> wire = RawWire();
    const auto writes = static_cast<std::size_t>(std::ranges::count(wire, WireRequest{102, -1}));
    EXPECT_EQ(writes, c.firstWrites);
    const std::vector<std::string> named = {"Write sub_device to Burst message Map_0"};
    EXPECT_EQ(BoxTexts(), c.named ? named : std::vector<std::string>{});
    // Command 118 is the last of an event's four writes. Finding it at the end shows that giving
    // up on 102 does not end the round.
    EXPECT_EQ(wire.back(), (WireRequest{118, -1})) << "the other writes follow";
    EXPECT_EQ(m_retryCounts.back(), 6);
}

// Codes 32, 33, 34 and 8 all lead to a repeat. Only the case with twelve failures shows the name
// of the write.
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
    // An open file makes 143 the first command, so it is the one that fails and is named in the
    // box.
    SetVariable("write_protect_mode", "0");
    // Every request is answered busy from here on. The rate is set after the start, which needs
    // proper answers to connect.
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 1.0);
    ClearWire();

    RestorePallasData(Hooks(""));

    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    // The response code sits in the upper byte of the word: 32 << 8 is code 32 with a device
    // status of 0.
    EXPECT_EQ(m_notifier.Boxes()[0].text,
              std::string("CMD143: ") + CmdCtrlBlock::GetStatusText(1, 32 << 8, 143));
    const std::vector<WireRequest> wire = WireByData();
    ASSERT_FALSE(wire.empty());
    // If all recorded requests are 143, nothing else went out before or after its tries.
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
    // The long tag lets command 22 go out. Command 18 comes next and needs the date, which is not
    // set here.
    SetVariable("longTag", "PALLAS LONG TAG");
    // A protected file moves 143 to the end, so 22 is the only request sent before the failure.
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
    // A whole file of the adapter's values with those the restore writes.
    LoadRestoreTexts();
    SetVariable("write_protect_mode", "0");
    SetVariable("number_of_event_message_supported", "1");
    ASSERT_EQ(SavePallasData(Hooks(path)), 1);
    // The answers go to the two questions in turn. A No to the first ends the command after one
    // box, a Cancel to the second after two, and only Yes followed by OK writes to the adapter.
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
        // A notifier of its own for each case starts without boxes, so the counts do not include
        // those of earlier cases.
        kv::platform::ScriptedNotifier notifier;
        for (const int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        m_frame.clear();
        ClearWire();
        OnRestorePallasData(Hooks(path));
        ASSERT_EQ(notifier.Boxes().size(), c.boxes) << notifier.Boxes().back().text;
        EXPECT_EQ(notifier.Boxes()[0].text, kRestoreQuestion);
        if (c.boxes > 1) {
            EXPECT_EQ(notifier.Boxes()[1].text, std::string(kv::rc::ProgramText("sAP2")));
        }
        EXPECT_EQ(!WireByData().empty(), c.ran);
        // The periodic refresh stops before the lamp shows busy and starts again only after the
        // lamp is idle. The pages are refreshed while the lamp is still busy. A declined restore
        // touches none of this.
        const std::vector<std::string> frame = {"stop", "busy", "refresh", "idle", "start"};
        EXPECT_EQ(m_frame, c.ran ? frame : std::vector<std::string>{});
    }
}

// A file saved from the adapter with the values the restore writes, as the program's save after
// its synchronisation holds them.
class PallasRestoreFileTest : public PallasDataFilesTest {
protected:
    // Saves the current variables under the name and returns the file's text, so a test can alter
    // it. The variables keep the values set here. EXPECT is used because a gtest ASSERT cannot
    // stand in a function that returns a value.
    std::string SaveWholeFile(const char* name) {
        LoadRestoreTexts();
        SetVariable("write_protect_mode", "0");
        SetVariable("number_of_event_message_supported", "1");
        const std::string path = PathOf(name);
        EXPECT_EQ(SavePallasData(Hooks(path)), 1);
        return ReadWhole(path);
    }
};

// Restore PALLAS Data with a file saved from the adapter and the damaged copies of it: only the
// whole file puts frames on the line; every other copy is refused with a message naming the
// file, and every variable keeps its value.
TEST_F(PallasRestoreFileTest, OnlyAWholeFileIsWrittenToTheAdapter) {
    kv::hartsim::PallasOptions options;
    options.events = 1;
    ASSERT_NO_FATAL_FAILURE(StartAsProgram(options));
    const std::string whole = SaveWholeFile("whole.dp2");
    const std::string path = PathOf("restore.dp2");
    // Differs from the PV-101 in the file, so a load shows in the tag. It is set once, before the
    // loop, and the restore of a whole file replaces it; the damaged copies must therefore come
    // before the whole one.
    SetVariable("Tag", "DEVICE");
    for (const auto& variant :
         kv::appkit::test::DataFileVariants(whole, "write_protect_mode", "Tag")) {
        SCOPED_TRACE(variant.name);
        WriteWhole(path, variant.text);
        kv::platform::ScriptedNotifier notifier;
        // Both questions are answered yes for every variant, so a missing frame can only come from
        // the refusal of the file.
        notifier.QueueAnswer(IDYES);
        notifier.QueueAnswer(IDOK);
        ClearWire();

        OnRestorePallasData(Hooks(path));

        EXPECT_EQ(!WireByData().empty(), variant.whole) << "frames only for a whole file";
        const auto boxes = notifier.Boxes();
        if (variant.whole) {
            EXPECT_EQ(boxes.size(), 2U) << "the two questions only";
            // The file's tag, as the adapter answers it: blank-padded to its 8 characters.
            EXPECT_EQ(VariableText("Tag"), "PV-101  ");
            // The file was saved with write_protect_mode 0, so the restore opens the adapter
            // first.
            EXPECT_EQ(WireByData().front(), (WireRequest{143, -1}));
        } else {
            // A file without the [TYPE] header is warned about as another revision first.
            ASSERT_EQ(boxes.size(), variant.name == "garbage" ? 4U : 3U)
                << "the questions and the refusal: " << boxes.back().text;
            EXPECT_EQ(boxes.back().text.rfind("Failure during load variables:\n", 0), 0U)
                << boxes.back().text;
            // The refusal of the garbage file is checked by its opening words only; the other
            // copies must also be named by their path.
            if (variant.name != "garbage") {
                EXPECT_NE(boxes.back().text.find(path), std::string::npos) << boxes.back().text;
            }
            EXPECT_EQ(VariableText("Tag"), "DEVICE") << "the variables keep their values";
        }
    }
}

// A garbled file is refused whole: the report's values and the next save are the adapter's, not
// the lines before the bad one.
TEST_F(PallasRestoreFileTest, AfterARefusedFileTheNextSaveHoldsTheAdaptersValues) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    std::string garbled = SaveWholeFile("whole.dp2");
    // Changes the text in place and fails if the line is not there, since a replacement that did
    // nothing would make the later checks pass without testing anything.
    const auto replace = [&garbled](const std::string& from, const std::string& to) {
        const std::size_t at = garbled.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        garbled.replace(at, from.size(), to);
    };
    // The line ends are part of the search, so only the line that begins with Tag matches and not
    // the one for longTag.
    replace("\r\nTag = PV-101\r\n", "\r\nTag = GARBLE\r\n");
    replace("\r\nDescriptor = ADAPTER\r\n", "\r\nDescriptor = GARBLED\r\n");
    replace("\r\nMessage = RESTORED\r\n", "\r\nMessage = GARBLED\r\n");
    // A line of noise after them, as a damaged copy has.
    garbled += "#%&/()=?\r\n";
    const std::string path = PathOf("garbled.dp2");
    WriteWhole(path, garbled);

    EXPECT_EQ(LoadPallasData(false, Hooks(path)), 0);

    EXPECT_EQ(VariableText("Tag"), "PV-101");
    EXPECT_EQ(VariableText("Descriptor"), "ADAPTER");
    EXPECT_EQ(VariableText("Message"), "RESTORED");
    const std::string next = PathOf("next.dp2");
    ASSERT_EQ(SavePallasData(Hooks(next)), 1);
    const std::string saved = ReadWhole(next);
    EXPECT_NE(saved.find("\r\nTag = PV-101\r\n"), std::string::npos);
    // "GARBLE" is also contained in "GARBLED", so one search covers all three changed values.
    EXPECT_EQ(saved.find("GARBLE"), std::string::npos) << saved;
}

class PallasIdentityTest : public PallasRestoreFileTest,
                           public ::testing::WithParamInterface<bool> {};

// Online, a file from another adapter never brings its identity: the connected one's stays (the
// long address and the revisions the server and the pages go by). Offline the file's shows.
TEST_P(PallasIdentityTest, OnlineTheConnectedAdaptersIdentityStays) {
    const bool offline = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}, offline));
    const std::string deviceId = VariableText("DeviceID");
    // If the adapter already had this ID, the online case could not tell its own identity from the
    // file's.
    ASSERT_NE(deviceId, "4660");
    std::string other = SaveWholeFile("other.dp2");
    // Removes the file's own DeviceID line, if it has one, so the ID appended below is the only
    // one. The search for the line's end starts at + 2 to skip the line end in front of it, and
    // the following line end stays in place.
    if (const std::size_t at = other.find("\r\nDeviceID = "); at != std::string::npos) {
        other.erase(at, other.find("\r\n", at + 2) - at);
    }
    other += "DeviceID = 4660\r\n";
    const std::string path = PathOf("other.dp2");
    WriteWhole(path, other);

    // The load succeeds in both cases: online the foreign ID is passed over, and the file is not
    // refused for it.
    EXPECT_EQ(LoadPallasData(false, Hooks(path)), 1);

    EXPECT_EQ(VariableText("DeviceID"), offline ? "4660" : deviceId);
}

INSTANTIATE_TEST_SUITE_P(Lines, PallasIdentityTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Offline" : "Online"; });

// A save onto a full file system keeps the old file whole and says so.
TEST_F(PallasRestoreFileTest, ASaveOntoAFullDiskKeepsTheOldFile) {
    ASSERT_NO_FATAL_FAILURE(StartAsProgram({}));
    const std::string path = PathOf("kept.dp2");
    const std::string old = SaveWholeFile("kept.dp2");
    // The old file must be larger than the 512 bytes allowed below, so that a new file of similar
    // size cannot fit.
    ASSERT_GT(old.size(), 512U);
    // Makes the new content differ from the old file, so an overwrite would show in the
    // comparison.
    SetVariable("Tag", "CHANGED");
    int saved = -1;
    {
        // The limit lasts only for this block. The result is kept outside it, and the checks on
        // files run after the limit has ended.
        const kv::hartio::test::FullDisk full(512);
        ASSERT_TRUE(full.Holds());
        saved = SavePallasData(Hooks(path));
    }
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadWhole(path), old);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_NE(BoxTexts().back().find(path), std::string::npos) << BoxTexts().back();
    // Looks through the scratch folder for names beginning with ".kept.dp2". The saved file itself
    // has no leading dot and does not match.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(""))) {
        EXPECT_EQ(entry.path().filename().string().rfind(".kept.dp2", 0), std::string::npos)
            << "no temporary file is left: " << entry.path();
    }
}

}  // namespace pallas_data_files_test
}  // namespace kv::pallas
