// Orlent 38900's device data files against the simulated transmitter behind the real server:
// save and load, the check pass, the restore's order on a recording host and Update Configured
// Data. Files live in the test's temporary folder.

#include "datafile/LevelDataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <strings.h>

#include "DataFileVariants.h"
#include "LevelLineFixture.h"
#include "datafile/CDeviceBackup.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace kv::level38900 {
namespace level_data_file_test {

// Read in binary, so CR LF reaches the caller unchanged. A file that can't be opened gives an
// empty string, which is why the save test asserts that there are lines.
std::string ReadDataFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read right after the call.
void WriteDataFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Splits at LF only, so a line from a CR LF file keeps its CR at the end. The checks on such lines
// look at their start or search inside them.
std::vector<std::string> DataFileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The current device's variables as the backup class writes them, one per line, without touching a
// file. Comparing two of these lists shows whether a load brought the same values back.
std::vector<std::string> CurrentBody() {
    kv::appkit::CDeviceBackup backup(*CHartDevice::GetInstance(true)->GetCurrentVariableMap());
    return backup.BodyLines();
}

// A whole file of the transmitter's current variables with `lines` in place of the variables of
// their names: a restore needs every value its writes are made of.
std::string WholeFileWith(const std::vector<std::string>& lines) {
    // Names are compared without regard to case, so a given line "swrev = 4" replaces the device's
    // SWRev line and the file does not name the variable twice.
    const auto named = [&lines](const std::string& line) {
        const std::string name = line.substr(0, line.find(" = "));
        return std::any_of(lines.begin(), lines.end(), [&name](const std::string& given) {
            return strcasecmp(given.substr(0, given.find(" = ")).c_str(), name.c_str()) == 0;
        });
    };
    std::string text;
    // Kept lines come first, in the device's order, and the given ones last, so the result need
    // not be sorted as a saved file is. The check case without an SWRev line relies on this order.
    for (const std::string& line : CurrentBody()) {
        if (!named(line)) {
            text += line + "\r\n";
        }
    }
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Records the commands' calls to their host in order; a write named in `failAt` throws.
class RecordingDataFileHost : public LevelDataFileHost {
public:
    std::vector<std::string> calls;
    // Compared with the start of a step's name; empty means that no step fails.
    std::string failAt;
    bool failReported = false;
    // Sampled in the one write that both restore orders share, because the flag is down again by
    // the time the restore returns.
    bool busyWhileWriting = false;

    void SetWaitCursor(bool on) override { calls.push_back(on ? "wait" : "endWait"); }
    void ShowHostValues() override { calls.push_back("ShowHostValues"); }
    void ReadAllConfiguration() override { calls.push_back("ReadAllConfiguration"); }
    void BasicDiscardChanges() override { Step("BasicDiscardChanges"); }
    void BasicWriteRestoredValues() override {
        busyWhileWriting = LevelState().monitorBusy;
        Step("BasicWriteRestoredValues");
    }
    void AdvancedWriteRestoredConfig() override { Step("AdvancedWriteRestoredConfig"); }
    void FaultsRewriteUserFaults() override { Step("FaultsRewriteUserFaults"); }
    void ControllerWriteRestoredValues(std::uint8_t units) override {
        // The units become part of the recorded name, so the expected list checks the number as
        // well as the order.
        Step("ControllerWriteRestoredValues(" + std::to_string(units) + ")");
    }
    void ShowAdvancedSetupThenFirstPage() override {
        calls.push_back("ShowAdvancedSetupThenFirstPage");
    }
    void ApplyRestoredControllerStatus() override {
        calls.push_back("ApplyRestoredControllerStatus");
    }
    void AdvancedShowDeviceValues() override { calls.push_back("AdvancedShowDeviceValues"); }
    void ControllerShowDeviceValues() override { calls.push_back("ControllerShowDeviceValues"); }

private:
    void Step(const std::string& name) {
        // Recorded before the throw, so a failing step is the last write in the list.
        calls.push_back(name);
        // rfind at position 0 is a starts-with test: ControllerWriteRestoredValues matches
        // ControllerWriteRestoredValues(57). An empty failAt would match every name, hence the
        // second condition.
        if (name.rfind(failAt, 0) == 0 && !failAt.empty()) {
            CKvHartException error(10009);
            error.Format("%s", "Timeout");
            // Marks the error as already shown to the user; the restore then adds no box of its
            // own.
            error.SetReported(failReported);
            throw error;
        }
    }
};

class LevelDataFileTest : public test::LevelLineTest {
protected:
    void SetUp() override {
        test::LevelLineTest::SetUp();
        // A save remembers its path in the settings. Keeping them in the test's own folder stops
        // one test's path from turning up in another test's file dialog; TearDown drops the
        // settings path before the base class cleans up.
        kv::devframework::SetSettingsPath(m_folder.Path() / "data" / "KVSettings.ini");
    }
    void TearDown() override {
        kv::devframework::SetSettingsPath({});
        test::LevelLineTest::TearDown();
    }
    std::string PathOf(const char* name) const { return (m_folder.Path() / name).string(); }

    // A data-file object whose file dialogs answer `path` (empty: cancel).
    LevelDataFile DataFile(const std::string& path,
                           LevelDataFilePage page = LevelDataFilePage::Monitor) {
        // The chooser holds this and a copy of the path, so the object must not be used after the
        // test ends, while the caller's string may go earlier.
        return LevelDataFile(
            m_host,
            [this, path](const kv::appkit::FileChoice& choice) -> std::optional<std::string> {
                m_choices.push_back(choice);
                return path.empty() ? std::nullopt : std::optional<std::string>(path);
            },
            page);
    }

    static float Float(const char* name) {
        return kv::pallas::DeviceValue(name)->Value(float{});
    }

    RecordingDataFileHost m_host;
    std::vector<kv::appkit::FileChoice> m_choices;
};

TEST_F(LevelDataFileTest, SaveThenLoadGivesTheSameVariablesWithoutBuildDateAndPassword) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    CmdCtrlBlock block(true, 1, 0);
    CHartDevice::GetInstance(false)->SendHartCmd(15, &block, -1);
    kv::pallas::SetDeviceNumber("PV_URV", 50.0);
    // Both are given values on purpose: the file must lack them because the save leaves them out,
    // not because they were never set.
    kv::pallas::DeviceValue("BuildDate")->Update("261130");
    kv::pallas::DeviceValue("Device Password")->UpdateAt(0, "3890");
    kv::pallas::DeviceValue("Device Password")->SetInitialized(true);
    ASSERT_TRUE(kv::pallas::DeviceValue("BuildDate")->IsInitialized());
    const std::vector<std::string> before = CurrentBody();
    const std::string path = PathOf("level.dp1");
    m_notifier.QueueAnswer(IDOK);
    LevelDataFile dataFile = DataFile(path);
    ClearWire();

    dataFile.OnSaveData();

    EXPECT_TRUE(Commands().empty()) << "a save sends nothing";
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0], kv::rc::ProgramText("sCL102"));
    const std::vector<std::string> lines = DataFileLines(ReadDataFile(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("BuildDate", 0), 0U) << line;
        EXPECT_NE(line.rfind("Device Password", 0), 0U) << line;
        EXPECT_NE(line.find(" = "), std::string::npos) << "no header or marker: " << line;
    }
    ASSERT_EQ(m_choices.size(), 1U);
    EXPECT_EQ(m_choices[0].mode, kv::appkit::FileChoice::Mode::Save);
    EXPECT_EQ(m_choices[0].filter, kLevelDumpFilter);
    EXPECT_TRUE(m_choices[0].extensionsInBothCases);
    EXPECT_EQ(m_choices[0].defaultExtension, "dmp");
    EXPECT_TRUE(m_choices[0].promptOverwrite);
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DIR_38900", "DUMP238900", "",
                                                    kv::devframework::GetSettingsPath()),
              path);

    // A value other than 50 is needed here, so that only the load can bring 50 back for the check
    // below.
    kv::pallas::SetDeviceNumber("PV_URV", 1234.5);
    m_host.calls.clear();
    ASSERT_TRUE(dataFile.LoadDeviceData());
    EXPECT_EQ(m_choices.back().mode, kv::appkit::FileChoice::Mode::Open);
    EXPECT_EQ(m_choices.back().folder, m_folder.Path().string())
        << "the next dialog starts in the folder of the last file";
    EXPECT_FLOAT_EQ(Float("PV_URV"), 50.0F);
    std::vector<std::string> after = CurrentBody();
    // The file carries neither of these two, so they are taken out of both lists; the rest has to
    // match line by line and in the same order.
    std::erase_if(after, [](const std::string& line) {
        return line.rfind("BuildDate", 0) == 0 || line.rfind("Device Password", 0) == 0;
    });
    std::vector<std::string> wanted = before;
    std::erase_if(wanted, [](const std::string& line) {
        return line.rfind("BuildDate", 0) == 0 || line.rfind("Device Password", 0) == 0;
    });
    EXPECT_EQ(after, wanted);
}

TEST_F(LevelDataFileTest, ASaveThatCannotWriteIsReportedOnceAndTheCancelledOneSilently) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    const std::string unwritable = PathOf("no-such-folder/level.dp1");
    m_notifier.QueueAnswer(IDOK);
    DataFile(unwritable).OnSaveData();
    ASSERT_EQ(BoxTexts().size(), 2U);
    EXPECT_EQ(BoxTexts()[1],
              "Failure during save glmx data:\nCould not open the file " + unwritable + " for output");
    // The wait cursor is ended after a failed write too.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"wait", "endWait"}));

    // SaveDeviceData asks no question of its own, and a cancelled file dialog gives false without
    // a box. The three boxes counted below are therefore the two from before plus the question of
    // the second OnSaveData.
    EXPECT_FALSE(DataFile("").SaveDeviceData());
    m_notifier.QueueAnswer(IDCANCEL);
    DataFile(PathOf("never.dp1")).OnSaveData();
    EXPECT_EQ(BoxTexts().size(), 3U) << "only the question of the cancelled save";
    EXPECT_FALSE(std::filesystem::exists(PathOf("never.dp1")));
}

// One file against one device. A row with a message expects that box and PV_URV left at 10; a row
// without one expects no box and PV_URV at 77.5.
struct CheckCase {
    const char* name;
    std::uint16_t firmware;
    const char* swRevLine;  // null: none
    bool unknownName;       // a line "Bogus = 1" after the SWRev line
    bool offline;
    bool loaded;            // the file was loaded (a refused one sets nothing)
    const char* message;    // the box, null when none
};

// SWRev 4 fits firmware 10104 and 12 fits 10112. A file without the line is accepted, and offline
// the number is not held against the device, so SWRev 3 loads there. An unknown name refuses the
// whole file, online or offline.
const CheckCase kCheckCases[] = {
    {"sameSwRev", 10104, "SWRev = 4", false, false, true, nullptr},
    {"sameSwRevOfTwelve", 10112, "SWRev = 12", false, false, true, nullptr},
    {"nameInLowerCase", 10104, "swrev = 4", false, false, true, nullptr},
    {"otherSwRev", 10104, "SWRev = 3", false, false, false,
     "Dp1 file is not correct for current device."},
    {"noSwRevLine", 10103, nullptr, false, false, true, nullptr},
    {"unknownNameOnline", 10104, "SWRev = 4", true, false, false,
     "Failure during load variables:\nCould not find variable \"Bogus\""},
    {"unknownNameOffline", 10104, "SWRev = 3", true, true, false,
     "Failure during load variables:\nCould not find variable \"Bogus\""},
    {"otherSwRevOffline", 10104, "SWRev = 3", false, true, true, nullptr},
};

class LevelDataFileCheck : public LevelDataFileTest,
                           public ::testing::WithParamInterface<CheckCase> {};

TEST_P(LevelDataFileCheck, RefusesOrLoads) {
    const CheckCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.firmware = c.firmware;
    ASSERT_NO_FATAL_FAILURE(StartLevel(options, c.offline));
    kv::pallas::SetDeviceNumber("PV_URV", 10.0);
    std::vector<std::string> lines = {"PV_URV = 77.50"};
    if (c.swRevLine != nullptr) {
        lines.emplace_back(c.swRevLine);
    }
    if (c.unknownName) {
        lines.emplace_back("Bogus = 1");
    }
    std::string text = WholeFileWith(lines);
    // WholeFileWith keeps the device's own SWRev line when none is given, so leaving it out of the
    // list is not enough. Giving SWRev = 0 moves the line to the end, where erase cuts from it to
    // the end of the text. PV_URV is then added once more, and the 77.5 expected below is that of
    // the last line to name it.
    if (c.swRevLine == nullptr) {
        text = WholeFileWith({"SWRev = 0"});
        text.erase(text.find("SWRev = 0\r\n"));
        text += "PV_URV = 77.50\r\n";
    }
    const std::string path = PathOf("check.dp1");
    WriteDataFile(path, text);

    EXPECT_EQ(DataFile(path).LoadDeviceData(), c.loaded && c.message == nullptr);

    EXPECT_FLOAT_EQ(Float("PV_URV"), c.loaded ? 77.5F : 10.0F);
    if (c.message == nullptr) {
        EXPECT_TRUE(BoxTexts().empty());
    } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LevelDataFileCheck, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelDataFileTest, TheCheckPassChangesNothingAndAMissingFileIsReported) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    kv::pallas::SetDeviceNumber("PV_URV", 10.0);
    const std::string path = PathOf("check.dp1");
    WriteDataFile(path, "PV_URV = 77.50\r\nSWRev = 9\r\n");
    // 0 means that the SWRev line agrees with the number passed in, 1 that it differs. Two lines
    // are enough for this pass, while a restore needs the whole file.
    EXPECT_EQ(LevelDataFile::CheckDataFile(path, 9), 0);
    EXPECT_EQ(LevelDataFile::CheckDataFile(path, 4), 1);
    EXPECT_FLOAT_EQ(Float("PV_URV"), 10.0F);

    const std::string missing = PathOf("missing.dp1");
    EXPECT_FALSE(DataFile(missing).LoadDeviceData());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure during load variables:\nCould not "
                                                   "open the file " + missing + " for input"});
}

// calls is the complete expected list of host calls, and box tells whether a failure box follows
// the question.
struct RestoreCase {
    const char* name;
    LevelDataFilePage page;
    const char* failAt;  // "" none
    bool failReported;
    std::vector<std::string> calls;
    bool box;
};

// Expected after every outcome, failed writes included. It must stay above kRestoreCases: those
// rows are built through WithRestoreTail when the program starts, and such objects in one source
// file are initialised in the order of their definition.
const std::vector<std::string> kRestoreTail = {"endWait", "ShowHostValues",
                                               "ShowAdvancedSetupThenFirstPage",
                                               "ApplyRestoredControllerStatus"};

std::vector<std::string> WithRestoreTail(std::vector<std::string> calls) {
    calls.insert(calls.end(), kRestoreTail.begin(), kRestoreTail.end());
    return calls;
}

class LevelDataFileRestore : public LevelDataFileTest,
                             public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(LevelDataFileRestore, WritesInOrderAndAlwaysRebuilds) {
    const RestoreCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    m_host.failAt = c.failAt;
    m_host.failReported = c.failReported;
    const std::string path = PathOf("restore.dp1");
    // The file asks for mode 3 and InvMode 252, which must not be what remains after the restore.
    // Units 57 is the value that should arrive at the controller write, and SWRev 4 is what this
    // device accepts.
    WriteDataFile(path, WholeFileWith({"Device Mode = 3", "Device InvMode = 252",
                                       "LocalSP Units = 57", "SWRev = 4"}));
    m_notifier.QueueAnswer(IDOK);
    LevelDataFile dataFile = DataFile(path, c.page);
    ClearWire();

    dataFile.OnRestoreData();

    EXPECT_EQ(m_host.calls, c.calls);
    // 0 and 255 whatever the file says, also when a write failed halfway.
    EXPECT_EQ(kv::pallas::DeviceByte("Device Mode"), 0);
    EXPECT_EQ(kv::pallas::DeviceByte("Device InvMode"), 255);
    // Both busy flags have to be down again after a write that threw as well.
    EXPECT_FALSE(LevelState().monitorBusy);
    EXPECT_FALSE(dataFile.Busy());
    EXPECT_EQ(m_host.busyWhileWriting, c.page == LevelDataFilePage::Monitor)
        << "g_monitorBusy is the Monitor's; the controller monitor has its own";
    std::vector<std::string> boxes = {std::string(kv::rc::ProgramText("sCL103"))};
    // An error already marked as reported gets no second box, so the restore's question stands
    // alone.
    if (c.box) {
        boxes.push_back("Failure during download:\nTimeout");
    }
    EXPECT_EQ(BoxTexts(), boxes);
}

// The two pages order the writes differently: the Monitor ends with Advanced and then Faults,
// while the controller monitor does Faults, then the controller values, and Advanced last. A
// failing write ends the writes but not the tail.
const RestoreCase kRestoreCases[] = {
    {"monitor", LevelDataFilePage::Monitor, "", false,
     WithRestoreTail({"wait", "BasicDiscardChanges", "BasicWriteRestoredValues",
                      "AdvancedWriteRestoredConfig", "FaultsRewriteUserFaults"}),
     false},
    {"controllerMonitor", LevelDataFilePage::ControllerMonitor, "", false,
     WithRestoreTail({"wait", "BasicDiscardChanges", "BasicWriteRestoredValues",
                      "FaultsRewriteUserFaults", "ControllerWriteRestoredValues(57)",
                      "AdvancedWriteRestoredConfig"}),
     false},
    {"basicSetupFails", LevelDataFilePage::Monitor, "BasicWriteRestoredValues", false,
     WithRestoreTail({"wait", "BasicDiscardChanges", "BasicWriteRestoredValues"}), true},
    {"reportedFailureShownOnce", LevelDataFilePage::Monitor, "AdvancedWriteRestoredConfig", true,
     WithRestoreTail({"wait", "BasicDiscardChanges", "BasicWriteRestoredValues",
                      "AdvancedWriteRestoredConfig"}),
     false},
    {"controllerWriteFails", LevelDataFilePage::ControllerMonitor, "ControllerWriteRestoredValues",
     false,
     WithRestoreTail({"wait", "BasicDiscardChanges", "BasicWriteRestoredValues",
                      "FaultsRewriteUserFaults", "ControllerWriteRestoredValues(57)"}),
     true},
};

INSTANTIATE_TEST_SUITE_P(Pages, LevelDataFileRestore, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the program holds of a connected transmitter before the user saves its file: what the
// Basic and Advanced Setup pages read (in setup mode) of the values a restore writes (the
// output reads that depend on the pages' selectors aside).
void ReadTransmitter() {
    struct Read {
        int command;
        int sub;
    };
    static constexpr Read kReads[] = {{13, -1},  {12, -1},  {16, -1},  {170, 158}, {170, 157},
                                      {170, 1},   {151, 0},  {151, 1},  {151, 20},  {151, 21},
                                      {15, -1},   {170, 2},  {202, -1}, {151, 10}};
    for (const Read& read : kReads) {
        CmdCtrlBlock block(true, 1, 0);
        // Caught for each read, so a failure is reported with its command and sub-number and the
        // remaining reads still run.
        try {
            EXPECT_TRUE(CHartDevice::GetInstance(true)->SendHartCmd(read.command, &block, read.sub))
                << read.command << "/" << read.sub;
        } catch (const std::exception& error) {
            ADD_FAILURE() << read.command << "/" << read.sub << ": " << error.what();
        }
    }
}

// Restore 38900 Data with a file saved from the transmitter and the damaged copies of it: only
// the whole file reaches the pages' writes; every other copy is refused with a message naming
// the file, nothing goes on the line and every variable keeps its value.
TEST_F(LevelDataFileTest, OnlyAWholeFileIsRestored) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
    ASSERT_NO_FATAL_FAILURE(ReadTransmitter());
    const std::string path = PathOf("restore.dp1");
    ASSERT_TRUE(DataFile(path).SaveDeviceData());
    const std::string whole = ReadDataFile(path);
    // Changed after the save, so 10 means that no value came in from a file. It is set once for
    // all the copies, so a refused copy must not follow a restored one, which leaves the file's
    // value behind.
    kv::pallas::SetDeviceNumber("PV_URV", 10.0);
    for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "PV_URV", "Tag")) {
        SCOPED_TRACE(variant.name);
        WriteDataFile(path, variant.text);
        m_host.calls.clear();
        m_notifier.QueueAnswer(IDOK);
        // Boxes add up over the loop, so each round counts from here.
        const std::size_t boxes = BoxTexts().size();
        ClearWire();

        DataFile(path).OnRestoreData();

        const bool wrote = std::find(m_host.calls.begin(), m_host.calls.end(),
                                     "BasicWriteRestoredValues") != m_host.calls.end();
        EXPECT_EQ(wrote, variant.whole);
        const std::vector<std::string> texts = BoxTexts();
        if (variant.whole) {
            EXPECT_EQ(texts.size(), boxes + 1) << "the question only: " << texts.back();
            EXPECT_NE(Float("PV_URV"), 10.0F) << "the file's value";
        } else {
            EXPECT_TRUE(Requests().empty()) << "nothing on the line";
            ASSERT_EQ(texts.size(), boxes + 2) << "the question and the refusal";
            EXPECT_EQ(texts.back().rfind("Failure during load variables:\n", 0), 0U) << texts.back();
            // The message for garbage is not required to name the file; the other refusals are.
            if (variant.name != "garbage") {
                EXPECT_NE(texts.back().find(path), std::string::npos) << texts.back();
            }
            EXPECT_FLOAT_EQ(Float("PV_URV"), 10.0F) << "the variables keep their values";
        }
    }
}

TEST_F(LevelDataFileTest, ARestoreEndsAtCancelOrAFileThatDoesNotFit) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    const std::string path = PathOf("restore.dp1");
    WriteDataFile(path, "SWRev = 1\r\n");
    // Cancelling the question ends the restore before the file dialog opens.
    m_notifier.QueueAnswer(IDCANCEL);
    DataFile(path).OnRestoreData();
    EXPECT_TRUE(m_choices.empty());
    m_notifier.QueueAnswer(IDOK);
    DataFile(path).OnRestoreData();
    // The refused file stops ahead of the wait cursor, the first host call of a restore, so the
    // list is empty after both attempts.
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(BoxTexts().back(), "Dp1 file is not correct for current device.");
}

TEST_F(LevelDataFileTest, UpdateConfiguredDataAsksThenReadsIntoThePages) {
    ASSERT_NO_FATAL_FAILURE(StartLevel());
    const std::string question =
        "This operation will load configuration data from device to \r\n"
        "synchronize Orlent and device.\r\n\r\nDo you want to continue? \r\n";
    m_notifier.QueueAnswer(IDNO);
    // The empty path is no hindrance, since the data comes from the device and not from a file.
    DataFile("").UpdateConfiguredData();
    EXPECT_TRUE(m_host.calls.empty());
    m_notifier.QueueAnswer(IDYES);
    DataFile("").UpdateConfiguredData();
    // The device is read before the pages are refreshed; the other way round they would show the
    // old values.
    EXPECT_EQ(m_host.calls,
              (std::vector<std::string>{"wait", "ReadAllConfiguration", "BasicDiscardChanges",
                                        "AdvancedShowDeviceValues", "endWait"}));
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[1].text, question);
    EXPECT_EQ(m_notifier.Boxes()[1].type, MB_YESNO | MB_ICONINFORMATION);
}

}  // namespace level_data_file_test
}  // namespace kv::level38900
