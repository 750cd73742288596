/*
 * Checks reading and writing bound program variables as variants, with the parameter's type code
 * choosing the conversion. A fixture owns the variables and a table pointing at them; reads
 * compare the variant produced, writes inspect the variable afterwards. Names match in any case,
 * and a number after an array's name picks one byte of it. S_FALSE means the name led to no bound
 * variable, while S_OK can also come with an empty variant or an untouched variable when the type
 * or value has no conversion.
 */
#include "tables/ParamVariant.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kv/platform/KvVariant.h"
#include "tables/ParamAddressTable.h"

namespace kv::hartio::test {
namespace param_variant_test {

// The codes pick the conversion under test. LinearCor0 and FaultCode1 end in digits that belong to
// the name, and Unbound is left without an address on purpose.
const std::vector<ParamAddressEntry> kEntries = {
    {"Mode", 9},          {"Index", 2},   {"Address", 10},  {"TSerial", 3},
    {"DeviceID", 11},     {"Cycles", 13}, {"Sig", 4},       {"Date", 103},
    {"InstrStatus", 116}, {"Tag", 208},   {"Message", 232}, {"LinearCor0", 158},
    {"FaultCode1", 9},    {"Unbound", 1}, {"Data22", 122},  {"Blank", 200},
};

DATE OleDate(int year, int month, int day) {
    DATE date = 0;
    // A non-fatal check is needed, since the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(kv::platform::DateTimeToOleDate({year, month, day}, date));
    return date;
}

// Variables of every kind, bound in a table of their own.
struct BoundVariables {
    // Several names share a variable so that the same bytes are seen through different type codes:
    // Index and Address are signed and unsigned views of one 16-bit value, and Blank is
    // zero-length text over the buffer of Tag. The member initialisers have run before this body,
    // so the addresses and start values are ready.
    BoundVariables() : table(kEntries) {
        Bind("Mode", &mode);
        Bind("Index", &index);
        Bind("Address", &index);
        Bind("TSerial", &int32);
        Bind("DeviceID", &int32);
        Bind("Cycles", &int32);
        Bind("Sig", &real);
        Bind("Date", date.data());
        Bind("InstrStatus", status.data());
        Bind("Tag", tag.data());
        Bind("Message", message.data());
        Bind("LinearCor0", array.data());
        Bind("FaultCode1", &mode);
        Bind("Data22", status.data());
        Bind("Blank", tag.data());
        for (std::size_t i = 0; i < status.size(); ++i) {
            // Each byte shows its own index: element 3 holds A3 hex and element 15 holds AF.
            status[i] = static_cast<std::uint8_t>(0xA0 + i);
        }
    }
    // The table holds raw addresses of this object's members, so a copy's table would still point
    // into the original.
    BoundVariables(const BoundVariables&) = delete;
    BoundVariables& operator=(const BoundVariables&) = delete;

    void Bind(std::string_view name, void* address) {
        // No size is given, so Bind has none to compare with the type's; the variable must fit the
        // code by itself.
        EXPECT_EQ(table.Bind(name, address, std::nullopt), ParamAddressTable::BindResult::Bound);
    }

    ParamAddressTable table;
    std::uint8_t mode = 7;
    std::int16_t index = -3;
    std::int32_t int32 = -70000;
    float real = 2.5F;
    // Day, month and years since 1900: 123 is 2023.
    std::array<std::uint8_t, 3> date = {31, 12, 123};
    std::array<std::uint8_t, 16> status{};
    // Held as Latin-1, so E9 is one character here and becomes the two UTF-8 bytes C3 A9 when
    // read.
    std::array<char, 9> tag = {'T', 'A', 'G', '\xE9', 0};
    std::array<char, 33> message{};
    std::array<std::int16_t, 8> array{};
};

struct ReadCase {
    const char* name;
    std::string param;
    HRESULT result;
    KvVariant expected;
};

TEST(ParamVariant, ReadsByTypeCode) {
    BoundVariables v;
    // The whole name is tried before trailing digits count as an element, which is how FaultCode1
    // is found. Elements run from 1 to 15 for the 16 status bytes; the bare name stands for the
    // first byte, so InstrStatus0 is refused. Unsigned 16-bit and 24-bit codes still give signed
    // variants, and the unsigned 32-bit code succeeds with an empty one.
    const std::vector<ReadCase> cases = {
        {"Byte", "Mode", S_OK, KvVariant(std::uint8_t{7})},
        {"AnyCase", "mODE", S_OK, KvVariant(std::uint8_t{7})},
        {"Int16", "Index", S_OK, KvVariant(std::int16_t{-3})},
        {"UnsignedInt16", "Address", S_OK, KvVariant(std::int16_t{-3})},
        {"Int24", "TSerial", S_OK, KvVariant(std::int32_t{-70000})},
        {"UnsignedInt24", "DeviceID", S_OK, KvVariant(std::int32_t{-70000})},
        {"UnsignedInt32HasNoVariant", "Cycles", S_OK, KvVariant()},
        {"Float", "Sig", S_OK, KvVariant(2.5F)},
        {"HartDate", "Date", S_OK, KvVariant::FromDate(OleDate(2023, 12, 31))},
        {"FirstStatusByte", "instrstatus", S_OK, KvVariant(std::uint8_t{0xA0})},
        {"FourthStatusByte", "InstrStatus3", S_OK, KvVariant(std::uint8_t{0xA3})},
        {"LastStatusByte", "InstrStatus15", S_OK, KvVariant(std::uint8_t{0xAF})},
        {"StatusByteBeyondTheArray", "InstrStatus16", S_FALSE, KvVariant()},
        {"ElementZeroIsNoElement", "InstrStatus0", S_FALSE, KvVariant()},
        {"ElementOfAScalar", "Mode2", S_FALSE, KvVariant()},
        {"NameWithDigitsFoundWhole", "FaultCode1", S_OK, KvVariant(std::uint8_t{7})},
        {"Text", "Tag", S_OK, KvVariant(std::string("TAG\xC3\xA9"))},
        {"EmptyText", "Blank", S_OK, KvVariant(std::string())},
        {"ArrayHasNoVariant", "LinearCor0", S_OK, KvVariant()},
        {"UnknownName", "Nope", S_FALSE, KvVariant()},
        {"UnboundName", "Unbound", S_FALSE, KvVariant()},
        {"DigitsOnly", "12", S_FALSE, KvVariant()},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value that no case expects, so the empty results prove that the read
        // clears the output, also when it returns S_FALSE.
        KvVariant value(std::int32_t{12345});
        EXPECT_EQ(ReadParamAsVariant(&v.table, c.param, value), c.result);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ParamVariant, InvalidDateReadsEmpty) {
    BoundVariables v;
    // Day 0 and month 13 form no date. The name did resolve, so the result is S_OK and only the
    // value is empty.
    v.date = {0, 13, 100};
    KvVariant value;
    EXPECT_EQ(ReadParamAsVariant(&v.table, "Date", value), S_OK);
    EXPECT_EQ(value.Type(), VT_EMPTY);
}

TEST(ParamVariant, HartYearsBefore1980WrapIntoTheDosRange) {
    BoundVariables v;
    // A DOS year is seven bits counted from 1980: 70 - 80 is -10, which wraps to 118, and 1980 +
    // 118 is 2098.
    v.date = {1, 1, 70};  // 1970 reads as 2098, as the older applications saw it
    KvVariant value;
    ASSERT_EQ(ReadParamAsVariant(&v.table, "Date", value), S_OK);
    EXPECT_EQ(value, KvVariant::FromDate(OleDate(2098, 1, 1)));
}

TEST(ParamVariant, NoTableResolvesNothing) {
    KvVariant value(std::int32_t{1});
    EXPECT_EQ(ReadParamAsVariant(nullptr, "Mode", value), S_FALSE);
    EXPECT_EQ(value.Type(), VT_EMPTY);
    EXPECT_EQ(WriteParamFromVariant(nullptr, "Mode", KvVariant(std::uint8_t{1})), S_FALSE);
}

struct WriteCase {
    const char* name;
    std::string param;
    KvVariant value;
    HRESULT result;
    // Runs after the write, also for refused ones, where it compares with the fixture's start
    // values.
    std::function<void(const BoundVariables&)> check;
};

TEST(ParamVariant, WritesByTypeCode) {
    // Integers are cut to the target's width, so 1FF hex stores FF, or sign-extended, so an 8-bit
    // -1 stays -1. A double is not narrowed to a float and text is not parsed as a number; both
    // give a type mismatch and leave the variable alone. A date before 1980, an empty variant and
    // a code without a conversion return S_OK but write nothing.
    const std::vector<WriteCase> cases = {
        {"Byte", "Mode", KvVariant(std::uint8_t{9}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.mode, 9); }},
        {"ByteFromWiderInteger", "Mode", KvVariant(std::int32_t{0x1FF}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.mode, 0xFF); }},
        {"Int16", "index", KvVariant(std::int16_t{-9}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.index, -9); }},
        {"Int24", "TSerial", KvVariant(std::int32_t{-5}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.int32, -5); }},
        {"NarrowIntegerExtended", "TSerial", KvVariant(std::int8_t{-1}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.int32, -1); }},
        {"Float", "Sig", KvVariant(1.5F), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.real, 1.5F); }},
        {"DoubleIsNotAFloat", "Sig", KvVariant(1.5), DISP_E_TYPEMISMATCH,
         [](const BoundVariables& t) { EXPECT_EQ(t.real, 2.5F); }},
        {"TextIsNotAByte", "Mode", KvVariant("1"), DISP_E_TYPEMISMATCH,
         [](const BoundVariables& t) { EXPECT_EQ(t.mode, 7); }},
        {"Date", "Date", KvVariant::FromDate(OleDate(2024, 2, 29)), S_OK,
         [](const BoundVariables& t) {
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(t.date, (std::array<std::uint8_t, 3>{29, 2, 124}));
         }},
        {"DateBeforeTheDosRange", "Date", KvVariant::FromDate(OleDate(1979, 1, 1)), S_OK,
         [](const BoundVariables& t) {
             EXPECT_EQ(t.date, (std::array<std::uint8_t, 3>{31, 12, 123}));
         }},
        {"StatusElement", "InstrStatus4", KvVariant(std::uint8_t{0x11}), S_OK,
         [](const BoundVariables& t) {
             EXPECT_EQ(t.status[4], 0x11);
             // The neighbour keeps its start value, so an element write touches one byte.
             EXPECT_EQ(t.status[5], 0xA5);
         }},
        {"StatusBeyondTheArray", "InstrStatus16", KvVariant(std::uint8_t{1}), S_FALSE,
         [](const BoundVariables&) {}},
        {"TextCutToItsLength", "Tag", KvVariant("ABCDEFGHIJKL"), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(std::string(t.tag.data()), "ABCDEFGH"); }},
        {"TextToLatin1", "Message", KvVariant("caf\xC3\xA9"), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(std::string(t.message.data()), "caf\xE9"); }},
        {"EmptyWritesNothing", "Mode", KvVariant(), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.mode, 7); }},
        {"CodeWithoutVariant", "Data22", KvVariant(std::uint8_t{1}), S_OK,
         [](const BoundVariables& t) { EXPECT_EQ(t.status[0], 0xA0); }},
        {"UnboundName", "Unbound", KvVariant(std::uint8_t{1}), S_FALSE,
         [](const BoundVariables&) {}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so one case's write cannot alter the start values another relies on.
        BoundVariables v;
        EXPECT_EQ(WriteParamFromVariant(&v.table, c.param, c.value), c.result);
        c.check(v);
    }
}

TEST(ParamVariant, SizedBindingBoundsTheText) {
    ParamAddressTable table(kEntries);
    std::array<char, 9> tag{};
    // Nine bytes are exactly what code 208 needs: eight characters and the end. The ten digits
    // written below are therefore cut to eight, leaving the ninth byte as the terminator.
    ASSERT_EQ(table.Bind("Tag", tag.data(), tag.size()), ParamAddressTable::BindResult::Bound);
    EXPECT_EQ(WriteParamFromVariant(&table, "Tag", KvVariant("0123456789")), S_OK);
    EXPECT_EQ(std::string(tag.data()), "01234567");
    EXPECT_EQ(tag[8], '\0');
}

}  // namespace param_variant_test
}  // namespace kv::hartio::test
