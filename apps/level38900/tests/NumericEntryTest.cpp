/*
 * Checks the rules that keep a numeric entry field valid while it is edited. A shape sets how many
 * whole digits and decimals are allowed and whether a minus is, and an edit takes a text with its
 * selection and returns the new text and selection. Typing, deleting and pasting go through
 * separate functions that must all leave a text fitting the shape; the filter and the plain
 * numeric form are also checked alone. The functions take the old state and return the new one, so
 * edits are chained by passing the result on.
 */
#include "controls/NumericEntry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kv::level38900::numeric_entry_test {
namespace {

const NumericShape kSixTwo{6, 2, true};
const NumericShape kSixTwoPositive{6, 2, false};
const NumericShape kWholeFive{5, 0, true};

// Equal start and end mean a caret; otherwise they enclose the selected characters, with the end
// exclusive.
struct NumericKeyCase {
    const char* name;
    NumericShape shape;
    const char* text;
    int start;
    int end;
    char16_t key;
    const char* wantText;
    int wantStart;
    int wantEnd;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const NumericKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class NumericTypingTest : public ::testing::TestWithParam<NumericKeyCase> {};

TEST_P(NumericTypingTest, AKeyGivesItsTextAndCaret) {
    const NumericKeyCase& c = GetParam();
    const NumericEditState got =
        TypeIntoNumeric(c.shape, {QString::fromUtf8(c.text), c.start, c.end}, QChar(c.key));
    EXPECT_EQ(got.text.toStdString(), c.wantText);
    EXPECT_EQ(got.start, c.wantStart);
    EXPECT_EQ(got.end, c.wantEnd);
}

// A digit typed into a full whole part overwrites the one after the caret, but is dropped at the
// end. A point typed where one exists only moves the caret behind it; a new point cuts what
// exceeds the decimals, 12345 to 1.23. A minus toggles the sign wherever the caret is, unless the
// selection begins at the start of the text or the caret stands before an existing minus.
const NumericKeyCase kNumericKeys[] = {
    {"DigitIntoEmpty", kSixTwo, "", 0, 0, u'1', "1", 1, 1},
    {"SeventhWholeDigitDropped", kSixTwo, "123456", 6, 6, u'7', "123456", 6, 6},
    {"FullWholePartOverwrittenAtCaret", kSixTwo, "123456", 2, 2, u'9', "129456", 3, 3},
    {"FullWholePartSelectionToEndReplaced", kSixTwo, "123456", 4, 6, u'9', "12349", 5, 5},
    {"WholeDigitBeforePointInserted", kSixTwo, "12.5", 1, 1, u'7', "172.5", 2, 2},
    {"DecimalBeyondLastDropped", kSixTwo, "12.34", 5, 5, u'9', "12.34", 5, 5},
    {"DecimalOverwrittenWithinPlaces", kSixTwo, "12.34", 4, 4, u'7', "12.37", 5, 5},
    {"DecimalInsertedWhenRoom", kSixTwo, "12.3", 4, 4, u'4', "12.34", 5, 5},
    {"PointMovesBehindExistingPoint", kSixTwo, "12.5", 1, 1, u'.', "12.5", 3, 3},
    {"PointReplacesSelectedPoint", kSixTwo, "12.5", 2, 3, u'.', "12.5", 3, 3},
    {"PointInsertedWithoutOne", kSixTwo, "125", 2, 2, u'.', "12.5", 3, 3},
    {"PointIntoWholeNumberDropped", kWholeFive, "12", 2, 2, u'.', "12", 2, 2},
    {"PointCutsSurplusDecimals", kSixTwo, "12345", 1, 1, u'.', "1.23", 2, 2},
    {"MinusAtEndMakesNegative", kSixTwo, "15", 2, 2, u'-', "-15", 3, 3},
    {"MinusAgainMakesPositive", kSixTwo, "-15", 3, 3, u'-', "15", 2, 2},
    {"MinusAtStartOfNegativeMovesCaret", kSixTwo, "-15", 0, 0, u'-', "-15", 1, 1},
    {"MinusReplacesSelectionFromStart", kSixTwo, "15", 0, 1, u'-', "-5", 1, 1},
    {"MinusMovesSelection", kSixTwo, "123", 1, 2, u'-', "-123", 2, 3},
    {"MinusRefused", kSixTwoPositive, "15", 2, 2, u'-', "15", 2, 2},
    {"LetterDropped", kSixTwo, "15", 1, 1, u'a', "15", 1, 1},
    {"BlankDropped", kSixTwo, "15", 1, 1, u' ', "15", 1, 1},
    {"BackspaceRemovesBeforeCaret", kSixTwo, "12.34", 3, 3, u'\b', "1234", 2, 2},
    {"BackspaceOnPointRefilters", kSixTwo, "123456.78", 7, 7, u'\b', "123456", 6, 6},
    {"BackspaceAtStartKeepsText", kSixTwo, "12", 0, 0, u'\b', "12", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, NumericTypingTest, ::testing::ValuesIn(kNumericKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumericEntryTest, TypingTheDigitsOneToSevenKeepsSix) {
    NumericEditState state;
    // The loop over the literal also visits its closing zero, which must not be typed as a key.
    for (const char16_t digit : u"1234567") {
        if (digit != 0) {
            state = TypeIntoNumeric(kSixTwo, state, QChar(digit));
        }
    }
    EXPECT_EQ(state.text, QStringLiteral("123456"));
}

struct NumericTextCase {
    NumericShape shape;
    const char* text;
    const char* want;
};

TEST(NumericEntryTest, TheFilterKeepsTheShape) {
    // Whole digits and decimals are cut separately: 1234567.5 loses its 7 but keeps the .5.
    // Further points are dropped and their digits joined on, and a minus found anywhere goes to
    // the front if the shape allows it. A lone minus or a leading point stays, since the user may
    // still be typing.
    const NumericTextCase cases[] = {
        {kWholeFive, "12.7", "12"},
        {kWholeFive, "1,234.5", "1234"},
        {kSixTwo, "abc", ""},
        {kSixTwo, "-", "-"},
        {kSixTwoPositive, "-", ""},
        {kSixTwoPositive, "-5", "5"},
        {kSixTwo, "5-", "-5"},
        {kSixTwo, "--5", "-5"},
        {kSixTwo, ".5", ".5"},
        {kSixTwo, "1.2.3", "1.23"},
        {kSixTwo, "1.234", "1.23"},
        {kSixTwo, "1.23x4", "1.23"},
        {kSixTwo, "12345678", "123456"},
        {kSixTwo, "1234567.5", "123456.5"},
        {NumericShape{3, 1, false}, "123.45", "123.4"},
        {NumericShape{6, 2, true, QChar(0x2212)}, "\u22127", "\u22127"},
    };
    for (const NumericTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValidNumericText(c.shape, QString::fromUtf8(c.text)).toStdString(), c.want);
    }
}

TEST(NumericEntryTest, TheNumericFormKeepsEveryDigitAndTheSign) {
    // Unlike the filter this form applies no digit limits; it drops the separators and the second
    // point, and moves the minus to the front.
    EXPECT_EQ(NumericTextOf(kSixTwo, QStringLiteral("1,234.5.6-")), QStringLiteral("-1234.56"));
    EXPECT_EQ(NumericTextOf(kWholeFive, QStringLiteral("x")), QString());
}

struct NumericEditCase {
    const char* name;
    NumericShape shape;
    NumericEditState before;
    const char* pasted;  // null: the Delete key
    NumericEditState after;
};

TEST(NumericEntryTest, DeleteAndPasteAreFilteredWithTheSelectionKept) {
    // The caret follows the pasted text only if the result already fits the shape. If the filter
    // has to change it, the caret stays at the old start: 99999 pasted into 12 at 1 makes 1999992,
    // is cut to 199999, and leaves the caret at 1.
    const NumericEditCase cases[] = {
        {"delete the point cuts the decimals", kSixTwo, {"123456.78", 6, 6}, nullptr,
         {"123456", 6, 6}},
        {"delete a digit", kSixTwo, {"12.34", 0, 0}, nullptr, {"2.34", 0, 0}},
        {"delete a selection to the end", kSixTwo, {"12.34", 2, 5}, nullptr, {"12", 2, 2}},
        {"delete at the end", kSixTwo, {"12", 2, 2}, nullptr, {"12", 2, 2}},
        {"paste a valid number", kSixTwo, {"", 0, 0}, "-3.5", {"-3.5", 4, 4}},
        {"paste a refused minus", kSixTwoPositive, {"", 0, 0}, "-5", {"5", 0, 0}},
        {"paste a point into a whole number", kWholeFive, {"", 0, 0}, "12.7", {"12", 0, 0}},
        {"paste over a selection", kSixTwo, {"12.34", 0, 2}, "9", {"9.34", 1, 1}},
        {"paste too many digits", kSixTwo, {"12", 1, 1}, "99999", {"199999", 1, 1}},
    };
    for (const NumericEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NumericEditState got =
            c.pasted == nullptr ? DeleteInNumeric(c.shape, c.before)
                                : PasteIntoNumeric(c.shape, c.before, QString::fromUtf8(c.pasted));
        EXPECT_EQ(got.text, c.after.text);
        EXPECT_EQ(got.start, c.after.start);
        EXPECT_EQ(got.end, c.after.end);
    }
}

}  // namespace
}  // namespace kv::level38900::numeric_entry_test
