/*
 * Checks how received bytes are validated and then read as values. Assign loads the bytes, Check
 * finds the frame and its status and leaves the read position at the data, and the Get methods
 * read on from there. Tables of hex replies cover serial frames, multiplexer frames with an inner
 * frame, and the forms without preambles. The last part repeats the work through the server
 * object, which adds argument checks, variant results and the event log.
 */
#include "line/ReplyFrame.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <functional>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "ServerFixture.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartio::test {
namespace reply_frame_test {

using kv::hartio::test::PrintTo;

// The status is expected to be 0 whenever an error is reported. numberBytesSet tells whether Check
// got far enough to report a length, and log lists the exact texts expected, in order; an empty
// list means that nothing may be logged.
struct CheckCase {
    const char* name;
    const char* reply;
    bool primary;
    bool mux;
    bool wrapped;
    ReplyError error;
    std::int16_t status;
    bool numberBytesSet;
    std::vector<std::string> log;
};

// Named values for the three flag columns of the table below, in the order primary, mux, wrapped,
// so that a row can be read without counting trues and falses.
constexpr bool kPrimary = true;
constexpr bool kSecondary = false;
constexpr bool kMux = true;
constexpr bool kDirect = false;
constexpr bool kWrapped = true;
constexpr bool kPlain = false;

// The count covers the two status bytes and the data, and the checksum is the XOR from the
// delimiter on. In the first row, 06 03 01 07 00 40 0C 3F 80 00 00 gives F0, and 7 is two status
// bytes plus five data bytes. The top bit of the first address byte names the master: A6 for the
// primary, 26 for the secondary. Wrong-master rows carry a correct checksum, so the address bit
// alone must cause the error. When changing a byte in a row, recompute its checksum.
const std::vector<CheckCase> kChecks = {
    {"ShortReplyWithPreambles",
     "FF FF 06 03 01 07 00 40 0C 3F 80 00 00 F0",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::None,
     0x0040,
     true,
     {}},
    {"PreamblesMissingStillValid",
     "06 03 01 07 00 40 0C 3F 80 00 00 F0",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::None,
     0x0040,
     true,
     {}},
    {"LongReplySecondary",
     "FF FF FF 86 26 5A 01 02 03 01 04 00 00 12 34 D9",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::None,
     0x0000,
     true,
     {}},
    {"LongReplyPrimary",
     "FF FF 86 A6 5A 01 02 03 01 04 00 00 12 34 59",
     kPrimary,
     kDirect,
     kPlain,
     ReplyError::None,
     0x0000,
     true,
     {}},
    {"RequestDelimiter02",
     "FF FF 02 03 01 04 00 00 12 34 22",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {}},
    {"RequestDelimiter82",
     "FF FF 82 26 5A 01 02 03 01 04 00 00 12 34 DD",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {}},
    {"OtherMasterBitWithRightChecksum",
     "FF FF 06 83 01 04 00 00 12 34 A6",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::WrongMaster,
     0,
     true,
     {}},
    {"PrimaryServerSecondaryReply",
     "FF FF 86 26 5A 01 02 03 01 04 00 00 12 34 D9",
     kPrimary,
     kDirect,
     kPlain,
     ReplyError::WrongMaster,
     0,
     true,
     {}},
    {"FourBytesOrFewer",
     "FF FF 06 03",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::NoReply,
     0,
     true,
     {}},
    {"CountBelowTwo",
     "FF FF 06 03 01 01 00 05",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {"CheckCommand less data received.\r\n"}},
    {"CommandZeroCountZero",
     "FF FF 06 03 00 00 05",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {}},
    {"CountBeyondReceived",
     "FF FF 06 03 01 FF 00 40 0C",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {"CheckCommand less data received.\r\n"}},
    {"ChecksumByteMissing",
     "FF FF 06 03 01 07 00 40 0C 3F 80 00 00",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     true,
     {"CheckCommand less data received.\r\n"}},
    {"EndsBeforeCountField",
     "FF FF FF 06 03 01",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Frame,
     0,
     false,
     {}},
    {"ChecksumMismatch",
     "FF FF 06 03 01 07 00 40 0C 3F 80 00 00 F1",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::Checksum,
     0,
     true,
     {}},
    {"MuxRefusal12",
     "FF FF 86 26 E1 00 00 01 01 02 0C 00 4F",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::MuxWrongGender,
     0,
     true,
     {}},
    {"MuxRefusal32",
     "FF FF 86 26 E1 00 00 01 01 02 20 00 63",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::MuxBusy,
     0,
     true,
     {}},
    {"MuxRefusal64",
     "FF FF 86 26 E1 00 00 01 01 02 40 00 03",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::MuxNotImplemented,
     0,
     true,
     {}},
    {"MuxRefusalOtherCode",
     "FF FF 86 26 E1 00 00 01 01 02 05 00 46",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::NoReply,
     0,
     true,
     {}},
    {"MuxTwoBytesCodeZeroIsNoRefusal",
     "FF FF 86 26 E1 00 00 01 01 02 00 00 43",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::None,
     0x0000,
     true,
     {}},
    {"MuxLongerReplyIsNoRefusal",
     "FF FF 86 26 E1 00 00 01 01 03 0C 00 01 4F",
     kSecondary,
     kMux,
     kPlain,
     ReplyError::None,
     0x0C00,
     true,
     {}},
    {"DirectTwoBytesCode12IsNoRefusal",
     "FF FF 86 26 E1 00 00 01 01 02 0C 00 4F",
     kSecondary,
     kDirect,
     kPlain,
     ReplyError::None,
     0x0C00,
     true,
     {}},
    {"WrappedInnerStatus",
     "FF FF 86 26 E1 00 00 01 86 0D 00 00 03 07 06 02 01 04 00 50 12 34 77 CF",
     kSecondary,
     kMux,
     kWrapped,
     ReplyError::None,
     0x0050,
     true,
     {}},
    {"WrappedInnerChecksumMismatch",
     "FF FF 86 26 E1 00 00 01 86 0D 00 00 03 07 06 02 01 04 00 50 12 34 88 30",
     kSecondary,
     kMux,
     kWrapped,
     ReplyError::Checksum,
     0,
     true,
     {"CheckCommand HCM_BAD_CKSUM.\r\n"}},
    {"WrappedWithoutInnerDelimiter",
     "FF FF 86 26 E1 00 00 01 86 0D 00 00 03 07 02 02 01 04 00 50 12 34 33 8F",
     kSecondary,
     kMux,
     kWrapped,
     ReplyError::Frame,
     0,
     true,
     {"CheckCommand HCM_INVALID_RESPONSE.\r\n"}},
    {"WrappedOuterCountTwo",
     "FF FF 86 26 E1 00 00 01 86 02 00 00 C4",
     kSecondary,
     kMux,
     kWrapped,
     ReplyError::Frame,
     0,
     true,
     {}},
    {"WrappedOuterErrorStopsAtOuter",
     "FF FF 86 26 E1 00 00 01 86 03 40 00 03 86",
     kSecondary,
     kMux,
     kWrapped,
     ReplyError::None,
     0x4000,
     true,
     {}},
};

// The multiplexer rows turn on a reply of exactly two bytes with a nonzero response code: 12, 32
// and 64 have their own errors and another code counts as no reply. Three bytes, code zero or a
// direct link make it an ordinary reply. In the wrapped rows, the outer count 0D is two status
// bytes, 03 07 and a nine-byte inner frame with its own checksum, whose status 0x0050 is the one
// reported. If the outer status has an error, as in 0x4000, the inner frame is not looked at.
class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, GivesTheErrorNumber) {
    const CheckCase& c = GetParam();
    ReplyFrame reply;
    // Kept in a variable because its size is compared below: the reported length is that of the
    // whole reply, preambles included.
    const auto bytes = Hex(c.reply);
    reply.Assign(bytes);
    std::vector<std::string> log;
    ReplyFrame::CheckSettings settings;
    settings.primaryMaster = c.primary;
    settings.mux = c.mux;
    settings.wrappedForm = c.wrapped;
    // The callback gets a view, so the text is copied into a string that stays valid after the
    // call.
    settings.log = [&log](std::string_view text) { log.emplace_back(text); };
    const auto result = reply.Check(settings);
    // Compared as integers so that a failure prints the error number.
    EXPECT_EQ(static_cast<int>(result.error), static_cast<int>(c.error));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.numberBytesSet, c.numberBytesSet);
    if (c.numberBytesSet) {
        EXPECT_EQ(result.numberBytes, static_cast<std::int16_t>(bytes.size()));
    }
    EXPECT_EQ(log, c.log);
}

// The row's name becomes part of the test name, so it has to be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Serial, CheckTest, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnframedCase {
    const char* name;
    FrameForm form;
    const char* reply;
    ReplyError error;
    std::int16_t status;
};

// These forms have no preambles, address or checksum: command, count, two status bytes, data. The
// OPC count leaves the status out, so 03 01 00 40 AA has one data byte; the other two forms count
// it, so the same length reads 03 03. A count that asks for more bytes than arrived is a frame
// error, as with 04 where three follow.
const std::vector<UnframedCase> kUnframed = {
    {"OpcCountLeavesOutStatus", FrameForm::Opc, "03 01 00 40 AA", ReplyError::None, 0x0040},
    {"OpcTooShort", FrameForm::Opc, "03 05 00 40 AA", ReplyError::Frame, 0},
    {"PrmCountIncludesStatus", FrameForm::PrmPlugIn, "03 03 08 40 AA", ReplyError::None, 0x0840},
    {"HartServerNoChecksumCompared", FrameForm::HartServer, "03 03 00 00 AA", ReplyError::None, 0},
    {"HartServerTooShort", FrameForm::HartServer, "03 04 00 00 AA", ReplyError::Frame, 0},
};

class UnframedTest : public ::testing::TestWithParam<UnframedCase> {};

TEST_P(UnframedTest, ReadsCommandAndCountFirst) {
    const UnframedCase& c = GetParam();
    ReplyFrame reply;
    reply.Assign(Hex(c.reply));
    ReplyFrame::CheckSettings settings;
    settings.form = c.form;
    const auto result = reply.Check(settings);
    EXPECT_EQ(static_cast<int>(result.error), static_cast<int>(c.error));
    EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Transports, UnframedTest, ::testing::ValuesIn(kUnframed),
                         [](const auto& info) { return std::string(info.param.name); });

// The default settings stand for a direct link with the secondary master, which fits address byte
// 03. The status 00 40 is already consumed, so the first read gives 0C and the next four bytes, 3F
// 80 00 00, give 1.0.
TEST(ReplyFrameCheck, LeavesTheReadPositionAtTheFirstDataByte) {
    ReplyFrame reply;
    reply.Assign(Hex("FF FF 06 03 01 07 00 40 0C 3F 80 00 00 F0"));
    ASSERT_EQ(reply.Check({}).error, ReplyError::None);
    EXPECT_EQ(reply.GetChar(), 0x0C);
    EXPECT_FLOAT_EQ(reply.GetFloat(), 1.0F);
}

// The read position must move past the outer header, the inner header and the inner status 00 50;
// otherwise GetInt2 would not meet 12 34.
TEST(ReplyFrameCheck, WrappedReplyReadsOnInTheInnerFrame) {
    ReplyFrame reply;
    reply.Assign(Hex("FF FF 86 26 E1 00 00 01 86 0D 00 00 03 07 06 02 01 04 00 50 12 34 77 CF"));
    ReplyFrame::CheckSettings settings;
    settings.mux = true;
    settings.wrappedForm = true;
    ASSERT_EQ(reply.Check(settings).error, ReplyError::None);
    EXPECT_EQ(reply.GetInt2(), 0x1234);
}

// No bytes are assigned here. The length -1 sets a time-out apart from a reply that came but was
// too short, whose real length is reported.
TEST(ReplyFrameCheck, TimedOutReplyIsNoReply) {
    ReplyFrame reply;
    reply.MarkTimedOut();
    const auto result = reply.Check({});
    EXPECT_EQ(result.error, ReplyError::NoReply);
    EXPECT_EQ(result.numberBytes, -1);
}

// The value is widened to 64 bits so that signed and unsigned readers share one table: FF FF FE is
// -2 from GetInt3 and 16777214 from GetUInt3.
struct FrameReadCase {
    const char* name;
    const char* bytes;
    std::function<std::int64_t(ReplyFrame&)> read;
    std::int64_t value;
    std::size_t positionAfter;
};

// Bytes beyond the end read as zero and don't move the position: GetInt4 on 12 34 gives 0x12340000
// and stops at 2.
const std::vector<FrameReadCase> kReads = {
    {"Int3SignExtends", "FF FF FE", [](ReplyFrame& r) { return r.GetInt3(); }, -2, 3},
    {"UInt3ZeroExtends", "FF FF FE", [](ReplyFrame& r) { return r.GetUInt3(); }, 16777214, 3},
    {"Int3Positive", "7F FF FE", [](ReplyFrame& r) { return r.GetInt3(); }, 0x7FFFFE, 3},
    {"Int2Signed", "80 01", [](ReplyFrame& r) { return r.GetInt2(); }, -32767, 2},
    {"Int4", "12 34 56 78", [](ReplyFrame& r) { return r.GetInt4(); }, 0x12345678, 4},
    {"Char", "A5", [](ReplyFrame& r) { return r.GetChar(); }, 0xA5, 1},
    {"PastTheEndGivesZero", "A5",
     [](ReplyFrame& r) {
         // Uses up the one byte there is, so that the second call starts at the end of the reply.
         r.GetChar();
         return r.GetChar();
     },
     0, 1},
    {"PartlyPastTheEnd", "12 34", [](ReplyFrame& r) { return r.GetInt4(); }, 0x12340000, 2},
    {"EmptyReply", "", [](ReplyFrame& r) { return r.GetInt2(); }, 0, 0},
};

class ReadTest : public ::testing::TestWithParam<FrameReadCase> {};

TEST_P(ReadTest, ReadsBigEndianWithinTheReply) {
    const FrameReadCase& c = GetParam();
    ReplyFrame reply;
    reply.Assign(Hex(c.bytes));
    EXPECT_EQ(c.read(reply), c.value);
    EXPECT_EQ(reply.ReadPosition(), c.positionAfter);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReadTest, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// Four characters share three bytes, six bits each, so eight characters take six bytes and 0x99 is
// next. The bytes 50 11 F1 split into 14, 01, 07 and 31 hex, which are T, A, G and 1; 82 08 20 are
// four blanks.
TEST(ReplyFrameReads, AsciiUnpacksTheTextItWasPackedFrom) {
    ReplyFrame reply;
    reply.Assign(Hex("50 11 F1 82 08 20 99"));
    EXPECT_EQ(reply.GetAscii(8), "TAG1    ");
    EXPECT_EQ(reply.ReadPosition(), 6u);
    EXPECT_EQ(reply.GetChar(), 0x99);
}

// Too long a frame is shortened without an error, so Count can be less than what was passed in.
TEST(ReplyFrameReads, AnOversizeFrameIsCutToTheBuffer) {
    ReplyFrame reply;
    reply.Assign(std::vector<std::uint8_t>(ReplyFrame::kCapacity + 100, 0xFF));
    EXPECT_EQ(reply.Count(), static_cast<std::int32_t>(ReplyFrame::kCapacity));
}

// The copy starts at the count byte and ends before the checksum: 04, the status 00 40 and the
// data 12 34 make five bytes. It doesn't move the read position, since GetInt2 still finds the
// first data bytes afterwards. A smaller destination gets as many bytes as it can hold.
TEST(ReplyFrameReads, CopyCountedReplyTakesCountStatusAndData) {
    ReplyFrame reply;
    reply.Assign(Hex("FF FF 06 03 01 04 00 40 12 34 66"));
    ASSERT_EQ(reply.Check({}).error, ReplyError::None);
    std::uint8_t out[8] = {};
    EXPECT_EQ(reply.CopyCountedReply(out), 5u);
    EXPECT_EQ(ToHex(std::span(out, 5)), "04 00 40 12 34");
    EXPECT_EQ(reply.GetInt2(), 0x1234);
    std::uint8_t small[2] = {};
    EXPECT_EQ(reply.CopyCountedReply(small), 2u);
}

// Without a Check the frame has no known status position, so there is nothing to copy from even
// though bytes are present.
TEST(ReplyFrameReads, CopyCountedReplyBeforeAnyStatusCopiesNothing) {
    ReplyFrame reply;
    reply.Assign(Hex("04 00 40"));
    std::uint8_t out[8] = {};
    EXPECT_EQ(reply.CopyCountedReply(out), 0u);
}

struct ServerFrameReadCase {
    const char* name;
    std::function<HRESULT(IKVHartIO&)> call;
    HRESULT expected;
};

// The limits are about bytes, not elements: 700 packed characters would take 525 bytes and 300
// integers 600. A count that is too large must be turned down instead of being shortened.
const std::vector<ServerFrameReadCase> kServerReads = {
    {"NullOut", [](IKVHartIO& s) { return s.GetInt2(nullptr); }, E_POINTER},
    {"NegativeArray",
     [](IKVHartIO& s) {
         KvVariant v;
         return s.GetArray(-1, &v);
     },
     E_INVALIDARG},
    {"ArrayBeyondReplyBuffer",
     [](IKVHartIO& s) {
         KvVariant v;
         return s.GetArray(513, &v);
     },
     E_INVALIDARG},
    {"AsciiBeyondReplyBuffer",
     [](IKVHartIO& s) {
         std::string text;
         return s.GetAscii(700, &text);
     },
     E_INVALIDARG},
    {"IntArrayBeyondReplyBuffer",
     [](IKVHartIO& s) {
         // One element is enough because the call must be refused before it writes anything.
         std::int16_t values[1];
         return s.GetIntArrayC(300, values);
     },
     E_INVALIDARG},
    {"CheckWithNullOut",
     [](IKVHartIO& s) {
         std::int16_t n = 0;
         return s.CheckCommand(&n, nullptr, &n);
     },
     E_POINTER},
};

class ServerReadTest : public ::testing::TestWithParam<ServerFrameReadCase> {};

// The server is new and holds no reply, so the refusal has to come from the arguments alone.
TEST_P(ServerReadTest, RefusesBadArguments) {
    auto server = MakeServer();
    EXPECT_EQ(GetParam().call(*server), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Refused, ServerReadTest, ::testing::ValuesIn(kServerReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerReads, CheckCommandThenGetFamily) {
    auto server = MakeServer();
    // The count 0B is 11: two status bytes, three for the integer and six for the packed text.
    // With two preambles, a four-byte header and the checksum the length is 18.
    server->Reply().Assign(Hex("FF FF 06 03 01 0B 00 40 FF FF FE 50 11 F1 82 08 20 AB"));
    std::int16_t n = 0;
    std::int16_t error = 99;
    std::int16_t status = 0;
    ASSERT_EQ(server->CheckCommand(&n, &error, &status), S_OK);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(status, 0x0040);
    EXPECT_EQ(n, 18);
    std::int32_t value = 0;
    server->GetInt3(&value);
    EXPECT_EQ(value, -2);
    std::string text;
    server->GetAscii(8, &text);
    EXPECT_EQ(text, "TAG1    ");
    KvVariant array;
    // The data is used up by now, so this reads the checksum AB and then a zero. Reads are limited
    // by the bytes received, not by the frame's count.
    server->GetArray(2, &array);
    EXPECT_EQ(array.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(array.Array<std::uint8_t>(), (std::vector<std::uint8_t>{0xAB, 0x00}));
}

// No check runs first, so reading starts at the first assigned byte. The elements are unsigned: FF
// FE arrives as 0xFFFE, not as -2.
TEST(ServerReads, GetIntArrayGivesSixteenBitElements) {
    auto server = MakeServer();
    server->Reply().Assign(Hex("12 34 FF FE"));
    KvVariant values;
    ASSERT_EQ(server->GetIntArray(2, &values), S_OK);
    EXPECT_EQ(values.Type(), VT_ARRAY | VT_UI2);
    EXPECT_EQ(values.Array<std::uint16_t>(), (std::vector<std::uint16_t>{0x1234, 0xFFFE}));
}

TEST(ServerReads, CheckCommandLogsOnlyWithTheEventLogOn) {
    auto server = MakeServer();
    server->Reply().Assign(Hex("FF FF 06 03 01 FF 00 40 0C"));
    std::vector<std::string> seen;
    // The sink captures a local vector by reference, so the previous one must be put back before
    // the test returns. The checks in between are EXPECTs, which don't leave the function early.
    auto previous =
        kv::platform::SetDebugSink([&seen](std::string_view t) { seen.emplace_back(t); });
    std::int16_t n = 0, error = 0, status = 0;
    server->CheckCommand(&n, &error, &status);
    EXPECT_TRUE(seen.empty());
    server->SetEventLog(1);
    server->SetEventLogFolder(::testing::TempDir());
    // The same reply is checked a second time; the single entry in seen shows that the first run
    // logged nothing and the second logged once.
    server->CheckCommand(&n, &error, &status);
    kv::platform::SetDebugSink(previous);
    EXPECT_EQ(error, -4);
    EXPECT_EQ(seen, (std::vector<std::string>{"CheckCommand less data received.\r\n"}));
}

}  // namespace reply_frame_test
}  // namespace kv::hartio::test
