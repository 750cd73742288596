// The result and information dialogs' contents: the not-available rule, the grids of each
// result kind with their merged header cells, and both comma-separated texts byte for byte.

#include "diagnostics/DiagResultModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagTestSupport.h"
#include "diagnostics/DiagInfoModel.h"

namespace kv::appkit::diag_result_model_test {

using Floats = std::vector<float>;
// The first flag is the user's setting, the second whether the rule applies to the file and
// firmware. Both must be on before a grid shows "N/A".
constexpr NotAvailableRule kRuleOn{true, true};

// The cases sit on both sides of each limit: a span below 5, an upper end above the supply, and a
// lower end below 0. Exactly 5 and exactly the supply are still available, and a supply of 0.01 or
// 0 is treated as unknown.
TEST(DiagResultModelTest, NotAvailableRule) {
    struct Case {
        const char* name;
        float lower;
        float upper;
        float supply;
        bool notAvailable;
    };
    const std::vector<Case> cases{
        {"span 4.5", 3, 7.5F, 0, true},
        {"span 5", 3, 8, 0, false},
        {"supply 0 never counts", 3, 31, 0, false},
        {"supply 30, upper 31", 3, 31, 30, true},
        {"supply 30, upper 30", 3, 30, 30, false},
        {"negative lower end", -0.5F, 20, 0, true},
        {"supply at 0.01 does not count", 3, 31, 0.01F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpringRangeNotAvailable(c.lower, c.upper, c.supply), c.notAvailable);
    }
}

TEST(DiagResultModelTest, RuleFollowsSettingFileKindAndFirmware) {
    diag_test::DiagScratch scratch;
    struct Case {
        const char* name;
        const char* setting;  // null: not in the file
        DgnFileKind fileKind;
        int firmware;
        NotAvailableRule want;
    };
    // The case with no setting has to come first: all cases share one scratch file, so a value
    // written by one stays for the next. The last two differ in file kind and firmware, and only
    // firmware 30104 turns the second flag off.
    const std::vector<Case> cases{
        {"default on, kind 4", nullptr, DgnFileKind::Jvp21, 30101, {true, true}},
        {"off", "0", DgnFileKind::Jvp21, 30101, {false, true}},
        {"older file, old firmware", "1", DgnFileKind::Jvp2A0, 30104, {true, false}},
        {"older file, firmware 30105", "1", DgnFileKind::Jvp20, 30105, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting != nullptr) {
            scratch.SetDiag("DisplaySigDataNAResult", c.setting);
        }
        Diagnostics().dgnFileKind = c.fileKind;
        Diagnostics().context.firmwareVersion = c.firmware;
        const NotAvailableRule rule = CurrentNotAvailableRule();
        EXPECT_EQ(rule.setting, c.want.setting);
        EXPECT_EQ(rule.applies, c.want.applies);
    }
}

// Slots 2 and 4 carry data: slot 4 shows in row 3 under its own title; slot 4's range is
// implausible, so its range values and percentages are "N/A" while frictions stay.
TEST(DiagResultModelTest, SignatureGridAndItsCsv) {
    // Each set is high, low, then maximum, minimum and mean friction, each followed by its
    // percentage of the span. In the first set the span is 15 - 3 = 12, and 2.5 / 12 gives 20.83
    // %. In the last it is 7.5 - 3 = 4.5, below the limit of 5.
    DiagResultModel model(DiagDataKind::StandardSignature,
                          {15, 3, 2.5F, 20.83F, 1, 8.33F, 1.75F, 14.58F}, {},
                          {7.5F, 3, 0.4F, 8.9F, 0.2F, 4.4F, 0.3F, 6.7F});
    // The blanks around the time are deliberate: the expected text below has them trimmed.
    model.SetColumnTexts(2, "Current", " 12/13/2026 10:30 ", "psi");
    model.SetColumnTexts(4, "Saved", "x", "psi");
    model.SetSupply(2, 40, 6);
    const ResultGrid grid = model.Grid(kRuleOn);
    EXPECT_EQ(grid.title, "Standard Actuator Signature Result");
    EXPECT_EQ(grid.fixedRows, 2);
    EXPECT_EQ(grid.columnWidths,
              (std::vector<int>{1600, 1600, 800, 800, 800, 800, 800, 800, 800, 800}));
    // A merged header repeats its text in every cell it covers, so the text output has no gaps
    // there. The row without data still writes its nine commas.
    EXPECT_EQ(GridAsCsv(grid),
              "TAG,TimeStamp,Spring Range,Spring Range,Max Friction,Max Friction,Min Friction,"
              "Min Friction,Mean Friction,Mean Friction\r\n"
              "TAG,TimeStamp,High,Low,psi,%,psi,%,psi,%\r\n"
              "Current,12/13/2026 10:30,15.00,3.00,2.50,20.83,1.00,8.33,1.75,14.58\r\n"
              "Saved,x,N/A,N/A,0.40,N/A,0.20,N/A,0.30,N/A\r\n"
              ",,,,,,,,,\r\n");
    // A span is row, column, rows, columns: {0, 2, 1, 2} joins two cells side by side, {0, 0, 2,
    // 1} joins two header rows. The comparison also fixes the order of the list.
    const std::vector<GridSpan> spans{{0, 2, 1, 2}, {0, 4, 1, 2}, {0, 6, 1, 2},
                                      {0, 8, 1, 2}, {0, 0, 2, 1}, {0, 1, 2, 1}};
    EXPECT_EQ(grid.spans, spans);

    // Turning off either flag alone brings the numbers back. Row 3 is the second data row, since
    // two header rows come first.
    const ResultGrid off = model.Grid({false, true});
    EXPECT_EQ(off.cells[3][2], "7.50") << "the setting off shows the numbers";
    EXPECT_EQ(model.Grid({true, false}).cells[3][9], "6.70") << "the rule does not apply";
}

// The supply pressure counts in psi: bar and kPa convert, another code stays.
TEST(DiagResultModelTest, SupplyConvertsToPsi) {
    struct Case {
        const char* name;
        float supply;
        int units;
        bool notAvailable;
    };
    // The range of 3 to 31 has a span of 28, so the supply alone decides. 2.2 bar is about 2.2 x
    // 14.5 = 31.9 psi, just above 31; left at 2.2 it falls below and the range becomes "N/A".
    const std::vector<Case> cases{{"2.2 bar is 31.9 psi", 2.2F, 7, false},
                                  {"220 kPa is 31.9 psi", 220, 12, false},
                                  {"2.2 psi", 2.2F, 6, true},
                                  {"another code stays", 2.2F, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagResultModel model(DiagDataKind::ExtendedSignature, {31, 3, 1, 1, 1, 1, 1, 1}, {}, {});
        model.SetSupply(2, c.supply, c.units);
        const ResultGrid grid = model.Grid(kRuleOn);
        EXPECT_EQ(grid.title, "Extended Actuator Signature Result");
        EXPECT_EQ(grid.cells[2][2] == "N/A", c.notAvailable);
    }
}

TEST(DiagResultModelTest, StepGridOfEightValues) {
    // Eight values make two steps of four rows, nine rows with the header. The first selected
    // curve has four values and fills step 1 only. A measured 0 prints as 0.000, while a missing
    // value stays blank.
    DiagResultModel model(DiagDataKind::StepTest, {0, 40, 38.5F, 1.2344F, 40, 60, 59.9F, 0.5F},
                          {10, 20, 19, 0}, {});
    const ResultGrid grid = model.Grid(kRuleOn);
    EXPECT_EQ(grid.title, "Step Response Test Result");
    EXPECT_EQ(grid.Rows(), 9);
    EXPECT_EQ(GridAsCsv(grid),
              ",,Current Curve,Selected Curve1,Selected Curve2\r\n"
              "Step 1,Start(%),0.000,10.000,\r\n"
              "Step 1,End(%),40.000,20.000,\r\n"
              "Step 1,T86(%),38.500,19.000,\r\n"
              "Step 1,Overshoot(%),1.234,0.000,\r\n"
              "Step 2,Start(%),40.000,,\r\n"
              "Step 2,End(%),60.000,,\r\n"
              "Step 2,T86(%),59.900,,\r\n"
              "Step 2,Overshoot(%),0.500,,\r\n");
    EXPECT_EQ(grid.spans, (std::vector<GridSpan>{{1, 0, 4, 1}, {5, 0, 4, 1}}));
}

TEST(DiagResultModelTest, RampGridLeavesAShortCurveEmpty) {
    // The selected curve has five of the six values needed, and its whole column stays blank
    // rather than showing the five.
    DiagResultModel model(DiagDataKind::RampTest, {1, 0.5F, 0.75F, 2, 1, 1.5F}, {1, 2, 3, 4, 5},
                          {});
    const ResultGrid grid = model.Grid(kRuleOn);
    EXPECT_EQ(grid.title, "Ramp Test Result");
    EXPECT_EQ(GridAsCsv(grid),
              ",,Current Curve,Selected Curve1,Selected Curve2\r\n"
              "Hyst+DB,Max(%),1.000,,\r\n"
              "Hyst+DB,Min(%),0.500,,\r\n"
              "Hyst+DB,Average(%),0.750,,\r\n"
              "Linearity,Max(%),2.000,,\r\n"
              "Linearity,Min(%),1.000,,\r\n"
              "Linearity,Average(%),1.500,,\r\n");
}

TEST(DiagInfoModelTest, ColumnsAndTheirCsv) {
    DiagInfoModel model(true);
    model.SetUnitTexts("psi");
    // The values are speed, open time, closed time, friction, lower end, upper end and supply.
    // Friction % comes from the span: 1.234 / (15 - 3) is 10.3 %.
    model.SetCurrentColumn({2, 1.3F, 2.5F, 1.234F, 3, 15, 40});
    // Speed 0 and a time of -1 mean no value, and the time's unit goes blank with it. The span of
    // 4.5 makes the percentage and both ends "N/A" but leaves the friction. Signature 2 is not
    // set, yet its pressure and % units still appear.
    model.SetSignature1Column({0, -1, -1, 0.5F, 3, 7.5F, 0});
    EXPECT_EQ(model.AsCsv(),
              ",Current Signature,,Signature 1,,Signature 2,\r\n"
              "Speed,2,,,,,\r\n"
              "Response Open,1.3,s,,,,\r\n"
              "Response Closed,2.5,s,,,,\r\n"
              "Friction,1.23,psi,0.50,psi,,psi\r\n"
              "Friction %,10.3,%,N/A,%,,%\r\n"
              "Lower Spring Range,3.00,psi,N/A,psi,,psi\r\n"
              "Upper Spring Range,15.00,psi,N/A,psi,,psi\r\n");
}

TEST(DiagInfoModelTest, NotAvailableCasesOfAColumn) {
    struct Case {
        const char* name;
        bool rule;
        SigInfo info;
        DiagInfoTexts want;
    };
    // Expected texts run speed, open, closed, friction, friction %, lower, upper. With the rule
    // off, 0.9 / 4.5 gives 20.0. A friction of -2.8 over 28 keeps its sign, but its percentage is
    // 10.0. A closed time of 0 is a real value and prints, unlike -1. A range of no width has no
    // percentage even with the rule off, as it would divide by zero, though its ends still show.
    const std::vector<Case> cases{
        {"span 4.5, rule on",
         true,
         {3, 1, 2, 0.9F, 3, 7.5F, 0},
         {"3", "1.0", "2.0", "0.90", "N/A", "N/A", "N/A"}},
        {"span 4.5, rule off",
         false,
         {3, 1, 2, 0.9F, 3, 7.5F, 0},
         {"3", "1.0", "2.0", "0.90", "20.0", "3.00", "7.50"}},
        {"supply 30, upper 31",
         true,
         {3, 1, 2, 0.9F, 3, 31, 30},
         {"3", "1.0", "2.0", "0.90", "N/A", "N/A", "N/A"}},
        {"supply 0",
         true,
         {3, 1, 2, -2.8F, 3, 31, 0},
         {"3", "1.0", "2.0", "-2.80", "10.0", "3.00", "31.00"}},
        {"no speed, no open time",
         true,
         {0, -1, 0, 1, 3, 13, 0},
         {"", "", "0.0", "1.00", "10.0", "3.00", "13.00"}},
        {"a range of no width, rule off",
         false,
         {1, 1, 1, 1, 5, 5, 0},
         {"1", "1.0", "1.0", "1.00", "N/A", "5.00", "5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model because the rule is fixed at construction; column 2 is the
        // one SetSignature2Column fills.
        DiagInfoModel model(c.rule);
        model.SetSignature2Column(c.info);
        EXPECT_EQ(model.Column(2), c.want);
    }
}

}  // namespace kv::appkit::diag_result_model_test
