// The JVP II XR's use of the shared curve dialogs: the characterization's editing and save rules
// with the program's texts and its end-pair fill, the curve's save on the wire (172 and the
// device's settle time), the lever's byte rule, and the I/O Configure checks with the program's
// options.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "CurveEditModel.h"
#include "Jvp2xrConfigureFixture.h"
#include "configure/Jvp2xrCurveDialogs.h"
#include "kv/platform/Clock.h"
#include "positioner/CurveDialogs.h"

namespace kv::jvp2xr::curve_dialogs_test {
namespace {

using curveforge::CurveEditModel;
using kv::appkit::CustomCurve;

// Ten pixels a unit: x pixels = 10 x units, y pixels count down from 2560.
constexpr curveforge::GraphRect kCurveRect{0, 0, 2560, 2560};
// Rounds instead of truncating, since a product such as 67.9 x 10 may come out just below 679 in
// floating point and would then lose a pixel.
int PixelX(float units) {
    return static_cast<int>(std::lround(units * 10.0F));
}
// Unit 0 lies at the bottom edge, pixel 2560, and 64 units at pixel 1920.
int PixelY(float units) {
    return 2560 - static_cast<int>(std::lround(units * 10.0F));
}

// Builds a curve from input and position bytes in turn, with 255 in the rest. The list must not be
// longer than the curve, as the copy does not check its length.
CustomCurve CurveOf(std::vector<std::uint8_t> bytes) {
    CustomCurve curve;
    curve.fill(255);
    std::copy(bytes.begin(), bytes.end(), curve.begin());
    return curve;
}

// The used columns' (x, y), in order (free slots gather before them).
std::vector<std::pair<float, float>> UsedPoints(const CurveEditModel& model) {
    std::vector<std::pair<float, float>> points;
    for (int i = curveforge::CurveColumns::kFirstInterior; i <= curveforge::CurveColumns::kLastInterior; ++i) {
        // An x of exactly 0 means a free slot, so a point has to keep an x above 0 to be counted.
        if (model.Columns()[i].x != 0.0F) {
            points.emplace_back(model.Columns()[i].x, model.Columns()[i].y);
        }
    }
    return points;
}

// The characterization on `curve`, editable, as the dialog opens it.
CurveEditModel OpenCurve(const CustomCurve& curve) {
    // The bytes and settings are in place before Open, which turns the bytes into the columns that
    // the tests read. The graph rectangle gives the mouse tests their scale of ten pixels a unit.
    CurveEditModel model;
    model.SetReadOnly(false);
    model.SetEmptyRowIgnored(false);
    model.SetGraphRect(kCurveRect);
    model.Points() = curve;
    model.Open();
    return model;
}

// OK with every question answered `answer`; the saved bytes as the program stores them.
CustomCurve Save(CurveEditModel& model, std::vector<std::string>& asked, bool answer = true) {
    // Each question goes through the callback, which records it in order, so a test can check both
    // what was asked and when the asking stopped.
    const auto result = model.Accept(
        [&](const std::string& text) {
            asked.push_back(text);
            return answer;
        },
        kv::appkit::SegmentMessageText, CurveEditModel::kSaveQuestion);
    EXPECT_EQ(result, answer ? CurveEditModel::OkResult::Saved : CurveEditModel::OkResult::Stay);
    CustomCurve saved = model.Points();
    // Applied to a copy: the model's own points stay as Accept left them.
    kv::appkit::FillAfterEndPair(saved);
    return saved;
}

class Jvp2xrCharacterizationTest : public test::Jvp2xrConfigureLine {};

// A curve of nothing but 255 opens without points. Saving it gives the single pair 128, 128, half
// of 256, and no segment message comes before the save question.
TEST_F(Jvp2xrCharacterizationTest, AnEmptyListSavesTheMidpointAndFillsTheRest) {
    CurveEditModel model = OpenCurve(CurveOf({}));
    std::vector<std::string> asked;
    EXPECT_EQ(Save(model, asked), CurveOf({128, 128}));
    EXPECT_EQ(asked, (std::vector<std::string>{CurveEditModel::kSaveQuestion}));
}

struct RowCase {
    const char* name;
    int column;
    float input, position;  // typed percent
    // The test compares the first byte, the input of the first pair.
    std::vector<std::uint8_t> saved;
};

// 100 % is 256 units, so 50 % is 128. Values typed at either limit are pulled inwards, because an
// x of 0 would read as a free slot and 255 is the end mark.
const RowCase kRowCases[] = {
    {"0 becomes 0.1 %", 1, 0.0F, 0.0F, {0, 0, 255, 255}},
    {"100 becomes 99.9 %", 1, 100.0F, 100.0F, {254, 254, 255, 255}},
    {"50 % is 128 units", 1, 50.0F, 50.0F, {128, 128, 255, 255}},
};

TEST_F(Jvp2xrCharacterizationTest, TypedRowsAreHeldInsideTheEndPoints) {
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.name);
        CurveEditModel model = OpenCurve(CurveOf({}));
        ASSERT_TRUE(model.ApplyRow(c.column, c.input, c.position));
        const auto points = UsedPoints(model);
        ASSERT_EQ(points.size(), 1U);
        // 0.1 % of 256 is 0.256 units: above 0, so the slot counts as used, yet small enough to be
        // saved as byte 0.
        if (c.input == 0.0F) {
            EXPECT_FLOAT_EQ(points[0].first, 0.256F);
            EXPECT_FLOAT_EQ(points[0].second, 0.256F);
        }
        // 99.21875 % is 254 units (254 x 100 / 256), the highest byte below the end mark.
        if (c.input == 100.0F) {
            EXPECT_FLOAT_EQ(points[0].first * curveforge::kPercentPerUnit, 99.21875F)
                << "kept below the end mark once normalised";
        }
        std::vector<std::string> asked;
        // Calls Accept directly, so the bytes checked are the model's own, before the fill that
        // the Save helper adds.
        model.Accept([&](const std::string& text) { asked.push_back(text); return true; },
                     kv::appkit::SegmentMessageText, CurveEditModel::kSaveQuestion);
        EXPECT_EQ(model.Points()[0], c.saved[0]);
    }
}

// 50 % is 128 units, the same input as the point already there. Both points must survive, at 128
// and 129, since two points on one input would leave no width between them.
TEST_F(Jvp2xrCharacterizationTest, EqualInputsEndOneUnitApart) {
    CurveEditModel model = OpenCurve(CurveOf({128, 100}));
    ASSERT_TRUE(model.ApplyRow(1, 50.0F, 70.0F));
    const auto points = UsedPoints(model);
    ASSERT_EQ(points.size(), 2U);
    EXPECT_FLOAT_EQ(points[0].first, 128.0F);
    EXPECT_FLOAT_EQ(points[1].first, 129.0F) << "one unit apart";
}

TEST_F(Jvp2xrCharacterizationTest, TheMouseDragsStopsAndDeletesByItsDistances) {
    // Three points on the diagonal at 64, 128 and 192; the middle one is dragged and the first one
    // deleted.
    CurveEditModel model = OpenCurve(CurveOf({64, 64, 128, 128, 192, 192}));
    // A left click 4 units off the middle point picks it up; dragged past the next point it
    // stops 2 units before it.
    ASSERT_EQ(model.LeftDown(PixelX(132.0F), PixelY(124.0F)), CurveEditModel::ClickResult::PickedUp);
    // The target lies beyond the neighbour at 192 in both directions, so x and y are each held at
    // 192 - 2 = 190.
    ASSERT_TRUE(model.MouseMove(PixelX(230.0F), PixelY(230.0F)));
    EXPECT_FLOAT_EQ(model.Columns()[model.DraggedIndex()].x, 190.0F);
    EXPECT_FLOAT_EQ(model.Columns()[model.DraggedIndex()].y, 190.0F);
    // Ends the drag before the right clicks, so that these act on a model with nothing picked up.
    ASSERT_TRUE(model.LeftUp());
    // A right click 3.9 units off a point deletes it; 4 units off leaves it.
    EXPECT_FALSE(model.RightDown(PixelX(68.0F), PixelY(64.0F)));
    // The click lies 3.9 units from the point at 64, so that point goes.
    EXPECT_TRUE(model.RightDown(PixelX(67.9F), PixelY(64.0F)));
    std::vector<std::string> asked;
    const CustomCurve saved = Save(model, asked);
    // With the first point gone the pairs move up: the dragged point is now pair 0 and the
    // untouched one at 192 is pair 1, which starts at byte 2.
    EXPECT_EQ(saved[0], 190);
    EXPECT_EQ(saved[2], 192);
}

TEST_F(Jvp2xrCharacterizationTest, AFlatSegmentIsToldAndOkStillSaves) {
    // From 0 / 0 to 100 / 7 units: a slope of 0.07.
    CurveEditModel model = OpenCurve(CurveOf({100, 7}));
    std::vector<std::string> asked;
    const CustomCurve saved = Save(model, asked);
    ASSERT_FALSE(asked.empty());
    // The message gives the segment's end in percent: 100 units x 100 / 256 = 39.0625, shown as
    // 39.1.
    EXPECT_EQ(asked[0], kv::appkit::SegmentMessageText(curveforge::SegmentIssue::SlopeTooLow,
                                                       100 * curveforge::kPercentPerUnit));
    EXPECT_NE(asked[0].find("39.1"), std::string::npos) << asked[0];
    EXPECT_EQ(asked.back(), CurveEditModel::kSaveQuestion);
    // The message is a warning: after consent the curve is saved as it was, without a correction
    // of the slope.
    EXPECT_EQ(saved, CurveOf({100, 7}));
    std::vector<std::string> cancelled;
    // A fresh model, since the first one has already been through a save. With each question
    // declined the save question is not reached.
    CurveEditModel again = OpenCurve(CurveOf({100, 7}));
    (void)Save(again, cancelled, false);
    EXPECT_EQ(cancelled.size(), 1U) << "Cancel stops at the first message";
}

class Jvp2xrCurveSaveTest : public test::Jvp2xrConfigureLine {};

TEST_F(Jvp2xrCurveSaveTest, ASavedCurveGoesToTheDeviceAndWaitsForIt) {
    StartSetupLine();
    RunProgram([&] {
        Jvp2xrMonitorModel monitor(m_view);
        ASSERT_TRUE(monitor.OnInitDialog());
        ClearWire();
        const CustomCurve curve = CurveOf({40, 30, 200, 220});
        // Taken just before the call, so the difference covers the sending as well as the wait.
        const auto before = kv::platform::GetTickCount();
        EXPECT_TRUE(SaveCustomCurve(curve));
        EXPECT_GE(kv::platform::GetTickCount() - before, 2000U) << "the device is given its time";
        // Saving sends the write alone; the curve is not read back by itself.
        EXPECT_EQ(Commands(), (std::vector<int>{172}));
        EXPECT_EQ(Jvp2xr().boundValues.Custom, curve);
        // Wipes the local copy, so the last comparison can succeed only if command 211 brings the
        // curve back from the device.
        Jvp2xr().boundValues.Custom.fill(0);
        EXPECT_EQ(Jvp2xrMonitorModel::SendWaited(211), 1);
        EXPECT_EQ(Jvp2xr().boundValues.Custom, curve) << "the device holds the new curve";
    });
}

// The stored copy stays the device's curve, so the page's new curve remains a change that
// Apply writes again.
TEST_F(Jvp2xrCurveSaveTest, ARefusedCurveIsToldAndTheStoredCurveStaysTheDevices) {
    StartSetupLine();
    RunProgram([&] {
        Jvp2xrMonitorModel monitor(m_view);
        ASSERT_TRUE(monitor.OnInitDialog());
        // A copy, because the stored curve is what a wrongly handled refusal would change.
        const CustomCurve deviceCurve = Jvp2xr().boundValues.Custom;
        const CustomCurve curve = CurveOf({40, 30});
        // If both curves were equal, the final check would pass without proving anything.
        ASSERT_NE(curve, deviceCurve);
        // Busy on the first try and each of the server's retries.
        m_line.ScriptFaults(0, std::vector<kv::hartsim::Fault>(4, kv::hartsim::Fault{kv::hartsim::FaultKind::Busy}));
        EXPECT_FALSE(SaveCustomCurve(curve));
        EXPECT_EQ(Jvp2xr().boundValues.Custom, deviceCurve);
    });
}

// One value varies, the horizontal distance; the other lever sizes are fixed in the loop.
struct LeverCase {
    const char* name;
    float horizontal;
    bool written;
    std::vector<std::uint8_t> pairs;  // bytes 0..13 when written
};

// At T 50 the inputs go up in steps of 32. At T 100 the step is 64, so the fourth input would be
// 256, one more than a byte holds, and the row expects zeros from there on.
TEST(Jvp2xrLever, TheProgramsByteRule) {
    const LeverCase cases[] = {
        {"T 50", 50.0F, true, {32, 23, 64, 52, 96, 88, 128, 128, 160, 167, 192, 203, 224, 232}},
        {"T 100 wraps to free slots", 100.0F, true, {64, 28, 128, 74, 192, 148, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"T 0.5 refused", 0.5F, false, {}},
    };
    for (const LeverCase& c : cases) {
        SCOPED_TRACE(c.name);
        curveforge::LeverInput in{curveforge::LeverType::Simple, curveforge::LinkSide::Above,
                                  4.0F, 2.0F, c.horizontal, 0.0F, 0.0F};
        in.bytes = curveforge::PointBytes::LowBits;
        CustomCurve curve;
        // A filler that shows which bytes the calculation wrote.
        curve.fill(0x5A);
        const kv::appkit::LeverCalcOutcome outcome = kv::appkit::CalculateLeverInto(in, curve);
        EXPECT_EQ(outcome.written, c.written);
        // A refusal must leave the caller's curve alone, so the filler is still there.
        if (!c.written) {
            EXPECT_EQ(curve[0], 0x5A);
            continue;
        }
        EXPECT_EQ(std::vector<std::uint8_t>(curve.begin(), curve.begin() + 14), c.pairs);
        // The seven pairs take bytes 0 to 13, and the end pair of two 255 follows them directly.
        EXPECT_EQ(curve[14], 255);
        EXPECT_EQ(curve[15], 255);
        EXPECT_EQ(curve[16], 0x5A) << "bytes 16..19 are kept";
    }
}

// Uses the same lever as the T 50 case; it gives a single note, which carries the rotation in
// degrees.
TEST(Jvp2xrLever, SimpleLeverRotationText) {
    curveforge::LeverInput in{curveforge::LeverType::Simple, curveforge::LinkSide::Above, 4.0F,
                              2.0F, 50.0F, 0.0F, 0.0F};
    in.bytes = curveforge::PointBytes::LowBits;
    const curveforge::LeverOutcome outcome = curveforge::CalculateLeverCurve(in);
    ASSERT_EQ(outcome.notes.size(), 1U);
    EXPECT_NEAR(outcome.notes[0].degrees, 90.017, 0.001);
}

// The arm here is 4.0, so the limit is 8.0 and belongs to the accepted range; 8.01 is just past
// it.
TEST(Jvp2xrLever, CompoundOffsetUpToTwiceTheArm) {
    for (const auto& [offset, accepted] : {std::pair{8.0F, true}, std::pair{8.01F, false}}) {
        curveforge::LeverInput in{curveforge::LeverType::Compound, curveforge::LinkSide::Above,
                                  2.0F, 4.0F, 50.0F, 6.0F, offset};
        in.bytes = curveforge::PointBytes::LowBits;
        const curveforge::LeverOutcome outcome = curveforge::CalculateLeverCurve(in);
        // Notes come back in both cases, so their presence says nothing; the kind of the first one
        // separates refusal from success.
        ASSERT_FALSE(outcome.notes.empty());
        EXPECT_EQ(outcome.notes.front().kind != curveforge::LeverNoteKind::Lever3, accepted)
            << offset;
    }
}

struct IOCase {
    const char* name;
    // Changes a set of values that is valid before the call, so a failure comes from the edit
    // alone.
    void (*edit)(kv::appkit::IOConfigValues&);
    const char* symbol;  // null: accepted
    // The switch at fault, counted from 1: an error in switches[1] gives 2. It is 0 when the
    // message concerns no switch.
    int number;
};

// The signal range needs at least 5 mA: 3.8 to 8.8 passes, 4 to 8.9 is 0.1 short. Functions 5 and
// 6 take limits from 0 up to but not including 200, while function 4 accepts 500.
const IOCase kIOCases[] = {
    {"3.8 to 8.8 mA", [](kv::appkit::IOConfigValues& v) { v.lowSignal = 3.8F; v.highSignal = 8.8F; }, nullptr, 0},
    {"4 to 8.9 mA", [](kv::appkit::IOConfigValues& v) { v.lowSignal = 4.0F; v.highSignal = 8.9F; }, "sCL1_5", 0},
    {"function 4 any limit", [](kv::appkit::IOConfigValues& v) { v.switches[0] = {4, 500.0F, 0}; }, nullptr, 0},
    {"function 5 with 200", [](kv::appkit::IOConfigValues& v) { v.switches[1] = {5, 200.0F, 0}; }, "sCF3_15", 2},
    {"function 6 with 199.99", [](kv::appkit::IOConfigValues& v) { v.switches[0] = {6, 199.99F, 0}; }, nullptr, 0},
    {"function 5 below 0", [](kv::appkit::IOConfigValues& v) { v.switches[0] = {5, -0.5F, 0}; }, "sCF3_15", 1},
};

TEST(Jvp2xrIOConfigure, ChecksWithTheProgramsLimits) {
    const kv::appkit::IOConfigModel model(kv::appkit::IOOptionBits{0x08, 0x20, 0x10, 0x02},
                                          Jvp2xrIOOptions());
    for (const IOCase& c : kIOCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one edit cannot carry over into the next.
        kv::appkit::IOConfigValues v;
        v.editing = true;
        v.lowSignal = 4.0F;
        v.highSignal = 20.0F;
        c.edit(v);
        const auto failure = model.Validate(v);
        if (c.symbol == nullptr) {
            EXPECT_FALSE(failure.has_value());
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->symbol, c.symbol);
        EXPECT_EQ(failure->number, c.number);
    }
}

// Opens the same values under different option bits, so that differences in what is enabled come
// from the bits.
TEST(Jvp2xrIOConfigure, TheOptionBitsEnableTheControls) {
    struct BitsCase {
        kv::appkit::IOOptionBits bits;
        kv::appkit::IOEnabling enabling;
    };
    const BitsCase cases[] = {
        {{0x00, 0x00, 0x00, 0x02}, {true, false, {false, false}, false, false}},
        {{0x08, 0x00, 0x08, 0x02}, {true, true, {true, false}, false, false}},
        {{0x10, 0x20, 0x10, 0x02}, {true, false, {false, false}, true, true}},
    };
    for (const BitsCase& c : cases) {
        kv::appkit::IOConfigValues v;
        v.editing = true;
        // The two switches get different functions on purpose: under the second set of bits the
        // expected pair is {true, false}, so the function counts as well as the option.
        v.switches[0].function = 5;
        v.switches[1].function = 4;
        v.digitalInput = true;
        const kv::appkit::IOConfigModel model(c.bits, Jvp2xrIOOptions());
        EXPECT_EQ(model.Open(v), c.enabling);
    }
    // The two models differ in the last bits alone. Without 0x02 the high signal takes the label
    // that the low signal has with it, so the labels change ends.
    const kv::appkit::IOConfigModel airToClose({0x08, 0, 0, 0x00}, Jvp2xrIOOptions());
    const kv::appkit::IOConfigModel airToOpen({0x08, 0, 0, 0x02}, Jvp2xrIOOptions());
    EXPECT_STREQ(airToOpen.HighSignalLabel(), "sCL1_2");
    EXPECT_STREQ(airToOpen.LowSignalLabel(), "sCL1_1");
    EXPECT_STREQ(airToClose.HighSignalLabel(), "sCL1_1");
}

}  // namespace
}  // namespace kv::jvp2xr::curve_dialogs_test
