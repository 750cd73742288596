/*
 * Checks the curve editing model from opening a point list to writing it back, together with the
 * table cell helpers for reading, scaling and showing numbers. The model tests load a 20-byte list
 * through OpenModel, edit it by table row, mouse or computed curve, and then compare the used
 * interior points, or accept the dialog and compare the bytes. Points are expected in curve scale
 * units of 256 to 100 %, while rows are typed in percent and clicks are given in pixels. Accept
 * asks its questions through a callback, so the tests choose the answers and record the texts in
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CurveEditModel.h"
#include "TableEntry.h"

namespace kv::curveforge {
namespace {

// 256 pixels wide and high: a pixel is one unit of the curve scale (gx = px - 50, gy = 286 - py).
constexpr GraphRect kRect{50, 30, 306, 286};

using Pairs = std::vector<std::pair<float, float>>;

// The head must hold at most 20 values, because the copy has no bound of its own. The fill gives
// the remaining bytes a known value, so a test can tell bytes that were rewritten from bytes that
// were left as they were.
PointList ListOf(std::initializer_list<std::uint8_t> head, std::uint8_t fill = 0) {
    PointList list;
    list.fill(fill);
    std::copy(head.begin(), head.end(), list.begin());
    return list;
}

// The used interior points, in column order.
Pairs UsedPoints(const CurveEditModel& model) {
    Pairs points;
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        // An x of exactly 0 marks a free column, so those are skipped and the result does not
        // depend on how many free columns lie before the points.
        if (model.Columns()[i].x != 0.0f) {
            points.emplace_back(model.Columns()[i].x, model.Columns()[i].y);
        }
    }
    return points;
}

// The list, the read-only flag and the graph rectangle are set before Open, so the model opens
// with its full state. The rectangle is needed for the mouse tests, whose pixels are converted
// through it.
CurveEditModel OpenModel(const PointList& list, bool readOnly = false) {
    CurveEditModel model;
    model.Points() = list;
    model.SetReadOnly(readOnly);
    model.SetGraphRect(kRect);
    model.Open();
    return model;
}

const PointList kNinePoints =
    ListOf({20, 20, 40, 40, 60, 60, 80, 80, 100, 100, 120, 120, 140, 140, 160, 160, 180, 180});

// The list is what the host hands in and want is the full 20 bytes expected after saving,
// including those behind the end mark.
struct OkCase {
    const char* name;
    PointList list;
    PointList want;
};

class OkConversion : public testing::TestWithParam<OkCase> {};

TEST_P(OkConversion, WritesUsedPairsEndMarkAndFills) {
    const OkCase& c = GetParam();
    CurveEditModel model = OpenModel(c.list);
    // Each question is answered with yes, so lists with questionable slopes are saved as well and
    // the byte conversion can be compared.
    ASSERT_EQ(model.Accept([](const std::string&) { return true; }),
              CurveEditModel::OkResult::Saved);
    EXPECT_EQ(model.Points(), c.want);
}

// Builds a saved list: the points, then 255 up to byte 17, then the two bytes of the tenth pair.
// With two points, bytes 0 to 3 hold them, bytes 4 to 17 are 255 and bytes 18 and 19 keep the
// value from the input list. With nine points the end mark itself falls on that last pair, so both
// bytes are 255.
PointList Want(std::initializer_list<std::uint8_t> head, std::uint8_t last1, std::uint8_t last2) {
    PointList list = ListOf(head, 255);
    list[18] = last1;
    list[19] = last2;
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Core, OkConversion,
    testing::Values(
        // The pair after pair 8 is not reached by the fill and keeps what it held.
        OkCase{"EndMarkFirstGivesMidpoint", ListOf({255, 0, 10, 20, 30, 40}, 7),
               Want({128, 128, 255, 255}, 7, 7)},
        OkCase{"TwoPoints", ListOf({64, 32, 192, 224, 255, 255}), Want({64, 32, 192, 224}, 0, 0)},
        OkCase{
            "NinePoints", kNinePoints,
            Want({20, 20, 40, 40, 60, 60, 80, 80, 100, 100, 120, 120, 140, 140, 160, 160, 180, 180},
                 255, 255)},
        // Unordered and flat input is sorted and made to rise before it is written.
        OkCase{"UnsortedFlat", ListOf({192, 100, 64, 100, 255}), Want({64, 100, 192, 101}, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes behind a leading end mark look like points (10, 20) and (30, 40) but must not be
// loaded. What remains is the fixed start at x 0 and the fixed end at 256, which is one more than
// a byte can hold.
TEST(CurveEditModelOpen, EndMarkFirstShowsOnlyTheEndPoints) {
    CurveEditModel model = OpenModel(ListOf({255, 0, 10, 20, 30, 40}));
    EXPECT_TRUE(UsedPoints(model).empty());
    EXPECT_EQ(model.Columns()[0].x, 0.0f);
    EXPECT_EQ(model.Columns()[CurveColumns::kTop].x, 256.0f);
}

// Input and position are percentages as typed, while want is in curve scale units. The changed
// flag is the expected return value of ApplyRow and is false when the row is refused or ignored.
struct RowCase {
    const char* name;
    PointList list;
    int column;
    float input;
    float position;
    bool changed;
    Pairs want;
};

class TableRow : public testing::TestWithParam<RowCase> {};

TEST_P(TableRow, AppliesTheEntryRules) {
    const RowCase& c = GetParam();
    CurveEditModel model = OpenModel(c.list);
    EXPECT_EQ(model.ApplyRow(c.column, c.input, c.position), c.changed);
    // The whole set of points is compared and not just the typed column, because a row can be
    // sorted to another column and can move its neighbours.
    EXPECT_EQ(UsedPoints(model), c.want);
}

// An end mark in the first x byte gives a curve without interior points, so columns 1 to 9 are
// free.
const PointList kEmpty = ListOf({255, 255});

// The typed percentages are scaled by 2.56 and then fitted to the other points. In the first case
// 25 % gives x 64, which is taken, so the second point ends at 65; its y ends at 65 too, although
// 60 % alone would be 153.6. In the second case 10 % gives 25.6, below the previous 128, and is
// raised to 129. An input of 150 % is clamped to 99.9 %, about 255.7, and then held at 254 so that
// its byte cannot be read as an end mark.
INSTANTIATE_TEST_SUITE_P(
    Core, TableRow,
    testing::Values(RowCase{"EqualInputsEndOneUnitApart",
                            ListOf({64, 64, 255}),
                            8,
                            25.0f,
                            60.0f,
                            true,
                            {{64.0f, 64.0f}, {65.0f, 65.0f}}},
                    RowCase{"LowerPositionRaisedToPreviousPlusOne",
                            ListOf({128, 128, 255}),
                            8,
                            75.0f,
                            10.0f,
                            true,
                            {{128.0f, 128.0f}, {192.0f, 129.0f}}},
                    RowCase{"ZeroInBothCellsIgnored",
                            ListOf({128, 128, 255}),
                            9,
                            0.0f,
                            0.0f,
                            false,
                            {{128.0f, 128.0f}}},
                    RowCase{"ZeroInOneCellBecomesTenthOfPercent",
                            kEmpty,
                            1,
                            0.0f,
                            50.0f,
                            true,
                            {{static_cast<float>(0.1f * 2.56), 128.0f}}},
                    RowCase{"AboveRangeClampedAndKeptBelowEndMark",
                            kEmpty,
                            1,
                            150.0f,
                            50.0f,
                            true,
                            {{254.0f, 128.0f}}},
                    RowCase{"EndColumnNotEditable", kEmpty, 10, 50.0f, 50.0f, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveEditModelTable, EmptyRowTakenWhenTheDialogAsksForIt) {
    const auto point = PointFromRow(0.0f, 0.0f, false);
    ASSERT_TRUE(point.has_value());
    // The expected value repeats the steps of PointFromRow, a product in double and then a cast to
    // float, because EXPECT_EQ compares floats exactly.
    EXPECT_EQ(point->x, static_cast<float>(0.1f * 2.56));
    EXPECT_EQ(point->y, point->x);
    EXPECT_FALSE(PointFromRow(0.0f, 0.0f).has_value());
}

// With the rule switched off, a row of two zeros becomes a real point at 0.1 %. It is stored as
// about 0.256 and not 0, since an x of 0 would leave the column free.
TEST(CurveEditModelTable, ModelPlacesAnEmptyRowWhenAskedTo) {
    CurveEditModel model = OpenModel(ListOf({128, 128, 255}));
    model.SetEmptyRowIgnored(false);
    EXPECT_TRUE(model.ApplyRow(1, 0.0f, 0.0f));  // a free slot: the point sits in column 9
    const float tenth = static_cast<float>(0.1f * 2.56);
    EXPECT_EQ(UsedPoints(model), (Pairs{{tenth, tenth}, {128.0f, 128.0f}}));
}

TEST(CurveEditModelOk, CallersTextsReplaceThePluginsTexts) {
    CurveEditModel model = OpenModel(ListOf({10, 200, 255}));
    std::vector<std::string> asked;
    // Writes the issue as its number, so the expected texts also fix the enum values: 2 for a
    // slope that is too high and 3 for one that changes too much.
    const auto issueText = [](SegmentIssue issue, float percent) {
        return std::to_string(static_cast<int>(issue)) + "@" + std::to_string(percent);
    };
    EXPECT_EQ(model.Accept(
                  [&](const std::string& text) {
                      asked.push_back(text);
                      return true;
                  },
                  issueText, "save?"),
              CurveEditModel::OkResult::Saved);
    // The point (10, 200) makes a first segment with slope 20 that ends at 10 / 256 = 3.90625 %.
    // The second runs to (256, 256) with a slope of about 0.23, which is reported as a change at
    // 100 %. The save question follows the segment questions.
    EXPECT_EQ(asked, (std::vector<std::string>{"2@3.906250", "3@100.000000", "save?"}));
}

// The point (26, 1) gives a first slope of about 0.04 and a second of about 1.1, so one issue is
// raised for each segment. The callback returns true for the first issue and false for the second,
// and that refusal makes Validate return false.
TEST(CurveEditModelValidate, IssuesCarryTheSegmentsEndInPercent) {
    CurveColumns columns;
    columns.Load(ListOf({26, 1, 255}));
    std::vector<std::pair<SegmentIssue, float>> issues;
    EXPECT_FALSE(columns.Validate([&](SegmentIssue issue, float percent) {
        issues.emplace_back(issue, percent);
        return issues.size() < 2;
    }));
    EXPECT_EQ(issues, (std::vector<std::pair<SegmentIssue, float>>{
                          {SegmentIssue::SlopeTooLow, 26 * 0.390625f},
                          {SegmentIssue::SlopeChanges, 100.0f}}));
}

// The format pads to four characters, so 0.1 gets a leading space, while 100.0 needs five and
// widens the text instead of being cut.
TEST(CurveEditModelTable, CellsShowPercentWithOneDecimal) {
    EXPECT_EQ(CellText(128.0f), "50.0");
    EXPECT_EQ(CellText(static_cast<float>(0.1f * 2.56)), " 0.1");
    EXPECT_EQ(CellText(256.0f), "100.0");
}

// A want of nullopt means the text is refused, which differs from a text that is accepted and
// reads as 0.
struct NumberCase {
    const char* name;
    const char* text;
    std::optional<float> want;
};

class CellNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(CellNumber, AcceptsOnlyNumbers) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(ReadNumber(c.text), c.want);
}

// White space is treated differently at the two ends: a trailing tab is cut, but in front only
// spaces are skipped, so a leading tab is refused. The exponent form fails because the letter is
// neither a digit nor a point, although from_chars alone would read it. Negative numbers pass
// here, since the range is applied later in PointFromRow.
INSTANTIATE_TEST_SUITE_P(Core, CellNumber,
                         testing::Values(NumberCase{"Plain", "12.5", 12.5f},
                                         NumberCase{"LeadingSpaces", "  7", 7.0f},
                                         NumberCase{"TrailingWhiteSpace", "8 \t", 8.0f},
                                         NumberCase{"Negative", "-3", -3.0f},
                                         NumberCase{"LeadingPoint", ".5", 0.5f},
                                         NumberCase{"SecondPointEndsTheNumber", "1.2.3", 1.2f},
                                         NumberCase{"TwoLeadingPointsReadZero", "..5", 0.0f},
                                         NumberCase{"Empty", "", std::nullopt},
                                         NumberCase{"OnlySpaces", "   ", std::nullopt},
                                         NumberCase{"OnlyPoint", ".", std::nullopt},
                                         NumberCase{"Letters", "abc", std::nullopt},
                                         NumberCase{"Exponent", "5e3", std::nullopt},
                                         NumberCase{"TwoMinus", "--1", std::nullopt},
                                         NumberCase{"MinusAfterDigit", "1-", std::nullopt},
                                         NumberCase{"LeadingTab", "\t5", std::nullopt},
                                         NumberCase{"InnerSpace", "1 2", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Mouse { Left, Right };
struct MouseCase {
    const char* name;
    PointList list;
    bool readOnly;
    Mouse button;
    int px;
    int py;
    CurveEditModel::ClickResult result;  // left button only
    Pairs want;
};

class MouseClick : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseClick, EditsThePointsAsTheRulesSay) {
    const MouseCase& c = GetParam();
    CurveEditModel model = OpenModel(c.list, c.readOnly);
    if (c.button == Mouse::Left) {
        EXPECT_EQ(model.LeftDown(c.px, c.py), c.result);
    } else {
        // A right click is judged by the remaining points alone, so the result field of those
        // cases is not compared.
        model.RightDown(c.px, c.py);
    }
    EXPECT_EQ(UsedPoints(model), c.want);
}

using Click = CurveEditModel::ClickResult;
// One point in the middle of the graph, which lies at pixel (178, 158) because 50 + 128 = 178 and
// 286 - 128 = 158.
const PointList kMid = ListOf({128, 128, 255});

// Clicks are easier to follow in curve units. Pixel (114, 126) is (64, 160), higher than the
// neighbour at (128, 128), so the new point ends at y 128 and the neighbour moves up to 129. The
// left edge at pixel 50 is inside the graph but gives x 0, which still counts as a free column,
// whereas pixel 306 on the right and 286 at the bottom are outside. Pixel (181, 155) is three
// units from the middle point on both axes and deletes it; (182, 158) is four away in x and does
// not.
INSTANTIATE_TEST_SUITE_P(
    Core, MouseClick,
    testing::Values(
        MouseCase{"InsertsAtTheClick",
                  kMid,
                  false,
                  Mouse::Left,
                  114,
                  126,
                  Click::Inserted,
                  {{64.0f, 128.0f}, {128.0f, 129.0f}}},
        MouseCase{"NinePointsClickAwayIsFull", kNinePoints, false, Mouse::Left, 250, 100,
                  Click::Full, UsedPoints(OpenModel(kNinePoints))},
        MouseCase{"NinePointsClickOnPointPicksUp", kNinePoints, false, Mouse::Left, 90, 246,
                  Click::PickedUp, UsedPoints(OpenModel(kNinePoints))},
        MouseCase{"LeftEdgeAddsNothing", kEmpty, false, Mouse::Left, 50, 200, Click::Inserted, {}},
        MouseCase{"RightEdgeIsOutside", kEmpty, false, Mouse::Left, 306, 200, Click::Ignored, {}},
        MouseCase{"BottomEdgeIsOutside", kEmpty, false, Mouse::Left, 100, 286, Click::Ignored, {}},
        MouseCase{"ReadOnlyInsertsNothing",
                  kMid,
                  true,
                  Mouse::Left,
                  114,
                  126,
                  Click::Ignored,
                  {{128.0f, 128.0f}}},
        MouseCase{
            "RightClickDeletesNearPoint", kMid, false, Mouse::Right, 181, 155, Click::Ignored, {}},
        MouseCase{"RightClickFourAwayKeepsPoint",
                  kMid,
                  false,
                  Mouse::Right,
                  182,
                  158,
                  Click::Ignored,
                  {{128.0f, 128.0f}}},
        MouseCase{"ReadOnlyRightClickKeepsPoint",
                  kMid,
                  true,
                  Mouse::Right,
                  178,
                  158,
                  Click::Ignored,
                  {{128.0f, 128.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three points sit in columns 7, 8 and 9, so picking up the middle one makes its two
// neighbours the limits of the drag. Pixel (290, 280) is (240, 6) in curve units, which is held to
// x 192 - 2 = 190 and y 64 + 2 = 66.
TEST(CurveEditModelDrag, DragStaysBetweenNeighboursAndNormalisesOnRelease) {
    CurveEditModel model = OpenModel(ListOf({64, 64, 128, 128, 192, 192, 255}));
    ASSERT_EQ(model.LeftDown(178, 158), Click::PickedUp);
    EXPECT_EQ(model.DraggedIndex(), 8);
    EXPECT_EQ(model.LowerIndex(), 7);
    EXPECT_EQ(model.UpperIndex(), 9);
    // Beyond the upper neighbour in x and below the lower one in y: kept two units inside.
    ASSERT_TRUE(model.MouseMove(290, 280));
    EXPECT_EQ(model.Columns()[8].x, 190.0f);
    EXPECT_EQ(model.Columns()[8].y, 66.0f);
    EXPECT_FALSE(model.MouseMove(400, 100));  // outside the graph: ignored
    EXPECT_TRUE(model.LeftUp());
    EXPECT_FALSE(model.Dragging());
    // Release puts the limits back to the fixed end columns 0 and 10. A second release has no drag
    // to finish and returns false.
    EXPECT_EQ(model.LowerIndex(), 0);
    EXPECT_EQ(model.UpperIndex(), 10);
    EXPECT_EQ(UsedPoints(model), (Pairs{{64.0f, 64.0f}, {190.0f, 66.0f}, {192.0f, 192.0f}}));
    EXPECT_FALSE(model.LeftUp());
}

// Pixel (300, 30) is (250, 256), the upper edge of the graph. After release the y is 254, which
// fits in a byte and stays under the end mark value of 255.
TEST(CurveEditModelDrag, TopEdgeIsCappedBelowTheEndMarkOnRelease) {
    CurveEditModel model = OpenModel(kMid);
    ASSERT_EQ(model.LeftDown(178, 158), Click::PickedUp);
    ASSERT_TRUE(model.MouseMove(300, 30));
    EXPECT_TRUE(model.LeftUp());
    EXPECT_EQ(UsedPoints(model), (Pairs{{250.0f, 254.0f}}));
}

struct ValidateCase {
    const char* name;
    PointList list;
    std::vector<std::string> want;
};

class Validation : public testing::TestWithParam<ValidateCase> {};

// The expected texts list the segment questions alone; the save question is appended here because
// it ends each of these runs.
TEST_P(Validation, AsksEachQuestionableSegmentAndSavesOnOk) {
    const ValidateCase& c = GetParam();
    CurveEditModel model = OpenModel(c.list);
    std::vector<std::string> asked;
    EXPECT_EQ(model.Accept([&](const std::string& text) {
        asked.push_back(text);
        return true;
    }),
              CurveEditModel::OkResult::Saved);
    std::vector<std::string> want = c.want;
    want.emplace_back(CurveEditModel::kSaveQuestion);
    EXPECT_EQ(asked, want);
}

// Slopes are taken between neighbouring points, including the fixed ends (0, 0) and (256, 256).
// For (128, 64) and (192, 240) they are 0.5, 2.75 and 0.25, so the second and third are reported
// as changes at 75 % and 100 %. Two points at 254 cannot be moved apart below the end mark, so
// they are reported as equal at 99.2 %. The short last segment then raises two questions, since
// one segment can have more than one issue.
INSTANTIATE_TEST_SUITE_P(
    Core, Validation,
    testing::Values(ValidateCase{"StraightLine", kMid, {}},
                    ValidateCase{"NoInteriorPoint", kEmpty, {}},
                    ValidateCase{"SlopeTooHigh",
                                 ListOf({10, 200, 255}),
                                 {"Invalid Segment at X=  3.9\r\nSlope too high.",
                                  "Invalid Segment at X=100.0\r\nSlope changes too much."}},
                    ValidateCase{"SlopeChangesTooMuch",
                                 ListOf({128, 64, 192, 240, 255}),
                                 {"Invalid Segment at X= 75.0\r\nSlope changes too much.",
                                  "Invalid Segment at X=100.0\r\nSlope changes too much."}},
                    ValidateCase{"TwoXValuesTheSame",
                                 ListOf({254, 150, 254, 150, 255}),
                                 {"Invalid Segment at X= 99.2\r\nTwo X values the same.",
                                  "Invalid Segment at X=100.0\r\nSlope too high.",
                                  "Invalid Segment at X=100.0\r\nSlope changes too much."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The row becomes (25.6, 1.28) with a slope of 0.05. The question shows 10.0 % because it uses the
// unrounded x, while saving drops the fractions and writes the bytes 25 and 1.
TEST(CurveEditModelOk, LowSlopeReportedAtTenPercentAndSavedWhenAccepted) {
    CurveEditModel model = OpenModel(kEmpty);
    ASSERT_TRUE(model.ApplyRow(1, 10.0f, 0.5f));
    std::vector<std::string> asked;
    EXPECT_EQ(model.Accept([&](const std::string& text) {
        asked.push_back(text);
        return true;
    }),
              CurveEditModel::OkResult::Saved);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Invalid Segment at X= 10.0\r\nSlope too low.");
    EXPECT_EQ(asked.back(), CurveEditModel::kSaveQuestion);
    EXPECT_EQ(model.Points()[0], 25);
    EXPECT_EQ(model.Points()[1], 1);
    EXPECT_EQ(model.Points()[2], 255);
}

TEST(CurveEditModelOk, CancelLeavesTheListUnchanged) {
    struct Case {
        const char* name;
        int answeredOk;  // questions answered OK before the Cancel
        CurveEditModel::OkResult want;
    };
    // The second case needs exactly four segment questions from this curve: with fewer, the save
    // question would be answered with OK, and with more, the Cancel would fall in the validation
    // and give Stay.
    const Case cases[] = {{"CancelAtValidation", 0, CurveEditModel::OkResult::Stay},
                          {"CancelAtSaveQuestion", 4, CurveEditModel::OkResult::Cancelled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointList before = ListOf({10, 200, 255}, 9);
        CurveEditModel model = OpenModel(before);
        ASSERT_TRUE(model.ApplyRow(2, 50.0f, 50.0f));
        int answers = 0;
        // The counter answers OK to the first answeredOk questions and Cancel to the next one, so
        // 0 cancels at once.
        EXPECT_EQ(model.Accept([&](const std::string&) { return answers++ < c.answeredOk; }),
                  c.want);
        EXPECT_EQ(model.Points(), before);
    }
}

// The list is unsorted and has a fill of 3, so any sorting, raising or rewriting of the tail would
// show in the comparison. The callback counts its calls to prove that no question is asked.
TEST(CurveEditModelOk, ReadOnlyReturnsTheListUnchangedWithoutQuestions) {
    const PointList before = ListOf({192, 100, 64, 100, 255}, 3);
    CurveEditModel model = OpenModel(before, true);
    EXPECT_FALSE(model.ApplyRow(1, 50.0f, 50.0f));
    int asked = 0;
    EXPECT_EQ(model.Accept([&](const std::string&) { return ++asked > 0; }),
              CurveEditModel::OkResult::Unchanged);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(model.Points(), before);
}

TEST(CurveEditModelLever, ComputedCurveReplacesTheList) {
    CurveEditModel model = OpenModel(kNinePoints);
    // The 16 bytes have the layout of a LeverResult: four free pairs, three points and the end
    // mark. The list held nine points before, so byte 16 changing from 180 to 0 shows that the
    // tail is cleared and no old point survives.
    model.LoadComputed({0, 0, 0, 0, 0, 0, 0, 0, 160, 160, 192, 192, 224, 224, 255, 255});
    EXPECT_EQ(UsedPoints(model), (Pairs{{160.0f, 160.0f}, {192.0f, 192.0f}, {224.0f, 224.0f}}));
    EXPECT_EQ(model.Points()[16], 0);
    EXPECT_EQ(model.Points()[19], 0);
}

}  // namespace
}  // namespace kv::curveforge
