// The transmitter's diagnostic data files: the header of a new file, the sweep record appended
// after it, the checks of an append, the cause number of a failed open, and the records read
// back through the picker's rules. Files live in the test's scratch folder.

#include "diag/LevelDiagFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"
#include "procedure/RunningProcedureModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/LevelStartup.h"

namespace kv::level38900::level_diag_file_test {

namespace fs = std::filesystem;
using kv::appkit::DgnFile;
using kv::appkit::DgnFileKind;
using kv::appkit::DiagCurveSet;
using kv::appkit::PickDiagDataModel;
using kv::launcher::test::ScratchFolders;
using Values = std::vector<float>;

// Stands in for the file dialog: it answers with the queued paths in order and keeps each request
// for the tests to inspect. An empty queue acts as a cancelled dialog.
class QueuedChooser final : public kv::appkit::DgnFileChooser {
public:
    std::deque<std::string> answers;
    std::vector<kv::appkit::DgnDialogRequest> requests;
    std::optional<std::string> Choose(const kv::appkit::DgnDialogRequest& request) override {
        // Recorded before the queue is looked at, so a cancelled dialog leaves its request too.
        requests.push_back(request);
        if (answers.empty()) {
            return std::nullopt;
        }
        // Copied before the pop, because front() refers to the element that pop_front() destroys.
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Takes the year and month as people write them and converts them to the counts of std::tm, years
// from 1900 and months from 0: July 2014 becomes tm_year 114 and tm_mon 6. The fields not given
// stay zero.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

class LevelDiagFileTest : public ::testing::Test {
protected:
    // The application, settings path, diagnostics and sweep series live outside the fixture, so
    // each test starts by setting them afresh. The title is set after the reset, which would
    // otherwise come later than the value it has to leave in place.
    LevelDiagFileTest() {
        kv::devframework::RegisterApplication({kLevelSection, kLevelTitle});
        kv::devframework::SetSettingsPath(m_folders.Settings());
        kv::appkit::ResetDiagnostics();
        kv::appkit::Diagnostics().context.appTitle = kLevelTitle;
        SetSweepSeries({});
    }
    // Puts the shared state back for whatever test runs next. The body runs before the members are
    // destroyed, so the settings path is dropped while m_folders still exists.
    ~LevelDiagFileTest() override {
        SetSweepSeries({});
        kv::appkit::ResetDiagnostics();
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
    }

    fs::path File(const char* name) const { return m_folders.Root() / name; }

    // Queues the path as the dialog's answer and returns the result of SaveDiagnosticData, 1 for
    // an opened file and 0 for none. The queue must be empty beforehand, or an older answer is
    // taken first. Clearing m_fileTag ensures that a tag found afterwards came from this open. The
    // number 12345 shows up in a new header as 0012345.
    int Open(const fs::path& path, bool write, std::string_view tag = "TANK1") {
        m_chooser.answers.push_back(path.string());
        m_file.Close();
        m_fileTag.clear();
        return SaveDiagnosticData(m_file, write, m_chooser, m_path, m_fileTag, tag, 12345);
    }

    // Opens for writing, appends one record and closes, so a second call on the same path adds a
    // second record. AppendSweepRecord receives only the file; the values reach it through
    // SetSweepSeries, which must therefore come first. A failed ASSERT leaves only this helper,
    // and the calling test carries on.
    void Save(const fs::path& path, const DiagCurveSet& series, std::string_view tag = "TANK1") {
        ASSERT_EQ(Open(path, true, tag), 1);
        SetSweepSeries(series);
        ASSERT_TRUE(AppendSweepRecord(m_file));
        m_file.Close();
    }

    // The picker's model over `path` opened for reading with `kinds`.
    PickDiagDataModel Picker(const fs::path& path, std::string_view kinds = kSweepKindFilter) {
        // The file has to be open while Build reads it, but not afterwards: the tests use the rows
        // and chosen curves of the returned model after m_file is closed.
        PickDiagDataModel model(kinds, "", DgnFileKind::Other, LevelPickOptions());
        EXPECT_EQ(Open(path, false), 1);
        EXPECT_TRUE(model.Build(m_file));
        m_file.Close();
        return model;
    }

    // Lists the message texts in the order shown. Each test gets a new fixture and thus a new
    // notifier, so the counts start at zero.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    ScratchFolders m_folders;
    kv::platform::ScriptedNotifier m_notifier;
    QueuedChooser m_chooser;
    DgnFile m_file;
    std::string m_path;
    std::string m_fileTag;
};

// The tag is set to the right in eight characters and the number filled with zeros to seven. The
// date has the month first, and its parts are padded with blanks, not zeros. The columns make 48
// characters, 50 with the line end.
TEST_F(LevelDiagFileTest, HeaderColumnsAreBlankPadded) {
    EXPECT_EQ(kv::appkit::FormatDgnHeader("TANK1", 12345, At(2014, 7, 3, 9, 5),
                                          kv::appkit::DgnGenerationWlq10()),
              "WLQ1.0  WLQ DATA   TANK1 0012345 7/ 3/2014  9: 5\r\n");
}

TEST_F(LevelDiagFileTest, NewFileGetsTheHeaderThenTheSweepRecord) {
    const fs::path path = File("tank.dgn");
    Save(path, {{4, 5}, {4.01F, 5.02F}, {}, {}});
    const std::string text = ScratchFolders::Read(path);
    // Stops the test on a short file, since substr throws when it starts past the end of the
    // string.
    ASSERT_GE(text.size(), 50U);
    EXPECT_EQ(text.substr(0, 32), "WLQ1.0  WLQ DATA   TANK1 0012345");
    EXPECT_EQ(text.substr(48, 2), "\r\n");
    // The record: the kind, a blank, the date and time, then the four series lines.
    const std::string record = text.substr(50);
    EXPECT_EQ(record.substr(0, 9), "SWEEP    ");
    // The kind and its blank take 9 characters, the date 10 and the time 6, so the line ends at 25
    // and the series start at 27. Only the length of the date and time is checked here.
    EXPECT_EQ(record.find("\r\n"), 25U) << record;
    // Each value takes eight characters and a tab. The two empty series still write their line
    // ends, which keeps a record at four series lines.
    EXPECT_EQ(record.substr(27), "    4.00\t    5.00\t\r\n    4.01\t    5.02\t\r\n\r\n\r\n");

    const auto& request = m_chooser.requests.front();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filter, "JVP Data Files | *.dgn|All Files |*.*||");
    EXPECT_EQ(request.defaultExtension, "dgn");
    EXPECT_EQ(request.defaultName, "");
    EXPECT_EQ(kv::launcher::test::Key("DIR_38900", "DGN_38900", m_folders.Settings()),
              path.string());
    EXPECT_EQ(kv::appkit::Diagnostics().context.lastDataFolder, m_folders.Root().string());
    // Opened again only to get a second request, whose starting folder must come from the first
    // file.
    ASSERT_EQ(Open(path, false), 1);
    EXPECT_EQ(m_chooser.requests.back().folder, m_folders.Root().string())
        << "the next dialog starts in the folder of the last file";
    EXPECT_FALSE(m_chooser.requests.back().save);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(LevelDiagFileTest, AppendChecksKindAndTag) {
    const fs::path own = File("own.dgn");
    Save(own, {{4}, {4}, {}, {}}, "TANK1");
    // The header holds "   TANK1"; the device tag of five letters matches on the next append.
    Save(own, {{6}, {6}, {}, {}}, "TANK1");
    // The last open cleared the tag first, so this one was read from the header, without the
    // blanks that pad it there.
    EXPECT_EQ(m_fileTag, "TANK1");
    EXPECT_EQ(Picker(own).Rows().size(), 2U);

    EXPECT_EQ(Open(own, true, "TANK2"), 0);
    const fs::path foreign = File("foreign.dgn");
    // This header carries the expected tag TANK1 but another generation and kind, so the refusal
    // below must come from the kind and not from the tag.
    ScratchFolders::Write(foreign,
                          "JVP2.1  JVP DATA   TANK1       5 3/ 4/2026  9: 7\r\n"
                          "SWEEP     3/ 4/2026  9: 8\r\n    1.00\t\r\n    2.00\t\r\n\r\n\r\n");
    EXPECT_EQ(Open(foreign, true), 0);
    const auto texts = BoxTexts();
    // Guards the indexing below, and shows that each refused append gave one message.
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0], "File contains data from different\r\ntag number.  Choose another file.");
    EXPECT_EQ(texts[1], "Wrong File Type");
    EXPECT_EQ(m_notifier.Boxes()[1].caption, kLevelTitle);
    // Both are read without complaint.
    EXPECT_EQ(Open(own, false, "TANK2"), 1);
    // The tag comes from the file, although the device's tag passed in was TANK2.
    EXPECT_EQ(m_fileTag, "TANK1");
    const PickDiagDataModel model = Picker(foreign);
    ASSERT_EQ(model.Rows().size(), 1U);
    EXPECT_EQ(model.Rows()[0].line, "SWEEP     3/ 4/2026  9: 8");
    EXPECT_EQ(BoxTexts().size(), 2U);
}

TEST_F(LevelDiagFileTest, OpenFailuresNameTheFileClassCause) {
    EXPECT_EQ(Open(File("missing.dgn"), false), 0);
    EXPECT_EQ(BoxTexts().back(), "Couldn't open file - 2");
    EXPECT_EQ(kv::launcher::test::Key("DIR_38900", "DGN_38900", m_folders.Settings()),
              File("missing.dgn").string())
        << "the chosen path is remembered even when the open fails";

    // A file another opener holds: the sharing violation.
    const fs::path held = File("held.dgn");
    Save(held, {{4}, {4}, {}, {}});
    // Stays open until the end of the test, so the open through m_file meets a file in use. Both
    // opens are for reading, and the second is refused all the same.
    DgnFile holder;
    std::string path;
    std::string tag;
    // Queued by hand, because the Open helper works on m_file and would not use the separate
    // holder.
    m_chooser.answers.push_back(held.string());
    ASSERT_EQ(SaveDiagnosticData(holder, false, m_chooser, path, tag, "TANK1", 1), 1);
    EXPECT_EQ(Open(held, false), 0);
    EXPECT_EQ(BoxTexts().back(), "Couldn't open file - 11");

    struct Case {
        int error;
        int cause;
    };
    // Several errors can share a cause, as EACCES and EROFS do with 5. ENOENT and EWOULDBLOCK give
    // the 2 and 11 seen in the messages above.
    for (const Case c : {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{EACCES, 5},
                         Case{EROFS, 5}, Case{EINVAL, 6}, Case{EIO, 10}, Case{EWOULDBLOCK, 11},
                         Case{ENOSPC, 13}, Case{EBUSY, 1}}) {
        EXPECT_EQ(kv::appkit::FileClassCause(c.error), c.cause) << c.error;
    }
    // Cancelling the dialog opens nothing and says nothing.
    const std::size_t boxes = BoxTexts().size();
    // Every earlier open has taken its answer, so the queue is empty and the chooser reports a
    // cancelled dialog.
    EXPECT_EQ(SaveDiagnosticData(m_file, true, m_chooser, path, tag, "TANK1", 1), 0);
    EXPECT_EQ(BoxTexts().size(), boxes);
}

// Even an open for reading writes to a file of zero length: it gains the header of 48 characters
// and a line end, and the open succeeds.
TEST_F(LevelDiagFileTest, EmptyFileOpenedForReadingGetsAHeaderAndNoRecords) {
    const fs::path path = File("empty.dgn");
    ScratchFolders::Write(path, "");
    EXPECT_TRUE(Picker(path).Rows().empty());
    EXPECT_EQ(ScratchFolders::Read(path).substr(0, 32), "WLQ1.0  WLQ DATA   TANK1 0012345");
    EXPECT_EQ(ScratchFolders::Read(path).size(), 50U);
}

TEST_F(LevelDiagFileTest, ValuesReadBackWhileABlankLeadsThem) {
    const fs::path path = File("values.dgn");
    // With two decimals in eight characters, -999.99 and 9999.99 each keep one leading blank,
    // while 10000.00 fills all eight. These are the limits at which a value can still be read
    // back.
    Save(path, {{-999.99F, 9999.99F, 10000.0F, 12}, {1, 2, 3, 4}, {}, {}});
    PickDiagDataModel model = Picker(path);
    // Must succeed before Chosen().front() is used, as front() on an empty list is undefined.
    ASSERT_TRUE(model.Choose({0}));
    const DiagCurveSet& read = model.Chosen().front().curves;
    // 10000.00 fills its nine characters without a blank before it: it runs into 9999.99.
    EXPECT_EQ(read.A1, (Values{-999.99F, 9999.99F, 12}));
    EXPECT_EQ(read.A2, (Values{1, 2, 3, 4}));
    EXPECT_TRUE(read.A3.empty()) << "an empty series line is an empty series";
    EXPECT_TRUE(read.A4.empty());
}

// The second line of a pair stops at the shorter of the two series: {1, 2, 3} with {4, 5} writes
// both 4 and 5, while {6} with {7, 8} writes 7 and drops 8. The first line is written in full.
TEST_F(LevelDiagFileTest, SecondLineOfAPairNeverOutrunsEitherSeries) {
    const std::string text = kv::appkit::FormatCurveColumns({{1, 2, 3}, {4, 5}, {6}, {7, 8}});
    EXPECT_EQ(text,
              "    1.00\t    2.00\t    3.00\t\r\n    4.00\t    5.00\t\r\n"
              "    6.00\t\r\n    7.00\t\r\n");
    // A value too wide for its nine characters is cut to them.
    EXPECT_EQ(kv::appkit::FormatCurveColumns({{123456.5F}, {}, {}, {}}),
              "123456.50\r\n\r\n\r\n\r\n");
}

TEST_F(LevelDiagFileTest, PickerListsEveryMatchingKind) {
    const fs::path path = File("kinds.dgn");
    Save(path, {{4}, {4}, {}, {}});
    ScratchFolders::Write(path, ScratchFolders::Read(path) +
                                    "STEP      3/ 4/2026  9: 8\r\n    1.00\t\r\n\r\n\r\n\r\n");
    EXPECT_EQ(Picker(path).Rows().size(), 1U) << "SWEEP lists the \"SWEEP   \" record only";
    // A bar separates the kinds of the filter, and a kind matches by its leading letters. The one
    // SWEEP record fits both parts and is therefore listed once for each.
    const PickDiagDataModel twice = Picker(path, "SWEEP|SWE");
    ASSERT_EQ(twice.Rows().size(), 2U);
    EXPECT_EQ(twice.Rows()[0].line, twice.Rows()[1].line);
    EXPECT_EQ(Picker(path, "SWEEP|STEP").Rows().size(), 2U);
    EXPECT_TRUE(Picker(path, "SIG").Rows().empty());

    PickDiagDataModel none = Picker(path);
    // Choosing no row fails and shows a message, so the caller can tell it from a valid choice.
    EXPECT_FALSE(none.Choose({}));
    EXPECT_EQ(BoxTexts().back(), kNoSelectionMade);
    EXPECT_EQ(m_notifier.Boxes().back().caption, kLevelTitle);
}

TEST_F(LevelDiagFileTest, OverlongLinesAndValuesAreCut) {
    const fs::path path = File("long.dgn");
    // Gives the file a header and one record with four empty series. That record is row 0, so the
    // overlong one written by hand below is row 1.
    Save(path, {{}, {}, {}, {}});
    const std::string longHeader = "SWEEP   " + std::string(200, 'x');
    const std::string longValue = "  " + std::string(200, '1') + "\t    2.00\t";
    ScratchFolders::Write(path, ScratchFolders::Read(path) + longHeader + "\r\n" + longValue +
                                    "\r\n    3.00\t\r\n\r\n\r\n");
    PickDiagDataModel model = Picker(path);
    ASSERT_EQ(model.Rows().size(), 2U);
    // The line has 208 characters, 8 for the kind and 200 for the filling, of which the row keeps
    // the first 127.
    EXPECT_EQ(model.Rows()[1].line, longHeader.substr(0, 127));
    ASSERT_TRUE(model.Choose({1}));
    // The value is cut to 126 digits, which make no float: no value; the next one reads.
    EXPECT_EQ(model.Chosen().front().curves.A1, (Values{2}));
    EXPECT_EQ(model.Chosen().front().curves.A2, (Values{3}));
}

}  // namespace kv::level38900::level_diag_file_test
