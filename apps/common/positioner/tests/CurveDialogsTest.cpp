// The lever calculator's and the Custom Characterization dialog's decisions beyond curveforge's
// core: the plug-in's lever cases with the program library's sLin texts, the curve written into
// the caller's bytes only on success, the rotation and segment texts formatted safely.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CurveEditModel.h"
#include "TableEntry.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/CurveDialogs.h"

namespace kv::appkit {
namespace curve_dialogs_test {

using curveforge::LeverInput;
using curveforge::LeverType;
using curveforge::LinkSide;

// Marks bytes the code under test has not written; a byte still holding it was left alone.
constexpr std::uint8_t kCallerFill = 0x5A;

// The arguments are the stroke, the lever length and the horizontal position in percent. The two
// zeros stand in the places of the compound lever's second lever and offset.
LeverInput SimpleLever(float s, float l1, float t) {
    return LeverInput{LeverType::Simple, LinkSide::Above, s, l1, t, 0.0f, 0.0f};
}

// Stroke 2 and horizontal position 50 % are fixed, so the cases vary the arms only; a test that
// needs another stroke overwrites the field afterwards.
LeverInput CompoundLever(float l2, float l3, LinkSide side = LinkSide::Above, float l1 = 4.0f) {
    return LeverInput{LeverType::Compound, side, 2.0f, l1, 50.0f, l2, l3};
}

// A compound lever of long arms that closes over its whole stroke, checked against `limit`.
LeverInput LongStroke(float stroke, float limit) {
    // The arms 200, 300 and 150 exceed the usual limit of 20 but keep the offset within twice the
    // first lever, so the outcome depends on the stroke and on `limit`.
    LeverInput in = CompoundLever(300, 150, LinkSide::Above, 200);
    in.stroke = stroke;
    // This limit covers the arms as well as the stroke: with 20, a stroke of 20 passes and the 200
    // arm is refused with sLin5.
    in.compoundMaxLength = limit;
    return in;
}

CustomCurve CallerCurve() {
    CustomCurve curve;
    curve.fill(kCallerFill);
    return curve;
}

// Keeps the order and the repeats of the notes, so a comparison also checks how many there are and
// which comes first.
std::vector<std::string> Symbols(const LeverCalcOutcome& outcome) {
    std::vector<std::string> symbols;
    for (const curveforge::LeverNote& note : outcome.notes) {
        symbols.emplace_back(LeverTextSymbol(note.kind));
    }
    return symbols;
}

struct LeverCase {
    const char* name;
    LeverInput input;
    std::vector<std::string> symbols;  // {"sLin4"}: accepted, the rotation shown
};

class LeverCalcCases : public testing::TestWithParam<LeverCase> {};

// Runs each lever against a curve full of the filler byte. Acceptance is derived from the expected
// symbols: exactly one sLin4 means the curve was written, and any other list means the caller's
// bytes must be untouched.
TEST_P(LeverCalcCases, ShowsTheLibraryTextsAndWritesOnlyOnSuccess) {
    const LeverCase& c = GetParam();
    CustomCurve curve = CallerCurve();
    const LeverCalcOutcome outcome = CalculateLeverInto(c.input, curve);
    EXPECT_EQ(Symbols(outcome), c.symbols);
    const bool accepted = c.symbols == std::vector<std::string>{"sLin4"};
    EXPECT_EQ(outcome.written, accepted);
    if (!accepted) {
        EXPECT_EQ(curve, CallerCurve());
        return;
    }
    // A written curve is eight x, y pairs, and the eighth is the end pair (255, 255).
    EXPECT_EQ(curve[14], 255);
    EXPECT_EQ(curve[15], 255);
    // The calculation leaves the bytes after the sixteenth to the caller; filling them with 255 is
    // the job of FillAfterEndPair.
    for (int i = 16; i < kCustomCurveBytes; ++i) {
        EXPECT_EQ(curve[i], kCallerFill) << "byte " << i;
    }
}

const std::vector<std::string> kRotation{"sLin4"};
// The linkage note is expected twice, so equal notes must not be merged.
const std::vector<std::string> kTwoLinkage{"sLin8", "sLin8"};

// The cases sit on both sides of each limit. The horizontal position is 0 or 1 to 100, so 0.5 is
// refused; the stroke runs from 0.1 to 20. With a first lever of 4, an offset of 8 is exactly
// twice it and passes, while 8.001 fails. That offset also leaves a gap of 8 - 4 = 4, which a link
// of 6 spans and a link of 3 does not, on either side. StrokeCheckedFirst breaks three limits and
// expects only the stroke text.
INSTANTIATE_TEST_SUITE_P(
    Appkit, LeverCalcCases,
    testing::Values(
        LeverCase{"HorizontalZeroAccepted", SimpleLever(2, 4, 0), kRotation},
        LeverCase{"HorizontalOneAccepted", SimpleLever(2, 4, 1), kRotation},
        LeverCase{"HorizontalHalfRefused", SimpleLever(2, 4, 0.5f), {"sLin2"}},
        LeverCase{"HorizontalNegativeRefused", SimpleLever(2, 4, -1), {"sLin2"}},
        LeverCase{"HorizontalAboveHundredRefused", SimpleLever(2, 4, 100.5f), {"sLin2"}},
        LeverCase{"StrokeTenthAccepted", SimpleLever(0.1f, 4, 50), kRotation},
        LeverCase{"StrokeTwentyAccepted", SimpleLever(20, 4, 50), kRotation},
        LeverCase{"StrokeTooShort", SimpleLever(0.05f, 4, 50), {"sLin1"}},
        LeverCase{"StrokeTooLong", SimpleLever(20.5f, 4, 50), {"sLin1"}},
        LeverCase{"StrokeCheckedFirst", SimpleLever(0, 0, 200), {"sLin1"}},
        LeverCase{"LeverTooLong", SimpleLever(2, 21, 50), {"sLin3"}},
        LeverCase{"SimpleStrokeHundredRefused", SimpleLever(100, 4, 50), {"sLin1"}},
        LeverCase{"CompoundAccepted", CompoundLever(6, 3), kRotation},
        LeverCase{"CompoundOffsetTwiceLeverAccepted", CompoundLever(6, 8), kRotation},
        LeverCase{"CompoundOffsetAboveTwiceLeverRefused", CompoundLever(6, 8.001f), {"sLin7"}},
        LeverCase{"CompoundOffsetTooShort", CompoundLever(6, 0.05f), {"sLin7"}},
        LeverCase{"CompoundLever1", CompoundLever(6, 3, LinkSide::Above, 0.05f), {"sLin5"}},
        LeverCase{"CompoundLever2", CompoundLever(25, 3), {"sLin6"}},
        LeverCase{"LinkShorterThanOffsetGap", CompoundLever(3, 8), kTwoLinkage},
        LeverCase{"LinkShorterThanOffsetGapBelow", CompoundLever(3, 8, LinkSide::Below),
                  kTwoLinkage},
        LeverCase{"CompoundStrokeAboveTwenty", LongStroke(21, 20), {"sLin1"}},
        LeverCase{"CompoundLongArmsAboveTwenty", LongStroke(20, 20), {"sLin5"}},
        LeverCase{"CompoundStrokeWithinRaisedLimit", LongStroke(100, 500), kRotation},
        LeverCase{"CompoundStrokeAboveRaisedLimit", LongStroke(501, 500), {"sLin1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KnownCurveCase {
    const char* name;
    LeverInput input;
    double degrees;
    // Eight x, y pairs in 256ths, the end pair included.
    std::array<std::uint8_t, 16> bytes;
};

class LeverCalcKnownCurves : public testing::TestWithParam<KnownCurveCase> {};

TEST_P(LeverCalcKnownCurves, GivesTheRotationAndThePoints) {
    const KnownCurveCase& c = GetParam();
    CustomCurve curve = CallerCurve();
    const LeverCalcOutcome outcome = CalculateLeverInto(c.input, curve);
    ASSERT_TRUE(outcome.written);
    // Asserted, not just expected, because the next line indexes the first note.
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_NEAR(outcome.notes[0].degrees, c.degrees, 0.001);
    // Compares only the sixteen written bytes; the rest of the curve still holds the filler.
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), curve.begin()));
}

// Both levers pass through (128, 128), since the horizontal position is 50 %. The wider swing
// bends the curve more: at x = 32 the 28 degree lever gives 31 and the 90 degree lever gives 23.
INSTANTIATE_TEST_SUITE_P(Appkit, LeverCalcKnownCurves,
                         testing::Values(KnownCurveCase{"ShortStroke",
                                                        SimpleLever(2, 4, 50),
                                                        28.078,
                                                        {32, 31, 64, 63, 96, 95, 128, 128, 160, 160,
                                                         192, 192, 224, 224, 255, 255}},
                                         KnownCurveCase{"QuarterTurnEachWay",
                                                        SimpleLever(4, 2, 50),
                                                        90.017,
                                                        {32, 23, 64, 52, 96, 88, 128, 128, 160, 167,
                                                         192, 203, 224, 232, 255, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    const char* format;
    const char* want;
};

class FloatText : public testing::TestWithParam<FormatCase> {};

// Only one number is available, so only the first floating conversion may consume it. Later
// conversions and those of other types stay as literal text and never ask for an argument that was
// not passed, and a width such as 999 is not accepted as a conversion.
TEST_P(FloatText, FillsOnlyTheFirstFloatingConversion) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatTextWithFloat(c.format, 28.078), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Appkit, FloatText,
    testing::Values(FormatCase{"Precision", "turns %.1f degrees", "turns 28.1 degrees"},
                    FormatCase{"WidthAndPrecision", "X=%5.1f", "X= 28.1"},
                    FormatCase{"PercentSign", "at %.1f %%", "at 28.1 %"},
                    FormatCase{"Plain", "%f", "28.078000"}, FormatCase{"General", "%g", "28.078"},
                    FormatCase{"NoConversion", "no number", "no number"},
                    FormatCase{"OtherConversionsKept", "%s %d %.2f", "%s %d 28.08"},
                    FormatCase{"SecondFloatKept", "%.1f and %.1f", "28.1 and %.1f"},
                    FormatCase{"WideWidthNotAConversion", "%999f", "%999f"},
                    FormatCase{"TrailingPercent", "100 %", "100 %"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog places every typed row; 120 % is held at 99.9 % (255.744 units), and the columns then
// keep the point below the end mark.
TEST(CurveDialogsTyped, AboveRangeHeldAtTheTopThenKeptBelowTheEndMark) {
    const auto typed = curveforge::PointFromRow(50.0f, 120.0f, false);
    ASSERT_TRUE(typed.has_value());
    EXPECT_NEAR(typed->y, 255.744f, 1e-3);
    curveforge::CurveEditModel model;
    model.SetReadOnly(false);
    model.SetEmptyRowIgnored(false);
    // The curve holds nothing but its end pair, so the typed row becomes its only inner point.
    model.Points() = CustomCurve{255, 255};
    model.Open();
    ASSERT_TRUE(model.ApplyRow(1, 50.0f, 120.0f));
    // 50 % of 256 is 128. The held y of 255.744 would fall on 255, the end mark's value, so the
    // column keeps 254.
    EXPECT_EQ(model.Columns()[9].x, 128.0f);
    EXPECT_EQ(model.Columns()[9].y, 254.0f);
}

TEST(CurveDialogsFill, EveryByteAfterTheEndPairBecomes255) {
    // The end pair fills the last two bytes, so there is nothing after it to fill.
    const CustomCurve full{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160,
                           170, 180, 255, 255};
    CustomCurve afterFirst = CallerCurve();
    std::copy_n(std::begin({10, 20, 255, 255}), 4, afterFirst.begin());
    // A first byte of 255 is enough to mark the end pair; its y of 3 must be kept.
    CustomCurve endFirst = CallerCurve();
    endFirst[0] = 255;
    endFirst[1] = 3;
    // Without an end pair there is no place to start filling, so the curve must stay as it is.
    CustomCurve noEnd = CallerCurve();
    const std::pair<CustomCurve, std::vector<int>> cases[] = {
        {afterFirst, {10, 20, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                      255, 255, 255, 255}},
        {full, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180,
                255, 255}},
        {endFirst, {255, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                    255, 255, 255, 255}},
        {noEnd, std::vector<int>(20, kCallerFill)},
    };
    for (const auto& [before, after] : cases) {
        CustomCurve curve = before;
        FillAfterEndPair(curve);
        EXPECT_EQ(std::vector<int>(curve.begin(), curve.end()), after);
    }
}

// Compares the two rules for turning a point into bytes when it falls outside the byte range. The
// default rule holds the value at the nearest end; LowBits keeps the low byte of an input that is
// too large and refuses a position below 0.
TEST(CurveDialogsLowBits, AFullStrokeInputWrapsAndAPositionOutsideIsRefused) {
    LeverInput top = SimpleLever(4, 2, 100);
    top.bytes = curveforge::PointBytes::LowBits;
    CustomCurve curve = CallerCurve();
    const LeverCalcOutcome wrapped = CalculateLeverInto(top, curve);
    ASSERT_TRUE(wrapped.written);
    // The fourth pair's x is the horizontal position in 256ths: 128 at 50 %, and 256 at 100 %,
    // whose low byte is 0. Bytes 6 to 13 are the fourth to the seventh pair; the end pair follows
    // at 14.
    EXPECT_EQ(std::vector<int>(curve.begin() + 6, curve.begin() + 14),
              std::vector<int>(8, 0)) << "T = 100 % leaves the last four pairs free";
    LeverInput limited = SimpleLever(4, 2, 100);
    CustomCurve held = CallerCurve();
    ASSERT_TRUE(CalculateLeverInto(limited, held).written);
    // 254 and not 255, because an x of 255 would read as the end pair and cut the curve short.
    EXPECT_EQ(held[6], 254) << "the default byte rule holds the top at 254";
    // A compound lever whose angle turns back inside the stroke: its first point lies below
    // the closed end's angle (a fraction of about -0.015).
    LeverInput back = CompoundLever(4.0f, 0.5f, LinkSide::Above, 4.0f);
    back.stroke = 10.0f;
    CustomCurve clamped = CallerCurve();
    ASSERT_TRUE(CalculateLeverInto(back, clamped).written) << "the default rule holds it at 0";
    // Byte 1 is the first pair's y: -0.015 x 256 is about -4, held at 0.
    EXPECT_EQ(clamped[1], 0);
    back.bytes = curveforge::PointBytes::LowBits;
    CustomCurve untouched = CallerCurve();
    const LeverCalcOutcome refused = CalculateLeverInto(back, untouched);
    EXPECT_FALSE(refused.written);
    // The rotation note is present even though the lever is refused, so callers must go by
    // `written` and not by the presence of sLin4.
    EXPECT_EQ(Symbols(refused), (std::vector<std::string>{"sLin4", "sLin8"}));
    EXPECT_EQ(untouched, CallerCurve());
}

TEST(CurveDialogTexts, ComeFromTheProgramLibrary) {
    std::string error;
    // The texts are loaded only if no earlier test in the process has done so.
    ASSERT_TRUE(kv::rc::ProgramTexts() != nullptr || kv::rc::LoadProgramTexts("rctest", error))
        << error;
    // The number of decimals comes from the library's text: the rotation is rounded to three here,
    // the segment values below to one.
    EXPECT_EQ(LeverMessageText({curveforge::LeverNoteKind::Rotation, 90.0172}),
              "test: rotation 90.017 degrees");
    EXPECT_EQ(LeverMessageText({curveforge::LeverNoteKind::Linkage}), "test: linkage");
    EXPECT_EQ(SegmentMessageText(curveforge::SegmentIssue::SlopeTooLow, 10.0f),
              "test: too flat 10.0");
    EXPECT_EQ(SegmentMessageText(curveforge::SegmentIssue::SameX, 99.2f), "test: same input 99.2");
}

}  // namespace curve_dialogs_test
}  // namespace kv::appkit
