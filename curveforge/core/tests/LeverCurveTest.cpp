/*
 * Checks the lever calculation for the inputs it refuses, the order and text of its messages, and
 * the curve it returns. The helpers build simple and compound inputs around valid lengths, so a
 * case changes just the values it is about. An accepted input gives one rotation note and a curve;
 * the refused ones give error notes and no curve. The curve tests then compare the 16 bytes, which
 * are seven (x, y) pairs followed by the end mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LeverCurve.h"

namespace kv::curveforge {
namespace {

// The two compound lengths are 0 because the simple lever does not use them. The length limit and
// the byte rule keep their defaults, so points are limited to 254.
LeverInput Simple(float s, float l1, float t) {
    return LeverInput{LeverType::Simple, LinkSide::Above, s, l1, t, 0.0f, 0.0f};
}

// Stroke 2 and horizontal 50 % are fixed, and lever 1 defaults to 4, which puts the upper limit of
// the offset at twice that, 8.
LeverInput Compound(float l2, float l3, LinkSide side = LinkSide::Above, float l1 = 4.0f) {
    return LeverInput{LeverType::Compound, side, 2.0f, l1, 50.0f, l2, l3};
}

// The texts the plug-in shows for an outcome.
std::vector<std::string> Texts(const LeverOutcome& out) {
    std::vector<std::string> texts;
    for (const LeverNote& note : out.notes) {
        texts.push_back(LeverText(note));
    }
    return texts;
}

// A compound lever with a long stroke, checked against `limit`.
LeverInput LeverWithLimit(float stroke, float limit) {
    // Levers of 40 and 60 are above the default limit of 20 too, so acceptance under a raised
    // limit shows that it covers both levers as well as the stroke.
    LeverInput in = Compound(60, 3, LinkSide::Above, 40);
    in.stroke = stroke;
    in.compoundMaxLength = limit;
    return in;
}

constexpr const char* kLinkage = "data error-exceeds constraints of linkage.";

struct RangeCase {
    const char* name;
    LeverInput input;
    std::vector<std::string> messages;  // empty: accepted (a rotation message and a curve)
};

class LeverRange : public testing::TestWithParam<RangeCase> {};

TEST_P(LeverRange, RefusesWithTheFirstFailingCheck) {
    const RangeCase& c = GetParam();
    const LeverOutcome out = CalculateLeverCurve(c.input);
    if (c.messages.empty()) {
        ASSERT_EQ(out.notes.size(), 1u);
        EXPECT_EQ(out.notes[0].kind, LeverNoteKind::Rotation);
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test that leaves the angle open.
        EXPECT_EQ(LeverText(out.notes[0]).rfind("Rotation Angle is ", 0), 0u);
        EXPECT_TRUE(out.curve.has_value());
    } else {
        EXPECT_EQ(Texts(out), c.messages);
        EXPECT_FALSE(out.curve.has_value());
    }
}

// Horizontal is accepted at 0 or from 1 to 100, so 0.5 is refused between two accepted values.
// Where several inputs are out of range, as with stroke 0 and horizontal 200, the stroke is
// reported alone. With lever 1 at 4, an offset of 8 passes and 8.001 does not. An offset of 8
// passes that check with a link of 3 as well, but the link cannot bridge the remaining gap of
// about 4, and the linkage message comes twice.
INSTANTIATE_TEST_SUITE_P(
    Core, LeverRange,
    testing::Values(
        RangeCase{"HorizontalZeroAccepted", Simple(2, 4, 0), {}},
        RangeCase{"HorizontalOneAccepted", Simple(2, 4, 1), {}},
        RangeCase{"HorizontalHalfRefused", Simple(2, 4, 0.5f), {"data error-horizontal."}},
        RangeCase{"HorizontalNegativeRefused", Simple(2, 4, -1), {"data error-horizontal."}},
        RangeCase{
            "HorizontalAboveHundredRefused", Simple(2, 4, 100.5f), {"data error-horizontal."}},
        RangeCase{"StrokeTooShort", Simple(0.05f, 4, 50), {"data error-stroke."}},
        RangeCase{"StrokeTooLong", Simple(20.5f, 4, 50), {"data error-stroke."}},
        RangeCase{"StrokeCheckedFirst", Simple(0, 0, 200), {"data error-stroke."}},
        RangeCase{"LeverTooLong", Simple(2, 21, 50), {"data error-lever."}},
        RangeCase{"CompoundAccepted", Compound(6, 3), {}},
        RangeCase{"CompoundOffsetTwiceLeverAccepted", Compound(6, 8), {}},
        RangeCase{
            "CompoundOffsetAboveTwiceLeverRefused", Compound(6, 8.001f), {"data error-lever3."}},
        RangeCase{"CompoundOffsetTooShort", Compound(6, 0.05f), {"data error-lever3."}},
        RangeCase{"CompoundLever1", Compound(6, 3, LinkSide::Above, 0.05f), {"data error-lever1."}},
        RangeCase{"CompoundLever2", Compound(25, 3), {"data error-lever2."}},
        RangeCase{"LinkShorterThanOffsetGap", Compound(3, 8), {kLinkage, kLinkage}},
        RangeCase{"CompoundStrokeAboveTwenty", LeverWithLimit(21, 20), {"data error-stroke."}},
        RangeCase{"CompoundStrokeWithinRaisedLimit", LeverWithLimit(21, 500), {}},
        RangeCase{
            "CompoundStrokeAboveRaisedLimit", LeverWithLimit(501, 500), {"data error-stroke."}},
        RangeCase{"LinkShorterThanOffsetGapBelow",
                  Compound(3, 8, LinkSide::Below),
                  {kLinkage, kLinkage}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeverCurve, SimpleLeverGivesTheKnownCurve) {
    const LeverOutcome out = CalculateLeverCurve(Simple(2, 4, 50));
    EXPECT_EQ(Texts(out), std::vector<std::string>{"Rotation Angle is  28.1."});
    EXPECT_NEAR(out.notes[0].degrees, 28.078, 0.001);
    // The x values rise in steps of 32, an eighth of the scale. The fourth pair is (128, 128), the
    // horizontal position at 50 %, and below it the y bytes are one less than x.
    const LeverResult want{32,  31,  64,  63,  96,  95,  128, 128,
                           160, 160, 192, 192, 224, 224, 255, 255};
    ASSERT_TRUE(out.curve.has_value());
    EXPECT_EQ(*out.curve, want);
}

// With the horizontal position at the start of the stroke, the first four pairs get x 0, which the
// point list treats as free slots. The first usable point is the fifth pair, with x 64 or 25 %.
TEST(LeverCurve, HorizontalZeroPutsTheLowerPointsAtZero) {
    const LeverOutcome out = CalculateLeverCurve(Simple(2, 4, 0));
    ASSERT_TRUE(out.curve.has_value());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*out.curve)[2 * i], 0) << "pair " << i;
    }
    EXPECT_EQ((*out.curve)[8], 64);
}

TEST(LeverCurve, CompoundRisesOnBothLinkSides) {
    for (LinkSide side : {LinkSide::Above, LinkSide::Below}) {
        SCOPED_TRACE(static_cast<int>(side));
        const LeverOutcome out = CalculateLeverCurve(Compound(6, 3, side));
        ASSERT_TRUE(out.curve.has_value());
        for (int i = 1; i < 7; ++i) {
            // Inputs must rise strictly, while neighbouring positions may round to the same byte.
            // The loop stops at the seventh pair, because the end mark in bytes 14 and 15 is
            // checked separately.
            EXPECT_GT((*out.curve)[2 * i], (*out.curve)[2 * i - 2]);
            EXPECT_GE((*out.curve)[2 * i + 1], (*out.curve)[2 * i - 1]);
        }
        EXPECT_EQ((*out.curve)[14], 255);
        EXPECT_EQ((*out.curve)[15], 255);
    }
}

// Near 100 % the upper positions would reach 255 or 256; the points stay below the end mark
// and none of them turns into a free slot.
TEST(LeverCurve, HighHorizontalKeepsPointsBelowTheEndMark) {
    // On the curve scale these are about 251.9, 253.4 and 256, so the last would not fit in a byte
    // without the limit.
    for (float t : {98.4f, 99.0f, 100.0f}) {
        SCOPED_TRACE(t);
        const LeverOutcome out = CalculateLeverCurve(Simple(2, 4, t));
        ASSERT_TRUE(out.curve.has_value());
        // Covers the 14 point bytes and leaves out the end mark, which is 255 by design.
        for (int i = 0; i < 14; ++i) {
            EXPECT_LE((*out.curve)[i], 254) << "byte " << i;
        }
        // The lower bound catches a value that wrapped round: 256 kept to its low eight bits would
        // be 0.
        for (int i = 4; i < 7; ++i) {
            EXPECT_GE((*out.curve)[2 * i], 250) << "pair " << i;
        }
    }
}

}  // namespace
}  // namespace kv::curveforge
