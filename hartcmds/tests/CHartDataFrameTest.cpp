/*
 * Tests the data frame classes, which hold a request being assembled and a response being read.
 * Appenders add bytes to the request, and CreateSafeReqDataArray then turns them into an array
 * with the count byte in front, which the variant, the log text and AddDataFrame use. On the other
 * side, readers take values from the response and move one shared read position forward.
 * Multi-byte values travel high byte first, and text is packed at six bits a character. Going
 * beyond the buffer while writing throws, while a read past the response yields zeros.
 */
#include "kv/hartcmds/commands/CHartDataFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartDataFrameEx.h"
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"
#include "kv/hartcmds/commands/CHartDataFrameVariableDTM.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "ReplyArray.h"
#include "kv/platform/KvVariant.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kv::hartcmds::test::Reply;

// The finalised request array, count byte first.
Bytes Finalised(CHartDataFrameEx& frame) {
    // Must run before the variant is fetched, since appending alone does not produce the array.
    frame.CreateSafeReqDataArray();
    return frame.GetRqstVariant().Array<std::uint8_t>();
}

TEST(CHartDataFrameTest, AppendersWriteHighByteFirst) {
    const std::uint8_t three[] = {1, 2, 3};
    const std::uint16_t words[] = {0x1234, 0xABCD};
    struct Case {
        const char* name;
        std::function<void(CHartDataFrame&)> append;
        Bytes request;  // count byte first
    };
    // A three-byte integer keeps the low 24 bits, so -2 becomes FF FF FE. For the packed text,
    // "ab" is made upper case and filled with blanks to eight characters: the codes 01 02 20 20
    // give the bits 000001 000010 100000 100000, that is 04 28 20, and four more blanks give 82 08
    // 20. Counts of zero or below append nothing.
    const Case cases[] = {
        {"char", [](CHartDataFrame& f) { f.AddChar(0xAB); }, {0x01, 0xAB}},
        {"int2", [](CHartDataFrame& f) { f.AddInt2(0x1234); }, {0x02, 0x12, 0x34}},
        {"int3 of -2",
         [](CHartDataFrame& f) { f.AddInt3(static_cast<std::uint32_t>(-2)); },
         {0x03, 0xFF, 0xFF, 0xFE}},
        {"int4", [](CHartDataFrame& f) { f.AddInt4(0x01020304); }, {0x04, 1, 2, 3, 4}},
        {"float 1", [](CHartDataFrame& f) { f.AddFloat(1.0f); }, {0x04, 0x3F, 0x80, 0, 0}},
        {"float -2.5", [](CHartDataFrame& f) { f.AddFloat(-2.5f); }, {0x04, 0xC0, 0x20, 0, 0}},
        {"byte array", [&](CHartDataFrame& f) { f.AddArray(3, three); }, {0x03, 1, 2, 3}},
        {"no bytes", [&](CHartDataFrame& f) { f.AddArray(0, three); }, {0x00}},
        {"negative count", [&](CHartDataFrame& f) { f.AddArray(-4, three); }, {0x00}},
        {"16-bit array",
         [&](CHartDataFrame& f) { f.AddIntArray(2, words); },
         {0x04, 0x12, 0x34, 0xAB, 0xCD}},
        {"packed ab at 8",
         [](CHartDataFrame& f) { f.AddPackedAscii(8, "ab"); },
         {0x06, 0x04, 0x28, 0x20, 0x82, 0x08, 0x20}},
        {"in order",
         [](CHartDataFrame& f) {
             f.AddChar(9);
             f.AddInt2(0x0102);
         },
         {0x03, 9, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartDataFrameEx frame;
        c.append(frame);
        // The length counts the data alone and is valid before finalising. The two counts below
        // belong to the finished array, so they are read after it is made: one includes the count
        // byte and the other does not.
        EXPECT_EQ(frame.GetRqstLength(), static_cast<std::int32_t>(c.request.size()) - 1);
        EXPECT_EQ(Finalised(frame), c.request);
        EXPECT_EQ(frame.GetRqstCount(), static_cast<std::int32_t>(c.request.size()));
        EXPECT_EQ(frame.GetRqstDataCount(), static_cast<std::int32_t>(c.request.size()) - 1);
    }
}

TEST(CHartDataFrameTest, ReadersReadHighByteFirst) {
    CHartDataFrame frame;
    // The temporary vector is destroyed at the end of this statement, so the reads below rely on
    // SetRspData having copied the bytes. Reading starts at position 0 here, without skipping any
    // status bytes.
    frame.SetRspData(9, Bytes{0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0x80, 0x00, 0x00}.data());
    std::int32_t signed3 = 0;
    std::uint32_t unsigned3 = 0;
    frame.GetInt3(signed3);
    frame.GetUInt3(unsigned3);
    // The same bytes FF FF FE are read twice: with the sign extended from bit 23 they are -2,
    // without it 2^24 - 2 = 16777214.
    EXPECT_EQ(signed3, -2);
    EXPECT_EQ(unsigned3, 16777214u);
    frame.GetInt3(signed3);
    // 80 00 00 is the lowest value that 24 signed bits can hold, -2^23.
    EXPECT_EQ(signed3, -8388608);
    EXPECT_EQ(frame.GetRspIndex(), 9);

    // New data also sets the read position back from 9 to 0. The reads below use up the eleven
    // bytes exactly: 1 + 2 + 4 + 2 + 2.
    frame.SetRspData(11, Bytes{0xAB, 0x12, 0x34, 1, 2, 3, 4, 0xAB, 0xCD, 7, 8}.data());
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::uint32_t dword = 0;
    std::uint16_t words[1] = {};
    std::uint8_t pair[2] = {};
    frame.GetChar(byte);
    frame.GetInt2(word);
    frame.GetInt4(dword);
    frame.GetIntArray(1, words);
    frame.GetArray(2, pair);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(dword, 0x01020304u);
    EXPECT_EQ(words[0], 0xABCD);
    EXPECT_EQ(pair[0], 7);
    EXPECT_EQ(pair[1], 8);
}

TEST(CHartDataFrameTest, PackedAsciiRoundTrips) {
    struct Case {
        const char* text;
        std::int32_t characters;
        std::size_t bytes;
        const char* readBack;
    };
    // The size in bytes is characters * 6 / 8, rounded up: 8 characters need 6 bytes, and 5
    // characters have 30 bits and need 4. Shorter texts are filled with blanks and longer ones are
    // cut. The three-byte character in front of the "1" counts as one character, so a single '?'
    // replaces it.
    const Case cases[] = {
        {"ab", 8, 6, "AB      "},
        {"", 4, 3, "    "},
        {"TAG-01", 8, 6, "TAG-01  "},
        {"cut to four", 4, 3, "CUT "},
        {"A long message of thirty-two ch", 32, 24, "A LONG MESSAGE OF THIRTY-TWO CH "},
        // Characters outside Latin-1 travel as '?'; a-z only are made upper case.
        {"\xE2\x82\xAC"
         "1",
         4, 3, "?1  "},
        // Counts that are not multiples of four take the bytes their bits fill.
        {"abcde", 5, 4, "ABCDE"},
        // An over-long UTF-8 form is no character: 'A' written in two bytes travels as '?'.
        {"\xC1\x81"
         "b",
         4, 3, "?B  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHartDataFrameEx frame;
        frame.AddPackedAscii(c.characters, c.text);
        const Bytes request = Finalised(frame);
        // Has to stop the test on a mismatch, because the reader below takes this many bytes from
        // the array.
        ASSERT_EQ(request.size(), c.bytes + 1);
        CHartDataFrame reader;
        // The + 1 steps over the count byte, which is not part of the packed text.
        reader.SetRspData(static_cast<std::int32_t>(c.bytes), request.data() + 1);
        std::string text;
        reader.GetAscii(c.characters, text);
        EXPECT_EQ(text, c.readBack);
        EXPECT_EQ(reader.GetRspIndex(), static_cast<std::int32_t>(c.bytes));
    }
}

TEST(CHartDataFrameTest, UnpackingAddsTheHighBitsBelowBlank) {
    // 6-bit values 0x01 (A), 0x20 (blank), 0x3F (?) and 0x00 (@).
    const Bytes packed{0x06, 0x0F, 0xC0};
    CHartDataFrame frame;
    frame.SetRspData(3, packed.data());
    std::string text;
    frame.GetAscii(4, text);
    EXPECT_EQ(text, std::string("A ?@"));
}

// An empty request still has a finished form, a single count byte of 0, but its log text stays
// "None" before and after finalising.
TEST(CHartDataFrameTest, AnEmptyRequestIsTheCountByteAlone) {
    CHartDataFrameVariable frame;
    EXPECT_EQ(frame.RqstAsString(), "None");
    EXPECT_EQ(Finalised(frame), Bytes{0x00});
    EXPECT_EQ(frame.RqstAsString(), "None");
    EXPECT_EQ(frame.GetRqstDataCount(), 0);
}

TEST(CHartDataFrameTest, LogTextsListTheBytesFortyToALine) {
    struct Case {
        const char* name;
        std::size_t dataBytes;
        const char* text;
    };
    // The count byte is listed and counted too, so 39 data bytes fill a line of forty. With 41
    // data bytes the text says 42, the first byte is 0x29 (41), and the last two bytes move to a
    // second line.
    const Case cases[] = {
        {"three bytes", 3, "Count=4: 03 01 02 03\n"},
        {"a full line", 39,
         "Count=40: 27 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 "
         "19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27\n"},
        {"a second line", 41,
         "Count=42: 29 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 "
         "19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27\n28 29\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartDataFrameVariable frame;
        for (std::size_t i = 1; i <= c.dataBytes; ++i) {
            frame.AddChar(static_cast<std::uint8_t>(i));
        }
        frame.CreateSafeReqDataArray();
        EXPECT_EQ(frame.RqstAsString(), c.text);
    }
}

TEST(CHartDataFrameTest, AReplyStartsReadingAfterTheStatusBytes) {
    CHartDataFrameVariable frame(KvVariant(Bytes{0x03, 0x00, 0x40, 0x07}));
    // The length includes the two status bytes but not the count byte, unlike the count in a
    // request's log text.
    EXPECT_EQ(frame.GetRspLength(), 3);
    EXPECT_EQ(frame.GetRspIndex(), 2);
    EXPECT_EQ(Bytes(frame.GetRspData(), frame.GetRspData() + 3), (Bytes{0x00, 0x40, 0x07}));
    EXPECT_EQ(frame.RspAsString(), "Count=3: 00 40 07\n");
    std::uint8_t first = 0;
    frame.GetChar(first);
    EXPECT_EQ(first, 0x07);

    // An empty variant is accepted as a response of no bytes. Its log text ends after the blank,
    // without a line break.
    CHartDataFrameVariable empty{KvVariant()};
    EXPECT_EQ(empty.GetRspLength(), 0);
    EXPECT_EQ(empty.RspAsString(), "Count=0: ");
}

TEST(CHartDataFrameTest, RepliesBeyondTheBufferOrOfAnotherKindAreRefused) {
    struct Case {
        const char* name;
        KvVariant reply;
        bool refused;
        std::int32_t length;
    };
    // For a variant the length follows from the number of elements less one, not from the count
    // byte: 513 elements of 0x11 give 512, although 0x11 is only 17. Both a missing and a lone
    // count byte give a length of 0.
    const Case cases[] = {
        {"512 response bytes", KvVariant(Bytes(513, 0x11)), false, 512},
        {"513 response bytes", KvVariant(Bytes(514, 0x11)), true, 0},
        {"no elements", KvVariant(Bytes{}), false, 0},
        {"the count alone", KvVariant(Bytes{0x00}), false, 0},
        {"a text", KvVariant("00 40"), true, 0},
        {"16-bit elements", KvVariant(std::vector<std::uint16_t>{1, 2, 3}), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            EXPECT_THROW(CHartDataFrameEx{c.reply}, CKvHartRspOvrException);
        } else {
            CHartDataFrameEx frame(c.reply);
            EXPECT_EQ(frame.GetRspLength(), c.length);
        }
    }
}

TEST(CHartDataFrameTest, RequestsNeverPassTheBuffer) {
    CHartDataFrameEx frame;
    // The count byte takes one place in the buffer, which leaves kBufferSize - 1, or 511, for
    // data.
    for (int i = 0; i < CHartDataFrame::kBufferSize - 1; ++i) {
        frame.AddChar(0x5A);
    }
    EXPECT_EQ(frame.GetRqstLength(), 511);
    const std::uint8_t bytes[4] = {};
    const std::uint16_t words[2] = {};
    EXPECT_THROW(frame.AddChar(1), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddInt2(1), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddInt3(1), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddFloat(1), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddArray(4, bytes), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddIntArray(2, words), CKvHartRspOvrException);
    EXPECT_THROW(frame.AddPackedAscii(4, "ABCD"), CKvHartRspOvrException);
    // A refused append must leave the request as it was, with no part of the value written.
    EXPECT_EQ(frame.GetRqstLength(), 511);
    // The count byte carries the data count modulo 256.
    EXPECT_EQ(Finalised(frame).front(), 511 % 256);

    CHartDataFrameEx texts;
    // 1000 characters need 750 bytes, more than the whole buffer. The requested count decides
    // this, not the one-character text.
    EXPECT_THROW(texts.AddPackedAscii(1000, "x"), CKvHartRspOvrException);
    EXPECT_EQ(texts.GetRqstLength(), 0);
}

TEST(CHartDataFrameTest, ReadsStayWithinTheResponse) {
    CHartDataFrame frame;
    frame.SetRspData(1, Bytes{0x55}.data());
    // Starts with every bit set, so the zeros in the result must come from the read.
    std::uint32_t value = 0xFFFFFFFF;
    frame.GetInt4(value);
    // The missing bytes read as 0 and the position shows the overrun to the caller.
    EXPECT_EQ(value, 0x55000000u);
    EXPECT_EQ(frame.GetRspIndex(), 4);
    // Skipping is stricter than reading: it throws once the position would lie beyond the
    // response. Moving exactly to the end is allowed, as the last check of this test shows.
    EXPECT_THROW(frame.SkipRsp(1), CKvHartRspOvrException);

    const Bytes big(CHartDataFrame::kBufferSize + 1, 0);
    EXPECT_THROW(frame.SetRspData(static_cast<std::int32_t>(big.size()), big.data()),
                 CKvHartRspOvrException);
    EXPECT_THROW(frame.SetRspData(-1, big.data()), CKvHartRspOvrException);
    frame.SetRspData(2, Bytes{1, 2}.data());
    frame.SkipRsp(2);
    EXPECT_EQ(frame.GetRspIndex(), 2);
}

// Fills both sides first, as a reset of an unused frame would prove nothing. Afterwards the
// finished array is gone as well, so the variant is empty and GetRqstCount gives 0 and not the 1
// of a finalised empty request.
TEST(CHartDataFrameTest, ResetEmptiesBothSides) {
    CHartDataFrameVariable frame(KvVariant(Bytes{0x03, 0x00, 0x40, 0x07}));
    frame.AddChar(1);
    frame.CreateSafeReqDataArray();
    frame.Reset();
    EXPECT_EQ(frame.GetRqstLength(), 0);
    EXPECT_EQ(frame.GetRqstCount(), 0);
    EXPECT_EQ(frame.GetRspLength(), 0);
    EXPECT_EQ(frame.GetRspIndex(), 0);
    EXPECT_EQ(frame.GetRqstVariant().Type(), VT_EMPTY);
    EXPECT_EQ(frame.RqstAsString(), "None");
}

TEST(CHartDataFrameTest, ACopyOwnsItsRequestArray) {
    CHartDataFrameEx frame;
    frame.AddChar(0x42);
    frame.CreateSafeReqDataArray();
    CHartDataFrameEx copy(frame);
    // Reusing the source after the copy would change the copy's bytes too if both shared one
    // array.
    frame.Reset();
    frame.AddChar(0x43);
    frame.CreateSafeReqDataArray();
    EXPECT_EQ(copy.GetRqstVariant().Array<std::uint8_t>(), (Bytes{0x01, 0x42}));
    EXPECT_EQ(frame.GetRqstVariant().Array<std::uint8_t>(), (Bytes{0x01, 0x43}));
}

TEST(CHartDataFrameTest, AnotherFramesDataIsAppendedOnceFinalised) {
    CHartDataFrameVariable part;
    part.AddChar(0x12);
    part.AddChar(0x34);
    CHartDataFrameVariable whole;
    whole.AddChar(0x05);
    // What gets appended is the finished array of the other frame, so its two bytes count only
    // after CreateSafeReqDataArray. Its count byte is left out: the result holds 05 12 34 under a
    // new count of 3.
    whole.AddDataFrame(part);  // never finalised: nothing
    EXPECT_EQ(whole.GetRqstLength(), 1);
    part.CreateSafeReqDataArray();
    whole.AddDataFrame(part);
    EXPECT_EQ(Finalised(whole), (Bytes{0x03, 0x05, 0x12, 0x34}));
}

TEST(CHartDataFrameTest, TheDtmFrameHandsOutCountAndBytes) {
    CHartDataFrameVariableDTM frame;
    // The 0xEE shows that the first call writes a 0 rather than leaving the variable alone.
    std::uint8_t count = 0xEE;
    const std::uint8_t* data = nullptr;
    frame.GetRqstPacket(&count, &data);
    EXPECT_EQ(count, 0);  // not finalised yet
    frame.AddInt2(0xBEEF);
    frame.CreateSafeReqDataArray();
    frame.GetRqstPacket(&count, &data);
    EXPECT_EQ(count, 2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 2), (Bytes{0xBE, 0xEF}));
    // This frame gives its request out only as a count and a pointer to the data behind the count
    // byte. The variant stays empty even after finalising.
    EXPECT_EQ(frame.GetRqstVariant().Type(), VT_EMPTY);
}

TEST(CHartDataFrameTest, TheReadPositionMovesFreely) {
    CHartDataFrameVariable frame(Reply({1, 2, 3}));
    // The return value is the position before the move, here the 2 behind the status bytes. Going
    // back to 0 makes the response code readable, which normal reading skips.
    EXPECT_EQ(frame.SetRspIndex(0), 2);
    std::uint8_t code = 0xFF;
    frame.GetChar(code);
    EXPECT_EQ(code, 0x00);
    EXPECT_THROW(frame.SetRspIndex(-1), CKvHartRspOvrException);
}

}  // namespace
