/*
 * Tests the text storage CAscii: what a write stores, whether it reports a change, and how the
 * text is shown, compared and handed out as variants. The tests write into storages of a few
 * characters and check the text, its count and in places the raw buffer. Update cuts a text that
 * is too long, whereas Assign refuses it. A format can act both on storing and on showing, so the
 * main table lists the two separately.
 */
#include "kv/hartcmds/values/CAscii.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/hartcmds/values/CUnsigned.h"
#include "kv/platform/KvVariant.h"

namespace {

// Returns the whole buffer with its closing zero, including bytes behind the end of the text that
// AsString would not show.
std::string Buffer(const CAscii& value) {
    const auto* data = static_cast<const char*>(value.GetBuffer());
    return std::string(data, data + value.GetCapacity() + 1);
}

// A change is judged by what ends up stored, not by the text given: with trimr, "AB \t" over "AB"
// is no change.
TEST(CAsciiTest, UpdateAndShow) {
    struct Case {
        const char* name;
        const char* format;
        const char* before;
        const char* text;
        bool changed;
        std::string stored;
        const char* shownWith;
        std::string shown;
    };
    // The limit is 8 bytes, not 8 characters. "ABCDEFG" plus a two-byte UTF-8 character makes 9
    // bytes, so that character is dropped whole and 7 bytes remain.
    const Case cases[] = {
        {"TrimrCutsTrailingBlanks", "trimr", "", "AB  ", true, "AB", nullptr, "AB"},
        {"TrimrSameTextAfterTrim", "trimr", "AB", "AB \t", false, "AB", nullptr, "AB"},
        {"PlainKeepsBlanks", "%s", "", "AB  ", true, "AB  ", nullptr, "AB  "},
        {"BracketsFormat", "%s", "", "AB", true, "AB", "[%s]", "[AB]"},
        {"EmptyFormatShowsNothing", "%s", "", "AB", true, "AB", "", ""},
        {"ShownTrimmedOnRequest", "%s", "", "AB  ", true, "AB  ", "trimr", "AB"},
        {"NumberFormatFallsBackToText", "%s", "", "AB", true, "AB", "%d", "AB"},
        {"LongerTextIsCut", "%s", "", "ABCDEFGHIJ", true, "ABCDEFGH", nullptr, "ABCDEFGH"},
        {"CutNeverSplitsACharacter", "%s", "", "ABCDEFG\xC3\xA9", true, "ABCDEFG", nullptr,
         "ABCDEFG"},
        {"NullIsEmpty", "%s", "AB", nullptr, true, "", nullptr, ""},
        {"EmptyEmptiesAText", "%s", "AB", "", true, "", nullptr, ""},
        {"EmptyOverEmptyChangesNothing", "%s", "", "", false, "", nullptr, ""},
        {"TrimrEmpty", "trimr", "AB", "", true, "", nullptr, ""},
        {"PercentInTextIsText", "%s", "", "100%d", true, "100%d", nullptr, "100%d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAscii value(8);
        // The starting text is written under a plain format, so that trimr acts only on the write
        // being tested.
        value.SetFormat("%s");
        value.Update(c.before);
        value.SetFormat(c.format);
        EXPECT_EQ(value.Update(c.text), c.changed);
        EXPECT_EQ(static_cast<const char*>(value.GetBuffer()), c.stored);
        EXPECT_EQ(value.GetCount(), static_cast<std::int32_t>(c.stored.size()));
        EXPECT_EQ(value.AsString(c.shownWith), c.shown);
        // The index has no effect on a text: 5 lies beyond the end of "AB" and still gives the
        // whole text.
        EXPECT_EQ(value.AsStringAt(5, c.shownWith), c.shown);
    }
}

TEST(CAsciiTest, SetValueStoresLikeUpdate) {
    CAscii value(4);
    value.SetValue("TOOLONG");
    EXPECT_EQ(value.AsString(nullptr), "TOOL");
    EXPECT_EQ(value.GetCount(), 4);
    // The explicit length of 5 brings the closing zero into the expected string; built from the
    // literal alone, it would stop before it.
    EXPECT_EQ(Buffer(value), std::string("TOOL\0", 5));
}

TEST(CAsciiTest, UpdateAtChangesNothing) {
    CAscii value(4);
    value.Update("AB");
    // A single character cannot be replaced by text: even at a valid index the call reports no
    // change.
    EXPECT_FALSE(value.UpdateAt(0, "X"));
    EXPECT_EQ(value.AsString(nullptr), "AB");
}

TEST(CAsciiTest, AutoFillToEnd) {
    struct Case {
        const char* name;
        bool noCompression;
        std::string buffer;
    };
    // Both cases end with a count of 8: two letters, six fill bytes, and the closing zero as the
    // ninth byte.
    const Case cases[] = {
        {"Blanks", false, std::string("AB      \0", 9)},
        {"ZerosWithoutCompression", true, std::string("AB\0\0\0\0\0\0\0", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAscii value(8);
        value.Update("AB");
        value.SetNoAsciiCompression(c.noCompression);
        value.AutoFillToEnd();
        EXPECT_EQ(value.GetCount(), 8);
        EXPECT_EQ(Buffer(value), c.buffer);
    }
}

// An empty text ends the stored text at its start and leaves the rest of the buffer as it was,
// as the storage of a new ASCII variable starts.
TEST(CAsciiTest, EmptyTextEndsTheTextAtItsStart) {
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(empty == nullptr ? "null" : "empty");
        CAscii value(4);
        value.Update("ABCD");
        EXPECT_TRUE(value.Update(empty));
        EXPECT_EQ(value.GetCount(), 0);
        EXPECT_EQ(Buffer(value), std::string("\0BCD\0", 5));
        // The text is already empty here, so another empty write is no change.
        EXPECT_FALSE(value.Update(empty));

        // With capacity 0 the buffer consists of the closing zero alone, and Buffer can still read
        // it.
        CAscii none(0);
        EXPECT_FALSE(none.Update(empty));
        EXPECT_EQ(none.GetCount(), 0);
        EXPECT_EQ(Buffer(none), std::string("\0", 1));
    }
}

TEST(CAsciiTest, Comparisons) {
    CAscii value(8);
    value.Update("TAG");
    CAscii same(8);
    same.Update("TAG");
    CAscii other(8);
    other.Update("TAB");
    EXPECT_TRUE(value.Equals(same));
    EXPECT_FALSE(value.Equals(other));
    EXPECT_TRUE(value.Equals("TAG"));
    // Trailing blanks count in a comparison.
    EXPECT_FALSE(value.Equals("TAG "));
    // Both texts start with T, so neither test at index 0 holds. The texts as a whole differ at G
    // against B, which makes value the greater one.
    EXPECT_FALSE(value.IsLessAt(other, 0));
    EXPECT_FALSE(value.IsGreaterAt(other, 0));
    EXPECT_TRUE(value.IsAnyGreater(other));
    EXPECT_FALSE(value.IsAnyLess(other));

    // A byte storage without a terminator is read only within its buffer.
    CUnsigned<unsigned char> bytes(3);
    // These are the codes of A, B and C, so the content differs from "TAG" as well.
    bytes.Update("65 66 67");
    bytes.UpdateAt(2, "67");
    EXPECT_FALSE(value.Equals(bytes));
}

TEST(CAsciiTest, Assign) {
    struct Case {
        const char* name;
        const char* format;
        std::int32_t sourceCapacity;
        const char* source;
        std::string after;
    };
    // The ten-character source fits its own capacity of 12 but not the target's 8, so the target
    // keeps "OLD" instead of taking a cut text.
    const Case cases[] = {
        {"Fits", "%s", 8, "ABC ", "ABC "},
        {"FitsTrimmed", "trimr", 8, "ABC ", "ABC"},
        {"TooLongRefused", "%s", 12, "ABCDEFGHIJ", "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAscii value(8);
        value.Update("OLD");
        value.SetFormat(c.format);
        CAscii source(c.sourceCapacity);
        source.Update(c.source);
        value.Assign(source);
        // Showing with "%s" does not trim, so the trimmed case proves that Assign itself stored
        // "ABC".
        EXPECT_EQ(value.AsString("%s"), c.after);
        EXPECT_EQ(value.GetCount(), static_cast<std::int32_t>(c.after.size()));
    }
}

TEST(CAsciiTest, VariantsCarryTheWholeText) {
    struct Case {
        const char* name;
        KvVariant in;
        std::string stored;
    };
    const Case cases[] = {
        {"Text", KvVariant("HELLO"), "HELLO"},
        {"CutToCapacity", KvVariant("0123456789"), "01234567"},
        {"EmptyVariantIsEmptyText", KvVariant(), ""},
        {"NumberBecomesItsText", KvVariant(std::int32_t{42}), "42"},
        {"ArrayIsEmptyText", KvVariant(std::vector<std::int16_t>{1}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAscii value(8);
        value.Update("OLD");
        // One variant replaces the whole text, here with 3 as the second argument. "OLD" has to go
        // even when the variant is empty or an array.
        value.SetFromVariant(&c.in, 3);
        EXPECT_EQ(value.AsString(nullptr), c.stored);
        EXPECT_EQ(value.GetCount(), static_cast<std::int32_t>(c.stored.size()));

        // The numbers 1 and 2 are markers: GetVariant is offered two slots but may fill only the
        // first, and the 2 must survive.
        KvVariant out[2] = {KvVariant(std::int32_t{1}), KvVariant(std::int32_t{2})};
        EXPECT_EQ(value.GetVariant(out, 2), 1);
        EXPECT_EQ(out[0], KvVariant(c.stored));
        EXPECT_EQ(out[1], KvVariant(std::int32_t{2}));
    }
}

TEST(CAsciiTest, SingleCharactersAsVariants) {
    CAscii value(4);
    value.Update("AB");
    KvVariant out;
    value.GetVariantAt(&out, 1);
    // A single character comes out as an 8-bit integer, and AsLong gives the code of the first
    // one, 65.
    EXPECT_EQ(out, KvVariant(std::int8_t{'B'}));
    EXPECT_EQ(value.AsLong(), 'A');
}

}  // namespace
