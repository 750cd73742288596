// The record picker's model on small fixed files: the kinds it lists, the rows and tooltips of a
// current file, the whole lines of an older one, value lines (empty, over-long tokens), and the
// choices of single and multiple mode with their refusals.

#include "diagnostics/PickDiagDataModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "DiagTestSupport.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit::pick_diag_data_model_test {

using dgn_test_files::DgnRecordLine;
using dgn_test_files::DgnValues;
using Floats = std::vector<float>;

// Puts small record files together as text and checks what the picker's model makes of them.
// `Build` turns the text into rows for the kinds asked for; `Choose` then takes row indexes and
// either fills `Chosen()` or refuses with a message box. An index counts listed rows, not records
// in the file, so the same number means another record under another choice of kinds. The record
// lines are constants of this file, defined ahead of the joined text that uses them, because
// constants in one file are initialized in order.
const std::string& kStepLine = dgn_test_files::kStepRecordLine;
// Each pair is a position in the line and the text placed there. The row details expected further
// down show the use: 26 firmware, 45 supply pressure, 55 its unit code (7 gives bar), 65 acting (1
// gives Double), 75 start, 85 end, 95 number of samples.
const std::string kRampLine = DgnRecordLine(
    "SIG-POS", "12/13/2026 10:25",
    {{26, "30105"}, {45, "3.10"}, {55, "7"}, {65, "1"}, {75, "4.80"}, {85, "19.20"}, {95, "201"}});
// Unit code 12 gives kPa; with nothing at 65 the row reads Single.
const std::string kSigLine = DgnRecordLine(
    "SIG-C", "12/13/2026 10:30", {{26, "30106"}, {35, "1.5"}, {45, "310.00"}, {55, "12"}});
// Has no supply pressure and no unit code, to show how missing fields come out. Its text ends with
// the 90.00.
const std::string kExtLine = DgnRecordLine(
    "SIG-EXT", "12/13/2026 10:35", {{26, "30106"}, {35, "0.125"}, {75, "10.00"}, {85, "90.00"}});

// A current file's records after its header: STEP, SIG-POS, STEP, SIG-C, SIG-EXT.
const std::string kCurrentRecords =
    kStepLine + DgnValues("0.00\t0.50\t", "40.00\t60.00\t") + kRampLine + DgnValues() +
    DgnRecordLine("STEP", "12/13/2026 11:00", {{75, "60.00"}, {85, "40.00"}}) +
    DgnValues("", "7.00\t", "8.00\t", "9.00\t") + kSigLine + DgnValues() + kExtLine + DgnValues();

class PickDiagDataModelTest : public ::testing::Test {
protected:
    diag_test::DiagScratch m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(PickDiagDataModelTest, StepKindListsOnlyStepsWithTheirDates) {
    // The tag ends in a blank on purpose: the title keeps it and adds its own, which makes the two
    // blanks before the dashes.
    PickDiagDataModel model("STEP", "VALVE-7 ", DgnFileKind::Jvp21);
    model.Build(kCurrentRecords);
    ASSERT_TRUE(model.UsesListView());
    EXPECT_EQ(model.WindowTitle(), "VALVE-7  -- Pick Signature Data");
    // Two of the five records are steps; the ones between them are skipped without leaving gaps in
    // the row numbers.
    ASSERT_EQ(model.Rows().size(), 2U);
    // The kind keeps the blanks that fill its field of eight characters.
    EXPECT_EQ(model.Rows()[0].signType, "STEP    ");
    EXPECT_EQ(model.Rows()[0].dateTime, "12/13/2026 10:20 ");
    EXPECT_EQ(model.Rows()[1].dateTime, "12/13/2026 11:00 ");
    // Values keep their field's blanks too: 45.00 is followed by five, ten characters in all,
    // before its unit.
    EXPECT_EQ(model.Rows()[0].detail,
              "Tag:VALVE-7 \nFirmware Version: 30105\nSupply Pressure: 45.00     psi"
              "\nDouble Acting: Single\nStart Position: 40.00     %\nEnd Position: 60.00     %"
              "\nTime: 20.00      s\nSample Rate: 20         samples/s\nStep Size: 5.00 %");
}

// Each kind's details: speed for signatures, signals for ramps, the units by their code.
TEST_F(PickDiagDataModelTest, RowDetailsByKind) {
    // Rows follow the order of the file, not of this list: SIG-POS is named second but comes
    // first.
    PickDiagDataModel model("SIG-C|SIG-POS|SIG-EXT", "T", DgnFileKind::Jvp21);
    model.Build(kCurrentRecords);
    ASSERT_EQ(model.Rows().size(), 3U);
    EXPECT_EQ(model.Rows()[0].detail,
              "Tag:T\nFirmware Version: 30105\nSupply Pressure: 3.10      bar"
              "\nDouble Acting: Double\nStart Signal: 4.80      mA\nEnd Signal: 19.20     mA"
              "\nNumber of Samples: 201");
    EXPECT_EQ(model.Rows()[1].detail,
              "Tag:T\nFirmware Version: 30106\nSpeed Level: 1.5       \nSupply Pressure: "
              "310.00    kPa\nDouble Acting: Single");
    // The missing pressure shows as ten blanks without a unit. The end position has no blanks
    // before its percent sign because the record line stops right after the number.
    EXPECT_EQ(model.Rows()[2].detail,
              "Tag:T\nFirmware Version: 30106\nSpeed Level: 0.125     \nSupply Pressure:"
              "           \nDouble Acting: Single\nStart Position: 10.00     %"
              "\nEnd Position: 90.00%");
}

TEST_F(PickDiagDataModelTest, OlderFileShowsWholeLinesAndTheSpeedOnly) {
    const std::string older = "SIG-C    3  3/ 3/2010 14: 5\r\n" + DgnValues() +
                              "SIG-S   12  3/ 4/2010  9: 0 extra\r\n" + DgnValues();
    PickDiagDataModel model("SIG-C|SIG-S", "OLD", DgnFileKind::Jvp20);
    model.Build(older);
    ASSERT_FALSE(model.UsesListView());
    ASSERT_EQ(model.Rows().size(), 2U);
    // The row shows the line with its trailing word but without the line break, while the chosen
    // record's text below stops after the time.
    EXPECT_EQ(model.Rows()[1].line, "SIG-S   12  3/ 4/2010  9: 0 extra");
    EXPECT_TRUE(model.Rows()[1].detail.empty());
    ASSERT_TRUE(model.Choose({1}));
    const DgnRecord& record = model.Chosen().front();
    EXPECT_EQ(record.recordText, "SIG-S   12  3/ 4/2010  9: 0");
    EXPECT_EQ(record.recordKind, "SIG-S");
    EXPECT_EQ(record.speed, 12);
    // The older line carries no firmware, units or pressure, so this value and the two below are
    // filled in by the model.
    EXPECT_EQ(record.firmwareVersion, 30101);
    EXPECT_EQ(record.pressureUnits, 6);
    EXPECT_EQ(record.supplyPressure, 0.0F);
}

// An empty first value line leaves A1 empty and the others fill A2 to A4; a token longer than
// 126 characters is no number.
TEST_F(PickDiagDataModelTest, ValueLinesOfThePickedRecord) {
    PickDiagDataModel model("STEP", "T", DgnFileKind::Jvp21);
    // One character over the limit, whereas the token below has exactly 126.
    const std::string longToken(127, '1');
    const std::string limitToken = "1" + std::string(125, '0');
    // The four lines after the record line go to A1 to A4 in turn, the blank one included. Tabs
    // and blanks both separate values.
    model.Build(kStepLine + "\r\n" + "1.50\t" + longToken + "\t2.50\t\r\n" + limitToken + "\r\n" +
                "-3 4\r\n");
    ASSERT_TRUE(model.Choose({0}));
    const DgnRecord& record = model.Chosen().front();
    EXPECT_TRUE(record.curves.A1.empty());
    // The over-long token is dropped alone; the 2.50 behind it on the same line is still read.
    EXPECT_EQ(record.curves.A2, (Floats{1.5F, 2.5F}));
    // Only the count is compared: a 1 with 125 zeros is far beyond the range of a float, so there
    // is no useful value to check.
    ASSERT_EQ(record.curves.A3.size(), 1U) << "126 characters still make a number";
    EXPECT_EQ(record.curves.A4, (Floats{-3, 4}));
    EXPECT_EQ(record.start, 40.0F);
    EXPECT_EQ(record.end, 60.0F);
    EXPECT_EQ(record.firmwareVersion, 30105);
}

TEST_F(PickDiagDataModelTest, ChoicesAndRefusals) {
    struct Case {
        const char* name;
        bool multiple;
        const char* kinds;
        std::vector<int> rows;
        const char* message;  // null: accepted
        std::size_t chosen;
    };
    // The case with four rows also mixes kinds, yet expects the message about the number, so the
    // count is checked before the kinds. Row 7 does not exist among the two steps and is treated
    // like an empty choice.
    const std::vector<Case> cases{
        {"nothing chosen", false, "STEP", {}, "test: no record chosen", 0},
        {"one step", false, "STEP", {1}, nullptr, 1},
        {"two in single mode", false, "STEP", {0, 1}, PickDiagDataModel::kOneGroupOnly, 0},
        {"two steps in multiple mode", true, "STEP", {1, 0}, nullptr, 2},
        {"four in multiple mode",
         true,
         "STEP|SIG-POS|SIG-C|SIG-EXT",
         {0, 1, 2, 3},
         PickDiagDataModel::kAtMostThree,
         0},
        {"mixed kinds", true, "STEP|SIG-POS", {0, 1}, PickDiagDataModel::kSameType, 0},
        {"a row that is not there", false, "STEP", {7}, "test: no record chosen", 0},
        {"no record of the kinds", false, "SIG-F", {0}, "test: no record chosen", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notifier for each case, so that its boxes are those of one choice alone; it hides
        // the fixture's member name-wise only by standing apart from it.
        kv::platform::ScriptedNotifier notifier;
        PickDiagDataOptions options;
        options.multiple = c.multiple;
        PickDiagDataModel model(c.kinds, "T", DgnFileKind::Jvp21, options);
        model.Build(kCurrentRecords);
        EXPECT_EQ(model.Choose(c.rows), c.message == nullptr);
        EXPECT_EQ(model.Chosen().size(), c.chosen);
        const auto boxes = notifier.Boxes();
        // Must stop the test on a wrong count, since the text of the first box is read next.
        ASSERT_EQ(boxes.size(), c.message == nullptr ? 0U : 1U);
        if (c.message != nullptr) {
            EXPECT_EQ(boxes[0].text, c.message);
        }
    }
}

TEST_F(PickDiagDataModelTest, MultipleModeKeepsListOrder) {
    PickDiagDataOptions options;
    options.multiple = true;
    PickDiagDataModel model("STEP", "T", DgnFileKind::Jvp21, options);
    model.Build(kCurrentRecords);
    // The rows are given backwards; the first record chosen is still the earlier step, as its A1
    // values show.
    ASSERT_TRUE(model.Choose({1, 0}));
    ASSERT_EQ(model.Chosen().size(), 2U);
    EXPECT_EQ(model.Chosen()[0].curves.A1, (Floats{0.0F, 0.5F}));
    EXPECT_EQ(model.Chosen()[1].curves.A2, (Floats{7.0F})) << "second step's first line empty";
}

TEST_F(PickDiagDataModelTest, TipFollowsExactlyOneSelectedRow) {
    PickDiagDataModel model("STEP|SIG-POS", "T", DgnFileKind::Jvp21);
    model.Build(kCurrentRecords);
    EXPECT_FALSE(model.TipFor({}));
    EXPECT_FALSE(model.TipFor({0, 1}));
    // An index beyond the two or three listed rows gives no tip instead of reading past the end.
    EXPECT_FALSE(model.TipFor({9}));
    // Asserted before the result is dereferenced below.
    ASSERT_TRUE(model.TipFor({1}));
    EXPECT_EQ(*model.TipFor({1}), model.Rows()[1].detail);
}

}  // namespace kv::appkit::pick_diag_data_model_test
