/*
 * Saves, loads and restores a positioner's data file against a simulated device on a simulated
 * line. Start connects the device and fills the hooks that stand in for the file dialog and the
 * configuration write. A test then saves to one path in a scratch folder, changes the file, the
 * curve or a variable, and loads or restores. The outcome is read from the curve in the shell
 * state, the device variables, the message boxes and the commands recorded on the line. A restore
 * asks two questions, so their answers must be queued before it runs.
 */
#include "datafile/JvpDataFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "JvpLineFixture.h"
#include "configure/JvpConfigureFields.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp4000::jvp_data_files_test {
namespace {

// Puts `head` at the front and `rest` in every byte behind it. The index is not checked, so `head`
// must not be longer than the curve.
CurveBytes CurveOf(std::initializer_list<std::uint8_t> head, std::uint8_t rest) {
    CurveBytes curve{};
    curve.fill(rest);
    std::size_t i = 0;
    for (std::uint8_t byte : head) {
        curve[i++] = byte;
    }
    return curve;
}

// The six leading bytes give 18 digits and the other 14 bytes, all 0, give 42: 60 digits for a
// curve of 20 bytes.
TEST(JvpCurveForgeTextTest, TheCurveIsWrittenAsThreeDigitsPerByte) {
    EXPECT_EQ(CurveForgeText(CurveOf({0, 0, 128, 64, 255, 255}, 0)),
              "000000128064255255" + std::string(42, '0'));
}

// The text is read as (x, y) pairs. A pair (0, 0) counts as unset and is dropped, the others close
// up at the front, and the bytes behind them are not written.
TEST(JvpCurveForgeTextTest, ReadingMovesTheSetPairsToTheFrontAndKeepsTheBytesBehind) {
    struct Case {
        const char* name;
        std::string text;
        CurveBytes want;
    };
    // Filled with 7 so that a byte left alone can be told from one written as 0.
    const CurveBytes old = CurveOf({}, 7);
    // In the first case (0, 0) is dropped, (128, 64) and (255, 255) land in bytes 0 to 3, and the
    // other 16 bytes stay 7. In the last case reading ends at the "a"; had it gone on, the 004
    // would have shown up as a further pair.
    const Case cases[] = {
        {"the saved example", "000000128064255255" + std::string(42, '0'),
         CurveOf({128, 64, 255, 255}, 7)},
        {"no key", "", old},
        {"a short text counts the rest as 0", "010020", CurveOf({10, 20}, 7)},
        {"(0, y) is a pair all the same", "000005" + std::string(54, '0'), CurveOf({0, 5}, 7)},
        {"letters end the numbers", "001002abc004", CurveOf({1, 2}, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyCurveForgeText(c.text, old), c.want);
    }
}

class JvpDataFilesTest : public test::JvpLineTest {
protected:
    // Call under ASSERT_NO_FATAL_FAILURE, as a fatal failure only returns from this function. Set
    // the curve and the variables afterwards, because StartJvp resets the shell state and loads
    // the command map.
    void Start(bool offline = false, kv::hartsim::Jvp4000Options options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartJvp(offline, options));
        m_path = (m_folder.Path() / "saved.dp2").string();
        // Save and load both get their path here; the count shows whether a dialog would have
        // opened.
        m_hooks.chooser = [this](const kv::appkit::FileChoice&) {
            ++m_choices;
            return std::optional<std::string>(m_path);
        };
        // Sends nothing itself; it notes how many commands had reached the line, which gives the
        // place of the configuration write among them.
        m_hooks.writeConfiguration = [this] { m_configurationAt = Commands().size(); };
    }
    // What the program holds of a connected positioner before the user saves its file: the
    // identity of command 0 and the configuration the Configure page reads. A save then holds
    // every value a restore writes (call under ASSERT_NO_FATAL_FAILURE).
    static void ReadPositioner() {
        kv::pallas::DeviceObjectPositioner device;
        ASSERT_EQ(device.Send(0, -1), 1);
        JvpConfigureFields fields;
        ASSERT_EQ(fields.ReadFromDevice(), 1);
    }
    // Read in binary, so the carriage return of each line end is still there and is removed here.
    // A file that cannot be opened gives an empty list.
    std::vector<std::string> FileLines() {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        return lines;
    }
    static CKvHartVariable* Variable(const char* name) {
        return kv::devframework::FindDeviceVariable(name, true);
    }
    static void SetByte(const char* name, std::uint8_t value) {
        Variable(name)->SetValue(value);
        Variable(name)->SetInitialized(true);
    }
    static std::uint8_t Byte(const char* name) { return Variable(name)->Value(std::uint8_t{}); }
    // A reference into the shell state, so assigning to it changes the curve that the save and
    // load code works on.
    static CurveBytes& Curve() { return kv::appkit::Shell().boundValues.Custom; }

    std::string m_path;
    int m_choices = 0;
    std::size_t m_configurationAt = 0;
    JvpDataFileHooks m_hooks;
};

// The curve does not come back as it was set: its leading (0, 0) pair is written to the file but
// dropped on loading.
TEST_F(JvpDataFilesTest, ASaveHoldsNoBuildDateAndTheCurveAndLoadsBackWhole) {
    ASSERT_NO_FATAL_FAILURE(Start());
    CKvHartVariable* buildDate = Variable("BuildDate");
    const std::uint8_t date[] = {'2', '4', '0', '3', '1', '5'};
    buildDate->SetValue(date, static_cast<std::int32_t>(sizeof date));
    buildDate->SetInitialized(true);
    Curve() = CurveOf({0, 0, 128, 64, 255, 255}, 0);

    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);

    const std::vector<std::string> lines = FileLines();
    bool curveLine = false;
    for (const std::string& line : lines) {
        // rfind with position 0 returns 0 only when the line starts with the text, so BuildDate
        // further along a line would not count.
        EXPECT_NE(line.rfind("BuildDate", 0), 0U) << line;
        curveLine = curveLine || line == "CurveForge=000000128064255255" + std::string(42, '0');
    }
    EXPECT_TRUE(curveLine);
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Device", "", m_path), "TMR1.0");

    // With 9 everywhere, the four bytes taken from the file stand out from the 16 that the load
    // must leave alone.
    Curve() = CurveOf({}, 9);
    EXPECT_EQ(LoadDeviceDataFile(false, m_hooks), 1);
    EXPECT_EQ(Curve(), CurveOf({128, 64, 255, 255}, 9));
    // The streamed text is evaluated only when the check fails, so Boxes()[0] is not reached with
    // an empty list.
    EXPECT_TRUE(m_notifier.Boxes().empty()) << m_notifier.Boxes()[0].text;
}

TEST_F(JvpDataFilesTest, AFileOfAnotherRevisionIsWarnedAboutAndLoaded) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
    // Changes one key in place; the rest of the file stays as saved, so the revision is the sole
    // cause of the box.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("TYPE", "HWRev", "1", m_path));

    EXPECT_EQ(LoadDeviceDataFile(false, m_hooks), 1);

    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, kv::rc::ProgramText("sAP10"));
}

// A file that names something the device has not is refused: reported once, the curve and the
// device untouched, and the restore writes nothing.
TEST_F(JvpDataFilesTest, ABrokenFileIsReportedAndTheRestoreWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
    {
        std::ofstream out(m_path, std::ios::app | std::ios::binary);
        out << "No Such Variable = 1\r\n";
    }
    // The file's curve now starts with the pair (1, 2). A load that applied the curve before
    // refusing the variables would put it over the 9s set below.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(
        "DATA", "CurveForge", ("001002" + std::string(54, '0')).c_str(), m_path));
    Curve() = CurveOf({}, 9);
    ClearWire();
    // Answers to the restore's two questions, taken in this order. The refusal is therefore the
    // third box, index 2.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);

    OnRestoreJvpData(m_hooks);

    EXPECT_EQ(Curve(), CurveOf({}, 9));
    EXPECT_TRUE(Commands().empty());
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_EQ(boxes[2].text.rfind("Failure during load variables:\n", 0), 0U) << boxes[2].text;
    EXPECT_NE(boxes[2].type & MB_ICONERROR, 0U);
}

TEST_F(JvpDataFilesTest, ARestoreKeepsThePidSlotAndWritesInItsOrder) {
    kv::hartsim::Jvp4000Options options;
    options.submode = 0x01;
    ASSERT_NO_FATAL_FAILURE(Start(false, options));
    // The file is saved with slot 1 and the variable then set to 2, so a restore that took the
    // slot from the file would be seen.
    SetByte("PIDData Selector", 1);
    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
    SetByte("PIDData Selector", 2);
    ClearWire();
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    bool refreshed = false;
    m_hooks.refreshAfterRestore = [&refreshed] { refreshed = true; };
    int selectorWritten = -1;
    // Replaces the hook set by Start, so it has to record the command count again. The selector is
    // sampled inside the hook because its value matters at the moment the configuration is
    // written, not after the restore. The locals are captured by reference, so the hook must not
    // run once the test body has ended.
    m_hooks.writeConfiguration = [&] {
        m_configurationAt = Commands().size();
        selectorWritten = Byte("PIDData Selector");
    };

    OnRestoreJvpData(m_hooks);

    EXPECT_EQ(selectorWritten, 2) << "the file never changes the selected slot";
    const std::vector<int> commands = Commands();
    EXPECT_EQ(commands, (std::vector<int>{249, 135, 176, 135, 170, 216}));
    // A count of 2 means that 249 and 135 were already on the line and 176 had not yet been sent.
    EXPECT_EQ(m_configurationAt, 2U) << "the configuration goes after setup mode";
    EXPECT_EQ(FirstBytesOf(170), std::vector<int>{218});
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(m_notifier.Boxes().size(), 2U);
}

// Restore JVP Data with a file saved from the positioner and the damaged copies of it: only the
// whole file puts frames on the line; every other copy is refused with a message naming the
// file, and the curve and every variable keep their values.
TEST_F(JvpDataFilesTest, OnlyAWholeFileIsWrittenToThePositioner) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReadPositioner());
    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
    std::ifstream in(m_path, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Closed here because the loop writes its variants to the same path.
    in.close();
    for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "HWRev", "Tag")) {
        SCOPED_TRACE(variant.name);
        {
            // The inner scope closes the stream and so flushes the text before the restore opens
            // the file.
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            out << variant.text;
        }
        Curve() = CurveOf({}, 9);
        // A new notifier for each variant starts the box count at zero and carries over no unused
        // answer from the one before.
        kv::platform::ScriptedNotifier boxes;
        boxes.QueueAnswer(IDYES);
        boxes.QueueAnswer(IDOK);
        ClearWire();

        OnRestoreJvpData(m_hooks);

        EXPECT_EQ(!Commands().empty(), variant.whole) << "frames only for a whole file";
        if (variant.whole) {
            EXPECT_EQ(boxes.Boxes().size(), 2U)
                << "the two questions only: " << boxes.Boxes().back().text;
        } else {
            // A file without the [TYPE] header is warned about as another revision first.
            ASSERT_EQ(boxes.Boxes().size(), variant.name == "garbage" ? 4U : 3U)
                << "the questions and the refusal: " << boxes.Boxes().back().text;
            const std::string text = boxes.Boxes().back().text;
            EXPECT_EQ(text.rfind("Failure during load variables:\n", 0), 0U) << text;
            // The garbage variant is checked for the refusal text only, not for the path.
            if (variant.name != "garbage") {
                EXPECT_NE(text.find(m_path), std::string::npos) << text;
            }
            EXPECT_EQ(Curve(), CurveOf({}, 9)) << "the curve stays";
        }
    }
}

// Online, a file from another positioner never brings its identity: Firmware Info and the report
// show the connected one's.
TEST_F(JvpDataFilesTest, OnlineTheConnectedPositionersIdentityStays) {
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(ReadPositioner());
        const std::string deviceId = Variable("DeviceID")->AsString(nullptr);
        // The simulated device must not already have the number planted in the file, or the
        // comparisons below would pass whatever the load did.
        ASSERT_NE(deviceId, "4660");
        ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
        std::ifstream in(m_path, std::ios::binary);
        std::string other{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        // The leading line break makes the search match a line that begins with DeviceID, not the
        // name inside another line. Starting the second search at `at + 2` skips that break and
        // finds the one ending the line, which is kept.
        const std::size_t at = other.find("\r\nDeviceID = ");
        ASSERT_NE(at, std::string::npos);
        other.replace(at, other.find("\r\n", at + 2) - at, "\r\nDeviceID = 4660");
        {
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            out << other;
        }

        EXPECT_EQ(LoadDeviceDataFile(false, m_hooks), 1);

        EXPECT_EQ(Variable("DeviceID")->AsString(nullptr), deviceId);
        EXPECT_EQ(LoadDeviceDataFile(false, m_hooks, true), 1) << "a restore's load as well";
        EXPECT_EQ(Variable("DeviceID")->AsString(nullptr), deviceId);
    }
}

TEST_F(JvpDataFilesTest, NoOrCancelEndsTheRestoreBeforeTheFile) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // 0 answers No to the first question; 1 answers Yes and then cancels the second. Nothing is
    // saved in this test, so the chooser count has to stay 0 through both rounds.
    for (int answers : {0, 1}) {
        SCOPED_TRACE(answers);
        kv::platform::ScriptedNotifier boxes;
        boxes.QueueAnswer(answers == 0 ? IDNO : IDYES);
        if (answers == 1) {
            boxes.QueueAnswer(IDCANCEL);
        }
        ClearWire();
        OnRestoreJvpData(m_hooks);
        EXPECT_EQ(m_choices, 0);
        EXPECT_TRUE(Commands().empty());
    }
}

TEST_F(JvpDataFilesTest, AnOfflineStartLoadsTheNamedFileWithoutADialog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Curve() = CurveOf({10, 20}, 0);
    ASSERT_EQ(SaveDeviceDataFile(m_hooks), 1);
    // The save above asked the chooser for its path, so the count is cleared to cover the load
    // alone.
    m_choices = 0;
    Curve() = CurveOf({}, 0);
    // Start connected the device; offline mode is set only now, and the load takes its path from
    // the launch parameters instead of the chooser.
    kv::appkit::Shell().offlineMode = 1;
    kv::appkit::Shell().launch.offlineFileName = m_path;

    EXPECT_EQ(LoadDeviceDataFile(true, m_hooks), 1);

    EXPECT_EQ(m_choices, 0);
    EXPECT_EQ(Curve(), CurveOf({10, 20}, 0));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp4000::jvp_data_files_test
