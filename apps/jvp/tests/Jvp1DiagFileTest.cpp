// Orlent JVP's diagnostic data files without a line, on a fixed clock: the 50-byte header of a
// new or empty file, the record line, series values written whole, the file kept under [JVP]
// DGN1, exclusive use (a second writer refused while the first holds the file), the refusals of
// a file of another kind or tag with their texts, reading without checks, and the signatures'
// pressures (b/256 of the live spring range, hundredths for the stored ones).

#include "diagnostics/Jvp1DiagFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Jvp1DataFileFixture.h"
#include "ScratchEnvironment.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_diag_file_test {
namespace {

namespace ak = kv::appkit;
namespace df = kv::devframework;
using test::ReadTextFile;
using test::SetText;
using test::WriteTextFile;

// std::tm counts years from 1900 and months from 0, so At(2004, 3, 3, 9, 5) holds tm_year 104 and
// tm_mon 2. Seconds and weekday stay zero and nothing is normalised, so a test must pass a date
// that exists.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    return at;
}

// Answers the file dialog from a queue (nothing: cancel) and keeps what it was asked.
class QueuedDgnChooser final : public ak::DgnFileChooser {
public:
    // Taken from the front, one for each dialog shown. An answer that no dialog took would go to
    // the next one.
    std::deque<std::string> answers;
    std::vector<ak::DgnDialogRequest> asked;
    std::optional<std::string> Choose(const ak::DgnDialogRequest& request) override {
        // The request is kept before the queue is looked at, so a cancelled dialog shows up in
        // `asked` too.
        asked.push_back(request);
        if (answers.empty()) {
            return std::nullopt;
        }
        // Copied before the pop, because pop_front destroys the element that front() refers to.
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// 48 characters and the line end: version and blanks fill bytes 0 to 7, the label 8 to 15, the
// right-aligned tag 16 to 23, then device number, date and time. The values match the tag and
// DeviceID from SetUp and the clock in Open.
constexpr char kHeader[] = "JVP1.0  JVP DATA     TAG 1234567 3/ 3/2004  9: 5\r\n";

// The program's globals, the diagnostics state and the application registration outlive a test, so
// they are set up before each test and cleared after it. The scratch folder and the notifier
// belong to the fixture object and are new for each test.
class Jvp1DiagFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp1();
        ak::ResetDiagnostics();
        std::string error;
        // The texts stay loaded for the whole process, so only the first test to need them pays
        // for loading. A failed assertion here makes gtest skip the test body.
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sAP8").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        }
        // The registration holds a pointer into Jvp1()'s globals; TearDown replaces it with an
        // empty one.
        df::RegisterApplication({kProductSection, kProgramTitle, &Jvp1().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        // The settings file needs its folder to exist before DGN1 can be written to it.
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        SetText("Tag", "TAG");
        // 1234567 is 0x12D687 and fits in 24 bits, so it reaches the header unchanged.
        SetBoundValue<std::uint32_t>("DeviceID", 1234567);
    }
    void TearDown() override {
        ResetJvp1();
        ak::ResetDiagnostics();
        df::RegisterApplication({});
    }

    // Opens `path` in `mode` on the fixed clock; the open file stays in `file`.
    int Open(ak::DgnFile& file, const std::filesystem::path& path, int mode) {
        // Queues the one answer this call's dialog will take. The result is 1 for an opened file
        // and 0 for a refused one; mode 1 appends and mode 0 reads.
        chooser.answers.push_back(path.string());
        std::string chosen;
        // Cleared so that a tag found afterwards can only come from this call.
        fileTag.clear();
        return Jvp1DiagnosticFileIO(file, mode, chooser, chosen, fileTag,
                                    [] { return At(2004, 3, 3, 9, 5); });
    }
    std::vector<std::string> Told() {
        std::vector<std::string> texts;
        const auto boxes = m_notifier.Boxes();
        // Starts at the first box not yet returned, so each call gives only the texts shown since
        // the call before. A loop over cases can thus check each case's own boxes, and a call with
        // nothing new returns an empty list.
        for (std::size_t i = m_seen; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        m_seen = boxes.size();
        return texts;
    }
    // Only builds the path; a file exists there once a test or the code under test creates it.
    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }

    QueuedDgnChooser chooser;
    std::string fileTag;

private:
    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    std::size_t m_seen = 0;
};

TEST_F(Jvp1DiagFileTest, ANewFileGetsTheFiftyByteHeaderAndIsRemembered) {
    const std::filesystem::path path = Scratch("valve.dgn");
    {
        // The block closes the writer before the file is opened again below; while a writer holds
        // it, an open for reading returns 0.
        ak::DgnFile file;
        ASSERT_EQ(Open(file, path, 1), 1);
        ASSERT_TRUE(file.IsOpen());
    }
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(text, kHeader);
    EXPECT_EQ(text.size(), 50U);
    EXPECT_TRUE(Told().empty());
    // The dialog: a save dialog for appending, no proposed name, the product's data folder.
    ASSERT_EQ(chooser.asked.size(), 1U);
    EXPECT_TRUE(chooser.asked[0].save);
    EXPECT_TRUE(chooser.asked[0].defaultName.empty());
    EXPECT_EQ(chooser.asked[0].defaultExtension, "dgn");
    EXPECT_EQ(chooser.asked[0].filter, "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||");
    // The default is empty, so a missing DGN1 entry fails the comparison.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP", "DGN1", "", df::DefaultSettingsPath()),
              path.string());
    // The next dialog starts in the folder of that file; reading is an open dialog.
    ak::DgnFile again;
    ASSERT_EQ(Open(again, path, 0), 1);
    EXPECT_FALSE(chooser.asked[1].save);
    EXPECT_EQ(chooser.asked[1].folder, path.parent_path().string());
    // The header stores the tag as five blanks and TAG; the caller gets it without the padding.
    EXPECT_EQ(fileTag, "TAG");
}

TEST_F(Jvp1DiagFileTest, RecordLineAndSeriesAsTheJvpWritesThem) {
    ak::DgnRecordValues record;
    // The kind comes already padded to eight characters. Speed, month, day, hour and minute then
    // take two columns each, padded with a blank: speed 4 becomes " 4" and 9:05 becomes " 9: 5".
    record.kindText = "SIG-C   ";
    record.speed = 4;
    EXPECT_EQ(ak::FormatRecordHeader(record, At(2004, 11, 12, 14, 30), Jvp1DgnGeneration()),
              "SIG-C    4 11/12/2004 14:30\r\n");
    record.kindText = "SIG-POS ";
    record.speed = 0;
    EXPECT_EQ(ak::FormatRecordHeader(record, At(2010, 3, 3, 9, 5), Jvp1DgnGeneration()),
              "SIG-POS  0  3/ 3/2010  9: 5\r\n");

    ak::DiagCurveSet curves;
    // -9999.99 fills the eight columns exactly, while 123456.78 needs nine and must not be cut.
    // The series have different lengths on purpose: each makes its own line and none is filled up
    // to the longest.
    curves.A1 = {1.5F, -9999.99F, 123456.78F};
    curves.A2 = {10, 20, 30};
    curves.A3 = {-12345.5F};
    curves.A4 = {90};
    // Every value "%8.2f" and a tab; a wider one whole, since the tabs part the values.
    EXPECT_EQ(ak::FormatCurveColumns(curves, Jvp1DgnGeneration().wholeValues),
              "    1.50\t-9999.99\t123456.78\t\r\n"
              "   10.00\t   20.00\t   30.00\t\r\n"
              "-12345.50\t\r\n"
              "   90.00\t\r\n");
}

TEST_F(Jvp1DiagFileTest, ReadingAnEmptyFileWritesTheHeaderAndAMissingFileIsRefused) {
    const std::filesystem::path empty = Scratch("empty.dgn");
    WriteTextFile(empty, "");
    {
        ak::DgnFile file;
        // Mode 0 still writes here, because an empty file has no header to read past.
        ASSERT_EQ(Open(file, empty, 0), 1);
    }
    EXPECT_EQ(ReadTextFile(empty), kHeader);

    ak::DgnFile missing;
    EXPECT_EQ(Open(missing, Scratch("none.dgn"), 0), 0);
    EXPECT_FALSE(missing.IsOpen());
    // A refused read must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(Scratch("none.dgn")));
    const std::vector<std::string> told = Told();
    ASSERT_EQ(told.size(), 1U);
    // rfind from position 0 can match only at the start, so this checks how the text begins and
    // leaves the rest open.
    EXPECT_EQ(told[0].rfind(std::string("The file could not be opened or created"), 0), 0U)
        << told[0];

    // A cancelled dialog opens nothing and says nothing.
    ak::DgnFile cancelled;
    std::string chosen;
    // Called directly because Open would queue an answer. With the queue empty the chooser returns
    // nothing, which counts as a cancel.
    EXPECT_EQ(Jvp1DiagnosticFileIO(cancelled, 1, chooser, chosen, fileTag), 0);
    EXPECT_TRUE(Told().empty());
}

TEST_F(Jvp1DiagFileTest, ASecondWriterIsRefusedWhileTheFileIsInUse) {
    const std::filesystem::path path = Scratch("shared.dgn");
    ak::DgnFile first;
    ASSERT_EQ(Open(first, path, 1), 1);
    ak::DgnFile second;
    EXPECT_EQ(Open(second, path, 1), 0);
    EXPECT_FALSE(second.IsOpen());
    ak::DgnFile reader;
    EXPECT_EQ(Open(reader, path, 0), 0) << "no reader either while it is written";
    const std::vector<std::string> told = Told();
    // One text for each refused open, the writer's and the reader's.
    ASSERT_EQ(told.size(), 2U);
    EXPECT_EQ(told[0].rfind(std::string("The file could not be opened or created"), 0), 0U)
        << told[0];
    // The refused opens changed nothing in the file.
    EXPECT_EQ(ReadTextFile(path), kHeader);
    first.Close();
    // The same object that was refused before can be used for a new try.
    EXPECT_EQ(Open(second, path, 1), 1) << "free again once the first is closed";
}

struct RefusalCase {
    const char* name;
    std::string header;
    const char* deviceTag;
    const char* message;  // none: accepted
};

TEST_F(Jvp1DiagFileTest, AppendingToAFileOfAnotherKindOrTagIsRefused) {
    // Everything after the tag field, from byte 24 on. The STEP record makes any rewriting or
    // cutting of the file visible.
    const std::string rest = " 1234567 3/ 3/2004  9: 5\r\nSTEP     0  3/ 3/2004  9: 6\r\n";
    const char* const otherKind =
        "This is not a JVP diagnostic data file; the data cannot be added to it.";
    const char* const otherTag =
        "This diagnostic data file belongs to a JVP with another tag; the data cannot be added to "
        "it.";
    // The tag field is eight columns wide. Blanks on either side of a tag, in the file or in the
    // device, do not count, but the rest must match whole: TAG-10 is refused although it begins
    // with TAG.
    const std::vector<RefusalCase> cases{
        {"own file", "JVP1.0  JVP DATA     TAG" + rest, "TAG", nullptr},
        {"tag with trailing blanks", "JVP1.0  JVP DATATAG     " + rest, "TAG", nullptr},
        {"device tag with trailing blanks", "JVP1.0  JVP DATA     TAG" + rest, "TAG     ", nullptr},
        {"JVP2 file", "JVP2.0  JVP DATA     TAG" + rest, "TAG", otherKind},
        {"JVP II XR file", "JVP2.1  JVP DATA     TAG" + rest, "TAG", otherKind},
        {"other label", "JVP1.0  WLQ DATA     TAG" + rest, "TAG", otherKind},
        {"other device", "JVP1.0  JVP DATA   OTHER" + rest, "TAG", otherTag},
        {"right-aligned short tag", "JVP1.0  JVP DATA     TAG" + rest, "TAG", nullptr},
        {"longer tag", "JVP1.0  JVP DATA  TAG-10" + rest, "TAG", otherTag},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Scratch("kinds.dgn");
        WriteTextFile(path, c.header);
        SetText("Tag", c.deviceTag);
        {
            // Closed at the end of the block, so that the same file can be opened for reading
            // below and written anew for the next case.
            ak::DgnFile file;
            EXPECT_EQ(Open(file, path, 1), c.message == nullptr ? 1 : 0);
            EXPECT_EQ(file.IsOpen(), c.message == nullptr);
        }
        const std::vector<std::string> told = Told();
        if (c.message != nullptr) {
            EXPECT_EQ(told, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(told.empty());
        }
        // This holds for accepted files too: opening for append adds nothing to a file that
        // already has its header.
        EXPECT_EQ(ReadTextFile(path), c.header) << "the file is left as it was";
        // Reading checks nothing: every one of them opens, after its first 44 bytes.
        ak::DgnFile reader;
        EXPECT_EQ(Open(reader, path, 0), 1);
        EXPECT_TRUE(Told().empty());
        std::string after;
        ASSERT_TRUE(reader.ReadRest(after, 1000));
        // Byte 44 is the hour's digit, so the rest begins with "9: 5" and its line end, followed
        // by the STEP record.
        EXPECT_EQ(after, c.header.substr(44));
    }
}

TEST_F(Jvp1DiagFileTest, SignaturePressuresFromTheLiveAndTheStoredSpringRanges) {
    // These point at the bound values themselves, so the loop below fills what Jvp1SignatureCurves
    // reads. Each store has 18 counts: nine for A1, then nine for A3.
    std::uint8_t* live = BoundBytes("SignatureIn");
    std::uint8_t* saved = BoundBytes("SignatureSaved");
    std::uint8_t* factory = BoundBytes("SignatureFactory");
    for (int i = 0; i < 18; ++i) {
        // The largest count is 17 x 14 = 238, which still fits in a byte. The three stores get
        // different patterns, so reading the wrong one shows.
        live[i] = static_cast<std::uint8_t>(i * 14);
        saved[i] = static_cast<std::uint8_t>(255 - i);
        factory[i] = static_cast<std::uint8_t>(128);
    }
    SetBoundValue("LowerSpringRange", 3.0F);
    SetBoundValue("UpperSpringRange", 15.0F);
    // Hundredths: 15.00 to 40.60, a span of 25.6, so one count is worth exactly 0.1.
    SetBoundValue<std::int16_t>("SavedLowerSpringRangeScaled", 1500);
    SetBoundValue<std::int16_t>("SavedUpperSpringRangeScaled", 4060);
    // A negative lower end needs the signed type; read as unsigned, -200 would be 65336.
    SetBoundValue<std::int16_t>("FactoryLowerSpringRangeScaled", -200);
    SetBoundValue<std::int16_t>("FactoryUpperSpringRangeScaled", 200);
    SetBoundValue<std::uint8_t>("SavedSpeed", 7);
    SetBoundValue<std::uint8_t>("FactorySpeed", 3);

    const ak::DiagCurveSet current = Jvp1SignatureCurves(kCurrentSignature);
    ASSERT_EQ(current.A1.size(), 9U);
    ASSERT_EQ(current.A3.size(), 9U);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // For i = 1 the count is 14, giving 3 + 12 x 14/256 = 3.65625. Dividing by 256 means that
        // even count 255 stays just below the upper end of the range.
        EXPECT_NEAR(current.A1[i], 3.0F + 12.0F * static_cast<float>(live[i]) / 256.0F, 1e-4F);
        EXPECT_NEAR(current.A3[i], 3.0F + 12.0F * static_cast<float>(live[9 + i]) / 256.0F, 1e-4F);
        // Both position series rise from 10 to 90 in steps of 10, so A3 is not stored in reverse.
        EXPECT_FLOAT_EQ(current.A2[i], 10.0F * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(current.A4[i], 10.0F * static_cast<float>(i + 1));
    }
    const ak::DiagCurveSet stored = Jvp1SignatureCurves(kSavedSignature);
    // Count 255 gives 15 + 25.5 = 40.5; the last count, 238, gives 38.8.
    EXPECT_NEAR(stored.A1[0], 15.0F + 25.6F * 255.0F / 256.0F, 1e-4F);
    EXPECT_NEAR(stored.A3[8], 15.0F + 25.6F * (255.0F - 17.0F) / 256.0F, 1e-4F);
    const ak::DiagCurveSet fromFactory = Jvp1SignatureCurves(kFactorySignature);
    EXPECT_NEAR(fromFactory.A1[4], 0.0F, 1e-5F) << "-2.00 + 4.00 x 128/256";
    EXPECT_EQ(Jvp1StoredSignatureSpeed(kSavedSignature), 7.0F);
    EXPECT_EQ(Jvp1StoredSignatureSpeed(kFactorySignature), 3.0F);
    // The header's identifier is DeviceID's 24 bits.
    SetBoundValue<std::uint32_t>("DeviceID", 0x7F123456);
    // The top byte 0x7F is dropped before the number is used.
    EXPECT_EQ(Jvp1DeviceNumber(), 0x123456);
}

}  // namespace
}  // namespace kv::jvp::jvp1_diag_file_test
