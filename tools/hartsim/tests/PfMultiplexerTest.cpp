/*
 * Checks a simulated HART multiplexer from the master's side: requests go in as frames, and the
 * replies are compared byte by byte, mostly as hex text. A test starts the line, lists instruments
 * on channels of the multiplexer, then sends commands either to the multiplexer's own address or
 * to that of a listed instrument. Ask gives the parsed reply, while Data gives its data bytes as
 * hex text, so byte n starts at character 3n. Parameterised suites cover written settings, refused
 * record requests and instruments that collide with one already listed.
 */
#include "kv/hartsim/PfMultiplexer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "TestMuxLine.h"
#include "kv/hartsim/LineSimulator.h"

namespace kv::hartsim {
namespace pf_multiplexer_test {

using test::Bytes;
using test::Concat;
using test::Hex;
using test::LongRequest;
using test::ParsedReply;
using test::ParseReply;
using test::ShortRequest;
using test::ToHex;

// Also the last byte of kMuxAddress, so the two must change together. A short frame reaches the
// same multiplexer with 0x80 | 2 = 0x82, the primary master bit plus the polling address.
constexpr std::uint8_t kNode = 2;
// The multiplexer at node 2, addressed by a primary master: 93 & 0x3F, type 230, id 5D 00 02.
const Bytes kMuxAddress = Hex("9D E6 5D 00 02");

// Instrument n: manufacturer 0x60, type 0x11, device id n, tag TAGn.
DeviceState Instrument(std::uint32_t id, std::uint8_t polling = 0) {
    DeviceState s = DefaultDevice(0);
    s.deviceId = id;
    // The remainder leaves at most five digits, which keeps the tag within HART's eight
    // characters: 0x123456 is 1193046 and gives TAG93046.
    s.tag = "TAG" + std::to_string(id % 100000);
    s.pollingAddress = polling;
    s.coldStart = false;
    return s;
}

// The address as the multiplexer lists it: the whole manufacturer byte, the type, then the low 24
// bits of the id, high byte first. A frame to the instrument sets the master bit on top, so 60 11
// 00 00 01 is called as E0 11 00 00 01.
Bytes ListAddress(std::uint32_t id) {
    return {0x60, 0x11, static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id)};
}

// A request of command 131: one six-byte entry per address.
Bytes RecordRequest(const std::vector<Bytes>& addresses, std::uint8_t flag = 0) {
    Bytes request;
    for (const Bytes& a : addresses) {
        request = Concat(request, a);
        // The flag closes each entry, so n addresses make 6n bytes and an empty list makes an
        // empty request.
        request.push_back(flag);
    }
    return request;
}

class PfMultiplexerTest : public test::MuxLineTest<PfMultiplexer, PfOptions> {
protected:
    PfMultiplexerTest() : MuxLineTest(PfDevice(kNode), kMuxAddress) {}
};

TEST_F(PfMultiplexerTest, AnswersCommand0AtItsNodeWithThePfIdentity) {
    Start();
    const auto reply = ParseReply(m_line.Feed(ShortRequest(0x80 | kNode, 0)));
    ASSERT_TRUE(reply.has_value());
    // Stops the test before the indexing below could run past a short reply.
    ASSERT_GE(reply->data.size(), 12u);
    EXPECT_EQ(reply->data[1], kPfManufacturerId);
    EXPECT_EQ(reply->data[2], kPfDeviceType);
}

TEST_F(PfMultiplexerTest, ReportsItsParametersAndTheNumberOfListedInstruments) {
    Start();
    for (std::uint32_t id = 1; id <= 3; ++id) {
        m_mux->AddInstrument(static_cast<std::uint8_t>(id), Instrument(id));
    }
    // Bytes 8 and 9 hold the reported number of instruments and bytes 10 and 11 the listed number,
    // both high byte first; here both are 3. The last six bytes are the default settings that the
    // write cases start from.
    EXPECT_EQ(Data(kCmdPfReadGatewayParameters),
              "04 00 00 00 00 00 00 00 00 03 00 03 01 00 01 00 03 03");
}

// One write to a freshly started multiplexer. A refused row expects the default settings 01 00 01
// 00 03 03 afterwards, which shows that a refusal changes nothing: command 145 with only one of
// its two counts leaves both at 3.
struct WriteCase {
    const char* name;
    std::uint8_t command;
    Bytes values;
    std::uint8_t responseCode;
    // The reply's data as hex text, empty for a command that returns none.
    const char* echo;
    const char* settings;  // the last six bytes of command 128 afterwards
};

class PfWriteTest : public PfMultiplexerTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PfWriteTest, KeepsAWrittenSettingAndReadsItBack) {
    const WriteCase& c = GetParam();
    Start();
    const auto reply = Ask(c.command, c.values);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_EQ(ToHex(reply->data), c.echo);
    // Character 36 is where byte 12 starts, the first of the six settings.
    EXPECT_EQ(Data(kCmdPfReadGatewayParameters).substr(36), c.settings);
}

// 128 ends with master mode, search method, scan command, scan operation, busy retries, retries.
INSTANTIATE_TEST_SUITE_P(
    Cases, PfWriteTest,
    ::testing::ValuesIn(std::vector<WriteCase>{
        {"master_mode_151", 151, {0}, kRcSuccess, "", "00 00 01 00 03 03"},
        {"search_method_153", 153, {1}, kRcSuccess, "", "01 01 01 00 03 03"},
        {"scan_command_147", 147, {2}, kRcSuccess, "", "01 00 02 00 03 03"},
        {"scan_operation_149", 149, {1}, kRcSuccess, "", "01 00 01 01 03 03"},
        {"retry_counts_145", 145, {6, 4}, kRcSuccess, "", "01 00 01 00 06 04"},
        {"retry_counts_145_short", 145, {6}, kRcTooFewDataBytes, "", "01 00 01 00 03 03"},
        {"master_mode_2_refused", 151, {2}, kRcInvalidSelection, "", "01 00 01 00 03 03"},
        {"search_method_3_refused", 153, {3}, kRcInvalidSelection, "", "01 00 01 00 03 03"},
        {"preambles_59_echoed", 59, {9}, kRcSuccess, "09", "01 00 01 00 03 03"},
        {"preambles_59_too_large", 59, {30}, kRcParameterTooLarge, "", "01 00 01 00 03 03"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PfMultiplexerTest, KeepsThePreambleCountWrittenWithCommand59) {
    Start();
    Data(59, {7});
    // Read from the object because the six settings of command 128 don't include the preamble
    // count: they stay at their defaults after command 59.
    EXPECT_EQ(m_mux->Settings().preambleCount, 7);
}

TEST_F(PfMultiplexerTest, AnswersTheAmsProtocolAndFlush) {
    Start();
    EXPECT_EQ(Data(kCmdReadMuxProtocol), "01");
    EXPECT_EQ(Data(106), "");
}

TEST_F(PfMultiplexerTest, CanClaimMoreInstrumentsThanItLists) {
    PfOptions options;
    options.reportedInstruments = 5;
    Start(options);
    m_mux->AddInstrument(0, Instrument(1));
    // On a channel of its own, since both instruments have polling address 0 and one channel can't
    // hold that address twice.
    m_mux->AddInstrument(1, Instrument(2));
    // Characters 24 to 34 are bytes 8 to 11: the claimed 5, then the 2 really listed.
    EXPECT_EQ(Data(kCmdPfReadGatewayParameters).substr(24, 11), "00 05 00 02");
    // Index 2 is just past the two listed instruments, so no address follows. The count here is
    // the real one, not the claimed 5.
    EXPECT_EQ(Data(kCmdPfReadDeviceList, {0, 2}), "00 02");
}

TEST_F(PfMultiplexerTest, ListsLongAddressesInPiecesFromAnIndex) {
    PfOptions options;
    options.addressesPerList = 2;
    Start(options);
    for (std::uint32_t id = 1; id <= 5; ++id) {
        // The five share channel 0, so each needs a polling address of its own.
        m_mux->AddInstrument(0, Instrument(id, static_cast<std::uint8_t>(id)));
    }
    const auto first = Ask(kCmdPfReadDeviceList, {0, 0});
    ASSERT_TRUE(first.has_value());
    // Byte count 14: status, count, two addresses.
    EXPECT_EQ(first->data.size() + 2, 14u);
    EXPECT_EQ(ToHex(first->data), "00 05 60 11 00 00 01 60 11 00 00 02");
    // The index is two bytes, high byte first, and counts from 0: index 4 is the fifth and last
    // instrument. From 5 up to FF FF the answer is still a success with the count alone, which
    // tells a master that it has reached the end.
    EXPECT_EQ(Data(kCmdPfReadDeviceList, {0, 4}), "00 05 60 11 00 00 05");
    EXPECT_EQ(Data(kCmdPfReadDeviceList, {0, 5}), "00 05");
    EXPECT_EQ(Data(kCmdPfReadDeviceList, {0xFF, 0xFF}), "00 05");
}

TEST_F(PfMultiplexerTest, ListsTheWholeManufacturerIdOfAnInstrument) {
    Start();
    DeviceState pallas = Instrument(0x123456);
    pallas.manufacturerId = 101;
    pallas.deviceType = 205;
    m_mux->AddInstrument(0, pallas);
    // 101 is 0x65 and 205 is 0xCD. The list keeps bit 6 of the manufacturer id, which the six-bit
    // field of a long frame address would drop, leaving 0x25.
    EXPECT_EQ(Data(kCmdPfReadDeviceList, {0, 0}), "00 01 65 CD 12 34 56");
}

TEST_F(PfMultiplexerTest, GivesARecordForEachListedInstrumentAskedFor) {
    Start();
    m_mux->AddInstrument(7, Instrument(1, 0));
    m_mux->AddInstrument(9, Instrument(2, 4));
    const auto reply = Ask(kCmdPfReadInstrumentRecords,
                           RecordRequest({ListAddress(2), ListAddress(99), ListAddress(1)}, 0));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->responseCode, kRcSuccess);
    // Byte count 24: two records; the unknown address is left out.
    EXPECT_EQ(reply->data.size() + 2, 24u);
    // Records follow the order of the request, not that of the list. In each 11-byte record, byte
    // 7 is the channel and byte 8 the polling address: 09 04 for instrument 2, 07 00 for
    // instrument 1.
    EXPECT_EQ(ToHex(reply->data),
              "60 11 00 00 02 00 07 09 04 05 00 "
              "60 11 00 00 01 00 07 07 00 05 00");
}

TEST_F(PfMultiplexerTest, AnswersRecordsOfAFullListInBatchesOf22) {
    Start();
    std::vector<Bytes> addresses;
    for (std::uint32_t id = 1; id <= 45; ++id) {
        // Id and channel are the same number, so a record's channel tells which instrument it
        // belongs to.
        m_mux->AddInstrument(static_cast<std::uint8_t>(id), Instrument(id));
        addresses.push_back(ListAddress(id));
    }
    EXPECT_EQ(Data(kCmdPfReadGatewayParameters).substr(24, 5), "00 2D");
    // 45 instruments split into 22 + 22 + 1, since a request for 23 is refused. Each pair is the
    // offset of the batch and its length.
    for (const auto& [first, count] : {std::pair{0, 22}, std::pair{22, 22}, std::pair{44, 1}}) {
        SCOPED_TRACE(first);
        const std::vector<Bytes> batch(addresses.begin() + first,
                                       addresses.begin() + first + count);
        const auto reply = Ask(kCmdPfReadInstrumentRecords, RecordRequest(batch));
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->responseCode, kRcSuccess);
        ASSERT_EQ(reply->data.size(), static_cast<std::size_t>(count) * kPfRecordBytes);
        // Offsets count from 0 and channels from 1: the batch at offset 22 must open with channel
        // 23.
        EXPECT_EQ(reply->data[7], first + 1) << "the first record's channel";
    }
}

// A request for command 131 whose length alone is wrong: not a multiple of six bytes, empty, or
// more than 22 entries.
struct RecordRefusal {
    const char* name;
    Bytes request;
    std::uint8_t responseCode;
};

class PfRecordRefusalTest : public PfMultiplexerTest,
                            public ::testing::WithParamInterface<RecordRefusal> {};

TEST_P(PfRecordRefusalTest, RefusesARequestThatIsNotWholeEntries) {
    const RecordRefusal& c = GetParam();
    Start();
    // With the address listed, the refusal can only come from the request's length.
    m_mux->AddInstrument(0, Instrument(1));
    const auto reply = Ask(kCmdPfReadInstrumentRecords, c.request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->responseCode, c.responseCode);
    // A whole entry ahead of a broken one gets no record either: the nine bytes of
    // entry_and_a_half are refused as a unit.
    EXPECT_TRUE(reply->data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PfRecordRefusalTest,
    ::testing::ValuesIn(std::vector<RecordRefusal>{
        {"no_entry", {}, kRcTooFewDataBytes},
        {"half_an_entry", Hex("60 11 00"), kRcTooFewDataBytes},
        {"entry_and_a_half", Concat(RecordRequest({ListAddress(1)}), Hex("60 11 00")),
         kRcTooFewDataBytes},
        {"23_entries", RecordRequest(std::vector<Bytes>(23, ListAddress(1))), kRcParameterTooLarge},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PfMultiplexerTest, AnswersBusyAsOftenAsToldThenTheRecords) {
    PfOptions options;
    options.busyAnswers = 2;
    Start(options);
    m_mux->AddInstrument(0, Instrument(1));
    const Bytes request = RecordRequest({ListAddress(1)});
    for (int i = 0; i < 2; ++i) {
        const auto busy = Ask(kCmdPfReadInstrumentRecords, request);
        ASSERT_TRUE(busy.has_value());
        EXPECT_EQ(busy->responseCode, kRcBusy);
        EXPECT_TRUE(busy->data.empty()) << "a busy answer carries no data";
    }
    // One record of 11 bytes as hex text: two digits each and a space between, 32 characters.
    EXPECT_EQ(Data(kCmdPfReadInstrumentRecords, request).size(), 11u * 3 - 1);
    // Sets the count anew on a running multiplexer: one more busy answer, then records again.
    m_mux->SetBusyAnswers(1);
    EXPECT_EQ(Ask(kCmdPfReadInstrumentRecords, request)->responseCode, kRcBusy);
    EXPECT_EQ(Ask(kCmdPfReadInstrumentRecords, request)->responseCode, kRcSuccess);
}

TEST_F(PfMultiplexerTest, GivesTheChannelStatusWithTheLongAddressInDataBytes4To8) {
    Start();
    m_mux->AddInstrument(12, Instrument(1, 3));
    m_mux->AddInstrument(12, Instrument(2, 5));
    // Two instruments share channel 12, and the reply names the first one added, which also has
    // the lower polling address.
    EXPECT_EQ(Data(kCmdPfReadChannelStatus, {12}), "0C 00 03 02 60 11 00 00 01");
    // A channel without instruments still gets a success reply of full length, with 01 in the
    // second byte and zeros for the address.
    EXPECT_EQ(Data(kCmdPfReadChannelStatus, {13}), "0D 01 00 00 00 00 00 00 00");
    EXPECT_EQ(Ask(kCmdPfReadChannelStatus)->responseCode, kRcTooFewDataBytes);
}

TEST_F(PfMultiplexerTest, PassesALongFrameOnToTheInstrumentItNames) {
    Start();
    DeviceState pallas = Instrument(0x000042);
    pallas.manufacturerId = 101;
    pallas.deviceType = 205;
    m_mux->AddInstrument(4, pallas);
    // A second instrument proves that the address picks the target, rather than the only
    // instrument answering whatever comes.
    m_mux->AddInstrument(5, Instrument(1));
    // The host addresses with the list address plus its master bit.
    const auto reply = ParseReply(m_line.Feed(LongRequest(Hex("E5 CD 00 00 42"), 13)));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->checksumOk);
    EXPECT_EQ(reply->preambles, 5u);
    EXPECT_EQ(reply->command, 13);
    EXPECT_EQ(reply->responseCode, kRcSuccess);
    // The request's E5 comes back as A5. In a reply, bit 6 of the first address byte is the burst
    // flag and not part of the manufacturer id: 0x65 & 0x3F is 0x25, plus the master bit 0x80.
    EXPECT_EQ(ToHex(reply->address), "A5 CD 00 00 42");

    const auto other = ParseReply(m_line.Feed(LongRequest(Hex("E0 11 00 00 01"), 0)));
    ASSERT_TRUE(other.has_value());
    ASSERT_GE(other->data.size(), 12u);
    // Byte 11 of the identity is the low byte of the device id.
    EXPECT_EQ(other->data[11], 1);
}

TEST_F(PfMultiplexerTest, StaysSilentForAnAddressItDoesNotList) {
    Start();
    m_mux->AddInstrument(0, Instrument(1));
    EXPECT_TRUE(m_line.Feed(LongRequest(Hex("E0 11 00 00 02"), 0)).empty());
    // All zeros under the master bit names no listed instrument either.
    EXPECT_TRUE(m_line.Feed(LongRequest(Hex("80 00 00 00 00"), 0)).empty());
}

TEST_F(PfMultiplexerTest, TwoMultiplexersOnOneLinePassOnToTheirOwnInstruments) {
    Start();
    PfMultiplexer second;
    // The fixture starts only one multiplexer, so the second is installed by hand at node 3. Each
    // keeps its own list, which is why both can hold an instrument on channel 0 with polling
    // address 0.
    second.Install(m_line, m_line.AddDevice(PfDevice(kNode + 1)));
    m_mux->AddInstrument(0, Instrument(1));
    second.AddInstrument(0, Instrument(2));
    for (const std::uint8_t id : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(id));
        const auto reply =
            ParseReply(m_line.Feed(LongRequest(Hex("E0 11 00 00 0" + std::to_string(id)), 0)));
        ASSERT_TRUE(reply.has_value());
        ASSERT_GE(reply->data.size(), 12u);
        EXPECT_EQ(reply->data[11], id);
    }
}

TEST_F(PfMultiplexerTest, TakesRequestsFramedForATypedMultiplexerBackToBack) {
    Start();
    m_mux->AddInstrument(0, Instrument(1));
    // Four preambles to the multiplexer, none of the trailing bytes a modem line adds.
    const Bytes both = Concat(LongRequest(kMuxAddress, kCmdReadMuxProtocol, {}, 4),
                              LongRequest(Hex("E0 11 00 00 01"), 13, {}, 5));
    // Both frames arrive in one piece, and the line must find where the first ends to give one
    // reply for each, in order.
    const auto replies = m_line.FeedFrames(both);
    ASSERT_EQ(replies.size(), 2u);
    const auto protocol = ParseReply(replies[0]);
    const auto tag = ParseReply(replies[1]);
    ASSERT_TRUE(protocol.has_value());
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(protocol->command, kCmdReadMuxProtocol);
    EXPECT_EQ(tag->command, 13);
}

// Two instruments of which the second collides with the first, which has id 1 and polling address
// 0. One row repeats the id on another channel, the other repeats the polling address on the same
// channel.
struct BadInstrument {
    const char* name;
    std::uint8_t firstChannel;
    std::uint8_t secondChannel;
    std::uint32_t secondId;
    std::uint8_t secondPolling;
};

class PfBadInstrumentTest : public PfMultiplexerTest,
                            public ::testing::WithParamInterface<BadInstrument> {};

TEST_P(PfBadInstrumentTest, RefusesAnInstrumentThatCannotBeListed) {
    const BadInstrument& c = GetParam();
    Start();
    m_mux->AddInstrument(c.firstChannel, Instrument(1, 0));
    DeviceState second = Instrument(c.secondId, c.secondPolling);
    // A different tag rules out the tag as the reason for the refusal.
    second.tag = "OTHER";
    EXPECT_THROW(m_mux->AddInstrument(c.secondChannel, second), std::invalid_argument);
    EXPECT_EQ(m_mux->InstrumentCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PfBadInstrumentTest,
                         ::testing::ValuesIn(std::vector<BadInstrument>{
                             {"same_address_other_channel", 0, 1, 1, 0},
                             {"same_polling_address_same_channel", 0, 0, 2, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PfMultiplexerTest, AFailedAddLeavesNoEmptyChannelBehind) {
    Start();
    DeviceState broken = Instrument(1);
    // Thirteen characters, where a HART tag holds eight.
    broken.tag = "much too long";
    EXPECT_THROW(m_mux->AddInstrument(3, broken), std::invalid_argument);
    // Channel throws for a channel that doesn't exist, so this shows that the failed add didn't
    // leave channel 3 created.
    EXPECT_THROW(m_mux->Channel(3), std::out_of_range);
}

TEST(PfOptionsTest, RefusesAListReplyWithoutRoomOrBeyondAFrame) {
    // The values just outside the accepted range at either end.
    for (const std::size_t n : {std::size_t{0}, kPfMaxAddressesPerList + 1}) {
        SCOPED_TRACE(n);
        PfOptions options;
        options.addressesPerList = n;
        // The braces matter: PfMultiplexer(options) as a statement would declare a new variable
        // named options, built with defaults, and nothing would be thrown.
        EXPECT_THROW(PfMultiplexer{options}, std::invalid_argument);
    }
}

}  // namespace pf_multiplexer_test
}  // namespace kv::hartsim
