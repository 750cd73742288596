// The program's result views: the not-applicable rule with its unit thresholds and the grid's
// firmware gate, the step and ramp grids, the signature rows, both comma-separated texts and the
// report lines byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Jvp2xrDiagFixture.h"
#include "diagnostics/DiagInfoModel.h"
#include "diagnostics/DiagResultModel.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "helpers/Jvp2xrBound.h"

namespace kv::jvp2xr::diag_results_test {

namespace ak = kv::appkit;
using Floats = std::vector<float>;

// Feeds the result and information models with plain float values, without opening a dialog. Each
// test first puts settings, bound values and globals in place, then builds a model, sets its texts
// and supply, and only then reads the grid, a column or the text.
class Jvp2xrDiagResultsTest : public test::Jvp2xrDiagScratch {
protected:
    // A signature result with the spring range and friction values.
    static Floats Signature(float lower, float upper) {
        // The upper end comes first in the array, although the parameters run lower, upper. After
        // the two ends come maximum, minimum and mean friction, each as a pressure followed by its
        // percentage, matching grid columns 2 to 9.
        return {upper, lower, 1.25F, 10.0F, 0.5F, 4.0F, 0.75F, 6.0F};
    }
};

TEST_F(Jvp2xrDiagResultsTest, NotApplicableRuleOfTheGrid) {
    // The defaults describe a curve to which the rule can apply: setting "1", firmware 30105 and a
    // supply of 0, which counts as unknown. A case therefore names only what it changes.
    struct Case {
        const char* name;
        int units;  // PresUnits
        float lower;
        float upper;
        float supply = 0.0F;
        int supplyUnits = 6;
        bool current = false;  // the current curve's row, else a selected curve's
        bool offline = false;
        int firmware = 30105;
        const char* setting = "1";
        bool notApplicable = false;
    };
    // Width cases come in pairs around the limit, and a width equal to the limit is still shown: 5
    // for psi, 0.35 for bar, 35 for kPa. The supply cases are 10 or 11 psi wide and the -0.1 case
    // is 20.1 wide, so there the width can't be what triggers "N/A".
    const std::vector<Case> cases{
        {.name = "psi: 4 wide", .units = 6, .lower = 20, .upper = 24, .notApplicable = true},
        {.name = "psi: 5 wide", .units = 6, .lower = 20, .upper = 25},
        {.name = "bar: 0.3 wide", .units = 7, .lower = 1, .upper = 1.3F, .notApplicable = true},
        {.name = "bar: 0.35 wide", .units = 7, .lower = 1, .upper = 1.35F},
        {.name = "kPa: 34 wide", .units = 12, .lower = 100, .upper = 134, .notApplicable = true},
        {.name = "kPa: 35 wide", .units = 12, .lower = 100, .upper = 135},
        {.name = "other code: 5", .units = 8, .lower = 20, .upper = 24, .notApplicable = true},
        {.name = "setting 0", .units = 6, .lower = 20, .upper = 24, .setting = "0"},
        {.name = "setting yes", .units = 6, .lower = 20, .upper = 24, .setting = "yes"},
        {.name = "supply 30, upper 31",
         .units = 6,
         .lower = 20,
         .upper = 31,
         .supply = 30,
         .notApplicable = true},
        {.name = "supply 30, upper 30", .units = 6, .lower = 20, .upper = 30, .supply = 30},
        {.name = "supply 0.01 unknown", .units = 6, .lower = 20, .upper = 31, .supply = 0.01F},
        {.name = "lower -0.1", .units = 6, .lower = -0.1F, .upper = 20, .notApplicable = true},
        {.name = "firmware 30104", .units = 6, .lower = 20, .upper = 24, .firmware = 30104},
        // A selected curve's supply is converted into the display unit: 2.2 bar is 31.9 psi.
        {.name = "selected: 2.2 bar in psi",
         .units = 6,
         .lower = 20,
         .upper = 31,
         .supply = 2.2F,
         .supplyUnits = 7},
        // Online, the current curve's supply is the device's, in the display unit already.
        {.name = "current online: as it is",
         .units = 6,
         .lower = 20,
         .upper = 31,
         .supply = 30,
         .supplyUnits = 7,
         .current = true,
         .notApplicable = true},
        {.name = "current offline: converted",
         .units = 6,
         .lower = 20,
         .upper = 31,
         .supply = 30,
         .supplyUnits = 7,
         .current = true,
         .offline = true},
    };
    // Every input is written again in each round, so no case inherits a setting, unit, firmware or
    // offline flag from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetXr("DisplaySigDataNAResult", c.setting);
        SetBound<std::uint8_t>("PresUnits", static_cast<std::uint8_t>(c.units));
        Jvp2xr().firmwareNumber = static_cast<std::uint16_t>(c.firmware);
        Jvp2xr().frameworkGlobals.Offline = c.offline ? 1 : 0;
        // A kind 4 file opened last does not open the rule below 30105.
        ak::Diagnostics().dgnFileKind = ak::DgnFileKind::Jvp21;
        // Slot 2 is the current curve and slot 3 the first selected one; slot 4, used further
        // down, is the second.
        const int slot = c.current ? 2 : 3;
        // Just one of the two curves gets values. A selected curve without a current one moves up,
        // so the row to check is row 2 in both arrangements.
        ak::DiagResultModel model(
            ak::DiagDataKind::StandardSignature, c.current ? Signature(c.lower, c.upper) : Floats{},
            c.current ? Floats{} : Signature(c.lower, c.upper), {}, ResultOptions());
        model.SetColumnTexts(slot, "Curve", "12/13/2026 10:30", "psi");
        // The supply's own unit decides the outcome: 30 taken as psi is below the upper end of 31
        // and gives "N/A", while 30 bar converts to about 435 psi and leaves the row shown.
        model.SetSupply(slot, c.supply, c.supplyUnits);
        const ak::ResultGrid grid = model.Grid();
        // Rows 0 and 1 are the two header rows, so the first curve stands at index 2.
        const auto& row = grid.cells.at(2);
        EXPECT_EQ(row[0], "Curve");
        EXPECT_EQ(row[4], "1.25");  // frictions always show
        // Columns 2 and 3 are the spring range's ends; 5, 7 and 9 are the friction percentages,
        // which depend on that range. Comparing both sides as booleans also catches an "N/A" that
        // shows up where none is expected.
        for (int column : {2, 3, 5, 7, 9}) {
            EXPECT_EQ(row[column] == "N/A", c.notApplicable) << "column " << column;
        }
        if (!c.notApplicable) {
            EXPECT_EQ(row[5], "10.00");
        }
    }
}

TEST_F(Jvp2xrDiagResultsTest, NotApplicableRuleOfTheInformationHasNoFirmwareGate) {
    struct Case {
        const char* name;
        int units;
        float lower;
        float upper;
        float supply;
        bool notApplicable;
    };
    // The same limits as in the grid: 24 - 20 = 4 psi is too narrow, 25 - 20 = 5 psi is enough.
    const std::vector<Case> cases{
        {"psi: 4 wide", 6, 20, 24, 0, true},          {"psi: 5 wide", 6, 20, 25, 0, false},
        {"bar: 0.3 wide", 7, 1, 1.3F, 0, true},       {"bar: 0.35 wide", 7, 1, 1.35F, 0, false},
        {"kPa: 34 wide", 12, 100, 134, 0, true},      {"kPa: 35 wide", 12, 100, 135, 0, false},
        {"supply 30, upper 31", 6, 20, 31, 30, true}, {"lower -0.1", 6, -0.1F, 20, 0, true},
    };
    // One below the firmware at which the grid starts applying the rule; the information must show
    // "N/A" all the same.
    Jvp2xr().firmwareNumber = 30104;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBound<std::uint8_t>("PresUnits", static_cast<std::uint8_t>(c.units));
        // The first argument switches the rule on; the last test of this file passes false.
        ak::DiagInfoModel model(true, InfoOptions());
        // The order is speed, opening time, closing time, friction, lower end, upper end, supply.
        // The lower end comes first here, the reverse of the array that Signature() returns.
        model.SetCurrentColumn({3, 1.2F, 1.4F, 0.5F, c.lower, c.upper, c.supply});
        EXPECT_EQ(model.Column(0).lowerSpring == "N/A", c.notApplicable);
        EXPECT_EQ(model.Column(0).upperSpring == "N/A", c.notApplicable);
        EXPECT_EQ(model.Column(0).frictionPercent == "N/A", c.notApplicable);
        EXPECT_EQ(model.Column(0).friction, "0.50");
    }
}

// Nine values: two whole steps and one more value in row 9 without a step label; the time row
// follows the StepResponseTime setting.
TEST_F(Jvp2xrDiagResultsTest, StepGridOfNineValues) {
    // "0" stands for a value that is neither 86 nor 63; the label then falls back to T86.
    for (const auto& [setting, label] :
         {std::pair{"86", "T86(s)"}, std::pair{"63", "T63(s)"}, std::pair{"0", "T86(s)"}}) {
        SCOPED_TRACE(setting);
        SetXr("StepResponseTime", setting);
        // A step takes four values: start, end, time, overshoot. The current curve has two steps
        // and a ninth value, the first selected curve one step, and the second selected curve
        // nothing.
        ak::DiagResultModel model(ak::DiagDataKind::StepTest,
                                  {0, 40, 1.5F, 2, 40, 60, 1.25F, 0.5F, 60}, {10, 20, 3, 1}, {},
                                  ResultOptions());
        const ak::ResultGrid grid = model.Grid();
        // Ten rows are one header and nine values; five columns are two for labels and three for
        // curves. ASSERT stops the test here, since the checks below index into the grid without
        // bounds checks.
        ASSERT_EQ(grid.Rows(), 10);
        ASSERT_EQ(grid.Columns(), 5);
        EXPECT_EQ(grid.title, "Step Response Test Result");
        const std::vector<std::string> header{"", "", "Current Curve", "Selected Curve1",
                                              "Selected Curve2"};
        EXPECT_EQ(grid.cells[0], header);
        const std::vector<std::string> labels{"Start(%)", "End(%)", label, "Overshoot(%)"};
        for (int row = 1; row <= 8; ++row) {
            EXPECT_EQ(grid.cells[row][0], row <= 4 ? "Step 1" : "Step 2");
            // The labels repeat every four rows: row 5 gives (5 - 1) % 4 = 0, so step 2 begins
            // with "Start(%)" again.
            EXPECT_EQ(grid.cells[row][1], labels[(row - 1) % 4]);
        }
        EXPECT_EQ(grid.cells[9][0], "");
        EXPECT_EQ(grid.cells[9][1], "");
        EXPECT_EQ(grid.cells[9][2], "60.000");
        EXPECT_EQ(grid.cells[3][2], "1.500");
        EXPECT_EQ(grid.cells[4][3], "1.000");
        EXPECT_EQ(grid.cells[5][3], "");  // beyond the first selected curve's count
        EXPECT_EQ(grid.cells[1][4], "");
    }
}

TEST_F(Jvp2xrDiagResultsTest, RampGridLeavesAShortCurveEmpty) {
    // The selected curve has five values where the grid has six rows. Unlike the step grid, which
    // shows the values a short curve does have, the ramp grid leaves its whole column blank.
    ak::DiagResultModel model(ak::DiagDataKind::RampTest, {1, 0.5F, 0.75F, 2, 1, 1.5F},
                              {1, 2, 3, 4, 5}, {}, ResultOptions());
    const ak::ResultGrid grid = model.Grid();
    ASSERT_EQ(grid.Rows(), 7);
    EXPECT_EQ(grid.title, "Ramp Test Result");
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(grid.cells[row][0], row <= 3 ? "Hyst+DB" : "Linearity");
        EXPECT_FALSE(grid.cells[row][2].empty());
        EXPECT_EQ(grid.cells[row][3], "") << "row " << row;
    }
    EXPECT_EQ(grid.cells[2][2], "0.500");
}

TEST_F(Jvp2xrDiagResultsTest, WithoutACurrentCurveSignatureOneTakesRowTwo) {
    Jvp2xr().firmwareNumber = 30105;
    SetBound<std::uint8_t>("PresUnits", 6);
    ak::DiagResultModel model(ak::DiagDataKind::ExtendedSignature, {}, Signature(6, 18), {},
                              ResultOptions());
    // The texts are set under slot 3 and still follow the curve up to row 2. The blanks around the
    // name are trimmed on the way into the grid.
    model.SetColumnTexts(3, "  Saved-A.dgn ", "11/17/2005 18:05", "psi");
    const ak::ResultGrid grid = model.Grid();
    EXPECT_EQ(grid.title, "Extended Actuator Signature Result");
    EXPECT_EQ(grid.cells[2][0], "Saved-A.dgn");
    EXPECT_EQ(grid.cells[2][2], "18.00");
    // The row that signature one would otherwise take stays in the grid, but empty.
    EXPECT_EQ(grid.cells[3][0], "");
}

TEST_F(Jvp2xrDiagResultsTest, BothCommaSeparatedTextsByteForByte) {
    Jvp2xr().firmwareNumber = 30105;
    SetBound<std::uint8_t>("PresUnits", 6);
    // The second signature is 7.5 - 3 = 4.5 psi wide, under the limit of 5, so its ends and
    // percentages become "N/A" while its frictions stay. Signature one is empty and leaves no gap:
    // "Saved" follows "Current" directly, and the unused row comes last as nine commas.
    ak::DiagResultModel grid(ak::DiagDataKind::StandardSignature,
                             {15, 3, 2.5F, 20.83F, 1, 8.33F, 1.75F, 14.58F}, {},
                             {7.5F, 3, 0.4F, 8.9F, 0.2F, 4.4F, 0.3F, 6.7F}, ResultOptions());
    grid.SetColumnTexts(2, "Current", "12/13/2026 10:30", "psi");
    grid.SetColumnTexts(4, "Saved", "x", "psi");
    EXPECT_EQ(ak::GridAsCsv(grid.Grid()),
              "TAG,TimeStamp,Spring Range,Spring Range,Max Friction,Max Friction,Min Friction,"
              "Min Friction,Mean Friction,Mean Friction\r\n"
              "TAG,TimeStamp,High,Low,psi,%,psi,%,psi,%\r\n"
              "Current,12/13/2026 10:30,15.00,3.00,2.50,20.83,1.00,8.33,1.75,14.58\r\n"
              "Saved,x,N/A,N/A,0.40,N/A,0.20,N/A,0.30,N/A\r\n"
              ",,,,,,,,,\r\n");

    ak::DiagInfoModel info(true, InfoOptions());
    info.SetUnitTexts("psi");
    // The friction percentage is worked out from the range here, not passed in as it is for the
    // grid: 1.5 / (18 - 6) = 12.5 %.
    info.SetCurrentColumn({3, 1.2F, 1.4F, 1.5F, 6, 18, 0});
    // Speed 0 and response times of -1 come out as empty cells in the comma-separated text. The
    // unit texts stay, even for signature 2, which is never set.
    info.SetSignature1Column({0, -1, -1, 2.25F, 20, 24, 0});
    EXPECT_EQ(info.AsCsv(),
              ",Current Signature,,Signature 1,,Signature 2,\r\n"
              "Speed,3,,,,,\r\n"
              "Response Open,1.2,s,,s,,s\r\n"
              "Response Closed,1.4,s,,s,,s\r\n"
              "Friction,1.50,psi,2.25,psi,,psi\r\n"
              "Friction %,12.5,%,N/A,%,,%\r\n"
              "Lower Spring Range,6.00,psi,N/A,psi,,psi\r\n"
              "Upper Spring Range,18.00,psi,N/A,psi,,psi\r\n");

    // The entry already present shows that FormatSignatureInfo appends, six lines a call, and
    // doesn't clear the list.
    std::vector<std::string> lines{"before"};
    info.FormatSignatureInfo({3, 1.2F, 1.4F, 1.5F, 6, 18, 0}, lines);
    // The same values as signature 1 above, but the report lines print speed 0 as "0" and times of
    // -1 as "0.0 s" where the comma-separated text left blanks.
    info.FormatSignatureInfo({0, -1, -1, 2.25F, 20, 24, 0}, lines);
    const std::vector<std::string> want{"before",
                                        "Speed:                3",
                                        "Response Open:        1.2 s",
                                        "Response Closed:      1.4 s",
                                        "Friction:             1.50 psi (12.5%)",
                                        "Lower Spring Range:   6.00 psi",
                                        "Upper Spring Range:   18.00 psi",
                                        "Speed:                0",
                                        "Response Open:        0.0 s",
                                        "Response Closed:      0.0 s",
                                        "Friction:             2.25 psi (N/A)",
                                        "Lower Spring Range:   N/A",
                                        "Upper Spring Range:   N/A"};
    EXPECT_EQ(lines, want);
}

// With the rule off a spring range of no width has no percentage: "N/A", not a division by zero.
TEST_F(Jvp2xrDiagResultsTest, ARangeOfNoWidthHasNoFrictionPercentage) {
    SetBound<std::uint8_t>("PresUnits", 6);
    ak::DiagInfoModel info(false, InfoOptions());
    info.SetUnitTexts("psi");
    // Both ends are 10, so the percentage would be 1.5 / 0. The ends themselves still show,
    // because the rule that would hide a range narrower than 5 psi is off.
    const ak::SigInfo flat{3, 1, 1, 1.5F, 10, 10, 0};
    info.SetCurrentColumn(flat);
    EXPECT_EQ(info.Column(0).frictionPercent, "N/A");
    EXPECT_EQ(info.Column(0).lowerSpring, "10.00");
    std::vector<std::string> lines;
    info.FormatSignatureInfo(flat, lines);
    // ASSERT guards the indexing below; the list started empty, so one call accounts for all six
    // lines.
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[3], "Friction:             1.50 psi (N/A)");
    EXPECT_EQ(lines[4], "Lower Spring Range:   10.00 psi");
}

}  // namespace kv::jvp2xr::diag_results_test
