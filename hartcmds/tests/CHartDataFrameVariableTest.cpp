/*
 * Checks how CHartDataFrameVariable turns variables into request bytes and reads them back from a
 * response. Request tests add variables in order, finalise the frame through Request and compare
 * the bytes. Response tests wrap their bytes with Reply, read from response index 2 onward and
 * look at the value, the index or the exception. StructFixture keeps a struct and its two members
 * in one map, and the bit map tests pack values narrower than a byte.
 */
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "ReplyArray.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartBitVariable.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/platform/KvVariant.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kv::hartcmds::test::LibraryLog;
using kv::hartcmds::test::Reply;

Bytes Request(CHartDataFrameVariable& frame) {
    // Finalising comes first, because bits still held in an open byte only reach the array then.
    frame.CreateSafeReqDataArray();
    const auto& all = frame.GetRqstVariant().Array<std::uint8_t>();
    return Bytes(all.begin() + 1, all.end());  // without the count byte
}

// A null value skips the update, so a read test can tell a stored response from a preset value.
std::unique_ptr<CKvHartVariable> Variable(const char* name, std::int32_t type, std::int32_t count,
                                          const char* value) {
    auto v = std::make_unique<CKvHartVariable>(name, type, count);
    if (value != nullptr) {
        v->Update(value);
    }
    return v;
}

std::unique_ptr<CKvHartBitVariable> Bits(const char* name, unsigned bits, const char* value) {
    auto v = std::make_unique<CKvHartBitVariable>(name, H_UCHAR, 1);
    v->SetNumberOfBits(bits);
    v->Update(value);
    return v;
}

// Each case runs in both byte orders and both directions: the value is sent and compared, then the
// expected bytes are read into a fresh variable. The reply must be consumed to its end.
TEST(CHartDataFrameVariableTest, VariablesTravelByTheirType) {
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t count;
        const char* value;
        Bytes bigEndian;
        Bytes littleEndian;              // empty: the same bytes
        const char* readBack = nullptr;  // null: the value sent
    };
    // 4660 is 0x1234, so it goes as 12 34 or, little-endian, 34 12. With 258 and 772 the bytes
    // swap inside each value, but the values keep their order. Packed text takes six bits a
    // character: A is 1, B is 2 and a space is 32, so 000001 000010 100000 100000 becomes 04 28
    // 20. Eight characters fill six bytes, and "ab" returns in upper case, padded with spaces.
    const Case cases[] = {
        {"char", H_CHAR, 1, "-2", {0xFE}, {}},
        {"uchar", H_UCHAR, 1, "200", {0xC8}, {}},
        {"int2", H_INT, 1, "-2", {0xFF, 0xFE}, {0xFE, 0xFF}},
        {"uint2", H_UINT, 1, "4660", {0x12, 0x34}, {0x34, 0x12}},
        {"int3 of -2", H_INT3, 1, "-2", {0xFF, 0xFF, 0xFE}, {0xFE, 0xFF, 0xFF}},
        {"uint3", H_UINT3, 1, "16777214", {0xFF, 0xFF, 0xFE}, {0xFE, 0xFF, 0xFF}},
        {"float", H_FLOAT, 1, "1.00", {0x3F, 0x80, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x3F}},
        {"int4", H_INT4, 1, "-2", {0xFF, 0xFF, 0xFF, 0xFE}, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"uint4", H_UINT4, 1, "305419896", {0x12, 0x34, 0x56, 0x78}, {0x78, 0x56, 0x34, 0x12}},
        {"three bytes", H_ARRAY + 8, 1, "1 2 3 4 5 6 7 8", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"two int2", H_INT, 2, "258 772", {0x01, 0x02, 0x03, 0x04}, {0x02, 0x01, 0x04, 0x03}},
        {"sixteen bytes",
         H_ARRAY + 16,
         16,
         "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 255",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255},
         {}},
        {"packed text", H_ASCII + 8, 1, "ab", {0x04, 0x28, 0x20, 0x82, 0x08, 0x20}, {}, "AB      "},
    };
    for (const auto& c : cases) {
        for (const bool little : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (little ? " little-endian" : " big-endian"));
            const Bytes& expected =
                little && !c.littleEndian.empty() ? c.littleEndian : c.bigEndian;
            auto sent = Variable("V", c.type, c.count, c.value);
            sent->SetLittleEndian(little);
            CHartDataFrameVariable request;
            request.AddVariable(sent.get(), 0);
            EXPECT_EQ(Request(request), expected);

            auto read = Variable("V", c.type, c.count, nullptr);
            read->SetLittleEndian(little);
            CHartDataFrameVariable reply(Reply(expected));
            reply.GetVariable(read.get(), 0);
            EXPECT_TRUE(read->IsInitialized());
            EXPECT_EQ(read->AsString(nullptr),
                      c.readBack != nullptr ? c.readBack : sent->AsString(nullptr));
            EXPECT_EQ(reply.GetRspIndex(), reply.GetRspLength());
        }
    }
}

// FF FF FE is 16777214 unsigned, but 16777214 - 16777216 = -2 signed, so H_INT3 has to carry its
// top bit into the wider number. 80 00 00 and 7F FF FF are the ends of the signed range.
TEST(CHartDataFrameVariableTest, ThreeBytesReadSignedOrNot) {
    struct Case {
        std::int32_t type;
        Bytes bytes;
        const char* text;
    };
    const Case cases[] = {
        {H_INT3, {0xFF, 0xFF, 0xFE}, "-2"},
        {H_UINT3, {0xFF, 0xFF, 0xFE}, "16777214"},
        {H_INT3, {0x80, 0x00, 0x00}, "-8388608"},
        {H_INT3, {0x7F, 0xFF, 0xFF}, "8388607"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKvHartVariable v("V", c.type, 1);
        CHartDataFrameVariable frame(Reply(c.bytes));
        frame.GetVariable(&v, 0);
        EXPECT_EQ(v.AsString(nullptr), c.text);
    }
}

TEST(CHartDataFrameVariableTest, UncompressedTextsTravelAsSingleBytes) {
    // The values present go: a fixed-count text fills its field, a variable-count one sends its
    // own length (a character of several UTF-8 bytes takes one, the rest is zero).
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t count;
        Bytes bytes;
    };
    // The accented letter goes out as the single byte E9. The fixed field is filled with zeros to
    // eight bytes, while the variable one sends five, the UTF-8 length, and so ends in one zero.
    const Case cases[] = {
        {"fixed count", H_ASCII, 8, {'C', 'a', 'f', 0xE9, 0, 0, 0, 0}},
        {"variable count", H_ASCII + 8, 1, {'C', 'a', 'f', 0xE9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariable sent("T", c.type, c.count);
        sent.SetNoAsciiCompression(true);
        sent.Update("Caf\xC3\xA9");  // UTF-8 é
        sent.AutoFillToEnd();
        CHartDataFrameVariable request;
        request.AddVariable(&sent, 0);
        EXPECT_EQ(Request(request), c.bytes);
    }

    CKvHartVariable read("T", H_ASCII + 8, 1);
    read.SetNoAsciiCompression(true);
    // The text ends at the first zero, so the x behind it is dropped, yet the whole field is
    // consumed: 2 + 8 = 10.
    CHartDataFrameVariable reply(Reply({'C', 'a', 'f', 0xE9, 0, 'x', 0, 0}));
    reply.GetVariable(&read, 0);
    EXPECT_EQ(read.AsString(nullptr), "Caf\xC3\xA9");
    EXPECT_EQ(reply.GetRspIndex(), 10);
}

// The message compares the index the value would reach with the reply length. A float at index 2
// needs 2 + 4 = 6, but two data bytes end at 4. Eight packed characters need 2 + 6 = 8 against 2 +
// 3 = 5. With no data at all the check names the current index, 2, and not 3.
TEST(CHartDataFrameVariableTest, ShortResponsesFailWith10004) {
    struct Case {
        const char* name;
        Bytes data;
        std::int32_t type;
        const char* message;
    };
    const Case cases[] = {
        // Nothing left to read fails even for a variable of no bytes.
        {"exhausted",
         {},
         H_UCHAR,
         "The response data packet does not contain enough data.\nExpected>2, Actual == 2"},
        {"inside a float",
         {0x3F, 0x80},
         H_FLOAT,
         "The response data packet does not contain enough data.\nExpected>6, Actual == 4"},
        {"inside a text",
         {0x04, 0x28, 0x20},
         H_ASCII + 8,
         "The response data packet does not contain enough data.\nExpected>8, Actual == 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        CKvHartVariable v("V", c.type, 1);
        CHartDataFrameVariable frame(Reply(c.data));
        try {
            frame.GetVariable(&v, 0);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10004);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
        EXPECT_TRUE(log.HasLine("ERROR: ", c.message));
        // A short value is not stored.
        EXPECT_FALSE(v.IsInitialized());
    }
}

// Remaining data is required even when there is no member to read, so a struct cannot pass
// silently at the end of a response.
TEST(CHartDataFrameVariableTest, AnExhaustedResponseFailsForAStructWithoutMembers) {
    LibraryLog log;
    CKvHartStructVariable empty("S", 1);
    CHartDataFrameVariable frame(Reply({}));
    EXPECT_THROW(frame.GetVariable(&empty, 0), CKvHartException);
}

// A byte array goes out complete or not at all. Five of sixteen values are present, so the call
// throws and the request length stays 0.
TEST(CHartDataFrameVariableTest, PartialByteArraysAreRefused) {
    LibraryLog log;
    CKvHartVariable bytes("Serial", H_ARRAY + 16, 16);
    bytes.Update("1 2 3 4 5");
    bytes.SetActualCount(5);
    CHartDataFrameVariable frame;
    try {
        frame.AddVariable(&bytes, 0);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10001);
        EXPECT_EQ(error.GetErrorMessage(),
                  "H_ARRAY Variable Serial contains the wrong number of values.\nExpected 16, "
                  "but contains 5");
    }
    EXPECT_EQ(frame.GetRqstLength(), 0);
}

// A variable of one value has only index 0. Indexes 1 and -1 throw with nothing changed: the
// request stays empty, the response index stays at 2 and the value stays 7.
TEST(CHartDataFrameVariableTest, ElementIndexesStayWithinTheVariable) {
    CKvHartVariable one("V", H_UINT, 1);
    one.Update("7");
    CHartDataFrameVariable frame(Reply({1, 2, 3, 4}));
    EXPECT_THROW(frame.ReallyAddVariable(&one, 1), CKvHartRspOvrException);
    EXPECT_THROW(frame.ReallyAddVariableLittleEndian(&one, 1), CKvHartRspOvrException);
    EXPECT_THROW(frame.ReallyGetVariable(&one, 1), CKvHartRspOvrException);
    EXPECT_THROW(frame.ReallyGetVariableLittleEndian(&one, -1), CKvHartRspOvrException);
    EXPECT_EQ(frame.GetRqstLength(), 0);
    EXPECT_EQ(frame.GetRspIndex(), 2);
    EXPECT_EQ(one.AsString(nullptr), "7");
}

// A struct S of A (uchar) and B (int2), resolved in a map.
class StructFixture : public ::testing::Test {
protected:
    // The struct names its members by text, so GetVariables runs once all three variables are in
    // the map. The struct pointer is taken before the move, which leaves s empty and hands
    // ownership to the map.
    void SetUp() override {
        map.AddVariable(Variable("A", H_UCHAR, 1, nullptr), true);
        map.AddVariable(Variable("B", H_INT, 1, nullptr), true);
        auto s = std::make_unique<CKvHartStructVariable>("S", 1);
        s->GetVariableNameVec() = {"A", "B"};
        s->SetMaxStructArraySize(4);
        structure = s.get();
        map.AddVariable(std::move(s), true);
        structure->GetVariables();
        a = map.FindVariableByName("A", true);
        b = map.FindVariableByName("B", true);
    }
    void TearDown() override { map.ClearMap(); }

    LibraryLog log;
    CHartVariableMap map;
    CKvHartStructVariable* structure = nullptr;
    CKvHartVariable* a = nullptr;
    CKvHartVariable* b = nullptr;
};

// Each member holds its values together, but the frame takes one element at a time: 1 and 258 as
// 01 01 02, then 2 and 772 as 02 03 04.
TEST_F(StructFixture, AStructSendsItsElementsMemberByMember) {
    a->Update("1 2");
    b->Update("258 772");
    CHartDataFrameVariable frame;
    frame.AddVariable(structure, 0);
    EXPECT_EQ(Request(frame), (Bytes{0x01, 0x01, 0x02, 0x02, 0x03, 0x04}));
}

// One element is three bytes, so six bytes hold two. That satisfies a minimum of 1 but not of 3. A
// minimum of 4 equals the maximum set in the fixture, which fixes the count, so the same six bytes
// fail again.
TEST_F(StructFixture, AVariableCountResponseStopsWhereTheResponseEnds) {
    struct Case {
        const char* name;
        std::int32_t minimum;
        Bytes data;
        bool fails;
        std::int32_t elements;
    };
    const Case cases[] = {
        {"two of up to four", 1, {1, 0, 10, 2, 0, 20}, false, 2},
        {"four of four", 1, {1, 0, 10, 2, 0, 20, 3, 0, 30, 4, 0, 40}, false, 4},
        {"fewer than the minimum", 3, {1, 0, 10, 2, 0, 20}, true, 0},
        {"a fixed count", 4, {1, 0, 10, 2, 0, 20}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one struct, so the minimum is set anew for each.
        structure->SetMinCountRsp(c.minimum);
        CHartDataFrameVariable frame(Reply(c.data));
        if (c.fails) {
            EXPECT_THROW(frame.GetVariable(structure, 0), CKvHartException);
            continue;
        }
        frame.GetVariable(structure, 0);
        EXPECT_EQ(a->ActualCount(), c.elements);
        EXPECT_EQ(b->ActualCount(), c.elements);
        EXPECT_EQ(a->AsStringAt(1, nullptr), "2");
        EXPECT_EQ(b->AsStringAt(1, nullptr), "20");
        EXPECT_TRUE(a->IsInitialized());
    }
}

// Byte order belongs to the member: only B is reversed, 4660 going out as 34 12, and A still comes
// first.
TEST_F(StructFixture, LittleEndianMembersKeepTheirOrderInsideAStruct) {
    b->SetLittleEndian(true);
    a->Update("9");
    b->Update("4660");
    structure->SetActualCount(1);
    CHartDataFrameVariable frame;
    frame.AddVariable(structure, 0);
    EXPECT_EQ(Request(frame), (Bytes{0x09, 0x34, 0x12}));
}

// 5 in three bits is 101 and takes the top of the byte, giving 1010 0000 or A0. The other five
// bits stay zero, since the H_CHAR starts on a byte of its own.
TEST(CHartDataFrameVariableTest, ABitMapTakesTheTopBitsOfItsByte) {
    auto mode = Bits("Mode", 3, "5");
    auto code = Variable("Code", H_CHAR, 1, "127");
    CHartDataFrameVariable request;
    request.AddVariable(mode.get(), 0);
    request.AddVariable(code.get(), 0);
    EXPECT_EQ(Request(request), (Bytes{0xA0, 0x7F}));

    auto modeRead = Bits("Mode", 3, "0");
    auto codeRead = Variable("Code", H_CHAR, 1, "0");
    CHartDataFrameVariable reply(Reply({0xA0, 0x7F}));
    reply.GetVariable(modeRead.get(), 0);
    reply.GetVariable(codeRead.get(), 0);
    EXPECT_EQ(modeRead->AsString(nullptr), "5");
    EXPECT_EQ(codeRead->AsString(nullptr), "127");
}

// Neighbouring bit maps share a byte: High and Low make eight bits together, so Next opens the
// second one. Reading splits B1 C0 at the same places.
TEST(CHartDataFrameVariableTest, BitMapsInAStructShareBytes) {
    LibraryLog log;
    CHartVariableMap map;
    map.AddVariable(Bits("High", 3, "5"), true);
    map.AddVariable(Bits("Low", 5, "17"), true);
    map.AddVariable(Bits("Next", 2, "3"), true);
    auto s = std::make_unique<CKvHartStructVariable>("Status", 1);
    s->GetVariableNameVec() = {"High", "Low", "Next"};
    s->SetMaxStructArraySize(1);
    auto* status = s.get();
    map.AddVariable(std::move(s), true);
    status->GetVariables();
    CHartDataFrameVariable request;
    request.AddVariable(status, 0);
    // 101 10001 | 11 000000: the open byte is taken in when the request is finalised.
    EXPECT_EQ(Request(request), (Bytes{0xB1, 0xC0}));
    // Finalising again does not take it in twice.
    EXPECT_EQ(Request(request), (Bytes{0xB1, 0xC0}));

    // Clears the sent values, so the checks below see what was read.
    for (const char* name : {"High", "Low", "Next"}) {
        map.FindVariableByName(name, true)->Update("0");
    }
    CHartDataFrameVariable reply(Reply({0xB1, 0xC0}));
    reply.GetVariable(status, 0);
    EXPECT_EQ(map.FindVariableByName("High", true)->AsString(nullptr), "5");
    EXPECT_EQ(map.FindVariableByName("Low", true)->AsString(nullptr), "17");
    EXPECT_EQ(map.FindVariableByName("Next", true)->AsString(nullptr), "3");
    map.ClearMap();
}

// One bit leaves seven open. That byte has to be finished as 80 before the other frame is copied
// in, or 77 would not follow it.
TEST(CHartDataFrameVariableTest, AnOpenBitMapByteIsClosedBeforeAppendedData) {
    auto flag = Bits("Flag", 1, "1");
    CHartDataFrameVariable part;
    part.AddChar(0x77);
    part.CreateSafeReqDataArray();
    CHartDataFrameVariable whole;
    whole.AddVariable(flag.get(), 0);
    whole.AddDataFrame(part);
    EXPECT_EQ(Request(whole), (Bytes{0x80, 0x77}));
}

// Twelve bits span two bytes and the reply has one. The read throws and the variable keeps its 0,
// so no partial value is stored.
TEST(CHartDataFrameVariableTest, ABitMapBeyondTheResponseFails) {
    LibraryLog log;
    auto wide = Bits("Wide", 12, "0");
    CHartDataFrameVariable frame(Reply({0xFF}));
    EXPECT_THROW(frame.GetVariable(wide.get(), 0), CKvHartException);
    EXPECT_EQ(wide->AsString(nullptr), "0");
}

}  // namespace
