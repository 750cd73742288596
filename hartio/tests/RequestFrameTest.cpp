/*
 * Checks the exact bytes of HART request frames, built through the server object or directly with
 * RequestFrame. Tables of named cases drive parameterised tests that compare the result with the
 * expected bytes as hex text. The order of calls matters: address and mode setters come first,
 * then the build call that starts the frame, then the data appends, then the finalize call that
 * completes it. The remaining tests cover frames that run out of room, a repeated finalize, and
 * bad arguments that must return an error and append nothing.
 */
#include "line/RequestFrame.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <functional>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "ServerFixture.h"
#include "kv/platform/KvVariant.h"
#include "line/LineAddressing.h"

namespace kv::hartio::test {
namespace {

using kv::hartio::test::PrintTo;

// The first byte of these addresses has its top bit clear, so the primary master bit shows up
// plainly in the expected bytes: 0x26 stays 26 for a secondary master and becomes A6 for a
// primary.
const std::uint8_t kDevice[5] = {0x26, 0x5A, 0x01, 0x02, 0x03};
const std::uint8_t kGateway[5] = {0x26, 0xE1, 0x00, 0x00, 0x01};
const std::uint8_t kTag[5] = {0x26, 0x06, 0x12, 0x34, 0x56};

struct ServerFrameCase {
    // Becomes the suffix of the gtest name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs before BuildCommand, because the header is built from the addressing in force at that
    // moment.
    std::function<void(IKVHartIO&)> setup;
    std::uint8_t command;
    // Runs between BuildCommand and FinalizeCommand, the only stage at which data bytes can join
    // the frame.
    std::function<void(IKVHartIO&)> data;
    const char* wire;
};

// Stands in for rows without data; an empty std::function would throw when the test calls it.
void Nothing(IKVHartIO&) {}

// Most rows read as preambles, delimiter, address, command, byte count, data, checksum and a
// closing FF. The checksum is the XOR of everything from the delimiter up to it: in the first row
// 02 ^ 03 ^ 00 ^ 00 = 01. The delimiter is 02 with a one-byte polling address and 82 with a
// five-byte one.
const std::vector<ServerFrameCase> kServerFrames = {
    {"Cmd0Poll3Secondary", [](IKVHartIO& s) { s.SetPollingAddress(3); }, 0, Nothing,
     "FF FF FF FF FF 02 03 00 00 01 FF"},
    {"Cmd0Poll3Primary",
     [](IKVHartIO& s) {
         s.SetPollingAddress(3);
         s.SetMaster(1);
     },
     0, Nothing, "FF FF FF FF FF 02 83 00 00 81 FF"},
    {"LongFrameSecondary", [](IKVHartIO& s) { s.SetLongAddress(5, kTag); }, 11, Nothing,
     "FF FF FF FF FF 82 26 06 12 34 56 0B 00 D9 FF"},
    {"LongFrameWithData",
     [](IKVHartIO& s) {
         s.SetMaster(1);
         s.SetLongAddress(5, kTag);
     },
     6,
     [](IKVHartIO& s) {
         s.AddChar(0x05);
         s.AddInt2(0x1234);
     },
     "FF FF FF FF FF 82 A6 06 12 34 56 06 03 05 12 34 74 FF"},
    {"TypedMuxToMuxItself",
     [](IKVHartIO& s) {
         // With a mux type set and the command meant for the mux itself, the frame has four
         // preambles and no closing FF. The address is the mux's 7, not the polling address 3 set
         // below.
         s.SetMuxType(1);
         s.Mux(1);
         s.MuxCommand(1);
         s.SetMuxAddress(7, 0, 0);
         s.SetPollingAddress(3);
     },
     0, Nothing, "FF FF FF FF 02 07 00 00 05"},
    {"TypedMuxLongFrameUsesMuxAddress",
     [](IKVHartIO& s) {
         s.SetMuxType(5);
         s.Mux(1);
         s.MuxCommand(1);
         s.SetLongAddress(5, kGateway);
     },
     1, Nothing, "FF FF FF FF 82 26 E1 00 00 01 01 00 45"},
    {"TypedMuxToDeviceKeepsFivePreambles",
     [](IKVHartIO& s) {
         // MuxCommand is not called here, so the frame goes to the device and keeps five preambles
         // and the closing FF despite the mux type.
         s.SetMuxType(2);
         s.Mux(1);
         s.SetLongAddress(5, kDevice);
     },
     1, Nothing, "FF FF FF FF FF 82 26 5A 01 02 03 01 00 FF"},
    {"BroadcastMarkedPrimary",
     [](IKVHartIO& s) {
         // A broadcast replaces the unique address with zeros but keeps the master bit, hence 80
         // 00 00 00 00 here and all zeros for a secondary master.
         s.SetMaster(1);
         s.SetLongAddress(5, kTag);
         s.SetBroadcastCmd(1);
     },
     11, Nothing, "FF FF FF FF FF 82 80 00 00 00 00 0B 00 09 FF"},
    {"BroadcastMarkedSecondary",
     [](IKVHartIO& s) {
         s.SetLongAddress(5, kTag);
         s.SetBroadcastCmd(1);
     },
     21, Nothing, "FF FF FF FF FF 82 00 00 00 00 00 15 00 97 FF"},
    {"BroadcastSwitchOffUsesUniqueAddress",
     [](IKVHartIO& s) {
         s.SetMaster(1);
         s.SetLongAddress(5, kTag);
     },
     11, Nothing, "FF FF FF FF FF 82 A6 06 12 34 56 0B 00 59 FF"},
    {"BroadcastSwitchOnUnmarkedCommand",
     [](IKVHartIO& s) {
         // The switch alone is not enough: command 12 still goes to the unique address, while 11
         // and 21 are broadcast under the same setting.
         s.SetMaster(1);
         s.SetLongAddress(5, kTag);
         s.SetBroadcastCmd(1);
     },
     12, Nothing, "FF FF FF FF FF 82 A6 06 12 34 56 0C 00 5E FF"},
    {"PassThroughCmd0IsLongAndNeverBroadcast",
     [](IKVHartIO& s) {
         // Pass-through gives command 0 the long address instead of a polling address, and neither
         // broadcast setting may change that.
         s.SetPFPassThrough(1);
         s.SetLongAddress(5, kTag);
         s.EnableBroadcastforAllCmd(1);
         s.SetBroadcastCmd(1);
     },
     0, Nothing, "FF FF FF FF FF 82 26 06 12 34 56 00 00 D2 FF"},
    {"WrappedPrimary",
     [](IKVHartIO& s) {
         // The device's request travels as data of command 86 (hex) sent to the gateway. The count
         // 0C covers twelve bytes: 03 07 05, then the inner frame from its delimiter 82 to its own
         // checksum 7F. The inner frame carries no preambles or closing FF, and the outer checksum
         // 4F also runs over the inner one.
         s.SetMaster(1);
         s.Mux(1);
         s.SetWHGatewayAddress(3, 7, kGateway);
         s.SetLongAddress(5, kDevice);
     },
     1, Nothing,
     "FF FF FF FF FF 82 A6 E1 00 00 01 86 0C 03 07 05 82 A6 5A 01 02 03 01 00 7F 4F FF"},
    {"WrappedSecondary",
     [](IKVHartIO& s) {
         s.Mux(1);
         s.SetWHGatewayAddress(3, 7, kGateway);
         s.SetLongAddress(5, kDevice);
     },
     1, Nothing,
     "FF FF FF FF FF 82 26 E1 00 00 01 86 0C 03 07 05 82 26 5A 01 02 03 01 00 FF CF FF"},
    {"WrappedCmd0UsesPollingAddress",
     [](IKVHartIO& s) {
         // Only the inner frame turns short for command 0: 02 82 00 00 80 holds polling address 2
         // with the master bit, while the gateway is still reached by its long address.
         s.SetMaster(1);
         s.Mux(1);
         s.SetWHGatewayAddress(3, 7, kGateway);
         s.SetPollingAddress(2);
     },
     0, Nothing, "FF FF FF FF FF 82 A6 E1 00 00 01 86 08 03 07 05 02 82 00 00 80 4B FF"},
};

class ServerFrameTest : public ::testing::TestWithParam<ServerFrameCase> {};

TEST_P(ServerFrameTest, BuildsTheWireBytes) {
    const ServerFrameCase& c = GetParam();
    auto server = MakeServer();
    ASSERT_TRUE(server);
    c.setup(*server);
    ASSERT_EQ(server->BuildCommand(c.command), S_OK);
    c.data(*server);
    ASSERT_EQ(server->FinalizeCommand(), S_OK);
    EXPECT_EQ(ToHex(server->Request().Bytes()), ToHex(Hex(c.wire)));
    // The block keeps the caller's command even when the frame on the wire carries the gateway's
    // command around it.
    EXPECT_EQ(server->InternalBlock().m_Cmd, c.command);
    EXPECT_FALSE(server->Request().IsOverflowed());
}

INSTANTIATE_TEST_SUITE_P(Server, ServerFrameTest, ::testing::ValuesIn(kServerFrames),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormCase {
    const char* name;
    FrameForm form;
    bool broadcast;
    const char* wire;
};

// These forms leave preambles and checksum out. PrmPlugIn starts with the address, without the
// master bit even for a primary master; Opc and HartServer start at the command, so a broadcast
// leaves no trace in their bytes.
const std::vector<FormCase> kForms = {
    {"PrmAddressWithoutMasterBit", FrameForm::PrmPlugIn, false, "26 5A 01 02 03 03 01 2A"},
    {"PrmBroadcast", FrameForm::PrmPlugIn, true, "00 00 00 00 00 0B 01 2A"},
    {"OpcCommandCountData", FrameForm::Opc, false, "03 01 2A"},
    {"HartServerCommandCountData", FrameForm::HartServer, true, "0B 01 2A"},
};

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, BuildsWithoutPreambleOrChecksum) {
    const FormCase& c = GetParam();
    LineAddressing address;
    address.primaryMaster = true;
    std::copy(std::begin(kDevice), std::end(kDevice), address.deviceAddress.begin());
    // On for every row, so the command number alone decides: 11 is broadcast and 3 is not.
    address.broadcastSwitch = 1;
    RequestFrame frame;
    frame.Build(c.broadcast ? 11 : 3, address, c.form);
    frame.AddChar(0x2A);
    frame.Finalize();
    EXPECT_EQ(ToHex(frame.Bytes()), ToHex(Hex(c.wire)));
}

INSTANTIATE_TEST_SUITE_P(Transports, FormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    std::function<void(IKVHartIO&)> add;
    const char* data;
};

// AsciiTag1 packs eight characters into six bytes, six bits each. The text is upper-cased and
// padded with spaces: T, A, G, 1 give 010100 000001 000111 110001, which is 50 11 F1, and four
// spaces give 82 08 20.
const std::vector<FieldCase> kFields = {
    {"Char", [](IKVHartIO& s) { s.AddChar(0xA5); }, "A5"},
    {"Int2", [](IKVHartIO& s) { s.AddInt2(-2); }, "FF FE"},
    {"Int3KeepsLow24Bits", [](IKVHartIO& s) { s.AddInt3(0x12345678); }, "34 56 78"},
    {"Int4", [](IKVHartIO& s) { s.AddInt4(0x01020304); }, "01 02 03 04"},
    {"Float", [](IKVHartIO& s) { s.AddFloat(1.0F); }, "3F 80 00 00"},
    {"AsciiTag1", [](IKVHartIO& s) { s.AddAscii(8, "tag1"); }, "50 11 F1 82 08 20"},
    {"ArrayFromVariant",
     [](IKVHartIO& s) {
         s.AddArray(2, KvVariant(std::vector<std::uint8_t>{1, 2, 3}));
     },
     "01 02"},
    {"IntArrayFromVariant",
     [](IKVHartIO& s) {
         s.AddIntArray(2, KvVariant(std::vector<std::int16_t>{0x0102, -1, 7}));
     },
     "01 02 FF FF"},
    {"ArrayFromBuffer",
     [](IKVHartIO& s) {
         // This array is gone when the lambda returns, and the test reads the frame only
         // afterwards, so the append has to copy the bytes.
         const std::uint8_t bytes[] = {9, 8, 7};
         s.AddArrayC(3, bytes);
     },
     "09 08 07"},
    {"IntArrayFromBuffer",
     [](IKVHartIO& s) {
         const std::int16_t values[] = {0x1234, 0x0056};
         s.AddIntArrayC(2, values);
     },
     "12 34 00 56"},
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, AppendsBigEndian) {
    const FieldCase& c = GetParam();
    auto server = MakeServer();
    server->SetPollingAddress(0);
    server->BuildCommand(0);
    // Remembers where the data starts, so that only the appended bytes are compared. The frame is
    // never finalized, which keeps the checksum out of them.
    const std::size_t header = server->Request().Bytes().size();
    c.add(*server);
    const auto bytes = server->Request().Bytes();
    EXPECT_EQ(ToHex(bytes.subspan(header)), ToHex(Hex(c.data)));
}

INSTANTIATE_TEST_SUITE_P(Encodings, FieldTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestFrameLimits, AnAppendThatDoesNotFitIsDroppedWholeAndMarksTheFrame) {
    LineAddressing address;
    RequestFrame frame;
    frame.Build(3, address, FrameForm::Serial);
    // Leaves exactly one free byte: the two-byte integer cannot fit and must not be split, yet the
    // single character after it still fills the buffer to capacity.
    const std::vector<std::uint8_t> big(RequestFrame::kCapacity - frame.Bytes().size() - 1, 0x11);
    frame.AddBytes(big);
    EXPECT_FALSE(frame.IsOverflowed());
    const std::size_t before = frame.Bytes().size();
    frame.AddInt2(0x2222);
    EXPECT_TRUE(frame.IsOverflowed());
    EXPECT_EQ(frame.Bytes().size(), before);
    frame.AddChar(0x33);
    EXPECT_EQ(frame.Bytes().size(), RequestFrame::kCapacity);
}

TEST(RequestFrameLimits, DataBeyondOneCountByteMarksTheFrame) {
    LineAddressing address;
    RequestFrame frame;
    frame.Build(3, address, FrameForm::Serial);
    // 256 bytes fit the buffer but not the one-byte count, whose limit is 255, so the overflow
    // appears only when Finalize runs.
    frame.AddBytes(std::vector<std::uint8_t>(256, 0));
    EXPECT_FALSE(frame.IsOverflowed());
    frame.Finalize();
    EXPECT_TRUE(frame.IsOverflowed());
}

TEST(RequestFrameLimits, AnAsciiLengthNoBufferHoldsIsRefused) {
    LineAddressing address;
    RequestFrame frame;
    frame.Build(3, address, FrameForm::Serial);
    const std::size_t before = frame.Bytes().size();
    // A thousand characters would still need 750 bytes after packing; the length asked for counts,
    // not the four characters of the text.
    frame.AddAscii(1000, "long");
    EXPECT_TRUE(frame.IsOverflowed());
    EXPECT_EQ(frame.Bytes().size(), before);
}

TEST(RequestFrameLimits, FinalizeTwiceCompletesTheFrameOnce) {
    auto server = MakeServer();
    server->SetPollingAddress(3);
    server->BuildCommand(0);
    server->FinalizeCommand();
    // The second call must not add another checksum and closing FF. Building again afterwards
    // starts a new frame rather than extending the finished one.
    server->FinalizeCommand();
    EXPECT_EQ(ToHex(server->Request().Bytes()), "FF FF FF FF FF 02 03 00 00 01 FF");
    server->BuildCommand(0);
    server->FinalizeCommand();
    EXPECT_EQ(ToHex(server->Request().Bytes()), "FF FF FF FF FF 02 03 00 00 01 FF");
}

struct BadAppendCase {
    const char* name;
    std::function<HRESULT(IKVHartIO&)> call;
    HRESULT expected;
};

// The error tells the cases apart: a bad length or too few elements gives E_INVALIDARG, a variant
// of another kind DISP_E_TYPEMISMATCH, and a null buffer E_POINTER. Two bytes are not
// reinterpreted as one 16-bit integer.
const std::vector<BadAppendCase> kBadAppends = {
    {"NegativeAsciiLength", [](IKVHartIO& s) { return s.AddAscii(-1, "x"); }, E_INVALIDARG},
    {"ArrayShorterThanLength",
     [](IKVHartIO& s) {
         return s.AddArray(4, KvVariant(std::vector<std::uint8_t>{1, 2}));
     },
     E_INVALIDARG},
    {"ArrayOfWrongKind", [](IKVHartIO& s) { return s.AddArray(1, KvVariant(std::int32_t{1})); },
     DISP_E_TYPEMISMATCH},
    {"IntArrayOfBytes",
     [](IKVHartIO& s) {
         return s.AddIntArray(1, KvVariant(std::vector<std::uint8_t>{1, 2}));
     },
     DISP_E_TYPEMISMATCH},
    {"NullBuffer", [](IKVHartIO& s) { return s.AddArrayC(2, nullptr); }, E_POINTER},
    {"NegativeBufferLength",
     [](IKVHartIO& s) {
         const std::int16_t v = 0;
         return s.AddIntArrayC(-1, &v);
     },
     E_INVALIDARG},
};

class BadAppendTest : public ::testing::TestWithParam<BadAppendCase> {};

TEST_P(BadAppendTest, IsRefusedAndAppendsNothing) {
    const BadAppendCase& c = GetParam();
    auto server = MakeServer();
    server->BuildCommand(3);
    // Taken after the header is built, so an unchanged size proves that the refused call left no
    // partial data behind.
    const std::size_t before = server->Request().Bytes().size();
    EXPECT_EQ(c.call(*server), c.expected);
    EXPECT_EQ(server->Request().Bytes().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Refused, BadAppendTest, ::testing::ValuesIn(kBadAppends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::hartio::test
