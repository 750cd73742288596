/*
 * Checks an array of bytes whose bits are shared out among named fields held in the same map.
 * Storing bytes into the array cuts them up into the fields, and reading the array gathers the
 * fields' current values back into bytes. Fields are numbered from the array's start bit, lowest
 * bit of the first byte first, and both directions refuse a field that leaves the bytes. The
 * fixture builds map, fields and array and links them before a test begins.
 */
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartBitVariable.h"

namespace {

using kv::hartcmds::test::LibraryLog;

struct Field {
    const char* name;
    // Counted on the same scale as the start bit: with a start bit of 8, number 8 is the lowest
    // bit of the first byte.
    unsigned bitNumber;
    unsigned bits;
    std::int32_t type = H_UCHAR;
    bool littleEndian = false;
};

// A bit array of count bytes from startBit over the fields, resolved in a map.
class BitArray {
public:
    BitArray(std::int32_t startBit, std::int32_t count, const std::vector<Field>& fields) {
        auto a = std::make_unique<CKvBitArrayVariable>("Status", H_UCHAR, count);
        a->SetStartBitNum(startBit);
        for (const auto& f : fields) {
            auto bit = std::make_unique<CKvHartBitVariable>(f.name, f.type, 1);
            bit->SetNumberOfBits(f.bits);
            bit->SetBitNumber(f.bitNumber);
            bit->SetLittleEndian(f.littleEndian);
            map.AddVariable(std::move(bit), true);
            a->GetVariableNameVec().push_back(f.name);
        }
        array = a.get();
        map.AddVariable(std::move(a), true);
        // Looks up the listed names in the map, so it has to come after the fields and the array
        // have been added.
        array->GetVariables();
    }
    ~BitArray() { map.ClearMap(); }

    std::string Text(const char* name) {
        return map.FindVariableByName(name, true)->AsString(nullptr);
    }

    LibraryLog log;
    CHartVariableMap map;
    CKvBitArrayVariable* array = nullptr;
};

TEST(CKvBitArrayVariableTest, StoringTheBytesFillsTheFieldsAndGatheringGivesThemBack) {
    // 5 is 101 in binary: bit 8 is 1, and bits 9 to 11 hold 010, which is 2. Bits 16 to 23 are the
    // whole second byte, 160.
    BitArray b(8, 2, {{"One", 8, 1}, {"Three", 9, 3}, {"Byte", 16, 8}});
    CKvHartVariable bytes("Bytes", H_UCHAR, 2);
    bytes.Update("5 160");  // 0x05 0xA0
    b.array->SetValue(&bytes);
    EXPECT_EQ(b.Text("One"), "1");
    EXPECT_EQ(b.Text("Three"), "2");
    EXPECT_EQ(b.Text("Byte"), "160");

    CKvHartVariable gathered("G", H_UCHAR, 2);
    b.array->GetValue(&gathered);
    // The bytes go into the target's storage; its initialized mark is the target's own.
    EXPECT_EQ(gathered.GetVarValue()->AsString(nullptr), "5 160");
}

TEST(CKvBitArrayVariableTest, GatheringTakesTheFieldsValues) {
    struct Case {
        const char* name;
        std::vector<Field> fields;
        std::vector<const char*> values;  // one a field; null: not initialized
        const char* bytes;
    };
    // Bits 0 and 7 give 1 + 128 = 129. The value 15 in four bits from bit 6 puts 64 + 128 = 192
    // into the first byte and 1 + 2 = 3 into the second. 4660 is 0x1234, so its bytes are 18 and
    // 52, swapped when little-endian.
    const Case cases[] = {
        {"single bits", {{"A", 0, 1}, {"B", 7, 1}}, {"1", "1"}, "129 0"},
        {"any non-zero value sets a bit", {{"A", 3, 1}}, {"2"}, "8 0"},
        {"a field across bytes", {{"F", 6, 4}}, {"15"}, "192 3"},
        {"a whole byte", {{"F", 8, 8}}, {"171"}, "0 171"},
        {"two bytes big-endian", {{"W", 0, 16, H_UINT}}, {"4660"}, "18 52"},
        {"two bytes little-endian", {{"W", 0, 16, H_UINT, true}}, {"4660"}, "52 18"},
        {"fields not set stay", {{"A", 0, 1}, {"B", 1, 1}}, {"1", nullptr}, "1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitArray b(0, 2, c.fields);
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            auto* field = b.map.FindVariableByName(c.fields[i].name, true);
            // Marked unset first, so that a null in the row really leaves the field without a
            // value and gathering passes it over.
            field->SetInitialized(false);
            if (c.values[i] != nullptr) {
                field->Update(c.values[i]);
            }
        }
        CKvHartVariable gathered("G", H_UCHAR, 2);
        b.array->GetValue(&gathered);
        EXPECT_EQ(gathered.GetVarValue()->AsString(nullptr), c.bytes);
        // Gathering also updates the array's own bytes, so its text agrees with what the target
        // received.
        EXPECT_EQ(b.array->AsString(nullptr), c.bytes);
    }
}

TEST(CKvBitArrayVariableTest, DistributionReplacesTheWholeFieldValue) {
    BitArray b(0, 1, {{"F", 1, 3}});
    b.map.FindVariableByName("F", true)->Update("255");
    CKvHartVariable bytes("Bytes", H_UCHAR, 1);
    // 4 is 100 in binary, so the three bits from bit 1 read 010. The old 255 is replaced and not
    // merged with them.
    bytes.Update("4");  // bits 1 to 3 hold 2
    b.array->SetValue(&bytes);
    EXPECT_EQ(b.Text("F"), "2");
}

TEST(CKvBitArrayVariableTest, SetBitReachesTheMembersOfThatBit) {
    BitArray b(8, 1, {{"A", 9, 1}, {"B", 10, 1}});
    b.array->SetBit(9, 1);
    EXPECT_EQ(b.Text("A"), "1");
    EXPECT_FALSE(b.map.FindVariableByName("B", true)->IsInitialized());
    // SetBit counts from the start bit, but GetBit counts from the first byte: 9 - 8 = 1. One byte
    // from start bit 8 covers 8 to 15, hence the refusals of 7 and 16.
    EXPECT_EQ(b.array->GetBit(1), 1);
    EXPECT_THROW(b.array->SetBit(7, 1), CKvHartRspOvrException);  // below the start bit
    EXPECT_THROW(b.array->SetBit(16, 1), CKvHartRspOvrException);
}

TEST(CKvBitArrayVariableTest, FieldsOutsideTheBytesAreRefused) {
    struct Case {
        const char* name;
        Field field;
    };
    // Two bytes from bit 8 end at bit 23. The second field would reach bit 27, and the third bit
    // 24, one too far.
    const Case cases[] = {
        {"below the start bit", {"F", 4, 1}},
        {"past the end", {"F", 20, 8}},
        {"a long field past the end", {"F", 16, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitArray b(8, 2, {c.field});
        CKvHartVariable bytes("Bytes", H_UCHAR, 2);
        bytes.Update("1 2");
        EXPECT_THROW(b.array->SetValue(&bytes), CKvHartRspOvrException);
        // Gathering leaves unset fields out, so the field needs a value for its position to
        // matter.
        b.map.FindVariableByName("F", true)->Update("1");
        CKvHartVariable gathered("G", H_UCHAR, 2);
        EXPECT_THROW(b.array->GetValue(&gathered), CKvHartRspOvrException);
    }
}

TEST(CKvBitArrayVariableTest, BytesOfAnotherShapeAreRefused) {
    BitArray b(0, 2, {{"A", 0, 1}});
    CKvHartVariable tooMany("Bytes", H_UCHAR, 3);
    tooMany.Update("1 2 3");
    EXPECT_THROW(b.array->SetValue(&tooMany), CKvHartRspOvrException);
    // The count of two matches here, but the elements are two bytes wide, so the element type is
    // checked as well.
    CKvHartVariable words("Words", H_UINT, 2);
    words.Update("1 2");
    EXPECT_THROW(b.array->SetValue(&words), CKvHartRspOvrException);
    CKvHartVariable small("G", H_UCHAR, 1);
    // Bit 8 lies in the second byte, so the array now holds two bytes, more than the target has
    // room for.
    b.array->SetBit(8, 1);
    EXPECT_THROW(b.array->GetValue(&small), CKvHartRspOvrException);
}

TEST(CKvBitArrayVariableTest, SizesAndTextsAreThoseOfTheBytes) {
    BitArray b(0, 2, {{"A", 0, 1}});
    EXPECT_EQ(b.array->GetHartTypeSize(), 2);
    EXPECT_EQ(b.array->GetStructSize(), 2);
    EXPECT_EQ(b.array->GetLengthFrom(4), 2);
    EXPECT_EQ(b.array->GetMaxStructArraySize(), 1);
    EXPECT_EQ(b.array->GetHartTypeStr(), "uchar[2]");
    EXPECT_TRUE(b.array->IsValueOutOfRange("300"));
    EXPECT_FALSE(b.array->IsValueOutOfRange("3 4"));
    // Setting bit 0 touches the first byte alone, so the text shows one element although the size
    // is 2.
    b.array->SetBit(0, 1);
    EXPECT_EQ(b.array->AsString(nullptr), "1");
}

}  // namespace
