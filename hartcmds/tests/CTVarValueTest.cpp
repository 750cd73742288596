/*
 * Checks the typed value storages: fixed-capacity element buffers that parse text, print
 * themselves, convert, compare and exchange data with variants. Each storage has a capacity and a
 * count of held elements, and many results depend on which of the two an operation uses. Updates
 * parse text and leave three error flags, which ExpectFlags compares. Most tests run tables over
 * byte storages from ByteValue, with factories where the element kind matters, and the last one
 * checks the lock shared by the storages.
 */
#include "kv/hartcmds/values/CTVarValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/values/CChar.h"
#include "kv/hartcmds/values/CFloat.h"
#include "kv/hartcmds/values/CInt.h"
#include "kv/hartcmds/values/CUnsigned.h"
#include "kv/platform/KvVariant.h"

namespace tvar_value_test {

using Bytes = std::vector<std::uint8_t>;

// A byte storage holding the given elements (the count is their number).
std::unique_ptr<CUnsigned<unsigned char>> ByteValue(std::int32_t capacity, const Bytes& held) {
    auto value = std::make_unique<CUnsigned<unsigned char>>(capacity);
    // The number of elements must not exceed the capacity, since a longer list is ignored as a
    // whole. An empty list leaves a count of 0.
    value->SetValues(held.data(), static_cast<std::int32_t>(held.size()));
    return value;
}

// Reads the whole capacity and not just the count, so elements that an operation should have left
// alone are compared too. It treats the buffer as bytes and therefore fits one-byte kinds only.
Bytes ElementsOf(const CVarValue& value) {
    const auto* data = static_cast<const std::uint8_t*>(value.GetBuffer());
    return Bytes(data, data + value.GetCapacity());
}

// The order matters for the tables below, which fill it by position: range, bad text, too many. An
// empty pair of braces expects no error at all.
struct Flags {
    bool range = false;
    bool bad = false;
    bool tooMany = false;
};

void ExpectFlags(const CVarValue& value, Flags flags) {
    EXPECT_EQ(value.HasRangeError(), flags.range);
    EXPECT_EQ(value.HasBadText(), flags.bad);
    EXPECT_EQ(value.HasTooMany(), flags.tooMany);
}

// One text update: the storage before it, the parsing modes, and the expected state after it. The
// expected elements cover the full capacity, while count is the number the storage reports as
// held.
struct ByteUpdateCase {
    const char* name;
    std::int32_t capacity;
    Bytes before;
    bool hex;
    bool charMode;
    const char* text;
    bool changed;
    Bytes after;  // every element of the capacity
    std::int32_t count;
    Flags flags;
};

// A scalar keeps its old value when its text is bad or out of range. Numbers are converted in 32
// bits and then cut to the element: 300 is 256 + 44 and becomes 44, and 4294967295 becomes 255,
// while 4294967296 no longer fits and is a range error. A leading zero means octal only after a
// sign: "010" is 10, but "-010" is -8 and is stored as 248. Of several numbers the last one wins,
// and the too-many flag is raised.
const ByteUpdateCase kByteUpdates[] = {
    // Scalars
    {"HexPrefix", 1, {7}, false, false, "0x1F", true, {31}, 1, {}},
    {"LeadingZeroIsDecimal", 1, {7}, false, false, "010", true, {10}, 1, {}},
    {"EmptyTextIsBad", 1, {7}, false, false, "", false, {7}, 1, {false, true, false}},
    {"OnlyBlanksIsBad", 1, {7}, false, false, "   ", false, {7}, 1, {false, true, false}},
    {"LastOfSeveralCounts", 1, {7}, false, false, "1 2", true, {2}, 1, {false, false, true}},
    {"LastOfThree", 1, {7}, false, false, "1 2 3", true, {3}, 1, {false, false, true}},
    {"CutToEightBits", 1, {7}, false, false, "300", true, {44}, 1, {}},
    {"Beyond32BitsIsRangeError",
     1,
     {7},
     false,
     false,
     "4294967296",
     false,
     {7},
     1,
     {true, false, false}},
    {"Largest32Bit", 1, {7}, false, false, "4294967295", true, {255}, 1, {}},
    {"MinusWraps", 1, {7}, false, false, "-1", true, {255}, 1, {}},
    {"OctalAfterSign", 1, {7}, false, false, "-010", true, {248}, 1, {}},
    {"PlusSign", 1, {7}, false, false, "+12", true, {12}, 1, {}},
    {"SameValueIsNoChange", 1, {7}, false, false, "7", false, {7}, 1, {}},
    {"BlanksAround", 1, {7}, false, false, "  5  ", true, {5}, 1, {}},
    {"TrailingLetters", 1, {7}, false, false, "1G", false, {7}, 1, {false, true, false}},
    {"NoDigits", 1, {7}, false, false, "x", false, {7}, 1, {false, true, false}},
    {"PrefixWithoutDigits", 1, {7}, false, false, "0x", false, {7}, 1, {false, true, false}},
    {"HexModePlain", 1, {7}, true, false, "1F", true, {31}, 1, {}},
    {"HexModeWithPrefix", 1, {7}, true, false, "0x1F", true, {31}, 1, {}},
    {"HexModeBadDigit", 1, {7}, true, false, "1G", false, {7}, 1, {false, true, false}},
    {"CharModeOneCharacter", 1, {7}, false, true, "A", true, {'A'}, 1, {}},
    {"CharModeTopBitCleared", 1, {7}, false, true, "\xC1", true, {0x41}, 1, {}},
    {"CharModeTwoCharacters", 1, {7}, false, true, "AB", false, {7}, 1, {true, false, false}},
    // Arrays
    {"ArrayTooMany",
     3,
     {9, 9, 9},
     false,
     false,
     "1 2 3 4",
     true,
     {1, 2, 3},
     3,
     {false, false, true}},
    {"ArrayFewerKeepsTheRest", 3, {9, 9, 9}, false, false, "7", true, {7, 9, 9}, 1, {}},
    {"ArrayBadPieceStoredAnyway",
     3,
     {9, 9, 9},
     false,
     false,
     "5 x 6",
     true,
     {5, 0, 6},
     3,
     {false, true, false}},
    {"ArrayOverflowStoredAnyway",
     3,
     {9, 9, 9},
     false,
     false,
     "5 4294967296",
     true,
     {5, 255, 9},
     2,
     {true, false, false}},
    {"ArrayEachPieceItsBase", 3, {9, 9, 9}, false, false, "5 010 0x10", true, {5, 10, 16}, 3, {}},
    {"ArrayDoubleBlankSkipped", 3, {9, 9, 9}, false, false, "1  2", true, {1, 2, 9}, 2, {}},
    {"ArrayUnchanged", 3, {1, 2, 3}, false, false, "1 2 3", false, {1, 2, 3}, 3, {}},
    {"ArrayEmptyTextTakesNothing", 3, {1, 2, 3}, false, false, "", false, {1, 2, 3}, 0, {}},
    {"CharArrayFilledWithBlanks", 4, {}, false, true, "A B  ", true, {'A', 'B', ' ', ' '}, 4, {}},
    {"CharArrayOneTrailingBlankNoFill", 4, {}, false, true, "A B ", true, {'A', 'B', 0, 0}, 2, {}},
    {"CharArrayLongPiece", 4, {}, false, true, "AB", true, {'A', 0, 0, 0}, 1, {true, false, false}},
};

class ByteUpdateTest : public ::testing::TestWithParam<ByteUpdateCase> {};

// Arrays store a piece even when it is faulty: "5 x 6" gives 5, 0, 6 with the bad-text flag, and
// 4294967296 is stored as 255 with the range flag. Surplus pieces are dropped, and with fewer
// pieces the remaining elements keep their content while the count shrinks. In character mode two
// trailing blanks fill the rest of "A B" with blanks and raise the count to 4, whereas a single
// one does not.
TEST_P(ByteUpdateTest, ParsesTextIntoElements) {
    const auto& c = GetParam();
    auto value = ByteValue(c.capacity, c.before);
    // Both modes have to be set before Update, because they decide how the text is read.
    value->SetHex(c.hex);
    value->SetCharMode(c.charMode);
    EXPECT_EQ(value->Update(c.text), c.changed);
    EXPECT_EQ(ElementsOf(*value), c.after);
    EXPECT_EQ(value->GetCount(), c.count);
    ExpectFlags(*value, c.flags);
}

// The row name becomes part of the test name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(CTVarValue, ByteUpdateTest, ::testing::ValuesIn(kByteUpdates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CTVarValueTest, UpdateClearsTheFlagsOfTheLastUpdate) {
    auto value = ByteValue(1, {1});
    // On a scalar this raises two flags at once: there is more than one piece, and the last one is
    // not a number.
    value->Update("1 x");
    ExpectFlags(*value, {false, true, true});
    value->Update("2");
    ExpectFlags(*value, {});
}

// The text is converted to 32 bits first and the low bits are then read as the signed kind. For a
// short, 65535 is 0xFFFF and reads as -1, and -32769 is 0xFFFF7FFF, whose low half 0x7FFF reads as
// 32767. Beyond 32 bits nothing is stored, so the value stays at its initial 0 with the range flag
// set.
TEST(CTVarValueTest, SignedKindsReadTheSameUnsignedConversion) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> make;
        const char* text;
        std::int32_t asLong;
        Flags flags;
    };
    const Case cases[] = {
        {"ShortMinusFive", [] { return std::make_unique<CInt<short>>(1); }, "-5", -5, {}},
        {"ShortWraps", [] { return std::make_unique<CInt<short>>(1); }, "65535", -1, {}},
        {"ShortWrapsNegative",
         [] { return std::make_unique<CInt<short>>(1); },
         "-32769",
         32767,
         {}},
        {"LongSmallest",
         [] { return std::make_unique<CInt<std::int32_t>>(1); },
         "-2147483648",
         -2147483647 - 1,
         {}},
        {"LongAllBits",
         [] { return std::make_unique<CInt<std::int32_t>>(1); },
         "4294967295",
         -1,
         {}},
        {"LongBeyond32Bits",
         [] { return std::make_unique<CInt<std::int32_t>>(1); },
         "4294967296",
         0,
         {true, false, false}},
        {"CharMinusOne", [] { return std::make_unique<CChar<char>>(1); }, "-1", -1, {}},
        {"UnsignedLongAllBits",
         [] { return std::make_unique<CUnsigned<std::uint32_t>>(1); },
         "0xFFFFFFFF",
         -1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        value->Update(c.text);
        EXPECT_EQ(value->AsLong(), c.asLong);
        ExpectFlags(*value, c.flags);
    }
}

TEST(CTVarValueTest, UpdateAtParsesOneValue) {
    struct Case {
        const char* name;
        bool charMode;
        std::int32_t index;
        const char* text;
        bool changed;
        Bytes after;
        std::int32_t count;
        Flags flags;
    };
    // UpdateAt takes the whole text as one value, so "1 2" is bad text and not two elements.
    // Writing index 2 of a storage that holds one element raises the count to 3, with the skipped
    // element left at 0. Faulty text changes neither element nor count, and an index outside the
    // capacity is ignored without raising a flag.
    const Case cases[] = {
        {"StoresAndExtendsCount", false, 2, "5", true, {1, 0, 5}, 3, {}},
        {"SameValue", false, 0, "1", false, {1, 0, 0}, 1, {}},
        {"NoSplitting", false, 1, "1 2", false, {1, 0, 0}, 1, {false, true, false}},
        {"OutOfRange", false, 1, "4294967296", false, {1, 0, 0}, 1, {true, false, false}},
        {"CharMode", true, 1, "A", true, {1, 'A', 0}, 2, {}},
        {"CharModeTooLong", true, 1, "AB", false, {1, 0, 0}, 1, {true, false, false}},
        {"IndexBeyondCapacityIgnored", false, 3, "5", false, {1, 0, 0}, 1, {}},
        {"NegativeIndexIgnored", false, -1, "5", false, {1, 0, 0}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = ByteValue(3, {1});
        value->SetCharMode(c.charMode);
        EXPECT_EQ(value->UpdateAt(c.index, c.text), c.changed);
        EXPECT_EQ(ElementsOf(*value), c.after);
        EXPECT_EQ(value->GetCount(), c.count);
        ExpectFlags(*value, c.flags);
    }
}

TEST(CTVarValueTest, AsStringPrintsEachElement) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> make;
        const char* text;
        const char* format;
        std::string shown;
    };
    // The format is applied to each held element, with one blank between them, so an empty format
    // for three elements leaves two blanks. CUnsigned<short> holding -1 prints 4294967295 because
    // the short is widened with its sign before it is shown unsigned; CUnsigned<unsigned short>
    // prints 65535. A "%.1f" format receives the number as a floating value, and "%s%s" is
    // replaced by plain decimal output, since it would treat numbers as pointers.
    const Case cases[] = {
        {"HexPadded", [] { return ByteValue(3, {}); }, "1 2 3", "%02X", "01 02 03"},
        {"OwnFormat", [] { return ByteValue(3, {}); }, "1 2 250", nullptr, "1 2 250"},
        {"EmptyFormatGivesBlanksOnly", [] { return ByteValue(3, {}); }, "1 2 3", "", "  "},
        {"EmptyStorage", [] { return ByteValue(3, {}); }, "", nullptr, ""},
        {"UnsignedShortOfMinusOne", [] { return std::make_unique<CUnsigned<short>>(1); }, "-1",
         nullptr, "4294967295"},
        {"IntShortOfMinusOne", [] { return std::make_unique<CInt<short>>(1); }, "-1", nullptr,
         "-1"},
        {"CharOfMinusOne", [] { return std::make_unique<CChar<char>>(1); }, "255", nullptr, "-1"},
        {"UnsignedUShort", [] { return std::make_unique<CUnsigned<unsigned short>>(1); }, "65535",
         nullptr, "65535"},
        {"UnsignedLong", [] { return std::make_unique<CUnsigned<std::uint32_t>>(1); }, "4294967295",
         nullptr, "4294967295"},
        {"IntLongAsFloatFormat", [] { return std::make_unique<CInt<std::int32_t>>(1); }, "-3",
         "%.1f", "-3.0"},
        {"UnsafeFormatUsesDecimal", [] { return ByteValue(1, {}); }, "9", "%s%s", "9"},
        {"CharacterFormat", [] { return ByteValue(2, {}); }, "65 66", "%c", "A B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        value->Update(c.text);
        EXPECT_EQ(value->AsString(c.format), c.shown);
    }
}

TEST(CTVarValueTest, AsStringAtShowsHeldElementsOnly) {
    // Three of five elements are held. Index 3 lies within the capacity but beyond the count, and
    // it gives an empty text just like an index outside the buffer.
    auto value = ByteValue(5, {1, 2, 3});
    EXPECT_EQ(value->AsStringAt(1, "%02X"), "02");
    EXPECT_EQ(value->AsStringAt(3, nullptr), "");
    EXPECT_EQ(value->AsStringAt(5, nullptr), "");
    EXPECT_EQ(value->AsStringAt(-1, nullptr), "");
}

TEST(CTVarValueTest, ConversionsOfTheFirstElement) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> make;
        const char* text;
        std::int32_t asLong;
        float asFloat;
    };
    // AsLong of an unsigned 32-bit 4294967295 returns the same bits, which read as -1. AsFloat
    // gives 4294967296 because a float cannot hold all 32 digits and rounds up. Float values are
    // cut towards zero, so -2.75 becomes -2, and 1e20 is held at the largest 32-bit integer.
    const Case cases[] = {
        {"SignedByte", [] { return std::make_unique<CChar<char>>(1); }, "-1", -1, -1.0f},
        {"UnsignedByte", [] { return ByteValue(1, {}); }, "255", 255, 255.0f},
        {"SignedShortShownUnsigned", [] { return std::make_unique<CUnsigned<short>>(1); }, "-2", -2,
         -2.0f},
        {"UnsignedLongSameBits", [] { return std::make_unique<CUnsigned<std::uint32_t>>(1); },
         "4294967295", -1, 4294967296.0f},
        {"FloatTruncated", [] { return std::make_unique<CFloat<float>>(1); }, "-2.75", -2, -2.75f},
        {"HugeFloatClamped", [] { return std::make_unique<CFloat<float>>(1); }, "1e20", 2147483647,
         1e20f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        value->Update(c.text);
        EXPECT_EQ(value->AsLong(), c.asLong);
        EXPECT_FLOAT_EQ(value->AsFloat(), c.asFloat);
    }
}

TEST(CTVarValueTest, ComparisonsWithAnotherStorage) {
    struct Case {
        const char* name;
        std::int32_t capacity;
        Bytes mine;
        Bytes other;
        bool equals, anyLess, anyGreater, less, greater;
    };
    // IsLess and IsGreater look at the first elements only: 1,2,3 is not less than 1,5,3, while
    // 0,7,3 is. IsAnyLess and IsAnyGreater go through the elements and may both be true, as for
    // 0,7,3 against 1,5,3. They report nothing when the other storage holds fewer elements,
    // although IsLess still compares 1 with 9. Equality needs the same count as well as the same
    // elements.
    const Case cases[] = {
        {"EqualArrays", 3, {1, 2, 3}, {1, 2, 3}, true, false, false, false, false},
        {"CountsDiffer", 3, {1, 2}, {1, 2, 3}, false, false, false, false, false},
        {"OneLess", 3, {1, 2, 3}, {1, 5, 3}, false, true, false, false, false},
        {"OneGreaterFirstLess", 3, {0, 7, 3}, {1, 5, 3}, false, true, true, true, false},
        {"OtherHoldsFewer", 3, {1, 2, 3}, {9, 9}, false, false, false, true, false},
        {"BothEmpty", 3, {}, {}, true, false, false, false, false},
        {"ScalarsGreater", 1, {9}, {4}, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mine = ByteValue(c.capacity, c.mine);
        auto other = ByteValue(c.capacity, c.other);
        EXPECT_EQ(mine->Equals(*other), c.equals);
        EXPECT_EQ(mine->NotEquals(*other), !c.equals);
        EXPECT_EQ(mine->IsAnyLess(*other), c.anyLess);
        EXPECT_EQ(mine->IsAnyGreater(*other), c.anyGreater);
        EXPECT_EQ(mine->IsLess(*other), c.less);
        EXPECT_EQ(mine->IsGreater(*other), c.greater);
        // The "or equal" forms are the negation of the opposite comparison. For 1,2,3 and 1,5,3
        // both hold, although Equals is false.
        EXPECT_EQ(mine->IsLessOrEqual(*other), !c.greater);
        EXPECT_EQ(mine->IsGreaterOrEqual(*other), !c.less);
    }
}

TEST(CTVarValueTest, ComparisonsWithAnElement) {
    auto value = ByteValue(1, {5});
    // These overloads take the address of a bare element, which has to be of the storage's own
    // element type.
    const std::uint8_t four = 4, five = 5, six = 6;
    EXPECT_TRUE(value->Equals(&five));
    EXPECT_TRUE(value->NotEquals(&four));
    EXPECT_TRUE(value->IsLess(&six));
    EXPECT_FALSE(value->IsLess(&five));
    EXPECT_TRUE(value->IsLessOrEqual(&five));
    EXPECT_TRUE(value->IsGreater(&four));
    EXPECT_TRUE(value->IsGreaterOrEqual(&five));
    EXPECT_FALSE(value->IsGreaterOrEqual(&six));
}

// The other storage's buffer is read as elements of this kind: a byte scalar sees the low byte
// of a wider element, and a wider kind never reads past a narrower buffer.
TEST(CTVarValueTest, MixedKindsCompareByTheBytesOfTheOther) {
    auto byte = ByteValue(1, {44});
    CUnsigned<std::uint32_t> wide(1);
    // 300 is 0x12C; its low byte 0x2C is 44, which is what the byte storage compares with its own
    // element.
    wide.Update("300");
    EXPECT_TRUE(byte->Equals(wide));

    CInt<std::int32_t> wider(1);
    wider.Update("5");
    auto narrow = ByteValue(1, {5});
    EXPECT_TRUE(wider.Equals(*narrow));
}

TEST(CTVarValueTest, ElementAgainstABound) {
    struct Case {
        const char* name;
        Bytes bound;
        std::int32_t index;
        bool less, greater;
    };
    // A bound holding one element applies to every index: of 4, 5, 6 the first is below 5 and the
    // last above it. What counts is the held number and not the capacity, which is 3 for each
    // bound here. With two held elements both questions are answered with true, so the two results
    // are not opposites. An index outside the capacity gives false for both.
    const Case cases[] = {
        {"BelowOneElementBound", {5}, 0, true, false},
        {"AboveOneElementBound", {5}, 2, false, true},
        {"EqualToBound", {5}, 1, false, false},
        {"SeveralElementBoundNeverFails", {9, 9}, 2, true, true},
        {"IndexOutsideCapacity", {5}, 3, false, false},
    };
    auto value = ByteValue(3, {4, 5, 6});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bound = ByteValue(3, c.bound);
        EXPECT_EQ(value->IsLessAt(*bound, c.index), c.less);
        EXPECT_EQ(value->IsGreaterAt(*bound, c.index), c.greater);
    }
}

TEST(CTVarValueTest, CopiesInAndOut) {
    auto value = ByteValue(3, {1, 2, 3});
    std::uint8_t out[5] = {7, 7, 7, 7, 7};
    // Three values are copied and one zero is put after them, while the fifth slot keeps its 7.
    // The return value counts the copied values without that zero. When only two are asked for, no
    // zero is added, so nothing is written past the caller's buffer.
    EXPECT_EQ(value->GetValues(out, 5), 3);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{1, 2, 3, 0, 7}));

    std::uint8_t two[2] = {};
    EXPECT_EQ(value->GetValues(two, 2), 2);
    EXPECT_EQ(Bytes(two, two + 2), (Bytes{1, 2}));

    std::uint8_t at[3] = {7, 7, 7};
    // The arguments are the start index and the number wanted. From index 1 only two values
    // remain, and the zero follows them.
    value->GetValuesAt(at, 1, 3);
    EXPECT_EQ(Bytes(at, at + 3), (Bytes{2, 3, 0}));

    const std::uint8_t tooMany[4] = {9, 9, 9, 9};
    // Four values do not fit three elements, and the call is dropped as a whole instead of storing
    // the first three.
    value->SetValues(tooMany, 4);
    EXPECT_EQ(ElementsOf(*value), (Bytes{1, 2, 3}));

    auto partial = ByteValue(4, {1});
    const std::uint8_t pair[2] = {8, 9};
    // Writes 8 and 9 at indexes 2 and 3, which raises the count from 1 to 4. Starting at index 3
    // below, the second value would fall outside the capacity, so neither of them is stored.
    partial->SetValuesAt(pair, 2, 2);
    EXPECT_EQ(ElementsOf(*partial), (Bytes{1, 0, 8, 9}));
    EXPECT_EQ(partial->GetCount(), 4);
    partial->SetValuesAt(pair, 3, 2);
    EXPECT_EQ(ElementsOf(*partial), (Bytes{1, 0, 8, 9}));

    void* element = nullptr;
    partial->GetElementPtr(&element, 2);
    EXPECT_EQ(*static_cast<std::uint8_t*>(element), 8);
    // An index past the end overwrites the pointer with null, so a caller cannot go on using the
    // address from the previous call.
    partial->GetElementPtr(&element, 4);
    EXPECT_EQ(element, nullptr);
}

TEST(CTVarValueTest, AssignTakesOnlyWhatFits) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> source;
        Bytes after;
        std::int32_t count;
    };
    // Assign is all or nothing. Two bytes replace the first two elements and set the count to 2,
    // leaving the 9 behind them in place. Four elements are too many for a capacity of 3, and a
    // source with two-byte elements is refused even though its single value 4 would fit a byte.
    const Case cases[] = {
        {"SameKind",
         [] {
             return ByteValue(3, {4, 5});
         },
         {4, 5, 9},
         2},
        {"TooManyElements",
         [] {
             return ByteValue(4, {4, 5, 6, 7});
         },
         {9, 9, 9},
         3},
        {"OtherElementSize",
         [] {
             auto wide = std::make_unique<CUnsigned<unsigned short>>(1);
             wide->Update("4");
             return wide;
         },
         {9, 9, 9},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = ByteValue(3, {9, 9, 9});
        auto source = c.source();
        value->Assign(*source);
        EXPECT_EQ(ElementsOf(*value), c.after);
        EXPECT_EQ(value->GetCount(), c.count);
    }
}

TEST(CTVarValueTest, ResizeKeepsContents) {
    auto value = ByteValue(4, {1, 2, 3, 4});
    // The address is kept to tell the two cases apart: shrinking stays in the same buffer and cuts
    // the count to the new capacity, whereas growing moves the elements to a new one. Pointers
    // fetched before a growing Resize must be fetched again.
    void* original = value->GetBuffer();
    EXPECT_EQ(value->Resize(2), original);
    EXPECT_EQ(value->GetCapacity(), 2);
    EXPECT_EQ(value->GetCount(), 2);
    EXPECT_EQ(value->AsString(nullptr), "1 2");

    void* grown = value->Resize(6);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, original);
    EXPECT_EQ(value->GetCapacity(), 6);
    // The count stays at 2 after growing: added capacity is not treated as held content.
    EXPECT_EQ(value->GetCount(), 2);
    EXPECT_EQ(value->AsString(nullptr), "1 2");

    // A negative size is refused with null, and the storage keeps its capacity.
    EXPECT_EQ(value->Resize(-1), nullptr);
    EXPECT_EQ(value->GetCapacity(), 6);
}

TEST(CTVarValueTest, AutoFillToEnd) {
    struct Case {
        const char* name;
        bool charMode;
        Bytes after;
    };
    const Case cases[] = {{"Zeros", false, {1, 0, 0, 0}},
                          {"BlanksInCharMode", true, {1, 32, 32, 32}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = ByteValue(4, {1, 7, 7, 7});
        // Lowering the count leaves the old 7s in the buffer, so the test can see them being
        // overwritten. The fill begins after the held element, writes zeros or, in character mode,
        // blanks (32), and counts the filled elements as held.
        value->SetCount(1);
        value->SetCharMode(c.charMode);
        value->AutoFillToEnd();
        EXPECT_EQ(ElementsOf(*value), c.after);
        EXPECT_EQ(value->GetCount(), 4);
    }
}

TEST(CTVarValueTest, ConstructionDefaults) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> make;
        std::int32_t count;
        std::string format;
        int size;
        std::int32_t precision;
    };
    // A storage of capacity 1 starts out holding its one element, while a larger one starts empty;
    // both read as 0. The format follows the class and not the element type: CUnsigned<short>
    // shows "%u" although its element is signed. Only the float kind has a precision, 2, which
    // matches its "%.2f".
    const Case cases[] = {
        {"ScalarByte", [] { return std::make_unique<CUnsigned<unsigned char>>(1); }, 1, "%u", 1,
         -1},
        {"ArrayByte", [] { return std::make_unique<CUnsigned<unsigned char>>(4); }, 0, "%u", 1, -1},
        {"Char", [] { return std::make_unique<CChar<char>>(1); }, 1, "%d", 1, -1},
        {"Short", [] { return std::make_unique<CInt<short>>(1); }, 1, "%d", 2, -1},
        {"UnsignedShortShown", [] { return std::make_unique<CUnsigned<short>>(1); }, 1, "%u", 2,
         -1},
        {"Long", [] { return std::make_unique<CInt<std::int32_t>>(1); }, 1, "%d", 4, -1},
        {"UnsignedLong", [] { return std::make_unique<CUnsigned<std::uint32_t>>(2); }, 0, "%u", 4,
         -1},
        {"Float", [] { return std::make_unique<CFloat<float>>(1); }, 1, "%.2f", 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        EXPECT_EQ(value->GetCount(), c.count);
        EXPECT_EQ(value->GetFormat(), c.format);
        EXPECT_EQ(value->GetElementSize(), c.size);
        EXPECT_EQ(value->GetPrecision(), c.precision);
        EXPECT_EQ(value->AsLong(), 0);
        ExpectFlags(*value, {});
    }
}

TEST(CTVarValueTest, VariantOutAsArrayOrElements) {
    auto value = ByteValue(4, {1, 2, 3, 4});
    // The variant type has to be set first, because it decides the element type of the array that
    // GetVariant builds.
    value->SetVt(VT_UI1);
    KvVariant array;
    // A single target variant receives all four elements as one array, while several targets
    // receive one element each. The result is the number of elements delivered: 4 in the one
    // variant, 3 in the three.
    EXPECT_EQ(value->GetVariant(&array, 1), 4);
    ASSERT_EQ(array.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(array.Array<std::uint8_t>(), (Bytes{1, 2, 3, 4}));

    KvVariant three[3];
    EXPECT_EQ(value->GetVariant(three, 3), 3);
    EXPECT_EQ(three[2], KvVariant(std::uint8_t{3}));

    value->SetVt(VT_EMPTY);
    KvVariant untouched(std::int32_t{77});
    // Without a variant type nothing is written, yet the result is still 4, so the return value
    // alone does not show that the target was filled.
    EXPECT_EQ(value->GetVariant(&untouched, 1), 4);
    EXPECT_EQ(untouched, KvVariant(std::int32_t{77}));

    KvVariant at;
    value->GetVariantAt(&at, 1);
    EXPECT_EQ(at, KvVariant(std::uint8_t{2}));
    // A wrong index clears the target, so the 2 from the call before does not linger. The valid
    // call above worked without a variant type being set.
    value->GetVariantAt(&at, 9);
    EXPECT_EQ(at.Type(), VT_EMPTY);
}

TEST(CTVarValueTest, ScalarVariantHasTheElementKind) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVarValue>()> make;
        KvVariant expected;
    };
    // The variant type follows the stored element and not the way it is printed: CUnsigned<short>
    // gives a signed 16-bit -1, although its text form is unsigned. Updating with "-1" sets all
    // bits, which makes signed and unsigned kinds easy to tell apart.
    const Case cases[] = {
        {"Char", [] { return std::make_unique<CChar<char>>(1); }, KvVariant(std::int8_t{-1})},
        {"Byte", [] { return std::make_unique<CUnsigned<unsigned char>>(1); },
         KvVariant(std::uint8_t{255})},
        {"ShortShownUnsigned", [] { return std::make_unique<CUnsigned<short>>(1); },
         KvVariant(std::int16_t{-1})},
        {"UnsignedShort", [] { return std::make_unique<CUnsigned<unsigned short>>(1); },
         KvVariant(std::uint16_t{65535})},
        {"Long", [] { return std::make_unique<CInt<std::int32_t>>(1); },
         KvVariant(std::int32_t{-1})},
        {"UnsignedLong", [] { return std::make_unique<CUnsigned<std::uint32_t>>(1); },
         KvVariant(std::uint32_t{4294967295u})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        value->Update("-1");
        KvVariant out;
        EXPECT_EQ(value->GetVariant(&out, 1), 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CTVarValueTest, VariantIn) {
    auto value = ByteValue(3, {9, 9, 9});
    const KvVariant values[] = {KvVariant(std::uint8_t{1}), KvVariant(std::int32_t{7}),
                                KvVariant("not a number")};
    // Each variant is converted on its own. The 32-bit 7 is accepted for a byte element, and the
    // text that is no number leaves the old 9 in place while the count still covers all three.
    value->SetFromVariant(values, 3);
    EXPECT_EQ(ElementsOf(*value), (Bytes{1, 7, 9}));
    EXPECT_EQ(value->GetCount(), 3);

    const KvVariant four[4] = {};
    // Too many separate variants are dropped as a whole. The single array variant below behaves
    // differently: of its five elements the first three are taken.
    value->SetFromVariant(four, 4);
    EXPECT_EQ(ElementsOf(*value), (Bytes{1, 7, 9}));

    const KvVariant array(Bytes{5, 6, 7, 8, 9});
    value->SetFromVariant(&array, 1);
    EXPECT_EQ(ElementsOf(*value), (Bytes{5, 6, 7}));
    EXPECT_EQ(value->GetCount(), 3);

    auto grown = ByteValue(4, {1});
    const KvVariant element(std::uint8_t{42});
    // Storing at index 2 raises the count from 1 to 3, and the skipped element stays 0. Index 4 is
    // outside the capacity and changes nothing.
    grown->SetVariantAt(&element, 2);
    EXPECT_EQ(ElementsOf(*grown), (Bytes{1, 0, 42, 0}));
    EXPECT_EQ(grown->GetCount(), 3);
    grown->SetVariantAt(&element, 4);
    EXPECT_EQ(grown->GetCount(), 3);
}

// Every storage runs its operations under the one class-wide lock, which its owner may hold too.
TEST(CTVarValueTest, OperationsWaitForTheClassWideLock) {
    auto value = ByteValue(1, {1});
    // Held through a pointer so that the lock can be released in the middle of the test and not
    // only at its end.
    auto lock = std::make_unique<CMutexLock>(CVarValue::m_Mutex, true);
    auto writer = std::async(std::launch::async, [&value] { return value->Update("2"); });
    // This is real time, not a fake clock: the update must still be waiting after 50 ms.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Reading on the thread that owns the lock works because the mutex can be entered again by its
    // owner. The old value also shows that the writer has not stored anything yet.
    EXPECT_EQ(value->AsString(nullptr), "1");
    // The release has to come before get(), which would otherwise wait for a writer that is itself
    // waiting for this lock.
    lock.reset();
    EXPECT_TRUE(writer.get());
    EXPECT_EQ(value->AsString(nullptr), "2");
}

}  // namespace tvar_value_test
