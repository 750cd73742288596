/*
 * Pins down how a variant value converts between kinds, and how calendar times map to OLE dates.
 * Tables of source, target kind, expected result code and expected destination all run through one
 * parameterised test, which also shows that a failed conversion leaves its destination alone.
 * Separate cases cover copying, arrays, access by the wrong kind, conversion in place and the
 * limits of the date range.
 */
#include "kv/platform/KvVariant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kv/platform/KvComError.h"

namespace {

using kv::platform::DateTime;

// Marks a destination so that a failed conversion can be seen to leave it alone.
const KvVariant kUntouched("untouched");

// One conversion and its outcome. The name is made into the test's name by CaseName, so within a
// table it must stay unique even after its punctuation has been replaced.
struct ChangeCase {
    const char* name;
    KvVariant src;
    VARTYPE vt;
    HRESULT hr;
    KvVariant want;  // the destination after the call (kUntouched when it must not change)
};

// This and the helpers below keep the tables short. The cast selects the constructor and with it
// the kind: a plain int would give an I4.
KvVariant I1(int v) {
    return KvVariant(static_cast<std::int8_t>(v));
}
KvVariant UI1(int v) {
    return KvVariant(static_cast<std::uint8_t>(v));
}
KvVariant I2(int v) {
    return KvVariant(static_cast<std::int16_t>(v));
}
KvVariant UI2(int v) {
    return KvVariant(static_cast<std::uint16_t>(v));
}
KvVariant I4(std::int32_t v) {
    return KvVariant(v);
}
KvVariant UI4(std::uint32_t v) {
    return KvVariant(v);
}
KvVariant R4(float v) {
    return KvVariant(v);
}
KvVariant R8(double v) {
    return KvVariant(v);
}
KvVariant Text(const char* v) {
    return KvVariant(v);
}
// Goes through a named function because the kind shares its storage with I2 and so has to be
// stated.
KvVariant Bool(bool v) {
    return KvVariant::FromBool(v);
}
// A date is a double inside, so the plain constructor would make it an R8.
KvVariant Date(double v) {
    return KvVariant::FromDate(v);
}
KvVariant Bytes(std::vector<std::uint8_t> v) {
    return KvVariant(std::move(v));
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and the same holds for negative
// values, R4, dates and text. The tables copy kUntouched while they are built at start-up, in the
// order of definition, so it has to stay above them.
const std::vector<ChangeCase> kRounding = {
    {"2.5 to I4 rounds to even 2", R8(2.5), VT_I4, S_OK, I4(2)},
    {"3.5 to I4 rounds to even 4", R8(3.5), VT_I4, S_OK, I4(4)},
    {"-2.5 to I4 rounds to -2", R8(-2.5), VT_I4, S_OK, I4(-2)},
    {"-3.5 to I4 rounds to -4", R8(-3.5), VT_I4, S_OK, I4(-4)},
    {"2.4999 to I4 rounds down", R8(2.4999), VT_I4, S_OK, I4(2)},
    {"2.5001 to I4 rounds up", R8(2.5001), VT_I4, S_OK, I4(3)},
    {"R4 0.5 to UI1 rounds to 0", R4(0.5f), VT_UI1, S_OK, UI1(0)},
    {"R4 1.5 to I2 rounds to 2", R4(1.5f), VT_I2, S_OK, I2(2)},
    {"DATE 2.5 to I4 rounds to 2", Date(2.5), VT_I4, S_OK, I4(2)},
    {"text 2.5 to I4 rounds to 2", Text("2.5"), VT_I4, S_OK, I4(2)},
    {"text 3.5 to UI2 rounds to 4", Text("3.5"), VT_UI2, S_OK, UI2(4)},
};

// Rounding comes before the range check. For UI1, 254.5 becomes 254 and fits, while 255.5 becomes
// 256 and overflows; -0.5 becomes 0 and fits, while -0.6 becomes -1 and does not. Text too large
// for its target overflows, but text too small for a double, such as 1e-400, quietly gives 0. The
// last date allowed is day 2958465, so 2958466 is the first to fail.
const std::vector<ChangeCase> kRanges = {
    {"254.5 to UI1 rounds to 254", R8(254.5), VT_UI1, S_OK, UI1(254)},
    {"255.5 to UI1 rounds to 256 and overflows", R8(255.5), VT_UI1, DISP_E_OVERFLOW, kUntouched},
    {"-0.5 to UI1 rounds to 0", R8(-0.5), VT_UI1, S_OK, UI1(0)},
    {"-0.6 to UI1 overflows", R8(-0.6), VT_UI1, DISP_E_OVERFLOW, kUntouched},
    {"2147483647.4 to I4", R8(2147483647.4), VT_I4, S_OK, I4(2147483647)},
    {"2147483647.5 to I4 overflows", R8(2147483647.5), VT_I4, DISP_E_OVERFLOW, kUntouched},
    {"NaN to I4 overflows", R8(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW,
     kUntouched},
    {"I4 -128 to I1", I4(-128), VT_I1, S_OK, I1(-128)},
    {"I4 128 to I1 overflows", I4(128), VT_I1, DISP_E_OVERFLOW, kUntouched},
    {"UI1 200 to I1 overflows", UI1(200), VT_I1, DISP_E_OVERFLOW, kUntouched},
    {"I2 -1 to UI2 overflows", I2(-1), VT_UI2, DISP_E_OVERFLOW, kUntouched},
    {"UI2 65535 to I2 overflows", UI2(65535), VT_I2, DISP_E_OVERFLOW, kUntouched},
    {"I4 -1 to UI4 overflows", I4(-1), VT_UI4, DISP_E_OVERFLOW, kUntouched},
    {"UI4 max to I4 overflows", UI4(4294967295u), VT_I4, DISP_E_OVERFLOW, kUntouched},
    {"UI4 max to R8", UI4(4294967295u), VT_R8, S_OK, R8(4294967295.0)},
    {"I2 -300 to I4", I2(-300), VT_I4, S_OK, I4(-300)},
    {"text 1e39 to R4 overflows", Text("1e39"), VT_R4, DISP_E_OVERFLOW, kUntouched},
    {"R8 1e39 to R4 overflows", R8(1e39), VT_R4, DISP_E_OVERFLOW, kUntouched},
    {"text 3.4e38 to R4", Text("3.4e38"), VT_R4, S_OK, R4(3.4e38f)},
    {"text 1e39 to R8", Text("1e39"), VT_R8, S_OK, R8(1e39)},
    {"text 1e400 to R8 overflows", Text("1e400"), VT_R8, DISP_E_OVERFLOW, kUntouched},
    {"text 1e-400 to R8 is 0", Text("1e-400"), VT_R8, S_OK, R8(0.0)},
    {"text 300 to UI1 overflows", Text("300"), VT_UI1, DISP_E_OVERFLOW, kUntouched},
    {"R8 to DATE beyond 9999 overflows", R8(2958466.0), VT_DATE, DISP_E_OVERFLOW, kUntouched},
    {"I4 to DATE", I4(44196), VT_DATE, S_OK, Date(44196.0)},
};

// The whole text must be a decimal number, with blanks or tabs allowed around it but not within.
// Digits are needed on at least one side of the point, and after an exponent sign. Forms that C's
// strtod would take, such as inf, nan and hex, are refused. Bad syntax is a type mismatch, not an
// overflow, so callers can tell the two apart.
const std::vector<ChangeCase> kTextToNumber = {
    {"blanks, sign, decimals and exponent", Text("  -1.5e3 "), VT_R8, S_OK, R8(-1500.0)},
    {"plus sign", Text("+42"), VT_I4, S_OK, I4(42)},
    {"leading point", Text(".5"), VT_R8, S_OK, R8(0.5)},
    {"trailing point", Text("5."), VT_R8, S_OK, R8(5.0)},
    {"tab around", Text("\t7\t"), VT_I2, S_OK, I2(7)},
    {"upper-case exponent", Text("2E2"), VT_UI1, S_OK, UI1(200)},
    {"empty text", Text(""), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"blanks only", Text("   "), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"word", Text("abc"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"digits then letters", Text("12abc"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"inf", Text("inf"), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"nan", Text("nan"), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"hex", Text("0x10"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"exponent without digits", Text("1e"), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"two points", Text("1.2.3"), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"inner blank", Text("1 2"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"sign alone", Text("-"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"point alone", Text("."), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"two signs", Text("+-1"), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
};

// True is stored as -1, all bits set, and that number is what other kinds receive. Going to an
// unsigned kind it wraps, to 255 or 65535, whereas an I2 of -1 going to UI2 overflows. In the
// other direction anything but zero is true, even 0.1. Text may be a number or the words true and
// false in either case, but not yes.
const std::vector<ChangeCase> kBool = {
    {"TRUE to BOOL", Text(" TRUE "), VT_BOOL, S_OK, Bool(true)},
    {"false to BOOL", Text("false"), VT_BOOL, S_OK, Bool(false)},
    {"text 0 to BOOL", Text("0"), VT_BOOL, S_OK, Bool(false)},
    {"text 2 to BOOL", Text("2"), VT_BOOL, S_OK, Bool(true)},
    {"text yes to BOOL", Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, kUntouched},
    {"true to I2 is -1", Bool(true), VT_I2, S_OK, I2(-1)},
    {"true to I4 is -1", Bool(true), VT_I4, S_OK, I4(-1)},
    {"true to UI1 wraps to 255", Bool(true), VT_UI1, S_OK, UI1(255)},
    {"true to UI2 wraps to 65535", Bool(true), VT_UI2, S_OK, UI2(65535)},
    {"true to UI4 wraps to all bits", Bool(true), VT_UI4, S_OK, UI4(4294967295u)},
    {"false to I4 is 0", Bool(false), VT_I4, S_OK, I4(0)},
    {"true to R8 is -1", Bool(true), VT_R8, S_OK, R8(-1.0)},
    {"I4 5 to BOOL is true", I4(5), VT_BOOL, S_OK, Bool(true)},
    {"I4 0 to BOOL is false", I4(0), VT_BOOL, S_OK, Bool(false)},
    {"R8 0.1 to BOOL is true", R8(0.1), VT_BOOL, S_OK, Bool(true)},
    {"R4 0 to BOOL is false", R4(0.0f), VT_BOOL, S_OK, Bool(false)},
    {"true to BSTR", Bool(true), VT_BSTR, S_OK, Text("-1")},
    {"false to BSTR", Bool(false), VT_BSTR, S_OK, Text("0")},
};

const std::vector<ChangeCase> kNumberToText = {
    {"R8 1.5", R8(1.5), VT_BSTR, S_OK, Text("1.5")},
    {"R8 0.1", R8(0.1), VT_BSTR, S_OK, Text("0.1")},
    {"R8 -2.25", R8(-2.25), VT_BSTR, S_OK, Text("-2.25")},
    {"R8 whole", R8(100000000000000.0), VT_BSTR, S_OK, Text("100000000000000")},
    {"R8 1e20", R8(1e20), VT_BSTR, S_OK, Text("1E+20")},
    {"R8 1e-5", R8(1e-5), VT_BSTR, S_OK, Text("1E-05")},
    {"R8 15 digits", R8(123456789012345678.0), VT_BSTR, S_OK, Text("1.23456789012346E+17")},
    {"R4 0.1", R4(0.1f), VT_BSTR, S_OK, Text("0.1")},
    {"R4 7 digits", R4(3.14159274f), VT_BSTR, S_OK, Text("3.141593")},
    {"I1 -5", I1(-5), VT_BSTR, S_OK, Text("-5")},
    {"UI1 200", UI1(200), VT_BSTR, S_OK, Text("200")},
    {"I4 -123", I4(-123), VT_BSTR, S_OK, Text("-123")},
    {"UI4 max", UI4(4294967295u), VT_BSTR, S_OK, Text("4294967295")},
    {"empty to BSTR", KvVariant(), VT_BSTR, S_OK, Text("")},
    {"empty to I4", KvVariant(), VT_I4, S_OK, I4(0)},
    {"text to empty", Text("x"), VT_EMPTY, S_OK, KvVariant()},
};

// A date counts days from 30 December 1899, with the time of day as a fraction: 44196.5 is noon on
// 31 December 2020. In text the month comes first. A time of midnight is left out, and so is the
// date when the day is zero, hence 0.75 gives only 18:00:00. Text needs a four-digit year and a
// day that exists, and a bare number is no date.
const std::vector<ChangeCase> kDates = {
    {"date only", Date(44196.0), VT_BSTR, S_OK, Text("12/31/2020")},
    {"date and time", Date(44196.5), VT_BSTR, S_OK, Text("12/31/2020 12:00:00")},
    {"time only", Date(0.75), VT_BSTR, S_OK, Text("18:00:00")},
    {"day zero", Date(0.0), VT_BSTR, S_OK, Text("00:00:00")},
    {"DATE beyond 9999 to BSTR", Date(3e6), VT_BSTR, DISP_E_OVERFLOW, kUntouched},
    {"text with time to DATE", Text("12/31/2020 12:00:00"), VT_DATE, S_OK, Date(44196.5)},
    {"short text to DATE", Text("1/2/2021"), VT_DATE, S_OK, Date(44198.0)},
    {"time text to DATE", Text("6:00"), VT_DATE, S_OK, Date(0.25)},
    {"month 13", Text("13/01/2020"), VT_DATE, DISP_E_TYPEMISMATCH, kUntouched},
    {"30 February", Text("2/30/2020"), VT_DATE, DISP_E_TYPEMISMATCH, kUntouched},
    {"two-digit year", Text("1/1/99"), VT_DATE, DISP_E_TYPEMISMATCH, kUntouched},
    {"number text to DATE", Text("1.5"), VT_DATE, DISP_E_TYPEMISMATCH, kUntouched},
};

// An error code passes only to and from I4 here, with its bits unchanged. Bytes and text convert
// into each other, but arrays do not change their element kind or turn into single numbers. A
// known kind without a conversion gives a type mismatch; a kind that the variant does not support
// at all gives DISP_E_BADVARTYPE, whatever the source holds.
const std::vector<ChangeCase> kErrorsAndArrays = {
    {"ERROR to I4 keeps the code", KvVariant::FromError(E_FAIL), VT_I4, S_OK, I4(E_FAIL)},
    {"I4 to ERROR", I4(E_FAIL), VT_ERROR, S_OK, KvVariant::FromError(E_FAIL)},
    {"ERROR to BSTR", KvVariant::FromError(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, kUntouched},
    {"ERROR to R8", KvVariant::FromError(E_FAIL), VT_R8, DISP_E_TYPEMISMATCH, kUntouched},
    {"BSTR to ERROR", Text("1"), VT_ERROR, DISP_E_TYPEMISMATCH, kUntouched},
    {"UI1 array to BSTR", Bytes({'a', 'b'}), VT_BSTR, S_OK, Text("ab")},
    {"BSTR to UI1 array", Text("ab"), VT_ARRAY | VT_UI1, S_OK, Bytes({'a', 'b'})},
    {"UI1 array to I2 array", Bytes({1}), VT_ARRAY | VT_I2, DISP_E_TYPEMISMATCH, kUntouched},
    {"I2 array to BSTR", KvVariant(std::vector<std::int16_t>{1}), VT_BSTR, DISP_E_TYPEMISMATCH,
     kUntouched},
    {"UI1 array to I4", Bytes({1}), VT_I4, DISP_E_TYPEMISMATCH, kUntouched},
    {"I4 to UI1 array", I4(1), VT_ARRAY | VT_UI1, DISP_E_TYPEMISMATCH, kUntouched},
    {"BSTR to I2 array", Text("1"), VT_ARRAY | VT_I2, DISP_E_TYPEMISMATCH, kUntouched},
    {"VT_NULL is not a kind", I4(1), 1, DISP_E_BADVARTYPE, kUntouched},
    {"array of R8 is not a kind", I4(1), VT_ARRAY | VT_R8, DISP_E_BADVARTYPE, kUntouched},
    {"array of BSTR is not a kind", Text("x"), VT_ARRAY | VT_BSTR, DISP_E_BADVARTYPE, kUntouched},
};

class ChangeTypeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTypeTest, GivesResultAndValue) {
    const ChangeCase& c = GetParam();
    // Starts as the marker, so a failing conversion that cleared or half wrote its destination
    // shows up in the second check.
    KvVariant dest = kUntouched;
    EXPECT_EQ(KvVariantChangeType(dest, c.src, c.vt), c.hr);
    // The kind is printed as well, since two values may look alike and differ only in that.
    EXPECT_EQ(dest, c.want) << "type " << dest.Type();
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "R8 1.5" becomes
// "R8_1_5".
std::string CaseName(const ::testing::TestParamInfo<ChangeCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        const char c = *p;
        // Compares ranges directly and not with isalnum, whose answer depends on the locale.
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += keep ? c : '_';
    }
    return name;
}

// The prefix of each instantiation keeps the tables apart, so the same case name may occur in two
// of them.
INSTANTIATE_TEST_SUITE_P(Rounding, ChangeTypeTest, ::testing::ValuesIn(kRounding), CaseName);
INSTANTIATE_TEST_SUITE_P(Ranges, ChangeTypeTest, ::testing::ValuesIn(kRanges), CaseName);
INSTANTIATE_TEST_SUITE_P(TextToNumber, ChangeTypeTest, ::testing::ValuesIn(kTextToNumber),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Bool, ChangeTypeTest, ::testing::ValuesIn(kBool), CaseName);
INSTANTIATE_TEST_SUITE_P(NumberToText, ChangeTypeTest, ::testing::ValuesIn(kNumberToText),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Dates, ChangeTypeTest, ::testing::ValuesIn(kDates), CaseName);
INSTANTIATE_TEST_SUITE_P(ErrorsAndArrays, ChangeTypeTest, ::testing::ValuesIn(kErrorsAndArrays),
                         CaseName);

TEST(KvVariantTest, ByteArrayRoundTripsThroughCopyMoveAndText) {
    // Contains a zero and values above 127, which would be lost if the text ended at a NUL or were
    // re-encoded as UTF-8.
    const std::vector<std::uint8_t> bytes{0, 1, 127, 128, 255, 'A'};
    const KvVariant original(bytes);
    ASSERT_EQ(original.Type(), VT_ARRAY | VT_UI1);
    EXPECT_TRUE(original.IsArray());

    KvVariant copy = original;
    EXPECT_EQ(copy.Array<std::uint8_t>(), bytes);
    // Only the moved-to value is checked; the copy is not read again.
    KvVariant moved = std::move(copy);
    EXPECT_EQ(moved, original);

    KvVariant text;
    ASSERT_EQ(KvVariantChangeType(text, moved, VT_BSTR), S_OK);
    // Six bytes must give a text of length six, even though the first one is zero.
    EXPECT_EQ(text.Bstr().size(), bytes.size());
    KvVariant back;
    ASSERT_EQ(KvVariantChangeType(back, text, VT_ARRAY | VT_UI1), S_OK);
    EXPECT_EQ(back.Array<std::uint8_t>(), bytes);

    // Writes to the far end of the chain of copies and then looks at the original, which shared
    // storage would have changed too.
    back.Array<std::uint8_t>()[0] = 9;
    EXPECT_EQ(original.Array<std::uint8_t>()[0], 0) << "a copy must not share its elements";
}

template <class T>
class ArrayKindTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                                      std::int32_t, std::uint32_t, float>;
// Runs the case below once for each element type in the list.
TYPED_TEST_SUITE(ArrayKindTest, ElementTypes);

TYPED_TEST(ArrayKindTest, HoldsItsKindAndCopiesToTheSameKind) {
    // Small whole numbers, which the integer types and float all hold exactly, so one set of
    // elements serves them all.
    const std::vector<TypeParam> elements{TypeParam(1), TypeParam(2), TypeParam(3)};
    const KvVariant v(elements);
    EXPECT_EQ(v.Type(), VT_ARRAY | KvVariant::ElementKind<TypeParam>());
    KvVariant dest;
    // Converting to the kind a value already has must succeed and act as a copy.
    ASSERT_EQ(KvVariantChangeType(dest, v, v.Type()), S_OK);
    EXPECT_EQ(dest.template Array<TypeParam>(), elements);
}

// These are the VARTYPE numbers of the platform's automation types, so renumbering them would
// change the meaning of a stored or exchanged kind.
TEST(KvVariantTest, ElementKindsKeepTheirNumbers) {
    EXPECT_EQ(KvVariant::ElementKind<std::int8_t>(), 16);
    EXPECT_EQ(KvVariant::ElementKind<std::uint8_t>(), 17);
    EXPECT_EQ(KvVariant::ElementKind<std::int16_t>(), 2);
    EXPECT_EQ(KvVariant::ElementKind<std::uint16_t>(), 18);
    EXPECT_EQ(KvVariant::ElementKind<std::int32_t>(), 3);
    EXPECT_EQ(KvVariant::ElementKind<std::uint32_t>(), 19);
    EXPECT_EQ(KvVariant::ElementKind<float>(), 4);
}

// Access is by exact kind, without any conversion, even where two kinds share their storage: BOOL
// with I2, DATE with R8.
TEST(KvVariantTest, ReadingAnotherKindThrowsTypeMismatch) {
    const KvVariant flag = KvVariant::FromBool(true);
    EXPECT_EQ(flag.Bool(), VARIANT_TRUE);
    // Written out by hand because EXPECT_THROW checks only the type of the exception, and here the
    // code it carries matters too.
    try {
        (void)flag.I2();  // same storage as BOOL, still another kind
        FAIL() << "I2() of a BOOL did not throw";
    } catch (const KvComError& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    EXPECT_THROW((void)KvVariant::FromDate(1.0).R8(), KvComError);
    // Arrays are just as strict: signed and unsigned bytes are different kinds.
    EXPECT_THROW((void)KvVariant(std::vector<std::uint8_t>{1}).Array<std::int8_t>(), KvComError);
    EXPECT_THROW((void)KvVariant().Bstr(), KvComError);
}

TEST(KvVariantTest, ConvertsInPlaceAndKeepsTheValueWhenThatFails) {
    KvVariant v("12");
    // Source and destination are the same object, so the conversion has to finish reading the text
    // before it overwrites it.
    ASSERT_EQ(KvVariantChangeType(v, v, VT_I4), S_OK);
    EXPECT_EQ(v, KvVariant(12));

    KvVariant word("twelve");
    // The failed conversion must leave the text as it was, though it is the destination as well.
    EXPECT_EQ(KvVariantChangeType(word, word, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(word, KvVariant("twelve"));
}

TEST(KvVariantTest, NullTextIsEmptyText) {
    // The cast picks the text constructor; a bare nullptr would not state which type is meant.
    EXPECT_EQ(KvVariant(static_cast<const char*>(nullptr)).Bstr(), "");
}

// A calendar time and the OLE date that must match it in both directions.
struct DateCase {
    const char* name;
    DateTime time;
    double date;
};

// Before the epoch the fraction still counts forward from midnight: -1.25 is day -1 plus a quarter
// of a day, six in the morning, and not a time on the day before. 1900 was no leap year, so 1
// March is 2 + 31 + 28 = 61.
TEST(OleDateTest, CalendarAndOleDateConvertBothWays) {
    const std::vector<DateCase> cases = {
        {"epoch", {1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {"day before epoch, morning", {1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {"1 January 1900", {1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {"1 March 1900", {1900, 3, 1, 0, 0, 0, 0}, 61.0},
        {"leap day with milliseconds",
         {2000, 2, 29, 13, 14, 15, 250},
         36585.0 + (13 * 3600 + 14 * 60 + 15.25) / 86400.0},
        {"noon", {2020, 12, 31, 12, 0, 0, 0}, 44196.5},
        {"first day", {100, 1, 1, 0, 0, 0, 0}, -657434.0},
        {"last day", {9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A value far outside the valid range, so a call that reported success without writing
        // would fail the comparison.
        DATE date = -1e9;
        ASSERT_TRUE(kv::platform::DateTimeToOleDate(c.time, date));
        // Allows a few units in the last place, as the time of day is a fraction that a double
        // cannot always hold exactly.
        EXPECT_DOUBLE_EQ(date, c.date);
        DateTime back;
        // Starts from the table's date and not from the one just computed, so an error in one
        // direction cannot hide an error in the other.
        ASSERT_TRUE(kv::platform::OleDateToDateTime(c.date, back));
        EXPECT_EQ(back, c.time);
    }
}

// Fields are checked and not carried over, so hour 24 does not become the next day. 29 February
// 1900 fails by the rule for century years. The two dates at the end lie one day beyond the last
// and one day before the first that is allowed, and NaN is refused too.
TEST(OleDateTest, RefusesInvalidFieldsAndDatesOutOfRange) {
    const std::vector<std::pair<const char*, DateTime>> invalid = {
        {"month 13", {2020, 13, 1, 0, 0, 0, 0}}, {"29 February 1900", {1900, 2, 29, 0, 0, 0, 0}},
        {"hour 24", {2020, 1, 1, 24, 0, 0, 0}},  {"second 60", {2020, 1, 1, 0, 0, 60, 0}},
        {"year 99", {99, 12, 31, 0, 0, 0, 0}},   {"year 10000", {10000, 1, 1, 0, 0, 0, 0}},
        {"day 0", {2020, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, time] : invalid) {
        SCOPED_TRACE(name);
        DATE date = 0.0;
        EXPECT_FALSE(kv::platform::DateTimeToOleDate(time, date));
    }
    DateTime time;
    EXPECT_FALSE(kv::platform::OleDateToDateTime(2958466.0, time));
    EXPECT_FALSE(kv::platform::OleDateToDateTime(-657435.0, time));
    EXPECT_FALSE(kv::platform::OleDateToDateTime(std::numeric_limits<double>::quiet_NaN(), time));
}

TEST(OleDateTest, TimeThatRoundsToMidnightMovesToTheNextDay) {
    DateTime time;
    // 1e-12 of a day is about 86 nanoseconds, which rounds to a full day at millisecond precision.
    // The carry has to reach the date, giving 31 December at 00:00 and not an hour of 24 on the
    // 30th.
    ASSERT_TRUE(kv::platform::OleDateToDateTime(1.0 - 1e-12, time));
    EXPECT_EQ(time, (DateTime{1899, 12, 31, 0, 0, 0, 0}));
}

}  // namespace
