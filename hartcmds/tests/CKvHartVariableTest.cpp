/*
 * Checks the basic variable: how a type code and a count become storage, sizes and type texts, and
 * how texts are then read, checked, compared and shown. The code and count given at construction
 * decide the storage; display format, character mode and compression mark later change how texts
 * are read. Without a range checker the type itself sets the limits, through checkers that
 * variables in the same state share, so several tests change state between checks or check from
 * more than one thread. Other tests cover copies, assignment, minimum counts and units looked up
 * through a map.
 */
#include "kv/hartcmds/variables/CKvHartVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/values/CAscii.h"
#include "kv/hartcmds/values/CDate.h"
#include "kv/hartcmds/values/CTVarValue.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/platform/KvVariant.h"

namespace {

// The count after "+" or "," is added to the base code, so "H_ARRAY+16" is 100 + 16 = 116. Up to
// 49 is allowed for H_ARRAY, because 150 is already H_INTARR. Single types ignore a count, and one
// that is not a number adds nothing.
TEST(CKvHartVariableTest, TokensGiveTheirCodes) {
    struct Case {
        const char* token;
        std::int32_t code;
    };
    const Case cases[] = {
        {"H_CHAR", 1},
        {"H_INT", 2},
        {"H_INT3", 3},
        {"H_FLOAT", 4},
        {"H_INT4", 5},
        {"H_UCHAR", 9},
        {"H_UINT", 10},
        {"H_UINT3", 11},
        {"H_UINT4", 13},
        {"H_ARRAY+16", 116},
        {"H_ARRAY,16", 116},
        {"H_ARRAY", 100},
        {"H_ASCII+32", 232},
        {"H_ASCII,32", 232},
        {"H_INTARR+8", 158},
        {"H_ARRAY+3", 103},
        {"H_ASCII+99", 299},
        {"H_ARRAY+49", 149},
        {"H_ASCII+08", 208},
        {"H_ARRAY+0", 100},
        {"H_ASCII+8 ", 208},
        {"H_ASCII + 8", 208},
        {"H_ASCII+8+2", 208},
        {"h_char", -1},
        {"H_UINT2", -1},
        {"", -1},
        {"char", -1},
        {"H_ARRAY+x", 100},
        {"H_CHAR+5", 1},
        // Blanks around the name are not part of it.
        {" H_UINT", 10},
        {"H_FLOAT\r", 4},
        {"\tH_UCHAR ", 9},
        // A count beyond its code's range would become another type's code: refused.
        {"H_ARRAY+50", -1},
        {"H_INTARR+50", -1},
        {"H_ASCII+100", -1},
        {"H_ARRAY+-5", -1},
        {"H_ASCII+99999999999999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(CKvHartVariable::GetHartTypeFromStr(c.token), c.code);
    }
}

// The element type shows only in the dynamic type of the storage. A variable without storage gives
// false as well, since casting a null pointer yields null.
template <class T>
bool HasKind(const CKvHartVariable& v) {
    return dynamic_cast<const CTVarValue<T>*>(v.GetVarValue()) != nullptr;
}

// Codes with a built-in length are split into a base type and a maximum: 108 becomes uchar (9)
// with room for 8, and 158 becomes uint2 (10) with room for 8. The count argument then becomes the
// minimum, hence "uchar[1-8]". Packed texts need 6 bits a character, so 32 characters take 24
// bytes and 12 take 9.
TEST(CKvHartVariableTest, ConstructionNormalisesTheCodeAndCreatesTheStorage) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t count;
        std::int32_t hartType;
        std::int32_t maxCount;
        VARTYPE vt;
        std::int32_t wireSize;
        std::int32_t elementSize;
        const char* typeStr;
    };
    const Case cases[] = {
        {"char", 1, 1, 1, 1, VT_I1, 1, 1, "char"},
        {"int2", 2, 1, 2, 1, VT_I2, 2, 2, "int2"},
        {"int3 pair", 3, 2, 3, 2, VT_I4, 6, 4, "int3[2]"},
        {"float", 4, 1, 4, 1, VT_R4, 4, 4, "float"},
        {"int4", 5, 1, 5, 1, VT_I4, 4, 4, "int4"},
        {"uchar", 9, 1, 9, 1, VT_UI1, 1, 1, "uchar"},
        {"uint2", 10, 1, 10, 1, VT_UI2, 2, 2, "uint2"},
        {"uint3", 11, 1, 11, 1, VT_UI4, 3, 4, "uint3"},
        {"uint4", 13, 1, 13, 1, VT_UI4, 4, 4, "uint4"},
        {"8 bytes", 108, 1, 9, 8, VT_UI1, 8, 1, "uchar[1-8]"},
        {"date", 103, 1, 100, 3, VT_DATE, 3, 1, "uchar[1-3]"},
        {"16 bytes", 116, 16, 100, 16, VT_UI1, 16, 1, "uchar[16]"},
        {"8 x int2", 158, 8, 10, 8, VT_UI2, 16, 2, "uint2[8]"},
        {"32 characters", 232, 1, 200, 32, VT_BSTR, 24, 1, "ascii[1-32]"},
        {"text of the count", 200, 12, 200, 12, VT_BSTR, 9, 1, "ascii[12]"},
        // The bare array code takes the count it is given, as 100 + count would.
        {"bare array", 100, 5, 9, 5, VT_UI1, 5, 1, "uchar[5]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable v("V", c.code, c.count);
        EXPECT_EQ(v.GetHartType(), c.hartType);
        EXPECT_EQ(v.MaxCount(), c.maxCount);
        EXPECT_EQ(v.GetVariantType(), c.vt);
        EXPECT_EQ(v.GetHartTypeSize(), c.wireSize);
        // An ASSERT, because the checks that follow go through this pointer.
        ASSERT_NE(v.GetVarValue(), nullptr);
        EXPECT_EQ(v.GetVarValue()->GetCapacity(), c.maxCount);
        EXPECT_EQ(v.GetVarValue()->GetElementSize(), c.elementSize);
        EXPECT_EQ(v.GetHartTypeStr(kRequestSide), c.typeStr);
        EXPECT_EQ(v.GetMinCountReq(), c.count);
        EXPECT_EQ(v.GetMinCountRspFirmware(), c.count);
        EXPECT_FALSE(v.IsInitialized());
    }
}

TEST(CKvHartVariableTest, StorageKindsFollowTheTable) {
    EXPECT_TRUE(HasKind<char>(CKvHartVariable("V", H_CHAR, 1)));
    EXPECT_TRUE(HasKind<short>(CKvHartVariable("V", H_INT, 1)));
    EXPECT_TRUE(HasKind<std::int32_t>(CKvHartVariable("V", H_INT3, 1)));
    EXPECT_TRUE(HasKind<float>(CKvHartVariable("V", H_FLOAT, 1)));
    EXPECT_TRUE(HasKind<unsigned short>(CKvHartVariable("V", H_UINT, 1)));
    EXPECT_TRUE(HasKind<std::uint32_t>(CKvHartVariable("V", H_UINT4, 1)));
    // The storage holds signed short elements although the variable reports the unsigned type.
    EXPECT_TRUE(HasKind<short>(CKvHartVariable("V", H_INTARR + 8, 1)));
    // The temporary variable lives until the end of the full expression, so its storage pointer
    // must not be kept beyond this line.
    EXPECT_NE(dynamic_cast<CDate*>(CKvHartVariable("V", H_ARRAY + 3, 1).GetVarValue()), nullptr);
    EXPECT_NE(dynamic_cast<CAscii*>(CKvHartVariable("V", H_ASCII + 8, 1).GetVarValue()), nullptr);
    EXPECT_EQ(CKvHartVariable("V", H_FLOAT, 1).GetPrecision(), 2);
    EXPECT_EQ(CKvHartVariable("V", H_FLOAT, 1).GetAsStringFormat(), "%.2f");
    EXPECT_EQ(CKvHartVariable("V", H_UCHAR, 1).GetAsStringFormat(), "%u");
    EXPECT_EQ(CKvHartVariable("V", H_INT, 1).GetAsStringFormat(), "%d");
    // Elements of SAFEARRAYs: bytes for the date and the 16-byte array.
    EXPECT_EQ(CKvHartVariable("V", H_ARRAY + 3, 1).GetVarValue()->GetVt(), VT_UI1);
    EXPECT_EQ(CKvHartVariable("V", H_ARRAY + 16, 1).GetVarValue()->GetVt(), VT_UI1);
    // Unlisted codes make no storage; the variable answers as empty without failing.
    CKvHartVariable odd("Odd", 7, 1);
    EXPECT_EQ(odd.GetVarValue(), nullptr);
    EXPECT_FALSE(odd.Update("5"));
    EXPECT_EQ(odd.AsString(nullptr), "");
}

TEST(CKvHartVariableTest, TextsCountPackedUnlessMarkedNotCompressed) {
    CKvHartVariable text("Tag", H_ASCII + 32, 1);
    EXPECT_EQ(text.GetHartTypeSize(), 24);
    // A text counts as one item here, whatever its length; the 32 characters show in the storage's
    // capacity.
    EXPECT_EQ(text.StructMaxCount(), 1);
    EXPECT_EQ(text.GetSpecialArkVarLength(), 24);
    EXPECT_EQ(text.GetVarValue()->AsString(nullptr), "");
    EXPECT_EQ(text.GetVarValue()->GetCount(), 0);
    // The mark may be set after construction: the sizes change at once from 32 * 6 / 8 = 24 to one
    // byte a character, and the storage learns of it too.
    text.SetNoAsciiCompression(true);
    EXPECT_TRUE(text.IsNotCompressAscii());
    EXPECT_TRUE(text.GetVarValue()->GetNoAsciiCompression());
    EXPECT_EQ(text.GetHartTypeSize(), 32);
    EXPECT_EQ(text.GetSpecialArkVarLength(), 32);

    CKvHartVariable twelve("Message", H_ASCII, 12);
    EXPECT_EQ(twelve.GetVarValue()->GetCapacity(), 12);
    twelve.Update("ABCDEFGHIJKL");
    EXPECT_TRUE(twelve == "ABCDEFGHIJKL");  // the temporary storage holds 12 as well
}

// These static functions take the code as it stands, without the splitting done at construction.
// Code 100 is a date with count 3 but bytes with count 16, whereas 103 and 116 have a variant type
// but no byte size or text. Code 212 is not listed, so it gives nothing, although a text of 12 can
// be built from 200 and a count.
TEST(CKvHartVariableTest, TypeTableAnswersPerCode) {
    struct Case {
        std::int32_t code;
        std::int32_t count;
        VARTYPE vt;
        std::int32_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, VT_I1, 1, "char"},      {2, 1, VT_I2, 2, "int2"},      {3, 1, VT_I4, 3, "int3"},
        {4, 1, VT_R4, 4, "float"},     {5, 1, VT_I4, 4, "int4"},      {9, 1, VT_UI1, 1, "uchar"},
        {10, 1, VT_UI2, 2, "uint2"},   {11, 1, VT_UI4, 3, "uint3"},   {13, 1, VT_UI4, 4, "uint4"},
        {100, 3, VT_DATE, 1, "uchar"}, {100, 16, VT_UI1, 1, "uchar"}, {103, 1, VT_DATE, 0, ""},
        {116, 1, VT_UI1, 0, ""},       {150, 1, VT_I2, 2, "int2"},    {200, 1, VT_BSTR, 1, "ascii"},
        {208, 1, VT_BSTR, 0, ""},      {216, 1, VT_BSTR, 0, ""},      {232, 1, VT_BSTR, 0, ""},
        {212, 1, VT_EMPTY, 0, ""},     {7, 1, VT_EMPTY, 0, ""},       {0, 1, VT_EMPTY, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CKvHartVariable::HartToVariantType(c.code, c.count), c.vt);
        EXPECT_EQ(CKvHartVariable::GetNumBytesForType(c.code), c.bytes);
        EXPECT_STREQ(CKvHartVariable::GetHartTypeFor(c.code), c.text);
    }
}

// Limits come back as variants of differing types, and the lower limit of the unsigned types is a
// signed 0. Three-byte integers end at 8388607 signed and 16777215 unsigned, although they are
// kept in four bytes.
TEST(CKvHartVariableTest, TypeLimitsAreVariants) {
    struct Case {
        std::int32_t code;
        KvVariant max;
        KvVariant min;
    };
    const Case cases[] = {
        {H_CHAR, KvVariant(std::int8_t{127}), KvVariant(std::int8_t{-128})},
        {H_ASCII, KvVariant(std::int8_t{127}), KvVariant(std::int8_t{-128})},
        {H_INT, KvVariant(std::int16_t{32767}), KvVariant(std::int16_t{-32768})},
        {H_INT3, KvVariant(std::int32_t{8388607}), KvVariant(std::int32_t{-8388608})},
        {H_FLOAT, KvVariant(3.402823466e38), KvVariant(-3.402823466e38)},
        {H_INT4, KvVariant(std::uint32_t{2147483647}), KvVariant(std::int32_t{-2147483647 - 1})},
        {H_UCHAR, KvVariant(std::uint8_t{255}), KvVariant(std::int32_t{0})},
        {H_ARRAY, KvVariant(std::uint8_t{255}), KvVariant(std::int32_t{0})},
        {H_UINT, KvVariant(std::uint16_t{65535}), KvVariant(std::int32_t{0})},
        {H_INTARR, KvVariant(std::uint16_t{65535}), KvVariant(std::int32_t{0})},
        {H_UINT3, KvVariant(std::uint32_t{16777215}), KvVariant(std::int32_t{0})},
        {H_UINT4, KvVariant(std::uint32_t{4294967295u}), KvVariant(std::int32_t{0})},
        {116, KvVariant(), KvVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Starting from 99 shows whether a function wrote its result. For a code without limits,
        // such as 116, the variant must end up empty rather than untouched.
        KvVariant max(std::int32_t{99});
        KvVariant min(std::int32_t{99});
        CKvHartVariable::GetMaxValueForType(c.code, max);
        CKvHartVariable::GetMinValueForType(c.code, min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(min, c.min);
    }
}

// The token follows the base type left after construction, so 108 gives "H_UCHAR" and 158 gives
// "H_UINT". The length is not part of it, and the result is no token to rebuild the variable from.
TEST(CKvHartVariableTest, RawTypeTokens) {
    struct Case {
        std::int32_t code;
        std::int32_t count;
        const char* token;
    };
    const Case cases[] = {
        {H_CHAR, 1, "H_CHAR"},   {H_INT, 1, "H_INT"},     {H_INT3, 1, "H_INT3"},
        {H_FLOAT, 1, "H_FLOAT"}, {H_INT4, 1, "H_INT4"},   {H_UCHAR, 1, "H_UCHAR"},
        {H_UINT, 1, "H_UINT"},   {H_UINT3, 1, "H_UINT3"}, {H_UINT4, 1, "H_UINT4"},
        {116, 1, "H_ARRAY"},     {108, 1, "H_UCHAR"},     {158, 1, "H_UINT"},
        {232, 1, "H_ASCII"},     {7, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CKvHartVariable v("V", c.code, c.count);
        // A null pointer needs its own comparison, as an unlisted code has no token at all.
        if (c.token == nullptr) {
            EXPECT_EQ(v.GetHartRawTypeStr(), nullptr);
        } else {
            EXPECT_STREQ(v.GetHartRawTypeStr(), c.token);
        }
    }
}

// A range appears when the minimum is below the maximum, so six bytes with a response minimum of 2
// read "[2-6]" on that side only. Single numbers have no size text; a single character has "[1]",
// though its type text stays "ascii".
TEST(CKvHartVariableTest, TypeAndSizeTextsFollowCountsAndMarks) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t count;
        std::int32_t minRsp;  // 0: unchanged
        const char* format;   // null: unchanged
        const char* typeReq;
        const char* typeRsp;
        const char* sizeReq;
        const char* sizeRsp;
    };
    const Case cases[] = {
        {"single uint", H_UINT, 1, 0, nullptr, "uint2", "uint2", "", ""},
        {"one character", H_ASCII + 1, 1, 0, nullptr, "ascii", "ascii", "[1]", "[1]"},
        {"variable text", H_ASCII + 32, 1, 0, nullptr, "ascii[1-32]", "ascii[1-32]", "[1-32]",
         "[1-32]"},
        {"five bytes", H_UCHAR, 5, 0, nullptr, "uchar[5]", "uchar[5]", "[5]", "[5]"},
        {"six bytes, response from 2", H_UCHAR, 6, 2, nullptr, "uchar[6]", "uchar[2-6]", "[6]",
         "[2-6]"},
        {"hexadecimal byte", H_UCHAR, 1, 0, "%02X", "uchar(h)", "uchar(h)", "", ""},
        {"character bytes", H_UCHAR, 4, 0, "%c", "uchar[4](c)", "uchar[4](c)", "[4]", "[4]"},
        {"16-byte array", H_ARRAY + 16, 16, 0, nullptr, "uchar[16]", "uchar[16]", "[16]", "[16]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable v("V", c.code, c.count);
        // Changes only the response minimum; the request keeps the count given to the constructor.
        if (c.minRsp != 0) {
            v.SetMinCountRsp(c.minRsp);
        }
        if (c.format != nullptr) {
            v.SetAsStringFormat(c.format);
        }
        EXPECT_EQ(v.GetHartTypeStr(kRequestSide), c.typeReq);
        EXPECT_EQ(v.GetHartTypeStr(kResponseSide), c.typeRsp);
        EXPECT_EQ(v.GetHartMaxSizeStr(kRequestSide), c.sizeReq);
        EXPECT_EQ(v.GetHartMaxSizeStr(kResponseSide), c.sizeRsp);
        // Any other side counts as the request.
        EXPECT_EQ(v.GetHartTypeStr(7), c.typeReq);
    }
}

TEST(CKvHartVariableTest, HexFormatReadsHexAndItsMarkStays) {
    CKvHartVariable v("Code", H_UCHAR, 1);
    // In the decimal format the letter makes the text unreadable, so the same entry is refused
    // before the format change and taken after it.
    EXPECT_THROW(v.Update("1F"), CKvHartException);
    v.SetAsStringFormat("%02X");
    EXPECT_TRUE(v.Update("1F"));
    // The argument chooses the overload by its type; the result is the stored 31, not the 0 passed
    // in.
    EXPECT_EQ(v.Value(static_cast<unsigned char>(0)), 0x1F);
    EXPECT_EQ(v.AsString(nullptr), "1F");
    EXPECT_TRUE(v == "1F");  // comparison operands read the way the value does
    EXPECT_EQ(v.GetFormatStr(), "(h)");
    EXPECT_EQ(v.GetHartTypeStrNoSize(), "uchar(h)");
    // Only the display goes back to decimal. "FF" is still read as hexadecimal and then shown as
    // 255, so input and output of this variable no longer use the same base.
    v.SetAsStringFormat("%d");
    EXPECT_EQ(v.GetHartTypeStr(kRequestSide), "uchar(h)");
    EXPECT_NO_THROW(v.Update("FF"));  // hexadecimal input stays, and so does its type check
    EXPECT_EQ(v.AsString(nullptr), "255");
    EXPECT_THROW(v.Update("1FF"), CKvHartException);
}

TEST(CKvHartVariableTest, FormatReachesTheCheckerBounds) {
    CKvHartVariable v("Code", H_UCHAR, 1);
    auto checker = std::make_unique<CHartRangeChecker>(H_UCHAR, 1);
    // The bounds are entered in decimal before the format changes. They keep their values and only
    // their texts change, 16 becoming "10" and 32 becoming "20"; then 1F (31) is inside and 21
    // (33) is outside.
    checker->UpdateMinValue("16");
    checker->UpdateMaxValue("32");
    v.SetRangeChecker(std::move(checker));
    v.EnableRangeCheck(true);
    v.SetAsStringFormat("%02X");
    EXPECT_EQ(v.MinValueAsString(nullptr), "10");
    EXPECT_EQ(v.MaxValueAsString(nullptr), "20");
    EXPECT_FALSE(v.IsValueOutOfRange("1F"));
    EXPECT_TRUE(v.IsValueOutOfRange("21"));
}

TEST(CKvHartVariableTest, CopiesRebuildTheTypeAndCopyTheValue) {
    CKvHartVariable bytes("Bytes", H_ARRAY + 16, 16);
    // Set apart from the count of 16, so the copy must take the minimum over rather than derive it
    // again from the type.
    bytes.SetMinCountReq(4);
    bytes.SetLittleEndian(true);
    bytes.SetDescription("sixteen");
    bytes.Update("1 2 3");
    CKvHartVariable copy(bytes);
    EXPECT_EQ(copy.GetHartType(), H_ARRAY);
    EXPECT_EQ(copy.MaxCount(), 16);
    EXPECT_EQ(copy.GetVariantType(), VT_UI1);
    EXPECT_TRUE(copy.IsInitialized());
    EXPECT_TRUE(copy.IsLittleEndian());
    EXPECT_STREQ(copy.GetDescription(), "sixteen");
    EXPECT_EQ(copy.GetMinCountReq(), 4);
    EXPECT_EQ(copy.AsString(nullptr), "1 2 3");
    // The values lie in different memory, so a later change to one does not show in the other.
    EXPECT_NE(copy.ValuePtr(), bytes.ValuePtr());

    CKvHartVariable fresh("Fresh", H_UCHAR, 1);
    auto clone = fresh.CloneHartVariable();
    // Copying a variable that has no value must not give the copy one.
    EXPECT_FALSE(clone->IsInitialized());
    EXPECT_EQ(clone->AsString(nullptr), "");

    // A text longer than the "+n" codes can say keeps its length in a copy.
    CKvHartVariable longText("Long", H_ASCII, 120);
    longText.Update(std::string(120, 'x').c_str());
    auto longCopy = longText.CloneHartVariable();
    EXPECT_EQ(longCopy->GetHartType(), H_ASCII);
    EXPECT_EQ(longCopy->MaxCount(), 120);
    EXPECT_EQ(longCopy->AsString(nullptr), std::string(120, 'x'));

    const CKvHartVariable date("Date", H_ARRAY + 3, 1);
    auto dateCopy = date.CloneHartVariable();
    // The date has to be recognised again from its base type and count of 3, otherwise the copy
    // would hold plain bytes.
    EXPECT_NE(dynamic_cast<CDate*>(dateCopy->GetVarValue()), nullptr);
    EXPECT_EQ(dateCopy->GetVariantType(), VT_DATE);
}

TEST(CKvHartVariableTest, CopyTakesAClonedCheckerGuardingTheCopy) {
    CKvHartVariable level("Level", H_UINT, 3);
    auto checker = std::make_unique<CHartRangeChecker>(H_UINT, 3);
    checker->UpdateMaxValue("100");
    checker->SetRangeStr("0 to 100 only");
    level.SetRangeChecker(std::move(checker));
    level.EnableRangeCheck(true);
    CKvHartVariable copy(level);
    ASSERT_NE(copy.GetRangeChecker(), nullptr);
    EXPECT_NE(copy.GetRangeChecker(), level.GetRangeChecker());
    // The checker refers back to the variable it guards. A clone still pointing at the original
    // would depend on a variable that may be gone before the copy.
    EXPECT_EQ(copy.GetRangeChecker()->GetParent(), &copy);
    EXPECT_EQ(copy.RangeStr(), "0 to 100 only");
    // Each element given is checked, and giving fewer than three is allowed: 500 alone puts the
    // text out of range, while 100 is still on the bound.
    EXPECT_TRUE(copy.IsValueOutOfRange("5 500"));
    EXPECT_FALSE(copy.IsValueOutOfRange("5 50 100"));
}

TEST(CKvHartVariableTest, AssignmentTakesTypeAndValueButKeepsMinimumCounts) {
    CKvHartVariable source("Source", H_UINT, 4);
    source.SetAsStringFormat("%04X");
    source.Update("A 1F");
    CKvHartVariable target("Target", H_UCHAR, 1);
    // Deliberately above the new maximum of 4, to show that assignment neither copies nor adjusts
    // this count. Code that assigns has to set the minimum counts itself if they must fit.
    target.SetMinCountReq(7);
    target = &source;
    EXPECT_EQ(target.GetHartType(), H_UINT);
    EXPECT_EQ(target.MaxCount(), 4);
    // The name comes over too, so a variable assigned this way is no longer called what it was
    // constructed as.
    EXPECT_STREQ(target.Name(), "Source");
    EXPECT_EQ(target.GetMinCountReq(), 7);
    EXPECT_EQ(target.AsString(nullptr), "000A 001F");

    // An uninitialized source still leaves the target initialized.
    CKvHartVariable empty("Empty", H_UCHAR, 1);
    CKvHartVariable scratch;
    EXPECT_EQ(scratch.GetVarValue(), nullptr);
    // Assignment also builds the storage that a default-constructed variable lacks, which the
    // Update below depends on.
    scratch = &empty;
    EXPECT_TRUE(scratch.IsInitialized());
    ASSERT_NE(scratch.GetVarValue(), nullptr);
    EXPECT_TRUE(scratch.Update("9"));
    scratch = &scratch;  // self-assignment changes nothing
    EXPECT_EQ(scratch.AsString(nullptr), "9");
}

TEST(CKvHartVariableTest, ComparisonOperandsAreReadAsTheVariableReadsTexts) {
    CKvHartVariable count("Count", H_UINT, 1);
    count.Update("7");
    EXPECT_TRUE(count == "7");
    EXPECT_TRUE(count != "8");
    EXPECT_TRUE(count < "8");
    EXPECT_TRUE(count > "6");
    // The comparison gives false and raises nothing, unlike Update with the same text.
    EXPECT_FALSE(count == "seven");  // an operand it cannot read

    // Without storage nothing compares equal.
    const CKvHartVariable none;
    EXPECT_FALSE(none == "0");
    EXPECT_TRUE(none != "0");

    // A copy reads operands in the source's display format, compared before or not.
    CKvHartVariable code("Code", H_UCHAR, 1);
    code.SetAsStringFormat("%02X");
    code.Update("1F");
    const CKvHartVariable copy(code);
    EXPECT_TRUE(copy == "1F");
    // Both sides are hexadecimal: 1F is 31 and "20" is 32.
    EXPECT_TRUE(copy < "20");
    EXPECT_TRUE(code == "1F");
    const CKvHartVariable secondCopy(code);
    EXPECT_TRUE(secondCopy == "1F");

    // After an assignment operands take the new type, also where the old one had read one.
    CKvHartVariable target("Target", H_UCHAR, 1);
    target.Update("5");
    EXPECT_TRUE(target == "5");
    CKvHartVariable level("Level", H_FLOAT, 1);
    level.Update("1.5");
    target = &level;
    EXPECT_TRUE(target == "1.5");
    EXPECT_TRUE(target < "2.5");
    // The operand is now read as the float 1.0 and compared with 1.5; no rounding to the old
    // integer type takes place.
    EXPECT_FALSE(target == "1");

    // A format set after the first comparison reaches the operands too.
    CKvHartVariable later("Later", H_UCHAR, 1);
    later.Update("31");
    EXPECT_TRUE(later == "31");
    later.SetAsStringFormat("%02X");
    // The stored 31 equals hexadecimal 1F, while the operand "31" now means 49.
    EXPECT_TRUE(later == "1F");
    EXPECT_FALSE(later == "31");
}

TEST(CKvHartVariableTest, FirstComparisonsOnSeveralThreadsReadAlike) {
    constexpr int kThreads = 4;
    constexpr int kComparisons = 500;
    CKvHartVariable shared("Shared", H_UINT, 1);
    shared.Update("7");
    // The latch holds the threads until all four have arrived, so whatever the first comparison
    // sets up is asked for by several of them together.
    std::latch start(kThreads);
    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value because the loop changes t while the threads run.
            // Each thread writes only its own element of wrong, so the counters need no lock.
            threads.emplace_back([&, t] {
                start.arrive_and_wait();  // every thread's first comparison at once
                for (int i = 0; i < kComparisons; ++i) {
                    if (!(shared == "7")) {
                        ++wrong[t];
                    }
                }
            });
        }
    }
    // The threads were joined when the block above destroyed them, so the counters can be read
    // here.
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST(CKvHartVariableTest, ResizeSetsTheMinimumCountsOnlyOnAChange) {
    CKvHartVariable v("Arr", H_UCHAR, 4);
    v.SetMinCountReq(2);
    v.SetMinCountRspFirmware(3);
    // The size is already 4, so nothing happens and the minimums set above survive.
    v.ResizeVarValue(4);
    EXPECT_EQ(v.GetMinCountReq(), 2);
    EXPECT_EQ(v.GetMinCountRspFirmware(), 3);
    // Installed before the real resize, to show that the checker's temporary value grows with the
    // variable; it must hold as many elements as the text being checked.
    v.SetRangeChecker(std::make_unique<CHartRangeChecker>(H_UCHAR, 4));
    // A real change sets all four minimums to the new size, so the variable counts as fixed again.
    // Set smaller minimums after resizing, not before.
    v.ResizeVarValue(6);
    EXPECT_EQ(v.MaxCount(), 6);
    EXPECT_EQ(v.GetVarValue()->GetCapacity(), 6);
    EXPECT_EQ(v.GetMinCountReq(), 6);
    EXPECT_EQ(v.GetMinCountRsp(), 6);
    EXPECT_EQ(v.GetMinCountReqFirmware(), 6);
    EXPECT_EQ(v.GetMinCountRspFirmware(), 6);
    EXPECT_EQ(v.GetRangeChecker()->GetTempValue()->GetCapacity(), 6);
}

// While the request count is fixed at 6, the firmware minimum of 3 stands on its own. Once the
// request minimum drops to 2, the firmware getter returns 2 instead. The response side is separate
// and stays fixed until its own minimum changes.
TEST(CKvHartVariableTest, FirmwareCountsFollowTheVariableCount) {
    CKvHartVariable v("Arr", H_UCHAR, 6);
    v.SetMinCountReqFirmware(3);
    EXPECT_FALSE(v.IsVariableCountReq());
    EXPECT_EQ(v.GetMinCountReqFirmware(), 3);
    EXPECT_TRUE(v.IsVariableCountReqFirmware());
    EXPECT_EQ(v.GetMinCountFirmware(kRequestSide), 3);
    v.SetMinCountReq(2);
    EXPECT_EQ(v.GetMinCountReqFirmware(), 2);
    EXPECT_TRUE(v.IsVariableCountFirmware(kRequestSide));
    EXPECT_FALSE(v.IsVariableCountFirmware(kResponseSide));
    v.SetMinCount(1, kResponseSide);
    // Has no visible effect: the response count is already variable with a minimum of 1, so the
    // firmware getter returns 1 and not 5.
    v.SetMinCountFirmware(5, kResponseSide);
    EXPECT_EQ(v.GetMinCount(kResponseSide), 1);
    EXPECT_EQ(v.GetMinCountRspFirmware(), 1);
}

// Two of four elements are entered. With a minimum of 4 the rest is filled and the count becomes
// 4; with a minimum of 2 the short array is complete as it is and stays at 2.
TEST(CKvHartVariableTest, AutoFillOnlyWhenTheRequestCountIsFixed) {
    struct Case {
        const char* name;
        std::int32_t minReq;
        std::int32_t countAfter;
    };
    const Case cases[] = {{"fixed", 4, 4}, {"variable", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable v("Arr", H_UCHAR, 4);
        v.SetMinCountReq(c.minReq);
        v.Update("1 2");
        v.AutoFillToEnd();
        EXPECT_EQ(v.ActualCount(), c.countAfter);
    }
}

TEST(CKvHartVariableTest, UpdateAtOfATextReplacesTheWholeText) {
    CKvHartVariable tag("Tag", H_ASCII + 8, 1);
    tag.Update("XYZ");
    EXPECT_TRUE(tag.UpdateAt(3, "ABC"));
    EXPECT_EQ(tag.AsString(nullptr), "ABC");
    EXPECT_TRUE(tag.UpdateAt(99, "DEF"));  // no index check for a text
    EXPECT_EQ(tag.AsString(nullptr), "DEF");
}

// A verdict covers reading the text, the type's limits and the number of elements: three values in
// a 16-byte array pass, four in a 3-byte one do not. The brace is refused only where the text is
// packed, but a ninth character is too many either way.
TEST(CKvHartVariableTest, WithoutACheckerTheTypeDecides) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t count;
        bool notCompressed;
        const char* text;
        bool out;
    };
    const Case cases[] = {
        {"uchar 255", H_UCHAR, 1, false, "255", false},
        {"uchar 300", H_UCHAR, 1, false, "300", true},
        {"uchar -1", H_UCHAR, 1, false, "-1", true},
        {"char -128", H_CHAR, 1, false, "-128", false},
        {"char 128", H_CHAR, 1, false, "128", true},
        {"int2 -32769", H_INT, 1, false, "-32769", true},
        {"uint3 16777215", H_UINT3, 1, false, "16777215", false},
        {"uint3 16777216", H_UINT3, 1, false, "16777216", true},
        {"float 1e38", H_FLOAT, 1, false, "1e38", false},
        {"float 1e39", H_FLOAT, 1, false, "1e39", true},
        {"bytes within", H_UCHAR, 3, false, "1 2 255", false},
        {"bytes one too big", H_UCHAR, 3, false, "1 256 3", true},
        {"bytes too many", H_UCHAR, 3, false, "1 2 3 4", true},
        {"not a number", H_UINT, 1, false, "abc", true},
        {"empty number", H_UINT, 1, false, "", true},
        {"16 bytes", H_ARRAY + 16, 16, false, "1 2 3", false},
        {"packed text", H_ASCII + 8, 1, false, "ABC 123", false},
        {"packed brace", H_ASCII + 8, 1, false, "AB{", true},
        {"packed too long", H_ASCII + 8, 1, false, "ABCDEFGHI", true},
        {"plain brace", H_ASCII + 8, 1, true, "AB{", false},
        {"plain too long", H_ASCII + 8, 1, true, "ABCDEFGHI", true},
        {"date", H_ARRAY + 3, 1, false, "05 MAY 2011", false},
        {"not a date", H_ARRAY + 3, 1, false, "tomorrow", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable v("V", c.code, c.count);
        // Set before the check, as the mark decides which characters a text may hold.
        v.SetNoAsciiCompression(c.notCompressed);
        EXPECT_EQ(v.IsValueOutOfRange(c.text), c.out);
    }
}

// In a date the index selects the part: 0 is the day and 1 the month, so 31 passes as a day and 13
// fails as a month. In plain arrays the index makes no difference to the limits.
TEST(CKvHartVariableTest, ElementTypeChecksUseTheTypeOrTheDateParts) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t count;
        const char* text;
        std::int32_t index;
        bool out;
    };
    const Case cases[] = {
        {"byte in", H_UCHAR, 4, "200", 2, false},    {"byte out", H_UCHAR, 4, "256", 2, true},
        {"day 31", H_ARRAY + 3, 1, "31", 0, false},  {"day 32", H_ARRAY + 3, 1, "32", 0, true},
        {"month 13", H_ARRAY + 3, 1, "13", 1, true}, {"year", H_ARRAY + 3, 1, "111", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable v("V", c.code, c.count);
        EXPECT_EQ(v.IsValueOutOfRangeAt(c.text, c.index), c.out);
    }
    CKvHartVariable bytes("Bytes", H_UCHAR, 4);
    // The refused element raises; 255, the largest byte, is then stored at the same place.
    EXPECT_THROW(bytes.UpdateAt(1, "256"), CKvHartException);
    EXPECT_TRUE(bytes.UpdateAt(1, "255"));
    EXPECT_EQ(bytes.AsStringAt(1, nullptr), "255");
}

// A variable keeps its type checker between checks: every change of what the checker was built
// from must show in the next check, however the change was made.
TEST(CKvHartVariableTest, TypeChecksFollowChangesMadeAfterEarlierChecks) {
    // Declared before the steps because one of them captures it by reference and assigns from it.
    CKvHartVariable floats("Floats", H_FLOAT, 1);
    struct Step {
        const char* name;
        std::function<void(CKvHartVariable&)> change;
        const char* text;
        bool out;
    };
    // The steps build on one another and must stay in this order. Hexadecimal input, for instance,
    // is switched on once and remains for the later byte steps, until the assignment from the
    // float variable makes "1.5" readable.
    const Step steps[] = {
        {"decimal byte", [](CKvHartVariable&) {}, "1F", true},
        {"hex format", [](CKvHartVariable& v) { v.SetAsStringFormat("%02X"); }, "1F", false},
        {"hex stays", [](CKvHartVariable& v) { v.SetAsStringFormat("%d"); }, "FF", false},
        {"hex still bounded", [](CKvHartVariable&) {}, "1FF", true},
        {"one element", [](CKvHartVariable&) {}, "1 2", true},
        {"two elements", [](CKvHartVariable& v) { v.ResizeVarValue(2); }, "1 2", false},
        {"letters", [](CKvHartVariable&) {}, "G H", true},
        {"character mode on the storage",
         [](CKvHartVariable& v) { v.GetVarValue()->SetCharMode(true); }, "G H", false},
        {"a fraction", [](CKvHartVariable&) {}, "1.5", true},
        {"another type", [&floats](CKvHartVariable& v) { v = &floats; }, "1.5", false},
        {"its limits", [](CKvHartVariable&) {}, "1e39", true},
    };
    CKvHartVariable v("V", H_UCHAR, 1);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(v);
        EXPECT_EQ(v.IsValueOutOfRange(step.text), step.out);
        // The same verdict twice: a check leaves nothing behind for the next one.
        EXPECT_EQ(v.IsValueOutOfRange(step.text), step.out);
    }
}

// Variables in the same state share one checker: each still gets its own verdict, also after
// another variable of that state is gone.
TEST(CKvHartVariableTest, VariablesOfOneStateCheckAlikeButApart) {
    {
        // Lives only in this block, so the checks below run after the first user of the shared
        // checker has been destroyed.
        CKvHartVariable gone("Gone", H_ASCII + 8, 1);
        EXPECT_TRUE(gone.IsValueOutOfRange("ABCDEFGHI"));
    }
    CKvHartVariable text("Tag", H_ASCII + 8, 1);
    EXPECT_TRUE(text.IsValueOutOfRange("ABCDEFGHI"));
    EXPECT_FALSE(text.IsValueOutOfRange("ABCDEFGH"));
    CKvHartVariable hex("Hex", H_UCHAR, 1);
    hex.SetAsStringFormat("%02X");
    CKvHartVariable decimal("Decimal", H_UCHAR, 1);
    EXPECT_FALSE(hex.IsValueOutOfRange("1F"));
    EXPECT_TRUE(decimal.IsValueOutOfRange("1F"));
    // Asked again after the decimal variable, so a checker mixed up between the two formats would
    // show.
    EXPECT_FALSE(hex.IsValueOutOfRange("1F"));
}

TEST(CKvHartVariableTest, SharedCheckersGiveEachThreadItsOwnVerdicts) {
    constexpr int kChecks = 2000;
    const auto checkMany = [](int& wrong) {
        // Each thread has its own variable, but both are in the same state and so use the same
        // checker.
        CKvHartVariable v("V", H_UINT, 1);
        for (int i = 0; i < kChecks; ++i) {
            // Verdicts alternate, 70000 being over the uint2 limit of 65535 and 7 within it, so a
            // verdict taken from the other thread is likely to be counted as wrong.
            const bool tooBig = i % 2 == 0;
            if (v.IsValueOutOfRange(tooBig ? "70000" : "7") != tooBig) {
                ++wrong;
            }
        }
    };
    int wrongFirst = 0;
    int wrongSecond = 0;
    {
        // The thread copies its arguments, so std::ref is needed for the counts to reach the
        // variables outside. Both threads are joined at the end of this block, before the counts
        // are read.
        std::jthread first(checkMany, std::ref(wrongFirst));
        std::jthread second(checkMany, std::ref(wrongSecond));
    }
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongSecond, 0);
}

// The mark is switched both ways between checks, so a verdict from a checker built for the earlier
// state would be wrong each time.
TEST(CKvHartVariableTest, TextTypeChecksFollowTheCompressionMark) {
    CKvHartVariable text("Tag", H_ASCII + 8, 1);
    EXPECT_TRUE(text.IsValueOutOfRange("AB{"));
    text.SetNoAsciiCompression(true);
    EXPECT_FALSE(text.IsValueOutOfRange("AB{"));
    text.SetNoAsciiCompression(false);
    EXPECT_TRUE(text.IsValueOutOfRange("AB{"));
    EXPECT_TRUE(text.IsValueOutOfRange("ABCDEFGHI"));
}

TEST(CKvHartVariableTest, ElementTypeChecksFollowTheFormat) {
    CKvHartVariable bytes("Bytes", H_UCHAR, 4);
    EXPECT_TRUE(bytes.IsValueOutOfRangeAt("1F", 1));
    bytes.SetAsStringFormat("%02X");
    EXPECT_FALSE(bytes.IsValueOutOfRangeAt("1F", 1));
    // Hexadecimal 100 is 256, one above the largest byte, so the new format changes the reading
    // but not the limit.
    EXPECT_TRUE(bytes.IsValueOutOfRangeAt("100", 1));
    // The whole-value checker and the element checker are kept apart.
    EXPECT_FALSE(bytes.IsValueOutOfRange("1F 20"));
    EXPECT_TRUE(bytes.IsValueOutOfRangeAt("1FF", 0));
}

TEST(CKvHartVariableTest, DateTakesDateTexts) {
    CKvHartVariable date("Date", H_ARRAY + 3, 1);
    EXPECT_NO_THROW(date.Update("05 MAY 2011"));
    EXPECT_EQ(date.AsString(nullptr), "05 MAY 2011");
    EXPECT_THROW(date.Update("tomorrow"), CKvHartException);
    // A refused text leaves the earlier date in place.
    EXPECT_EQ(date.AsString(nullptr), "05 MAY 2011");
}

TEST(CKvHartVariableTest, UnitsComeFromTheVariableTheUnitsTextNames) {
    CHartVariableMap map;
    auto unitsOwned = std::make_unique<CKvHartVariable>("PvUnits", H_ASCII + 8, 1);
    auto* units = unitsOwned.get();
    units->SetDisplayName("PV units");
    map.AddVariable(std::move(unitsOwned), true);
    auto pvOwned = std::make_unique<CKvHartVariable>("PV", H_FLOAT, 1);
    auto* pv = pvOwned.get();
    map.AddVariable(std::move(pvOwned), true);
    EXPECT_EQ(pv->GetHartVariableMap(), &map);

    // The text is looked up as a variable name in the map. When it names one, the units are that
    // variable's current value, so the change from "kPa" to "bar" shows without setting the units
    // again.
    pv->SetUnitsStr("PvUnits");
    EXPECT_TRUE(pv->HasUnits());
    EXPECT_STREQ(pv->GetUnitsStr(), "");  // not initialized yet
    units->Update("kPa");
    EXPECT_STREQ(pv->GetUnitsStr(), "kPa");
    units->Update("bar");
    EXPECT_STREQ(pv->GetUnitsStr(), "bar");
    // For documentation the display name of the units variable is given, since its value depends
    // on the device state.
    EXPECT_STREQ(pv->GetUnitsStrDoc(), "PV units");
    EXPECT_EQ(pv->GetVarNamed("PvUnits", false), units);

    pv->SetUnitsStr("mA");  // names no variable: the text is the units
    EXPECT_STREQ(pv->GetUnitsStr(), "mA");
    EXPECT_STREQ(pv->GetUnitsStrDoc(), "mA");

    CHartVariableMap other;
    pv->SetUnitsStr("PvUnits");
    // The other map has no such variable, so the same text now counts as the units themselves, and
    // the same holds with no map at all.
    pv->SetHartVariableMap(&other);
    EXPECT_STREQ(pv->GetUnitsStr(), "PvUnits");
    pv->SetHartVariableMap(nullptr);
    EXPECT_STREQ(pv->GetUnitsStr(), "PvUnits");
    // Without a map the lookup returns null even when called with true, so callers have to test
    // the result.
    EXPECT_EQ(pv->GetVarNamed("PvUnits", true), nullptr);
}

TEST(CKvHartVariableTest, AStructOfOneMemberIsTheVariableItself) {
    CKvHartVariable v("V", H_UINT, 3);
    EXPECT_EQ(v.GetNumOfMembers(), 1);
    EXPECT_EQ(v.GetVariableAt(0), &v);
    // The index is not checked; any caller looping over members has to stop at GetNumOfMembers.
    EXPECT_EQ(v.GetVariableAt(5), &v);
    EXPECT_EQ(v.StructMaxCount(), 3);
    EXPECT_EQ(v.GetSpecialArkVarLength(), 3);
}

}  // namespace
