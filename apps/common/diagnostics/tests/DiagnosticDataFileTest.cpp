#include "diagnostics/DiagnosticDataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DiagTestSupport.h"
#include "FileSizeLimit.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit::dgn_file_test {

namespace fs = std::filesystem;
using Values = std::vector<float>;

// Answers the file dialog from a queue and keeps what it was asked.
class ScriptedDgnChooser final : public DgnFileChooser {
public:
    // Answers are used first in, first out, one per dialog; an empty optional plays the user
    // pressing Cancel.
    void Answer(std::optional<std::string> path) { m_answers.push_back(std::move(path)); }
    std::optional<std::string> Choose(const DgnDialogRequest& request) override {
        // Stored before the queue is checked, so even a dialog nobody expected can be inspected in
        // Requests().
        m_requests.push_back(request);
        if (m_answers.empty()) {
            // ADD_FAILURE marks the test as failed but does not stop it, so the empty answer below
            // lets the code under test finish as after a Cancel.
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    const std::vector<DgnDialogRequest>& Requests() const { return m_requests; }

private:
    std::deque<std::optional<std::string>> m_answers;
    std::vector<DgnDialogRequest> m_requests;
};

// struct tm counts years from 1900 and months from 0, so At(2026, 3, 4, 9, 7) stores year 126 and
// month 2. The remaining members stay zero.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// A step record with fixed values that RecordHeaderLines and EveryRecordWrittenReadsBack look for
// column by column. Changing a number here means changing their expected texts too. Its speed
// comes out as 0, because DgnRecordSpeed gives 0 for step tests whatever the level.
DgnRecordValues StepRecord() {
    DgnRecordValues r;
    r.kindText = "STEP    ";
    r.dataKind = DiagDataKind::StepTest;
    r.speed = DgnRecordSpeed(DiagDataKind::StepTest, 8, 30105);
    r.supplyPressure = 35.5F;
    r.pressureUnits = 6;
    r.step = {20.0F, 80.0F, 10.0F, 5, 5.0F};
    return r;
}

DgnRecordValues ExtRecord() {
    DgnRecordValues r;
    r.kindText = "SIG-EXT ";
    r.dataKind = DiagDataKind::ExtendedSignature;
    r.speed = 0.5F;
    r.supplyPressure = 2.25F;
    r.pressureUnits = 7;
    // This option value makes the record line carry 0 in its acting column, and the reader then
    // reports doubleActing 0. StepRecord leaves the option at its default and gets 1, so the two
    // records cover both outcomes.
    r.optionConfig1 = 0x02;
    r.extStartPosition = 10.0F;
    r.extStopPosition = 90.0F;
    return r;
}

class DiagnosticDataFileTest : public ::testing::Test {
protected:
    // The body runs after m_scratch has been constructed. The version is printed into record lines
    // and decides the speed rules, so tests that change it affect what is formatted afterwards.
    DiagnosticDataFileTest() { Diagnostics().context.firmwareVersion = 30105; }

    fs::path File(const char* name) const { return m_scratch.Folder() / name; }

    // Opens `path` through the file dialog; the result of OpenDiagnosticDataFile.
    int Open(const fs::path& path, bool save, const char* tag = "VALVE-01",
             DgnFileGeneration generation = {}) {
        // The answer has to be queued before the call, since the chooser reports a failure when it
        // is asked with an empty queue.
        m_chooser.Answer(path.string());
        // Releases the lock of a file left open by an earlier call; a new open of the same path
        // would otherwise meet that lock, even within one process.
        m_file.Close();
        return OpenDiagnosticDataFile(m_file, save, m_chooser, m_path, m_fileTag, tag, 5,
                                      generation);
    }

    // Saves one record of `values` with `curves` into `path` (created when missing).
    void SaveRecord(const fs::path& path, const DgnRecordValues& values,
                    const DiagCurveSet& curves) {
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on, so
        // later failures in it may be consequences of this one.
        ASSERT_EQ(Open(path, true), 1);
        ASSERT_TRUE(WriteRecordHeader(m_file, values, At(2026, 3, 4, 9, 7)));
        // WriteCurveColumns receives only the file and takes its values from this global set, so
        // the assignment must come before the call.
        Diagnostics().diagSaveCurves = curves;
        ASSERT_TRUE(WriteCurveColumns(m_file));
        // Closing gives up the lock, so the tests can open the same path again for the next
        // record.
        m_file.Close();
    }

    // Boxes add up over the whole test. Loops therefore remember the count before a step and look
    // at what was added after it.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Declared first, so it is destroyed last and outlives the file object that works in its
    // folder.
    diag_test::DiagScratch m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    ScriptedDgnChooser m_chooser;
    DgnFile m_file;
    std::string m_path;
    // Set by a successful open to the tag found in the file, without padding blanks: a "TAG"
    // stored in an eight-character field comes back as "TAG".
    std::string m_fileTag;
};

TEST_F(DiagnosticDataFileTest, NewFileGetsTheHeaderAndRecordsAreAppended) {
    const fs::path path = File("valve.dgn");
    // The header carries the current minute, which may change while the file is being written. One
    // header is formatted before the save and one after, and the file must match either of them.
    const std::string early = FormatDgnHeader("VALVE-01", 5, LocalTimeNow());
    SaveRecord(path, StepRecord(), {{0, 1}, {20, 80}, {0, 0, 0.5F, 9}, {20, 20, 80, 80}});
    const std::string late = FormatDgnHeader("VALVE-01", 5, LocalTimeNow());
    const std::string first = diag_test::DiagScratch::ReadFile(path);
    const std::string header = first.substr(0, 50);
    EXPECT_TRUE(header == early || header == late) << header;
    EXPECT_EQ(header.substr(0, 32), "JVP2.1  JVP DATAVALVE-01       5");
    EXPECT_EQ(Diagnostics().dgnFileKind, DgnFileKind::Jvp21);
    EXPECT_EQ(m_path, path.string());
    EXPECT_EQ(Diagnostics().context.lastDataFolder, m_scratch.Folder().string());
    // The folder is remembered under the key of the default generation, besides the lastDataFolder
    // checked above. The other generations have keys of their own.
    EXPECT_EQ(kv::devframework::GetProductFolder("DGN2XR"), m_scratch.Folder().string());

    // The second save opens an existing file with the same tag and number. It must add to the end,
    // so the old contents have to reappear as an unchanged prefix.
    SaveRecord(path, ExtRecord(), {{1}, {2}, {}, {}});
    const std::string both = diag_test::DiagScratch::ReadFile(path);
    EXPECT_EQ(both.substr(0, first.size()), first) << "header and first record unchanged";
    EXPECT_EQ(m_fileTag, "VALVE-01");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DiagnosticDataFileTest, TheDialogIsAskedForTheRightFile) {
    // The setting holds a whole file path, while the dialog is given only its folder part,
    // "/srv/dgn".
    ASSERT_TRUE(kv::devframework::WriteProductSetting("DGN2XR", "/srv/dgn/old.dgn"));
    m_chooser.Answer(std::nullopt);
    // A cancelled dialog yields 0, the same result as a refused file, but without a message box.
    // The path, the file object and the remembered folder must stay as they were.
    EXPECT_EQ(OpenDiagnosticDataFile(m_file, true, m_chooser, m_path, m_fileTag, "A/B:C", 5), 0);
    m_chooser.Answer(std::nullopt);
    EXPECT_EQ(OpenDiagnosticDataFile(m_file, false, m_chooser, m_path, m_fileTag, "A/B:C", 5), 0);
    ASSERT_EQ(m_chooser.Requests().size(), 2U);
    const DgnDialogRequest& save = m_chooser.Requests()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.folder, "/srv/dgn");
    // The slash and the colon are replaced by underscores and the number is right-aligned in eight
    // characters: "A_B_C", seven blanks, then 5.
    EXPECT_EQ(save.defaultName, "A_B_C       5");
    EXPECT_EQ(save.filter, "test: Data|*.dgn||") << "the filter text of the program's library";
    EXPECT_EQ(save.defaultExtension, "dgn");
    EXPECT_FALSE(m_chooser.Requests()[1].save);
    EXPECT_EQ(m_chooser.Requests()[1].defaultName, "") << "no name when opening";
    EXPECT_FALSE(m_file.IsOpen());
    EXPECT_TRUE(m_path.empty()) << "Cancel changes nothing";
    EXPECT_EQ(kv::devframework::GetProductFolder("DGN2XR"), "/srv/dgn");
    EXPECT_TRUE(BoxTexts().empty());
}

// The proposed name is the tag followed by the number, right-aligned in eight characters.
// Characters that cannot stand in a file name, and the line feed, each become an underscore. The
// tag is cut to 15 characters, so the 18 letters of the last case end at O.
TEST_F(DiagnosticDataFileTest, DefaultNames) {
    struct Case {
        const char* tag;
        long number;
        const char* want;
    };
    const Case cases[] = {
        {"A/B:C", 5, "A_B_C       5"},
        {"\\|/:*?\"<>", 255, "_________     255"},
        {"TAG\n1", 12, "TAG_1      12"},
        {"ABCDEFGHIJKLMNOPQR", 1, "ABCDEFGHIJKLMNO       1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(DefaultDgnFileName(c.tag, c.number), c.want);
    }
}

// The header has fixed columns: 16 characters of file kind, 8 of tag, 8 of number, then 16 of date
// and time and the line end, 50 in all. Short tags and numbers are padded on the left, and
// one-digit days, hours and minutes get a blank.
TEST_F(DiagnosticDataFileTest, HeaderLineFields) {
    EXPECT_EQ(FormatDgnHeader("VALVE", 7, At(2026, 3, 4, 9, 5)),
              "JVP2.1  JVP DATA   VALVE       7 3/ 4/2026  9: 5\r\n");
    const std::string cut = FormatDgnHeader("LONGERTHAN8", 123456789, At(2026, 12, 31, 23, 59));
    EXPECT_EQ(cut.size(), kDgnHeaderLength);
    // Values that are too long lose their tail so that later columns do not move. The tag keeps
    // its first eight characters, and 123456789 is written as 12345678.
    EXPECT_EQ(cut.substr(16, 16), "LONGERTH12345678");
    EXPECT_EQ(FormatDgnHeader("T", 1, At(2010, 3, 3, 14, 5), DgnGenerationJvp20()).substr(0, 8),
              "JVP2.0  ");
}

TEST_F(DiagnosticDataFileTest, AnotherDeviceOrGenerationIsRefused) {
    const fs::path path = File("other.dgn");
    SaveRecord(path, StepRecord(), {{1}, {2}, {3}, {4}});
    const std::string before = diag_test::DiagScratch::ReadFile(path);
    // Same number, different tag. The refusal must leave the file object closed and the bytes on
    // disk untouched.
    EXPECT_EQ(Open(path, true, "VALVE-02"), 0);
    EXPECT_FALSE(m_file.IsOpen());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"test: another device"}));
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(path), before);

    struct Case {
        const char* tag;
        DgnFileKind kind;
    };
    // The first eight characters decide the reported kind, but appending needs the whole
    // sixteen-character start to match. The case with DAX is therefore reported as Jvp21 and is
    // still refused for saving.
    const Case cases[] = {{"JVP2A.0 ", DgnFileKind::Jvp2A0},
                          {"JVP2.0  ", DgnFileKind::Jvp20},
                          {"JVP1.0  ", DgnFileKind::Jvp10},
                          {"JVP2.1  JVP DAX", DgnFileKind::Jvp21},
                          {"XYZ", DgnFileKind::Other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const fs::path older = File("older.dgn");
        std::string header = std::string(c.tag) + "JVP DATAVALVE-01       5 3/ 4/2026  9: 7\r\n";
        // This case already reaches into the second half of the file kind, so only its last
        // character is added here and the tag stays in its column.
        if (std::string(c.tag).size() > 8) {
            header = std::string(c.tag) + "AVALVE-01       5 3/ 4/2026  9: 7\r\n";
        }
        diag_test::DiagScratch::WriteFile(older, header);
        const std::size_t boxes = BoxTexts().size();
        // Saving refuses each of these headers with one box and no change to the file. The same
        // file is then opened for reading, where the kind is only reported and left for the reader
        // to handle.
        EXPECT_EQ(Open(older, true), 0);
        ASSERT_EQ(BoxTexts().size(), boxes + 1);
        EXPECT_EQ(BoxTexts().back(), "test: not a data file of this program");
        EXPECT_EQ(diag_test::DiagScratch::ReadFile(older), header);
        EXPECT_EQ(Open(older, false), 1) << "reading is allowed";
        EXPECT_EQ(Diagnostics().dgnFileKind, c.kind);
        // Seeking by zero from the current position returns the offset without moving it. After an
        // open it stands behind the checked part of the header, or at the end of a file shorter
        // than that.
        EXPECT_EQ(::lseek(m_file.Descriptor(), 0, SEEK_CUR),
                  static_cast<off_t>(std::min<std::size_t>(header.size(), kDgnHeaderCheckLength)));
    }
}

TEST_F(DiagnosticDataFileTest, OpenFailures) {
    // Missing when reading: told, nothing created.
    const fs::path missing = File("missing.dgn");
    EXPECT_EQ(Open(missing, false), 0);
    EXPECT_FALSE(fs::exists(missing));

    // Held by another open of the file.
    const fs::path held = File("held.dgn");
    SaveRecord(held, StepRecord(), {{1}, {2}, {3}, {4}});
    const std::string before = diag_test::DiagScratch::ReadFile(held);
    const int other = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // flock locks belong to one opening of a file, not to the process. A second descriptor in this
    // test therefore blocks the code under test as another program would.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Open(held, true), 0);
    EXPECT_EQ(Open(held, false), 0);
    ::close(other);
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(held), before);

    // Not a regular file: a FIFO would block, a folder cannot hold records.
    const fs::path fifo = File("pipe.dgn");
    // The call must come back with an error instead of waiting for the other end of the pipe. The
    // expected cause below is EINVAL.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Open(fifo, true), 0);
    EXPECT_EQ(Open(m_scratch.Folder(), false), 0);

    // The open-failure text with the cause of each failure.
    const auto failure = [](int cause) { return "test: file failure " + std::to_string(cause); };
    // One box for each of the five failures above, in the order in which they were provoked.
    // Adding or moving a step above means changing this list as well.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{failure(ENOENT), failure(EWOULDBLOCK), failure(EWOULDBLOCK),
                                        failure(EINVAL), failure(EISDIR)}));

    // An open file holds the lock until it is closed.
    ASSERT_EQ(Open(held, false), 1);
    // A second opening tests the lock from outside. Its exclusive request fails while m_file is
    // open, even though that was opened for reading, and succeeds once m_file is closed.
    const int probe = ::open(held.c_str(), O_RDWR);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    m_file.Close();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
}

// Runs the same sequence for three further generations: create a file, append to it, refuse
// another tag, refuse another kind. They differ in header text, messages, folder key and record
// line. The WLQ case also pads the number with zeros and leaves the speed out of its record line.
TEST_F(DiagnosticDataFileTest, OtherGenerationsWriteTheirOwnFiles) {
    struct Case {
        const char* name;
        DgnFileGeneration generation;
        const char* header;         // the start of a new file's header
        const char* foreignHeader;  // an existing file it refuses to append to
        const char* wrongKind;      // the message then
        const char* otherDevice;    // the message for a file of another tag
        const char* recordLine;     // its record line for a STEP record written at 14:05
    };
    const Case cases[] = {
        {"JVP2.0", DgnGenerationJvp20(), "JVP2.0  JVP DATAVALVE-01       5",
         "JVP2.1  JVP DATAVALVE-01       5 3/ 4/2026  9: 7\r\n",
         "test: not a data file of this program", "test: another device",
         "STEP     0  3/ 3/2010 14: 5\r\n"},
        {"JVP1.0", DgnGenerationJvp10(), "JVP1.0  JVP DATAVALVE-01       5",
         "JVP2.0  JVP DATAVALVE-01       5 3/ 4/2026  9: 7\r\n",
         "test: not a data file of this program", "test: another device",
         "STEP     0  3/ 3/2010 14: 5\r\n"},
        {"WLQ1.0", DgnGenerationWlq10(), "WLQ1.0  WLQ DATAVALVE-01 0000005",
         "JVP2.1  JVP DATAVALVE-01       5 3/ 4/2026  9: 7\r\n", "Wrong File Type",
         "File contains data from different\r\ntag number.  Choose another file.",
         "STEP      3/ 3/2010 14: 5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = File("generation.dgn");
        // The cases share one path, so the file of the previous case has to go for this one to
        // begin with a new file.
        fs::remove(path);
        ASSERT_EQ(Open(path, true, "VALVE-01", c.generation), 1);
        m_file.Close();
        const std::string header = diag_test::DiagScratch::ReadFile(path);
        EXPECT_EQ(header.size(), kDgnHeaderLength);
        EXPECT_EQ(header.substr(0, 32), c.header);
        EXPECT_EQ(m_chooser.Requests().back().defaultName, "") << "no proposed name";
        EXPECT_EQ(kv::devframework::GetProductFolder(c.generation.folderKey),
                  m_scratch.Folder().string());

        ASSERT_EQ(Open(path, true, "VALVE-01", c.generation), 1) << "appends to its own kind";
        ASSERT_TRUE(WriteRecordHeader(m_file, StepRecord(), At(2010, 3, 3, 14, 5), c.generation));
        m_file.Close();
        // The headers of all three generations have the same length, so what follows it is the
        // record line alone. No curve lines were written after it.
        EXPECT_EQ(diag_test::DiagScratch::ReadFile(path).substr(kDgnHeaderLength), c.recordLine);

        const std::size_t boxes = BoxTexts().size();
        // The other tag must be tried first, while the file still has this generation's own
        // header. Overwriting the header afterwards provokes the message about the kind instead.
        EXPECT_EQ(Open(path, true, "OTHER", c.generation), 0);
        diag_test::DiagScratch::WriteFile(path, c.foreignHeader);
        EXPECT_EQ(Open(path, true, "VALVE-01", c.generation), 0);
        const auto texts = BoxTexts();
        ASSERT_EQ(texts.size(), boxes + 2);
        EXPECT_EQ(texts[boxes], c.otherDevice);
        EXPECT_EQ(texts[boxes + 1], c.wrongKind);
    }
    // The transmitter's files name a failure with their own text.
    EXPECT_EQ(Open(File("none.dgn"), false, "VALVE-01", DgnGenerationWlq10()), 0);
    EXPECT_EQ(BoxTexts().back(), "Couldn't open file - 2");
    // A tag written shorter than its field compares without the blanks before it.
    diag_test::DiagScratch::WriteFile(
        File("short.dgn"), FormatDgnHeader("TAG", 5, At(2026, 3, 4, 9, 7), DgnGenerationWlq10()));
    EXPECT_EQ(Open(File("short.dgn"), true, "TAG", DgnGenerationWlq10()), 1);
    EXPECT_EQ(m_fileTag, "TAG");
}

TEST_F(DiagnosticDataFileTest, TrimmedTagInTheProposedName) {
    DgnFileGeneration trimmed;
    trimmed.trimDefaultNameTag = true;
    DgnFileGeneration whole = trimmed;
    // A limit of 0 means the tag is not cut at all, so all 18 letters remain where the default
    // limit would leave 15.
    whole.defaultNameTagLimit = 0;
    struct Case {
        const char* name;
        // The cases keep references, so the generation objects must be declared before the table
        // and live as long as it does.
        const DgnFileGeneration& generation;
        const char* tag;
        long number;
        const char* want;
    };
    const DgnFileGeneration plain;
    // Trimming drops the blanks at the end of the tag. Without it, "A/B" keeps its five blanks and
    // the number field adds seven more before the 5. An eight-digit number fills its field, so in
    // the last case it follows the X directly.
    const Case cases[] = {
        {"trimmed", trimmed, "A/B     ", 5, "A_B       5"},
        {"untrimmed", plain, "A/B     ", 5, "A_B            5"},
        {"trimmed, cut to 15", trimmed, "ABCDEFGHIJKLMNOPQR  ", 5, "ABCDEFGHIJKLMNO       5"},
        {"whole tag", whole, "ABCDEFGHIJKLMNOPQR  ", 5, "ABCDEFGHIJKLMNOPQR       5"},
        {"whole tag, every character", whole, "\"*/:<>?\\|X ", 16777215, "_________X16777215"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultDgnFileName(c.tag, c.number, c.generation), c.want);
    }
}

TEST_F(DiagnosticDataFileTest, OlderFilesCanBeTakenForOneGeneration) {
    DgnFileGeneration generation;
    // With this set, any kind other than Jvp21 is reported as Jvp2A0, including a header that is
    // not recognised at all.
    generation.olderFilesAs = DgnFileKind::Jvp2A0;
    struct Case {
        const char* tag;
        DgnFileKind kind;
    };
    const Case cases[] = {{"JVP2.1  ", DgnFileKind::Jvp21},
                          {"JVP2.0  ", DgnFileKind::Jvp2A0},
                          {"JVP1.0  ", DgnFileKind::Jvp2A0},
                          {"XYZ     ", DgnFileKind::Jvp2A0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const fs::path path = File("kind.dgn");
        diag_test::DiagScratch::WriteFile(
            path, std::string(c.tag) + "JVP DATAVALVE-01       5 3/ 4/2026  9: 7\r\n");
        EXPECT_EQ(Open(path, false, "VALVE-01", generation), 1);
        EXPECT_EQ(Diagnostics().dgnFileKind, c.kind);
    }
    fs::remove(File("kind.dgn"));
    // The file was removed, so this open creates it. A new file is reported with the kind it is
    // written in, not with the substitute for older files.
    ASSERT_EQ(Open(File("kind.dgn"), true, "VALVE-01", generation), 1);
    EXPECT_EQ(Diagnostics().dgnFileKind, DgnFileKind::Jvp21) << "a new file";
}

// A file of zero bytes is treated like a new one, so opening it just to read still writes the
// 50-byte header. This differs from a missing file, which is refused when reading.
TEST_F(DiagnosticDataFileTest, AnEmptyExistingFileGetsAHeaderInEitherMode) {
    const fs::path path = File("empty.dgn");
    diag_test::DiagScratch::WriteFile(path, "");
    EXPECT_EQ(Open(path, false), 1);
    m_file.Close();
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(path).size(), kDgnHeaderLength);
}

// A record line starts with 25 characters of kind, date and time, followed by columns of ten:
// firmware at 25, speed at 35, supply pressure at 45, units at 55 and acting at 65. From 75 on the
// columns depend on the kind, and the last one has eight characters plus the line end. That gives
// 95 characters for an extended signature, 105 for a ramp and 125 for a step or a signature.
TEST_F(DiagnosticDataFileTest, RecordHeaderLines) {
    const std::tm at = At(2026, 3, 4, 9, 7);
    m_scratch.SetDiag("PARAM3", "1");
    const std::string ext = FormatRecordHeader(ExtRecord(), at);
    EXPECT_EQ(ext, std::string("SIG-EXT   3/ 4/2026  9: 7") + " 30105    " + "0.500  %/s" +
                       "2.25      " + " 7        " + "0         " + "10.00     " + "90.00   \r\n");
    EXPECT_EQ(ext.size(), 95U);

    // The unit after the speed needs both PARAM3 set to 1 and firmware 30105. Each condition is
    // taken away once here, and the column must then hold the bare number.
    Diagnostics().context.firmwareVersion = 30104;
    EXPECT_EQ(FormatRecordHeader(ExtRecord(), at).substr(35, 10), "0.500     ");
    Diagnostics().context.firmwareVersion = 30105;
    m_scratch.SetDiag("PARAM3", "0");
    EXPECT_EQ(FormatRecordHeader(ExtRecord(), at).substr(35, 10), "0.500     ");

    const std::string step = FormatRecordHeader(StepRecord(), at);
    EXPECT_EQ(step.size(), 125U);
    EXPECT_EQ(step.substr(25, 50), " 30105    0.000     35.50      6        1         ");
    EXPECT_EQ(step.substr(75), "20.00     80.00     10.00        5      5.00    \r\n");

    DgnRecordValues ramp;
    ramp.kindText = "SIG-POS ";
    ramp.dataKind = DiagDataKind::RampTest;
    ramp.ramp = {4.0F, 20.0F, 60.0F};
    const std::string rampLine = FormatRecordHeader(ramp, at);
    EXPECT_EQ(rampLine.size(), 105U);
    EXPECT_EQ(rampLine.substr(75), "4.00      20.00       60    \r\n");

    DgnRecordValues signature;
    signature.kindText = "SIG-C";
    signature.dataKind = DiagDataKind::StandardSignature;
    signature.speed = DgnRecordSpeed(DiagDataKind::StandardSignature, 3, 30105);
    // A float cannot hold this value exactly and stores 12345679. With two decimals that has
    // eleven characters, so the last zero is lost at the ten-character column.
    signature.supplyPressure = 12345678.9F;
    const std::string sigLine = FormatRecordHeader(signature, at);
    EXPECT_EQ(sigLine.size(), 125U);
    EXPECT_EQ(sigLine.substr(0, 8), "SIG-C   ");
    EXPECT_EQ(sigLine.substr(35, 10), "0.750     ");
    EXPECT_EQ(sigLine.substr(45, 10), "12345679.0") << "cut to the field";
    // Without results the columns are blank but still present, so the line keeps its 125
    // characters.
    EXPECT_EQ(sigLine.substr(75), std::string(48, ' ') + "\r\n");

    DgnRecordValues graphOnly;
    graphOnly.dataKind = DiagDataKind::GraphOnly;
    // Data that is only there for the graph has no record line at all.
    EXPECT_EQ(FormatRecordHeader(graphOnly, at), "");

    DgnRecordValues older = ExtRecord();
    // The older format writes the speed as a whole number between kind and date, and ends the line
    // after the time.
    older.speed = 3;
    EXPECT_EQ(FormatRecordHeader(older, At(2010, 3, 3, 14, 5), DgnGenerationJvp20()),
              "SIG-EXT  3  3/ 3/2010 14: 5\r\n");
}

// The result fields of a signature record: times in tenths written in seconds, the rest with
// two decimals; a value wider than its field is cut to it (8 characters in the last one).
TEST_F(DiagnosticDataFileTest, SignatureResultFields) {
    DgnRecordValues signature;
    signature.kindText = "SIG-F   ";
    signature.dataKind = DiagDataKind::StandardSignature;
    struct Case {
        const char* name;
        DgnSignatureResults results;
        const char* fields;
    };
    const Case cases[] = {
        {"plain",
         {12, 345, 2.5F, 6, 18.3F},
         "  1.2      34.5      2.50      6.00     18.30   \r\n"},
        {"negative and small",
         {0, 1, -0.004F, -1.5F, 0.0F},
         "  0.0       0.1     -0.00     -1.50      0.00   \r\n"},
        {"wider than the fields",
         {1234567890.0F, 5, 12345678.0F, 3, 123456.75F},
         "123456792.  0.5     12345678.0 3.00     123456.7\r\n"},
    };
    // In the plain case 12 tenths are written as 1.2 and 345 as 34.5. In the widest case the
    // tenths divided by ten become 123456792 in float precision, and the ten-character field keeps
    // the point but not the decimal after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signature.signatureResults = c.results;
        const std::string line = FormatRecordHeader(signature, At(2026, 3, 4, 9, 7));
        EXPECT_EQ(line.size(), 125U);
        EXPECT_EQ(line.substr(75), c.fields);
    }
}

// A write the file system stops half way (here at the process's file size limit) is taken
// back: the file keeps exactly what it held, and the caller learns the cause.
TEST_F(DiagnosticDataFileTest, AFailedAppendLeavesTheFileAsItWas) {
    const fs::path path = File("limited.dgn");
    SaveRecord(path, StepRecord(), {{1}, {2}, {3}, {4}});
    const std::string before = diag_test::DiagScratch::ReadFile(path);
    ASSERT_EQ(Open(path, true), 1);
    bool appended = true;
    int cause = 0;
    // The limit leaves room for 10 of the 100 bytes, so part of the text can reach the file before
    // the write fails.
    diag_test::WithFileSizeLimit(before.size() + 10, [&] {
        errno = 0;
        appended = m_file.Append(std::string(100, 'x'));
        // errno is cleared just before the append and copied right after it, before restoring the
        // limit or reporting can change it.
        cause = errno;
    });
    EXPECT_FALSE(appended);
    EXPECT_EQ(cause, EFBIG);
    m_file.Close();
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(path), before);
    EXPECT_EQ(DgnWriteFailureText(EFBIG),
              "The diagnostic data could not be written to the file (File too large).\r\nThe "
              "file keeps the records it held before.");
}

// A standard signature runs at a quarter of its level, so level 4 gives 1.0. An extended signature
// does the same with firmware 30104 but gives 0.5 from the same level with 30105. Step and ramp
// tests have no speed and yield 0.
TEST_F(DiagnosticDataFileTest, RecordSpeeds) {
    EXPECT_EQ(DgnRecordSpeed(DiagDataKind::StandardSignature, 4, 30105), 1.0F);
    EXPECT_EQ(DgnRecordSpeed(DiagDataKind::ExtendedSignature, 4, 30104), 1.0F);
    EXPECT_EQ(DgnRecordSpeed(DiagDataKind::ExtendedSignature, 4, 30105), 0.5F);
    EXPECT_EQ(DgnRecordSpeed(DiagDataKind::StepTest, 4, 30105), 0.0F);
    EXPECT_EQ(DgnRecordSpeed(DiagDataKind::RampTest, 4, 30105), 0.0F);
}

TEST_F(DiagnosticDataFileTest, ValueLines) {
    // Each value takes eight characters with two decimals and a tab. An empty curve still writes
    // its line end, so a record has four value lines and the reader can count on them.
    EXPECT_EQ(FormatCurveColumns({{1.5F, -2}, {100, 0.004F}, {}, {}}),
              "    1.50\t   -2.00\t\r\n  100.00\t    0.00\t\r\n\r\n\r\n");
    // Nine x and ten y: both lines carry nine values; a y without x is not read. Three x and
    // two y: the x line is whole, the y line stops at its own end.
    DiagCurveSet uneven{Values(9, 1.0F), Values(10, 2.0F), Values(3, 3.0F), Values(2, 4.0F)};
    const std::string text = FormatCurveColumns(uneven);
    // One tab follows each value, so counting tabs counts the values that were written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 9 + 9 + 3 + 2);

    char buffer[4] = {'a', '\0', 'b', '\0'};
    // Only the first three characters are converted: the NUL between a and b becomes a blank, and
    // the one behind the given length stays. The expected string is built with an explicit length
    // so that it keeps that NUL.
    EXPECT_EQ(NulsToBlanks(buffer, 3), 3U);
    EXPECT_EQ(std::string(buffer, 4), std::string("a b\0", 4));
}

TEST_F(DiagnosticDataFileTest, EveryRecordWrittenReadsBack) {
    const fs::path path = File("all.dgn");
    DgnRecordValues signature;
    signature.kindText = "SIG-S   ";
    signature.dataKind = DiagDataKind::StandardSignature;
    signature.speed = 0.75F;
    signature.pressureUnits = 12;
    DgnRecordValues ramp;
    ramp.kindText = "SIG-POS ";
    ramp.dataKind = DiagDataKind::RampTest;
    ramp.ramp = {4, 20, 60};
    // The value lines keep two decimals, so the curves use values that survive this exactly. That
    // is what allows the sets to be compared with EXPECT_EQ after reading.
    const DiagCurveSet stepCurves{{0, 0.5F, 1}, {20, 60, 80}, {0, 0, 0.2F, 3}, {20, 20, 80, 80}};
    const DiagCurveSet empty{{}, {}, {}, {}};
    const DiagCurveSet extCurves{{3, 4.5F, -1234.5F}, {0, 50, 100}, {9}, {100}};
    const DiagCurveSet sigCurves{Values(9, 12.25F), Values(9, 50), Values(9, 13), Values(9, 60)};
    SaveRecord(path, StepRecord(), stepCurves);
    SaveRecord(path, ExtRecord(), extCurves);
    SaveRecord(path, signature, sigCurves);
    // A ramp without values writes four empty lines. Reading it back as a fourth record shows that
    // empty lines count as curves and not as gaps between records.
    SaveRecord(path, ramp, empty);

    ASSERT_EQ(Open(path, false), 1);
    const auto records = ReadDgnRecords(m_file, Diagnostics().dgnFileKind);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 4U);
    const DgnRecord& step = (*records)[0];
    EXPECT_EQ(step.recordKind, "STEP");
    // The record text is the first 25 characters of the line, up to the minutes; the kind is the
    // same start without its padding.
    EXPECT_EQ(step.recordText, "STEP      3/ 4/2026  9: 7");
    EXPECT_EQ(step.dataKind, DiagDataKind::StepTest);
    EXPECT_EQ(step.firmwareVersion, 30105);
    EXPECT_EQ(step.speed, 0);
    EXPECT_FLOAT_EQ(step.supplyPressure, 35.5F);
    EXPECT_EQ(step.pressureUnits, 6);
    EXPECT_EQ(step.doubleActing, 1);
    EXPECT_EQ(step.start, 20.0F);
    EXPECT_EQ(step.end, 80.0F);
    EXPECT_EQ(step.curves, stepCurves);
    const DgnRecord& ext = (*records)[1];
    EXPECT_EQ(ext.dataKind, DiagDataKind::ExtendedSignature);
    EXPECT_EQ(ext.doubleActing, 0);
    EXPECT_EQ(ext.speedValue, 0.5F);
    EXPECT_EQ(ext.start, 10.0F);
    EXPECT_EQ(ext.end, 90.0F);
    EXPECT_EQ(ext.curves, extCurves);
    EXPECT_EQ((*records)[2].recordKind, "SIG-S");
    EXPECT_EQ((*records)[2].speedValue, 0.75F);
    EXPECT_EQ((*records)[2].pressureUnits, 12);
    EXPECT_EQ((*records)[2].curves, sigCurves);
    EXPECT_EQ((*records)[3].dataKind, DiagDataKind::RampTest);
    EXPECT_EQ((*records)[3].curves, empty);
}

TEST_F(DiagnosticDataFileTest, ReaderTakesOlderAndDamagedFiles) {
    const std::string older =
        "JVP2.0  JVP DATAVALVE-01       5 3/ 3/2010 14: 5\r\n"
        "SIG-C    3  3/ 3/2010 14: 5\r\n"
        "    1.00\t    2.00\t\r\n   10.00\t   20.00\t\r\n\r\n\r\n";
    const auto records = ParseDgnRecords(older, DgnFileKind::Jvp20);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].recordText, "SIG-C    3  3/ 3/2010 14: 5");
    EXPECT_EQ(records[0].speed, 3);
    // The older line has no firmware column, so the reader's own default stays in place.
    EXPECT_EQ(records[0].firmwareVersion, 30101) << "older records keep the default";
    EXPECT_EQ(records[0].curves.A2, (Values{10, 20}));

    // Value lines of different lengths, LF-only ends, a cut-off record at the end.
    const std::string damaged =
        "STEP      3/ 4/2026  9: 7 30105\n"
        "1 2 3\n4\n\n5 6\n"
        "SIG-EXT  3/ 4/2026  9: 7\r\n1\r\n";
    const auto loose = ParseDgnRecords(damaged, DgnFileKind::Jvp21);
    // The second record has one value line instead of four, so it is dropped and the complete one
    // before it is kept. Blanks separate values as well as tabs do, and the empty third line
    // becomes an empty curve.
    ASSERT_EQ(loose.size(), 1U);
    EXPECT_EQ(loose[0].curves, (DiagCurveSet{{1, 2, 3}, {4}, {}, {5, 6}}));
    EXPECT_EQ(loose[0].supplyPressure, 0.0F) << "missing columns read as 0";
}

}  // namespace kv::appkit::dgn_file_test
