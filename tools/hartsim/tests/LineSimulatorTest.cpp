/*
 * Feeds HART frames as raw bytes to a simulated line with up to three devices and checks what
 * comes back, byte for byte or parsed. Feed returns the answer to a request at once, whereas burst
 * frames and the simulated second master appear only when Tick is called after the fake clock has
 * moved. Between requests the tests change a device through EditDevice. Status flags depend on
 * which master asked and on what it asked before, so the order of requests inside a test matters.
 * Two tables of cases cover addressing and the search by tag.
 */
#include "kv/hartsim/LineSimulator.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestBytes.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::DeviceAddress;
using test::Hex;
using test::LongRequest;
using test::ParseReply;
using test::ShortRequest;
using test::ToHex;
using test::WithChecksum;

class LineTest : public ::testing::Test {
protected:
    // Three multidropped devices at polling addresses 0, 1, 2 (ids 1, 2, 3, tags TAG1..TAG3).
    void AddDevices(std::size_t n, bool coldStart = false) {
        // The cold start flag is off unless asked for; otherwise the first reply to each master
        // would carry 0x20 and upset the status checks.
        for (std::size_t i = 0; i < n; ++i) {
            DeviceState s = DefaultDevice(i);
            s.coldStart = coldStart;
            m_line.AddDevice(s);
        }
    }

    kv::platform::FakeTimeSource m_clock;
    // Must stand between the clock and the line, so that the line lives entirely within the fake
    // time.
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line;
};

TEST_F(LineTest, Command0AtPollingAddress0IsAnsweredByteForByte) {
    AddDevices(1, true);
    // Five preambles, 02 for a short request, 80 for the primary master at polling address 0,
    // command 0 and no data. The last byte is the XOR of the frame from the delimiter on: 02 ^ 80
    // = 82.
    const Bytes reply = m_line.Feed(Hex("FF FF FF FF FF 02 80 00 00 82"));
    // The count 18 is 24: two status bytes and 22 bytes of identity. The second status byte is 20,
    // the cold start flag.
    const Bytes want = WithChecksum(
        Hex("FF FF FF FF FF 06 80 00 18 00 20 "
            "FE 60 11 05 07 01 01 08 00 00 00 01 05 04 00 00 00 00 60 00 60 01"));
    EXPECT_EQ(ToHex(reply), ToHex(want));
}

struct AddressCase {
    const char* name;
    Bytes request;
    int answeringDevice;  // -1: no reply
    const char* replyAddress;
};

// GoogleTest finds this overload by argument type and prints the case name in place of a dump of
// the struct's bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

// The devices have manufacturer 0x60 and type 0x11. A long address starts with the low six bits of
// 0x60, which are 0x20, plus 0x80 for the primary master: A0 11 and the id. Bit 0x40 is the burst
// flag, so E0 still names the same device. The unanswered cases each break one condition, such as
// the 83 where the checksum should be 82.
std::vector<AddressCase> AddressCases() {
    return {
        {"short_command0_poll0", ShortRequest(0x80, 0), 0, "80"},
        {"short_command0_poll2", ShortRequest(0x82, 0), 2, "82"},
        {"short_command0_secondary", ShortRequest(0x01, 0), 1, "01"},
        {"short_command0_free_address", ShortRequest(0x85, 0), -1, ""},
        {"short_frame_other_command_ignored", ShortRequest(0x80, 1), -1, ""},
        {"long_command0_unique", LongRequest(DeviceAddress(2), 0), 1, "A0 11 00 00 02"},
        {"long_command1_unique", LongRequest(DeviceAddress(3), 1), 2, "A0 11 00 00 03"},
        {"long_secondary_master", LongRequest(DeviceAddress(1, false), 1), 0, "20 11 00 00 01"},
        {"long_burst_bit_of_request_ignored", LongRequest(Hex("E0 11 00 00 01"), 1), 0,
         "A0 11 00 00 01"},
        {"long_unknown_id", LongRequest(Hex("A0 11 00 00 09"), 1), -1, ""},
        {"long_other_device_type", LongRequest(Hex("A0 12 00 00 01"), 1), -1, ""},
        {"long_other_manufacturer", LongRequest(Hex("A1 11 00 00 01"), 1), -1, ""},
        {"broadcast_command1_ignored", LongRequest(Hex("80 00 00 00 00"), 1), -1, ""},
        {"bad_checksum_short", Hex("FF FF FF FF FF 02 80 00 00 83"), -1, ""},
        {"bad_checksum_long", Hex("FF FF FF FF FF 82 A0 11 00 00 01 01 00 34"), -1, ""},
        {"reply_frame_ignored", WithChecksum(Hex("FF FF FF 06 80 00 02 00 00")), -1, ""},
        {"long_reply_frame_ignored", WithChecksum(Hex("FF FF FF 86 A0 11 00 00 01 01 02 00 00")), -1,
         ""},
        {"burst_frame_ignored", WithChecksum(Hex("FF FF FF 01 80 00 02 00 00")), -1, ""},
        {"long_burst_frame_ignored", WithChecksum(Hex("FF FF FF 81 E0 11 00 00 01 01 02 00 00")),
         -1, ""},
        {"one_preamble_ignored", WithChecksum(Hex("FF 02 80 00 00")), -1, ""},
    };
}

// Takes the clock and line from LineTest and adds the case as a parameter, so each case starts
// with a new line.
class AddressTest : public LineTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTest, OnlyTheAddressedDeviceAnswers) {
    const AddressCase& c = GetParam();
    AddDevices(3);
    const auto transmissions = m_line.FeedFrames(c.request);
    if (c.answeringDevice < 0) {
        // The message is evaluated only when the check fails, that is when there is a
        // transmission, so front() is never called on an empty list.
        EXPECT_TRUE(transmissions.empty()) << ToHex(transmissions.front());
        return;
    }
    ASSERT_EQ(transmissions.size(), 1u);
    const auto reply = ParseReply(transmissions[0]);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->checksumOk);
    EXPECT_EQ(reply->delimiter, c.request[5] == 0x02 ? 0x06 : 0x86);
    EXPECT_EQ(ToHex(reply->address), c.replyAddress);
    // The requests that get an answer start with five preambles, so the delimiter is at 5. A short
    // address takes one byte and puts the command at 7; a long one takes five and puts it at 11.
    EXPECT_EQ(reply->command, c.request[5] == 0x02 ? c.request[7] : c.request[11]);
    EXPECT_EQ(reply->responseCode, 0);
    if (reply->command == 0) {
        // The identity tells which device answered: its id is its position + 1.
        EXPECT_EQ(reply->data[11], c.answeringDevice + 1);
    }
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Multidrop, AddressTest, ::testing::ValuesIn(AddressCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct TagCase {
    const char* name;
    Bytes address;
    std::uint8_t command;
    Bytes data;
    int answeringDevice;  // -1: no reply
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

std::vector<TagCase> TagCases() {
    // Packed ASCII keeps six bits per character, so eight characters take six bytes. T, A, G and 2
    // are 010100 000001 000111 110010, which regroup to 50 11 F2; the four spaces give 82 08 20.
    const Bytes tag2 = Hex("50 11 F2 82 08 20");  // "TAG2    "
    // A long tag is 32 bytes of plain text. The 18 characters copied in leave the rest zero, and
    // the device must be found with that padding.
    Bytes longTag3(32, 0);
    const std::string text = "HARTSIM LONG TAG 3";
    std::copy(text.begin(), text.end(), longTag3.begin());
    return {
        {"broadcast_primary", Hex("80 00 00 00 00"), 11, tag2, 1},
        {"broadcast_secondary", Hex("00 00 00 00 00"), 11, tag2, 1},
        {"unique_address_and_tag", DeviceAddress(2), 11, tag2, 1},
        {"unique_address_of_another_device", DeviceAddress(1), 11, tag2, -1},
        {"unknown_tag", Hex("80 00 00 00 00"), 11, Hex("50 11 F9 82 08 20"), -1},
        {"tag_too_short", Hex("80 00 00 00 00"), 11, Hex("50 11 F2"), -1},
        {"long_tag_broadcast", Hex("80 00 00 00 00"), 21, longTag3, 2},
        {"long_tag_unknown", Hex("80 00 00 00 00"), 21, Bytes(32, 0x41), -1},
    };
}

class TagTest : public LineTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagTest, Command11And21FindTheDeviceByTag) {
    const TagCase& c = GetParam();
    AddDevices(3);
    const auto transmissions = m_line.FeedFrames(LongRequest(c.address, c.command, c.data));
    if (c.answeringDevice < 0) {
        EXPECT_TRUE(transmissions.empty());
        return;
    }
    ASSERT_EQ(transmissions.size(), 1u);
    const auto reply = ParseReply(transmissions[0]);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->command, c.command);
    // The reply repeats the address of the request, so after a broadcast the finder learns the
    // device only from the identity in the data.
    EXPECT_EQ(ToHex(reply->address), ToHex(c.address));
    ASSERT_EQ(reply->data.size(), 22u);
    EXPECT_EQ(reply->data[11], c.answeringDevice + 1);
}

INSTANTIATE_TEST_SUITE_P(Multidrop, TagTest, ::testing::ValuesIn(TagCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineTest, Revision5DeviceIgnoresLongTagBroadcastButRefusesItAtItsAddress) {
    DeviceState s = DefaultDevice(0);
    s.universalRevision = 5;
    m_line.AddDevice(s);
    const Bytes longTag(32, 0);
    // Silence is needed on a broadcast, because every device that does not know the command would
    // otherwise answer at the same time. Asked at its own address, the device can refuse with 64,
    // command not implemented.
    EXPECT_TRUE(m_line.Feed(LongRequest(Hex("80 00 00 00 00"), 21, longTag)).empty());
    const auto reply = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 21, longTag)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->responseCode, 64);
}

TEST_F(LineTest, DevicesKeepTheirOwnValues) {
    AddDevices(2);
    // Command 19 writes the three-byte number that command 16 reads back, which makes the pair
    // handy for telling the devices apart.
    m_line.Feed(LongRequest(DeviceAddress(2), 19, Hex("0A 0B 0C")));
    const auto first = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 16)));
    const auto second = ParseReply(m_line.Feed(LongRequest(DeviceAddress(2), 16)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ToHex(first->data), "00 00 00");
    EXPECT_EQ(ToHex(second->data), "0A 0B 0C");
    EXPECT_EQ(first->status, 0x00) << "only the written device reports a changed configuration";
    // 0x40 reports the changed configuration. 0x08 is the fixed loop current of a device at a
    // polling address other than 0, which is why the first device shows neither.
    EXPECT_EQ(second->status, 0x48);
}

// Every state starts from DefaultDevice(1), which fits next to device 0, and is then spoiled in
// one respect. A refusal can thus be traced to that one setting.
TEST_F(LineTest, RefusesDevicesThatWouldCollide) {
    AddDevices(1);
    struct Clash {
        const char* name;
        DeviceState state;
    };
    DeviceState samePolling = DefaultDevice(1);
    samePolling.pollingAddress = 0;
    DeviceState sameUnique = DefaultDevice(1);
    sameUnique.deviceId = 1;
    DeviceState sameUniqueLowBits = DefaultDevice(1);
    sameUniqueLowBits.deviceId = 1;
    // 0xA0 & 0x3F and 0x60 & 0x3F are both 0x20, and the long address carries only these bits, so
    // the two devices would answer to the same address.
    sameUniqueLowBits.manufacturerId = 0xA0;  // same low six bits as 0x60
    DeviceState sameTag = DefaultDevice(1);
    sameTag.tag = "TAG1    ";
    DeviceState badRevision = DefaultDevice(1);
    badRevision.universalRevision = 4;
    DeviceState rev5HighPolling = DefaultDevice(1);
    rev5HighPolling.universalRevision = 5;
    // Revision 5 polling addresses end at 15, so 16 is the first one out of range for this device.
    rev5HighPolling.pollingAddress = 16;
    DeviceState badTag = DefaultDevice(1);
    // Lower-case letters have no code in the six-bit packed ASCII of the short tag.
    badTag.tag = "tag";
    DeviceState badBurst = DefaultDevice(1);
    badBurst.burstCommand = 9;
    for (const Clash& c : {Clash{"polling", samePolling}, Clash{"unique", sameUnique},
                           Clash{"unique_low_bits", sameUniqueLowBits}, Clash{"tag", sameTag},
                           Clash{"revision", badRevision}, Clash{"rev5_polling", rev5HighPolling},
                           Clash{"lower_case_tag", badTag}, Clash{"burst_command", badBurst}}) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(m_line.AddDevice(c.state), std::invalid_argument);
    }
    // A refused device must not stay on the line half added.
    EXPECT_EQ(m_line.DeviceCount(), 1u);
}

TEST_F(LineTest, RepliesCarryTheConfiguredPreambles) {
    LineSimulator line({.replyPreambles = 12, .seed = 1});
    line.AddDevice(DefaultDevice(0));
    const auto reply = ParseReply(line.Feed(ShortRequest(0x80, 0)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->preambles, 12u);
    EXPECT_EQ(reply->data[12], 12) << "command 0 reports the preambles the device sends";
}

TEST_F(LineTest, ConfigurationNamesOnlyDevicesOnTheLine) {
    AddDevices(1);
    // With one device the valid index is 0, so 1 is the first index past the end. All four ways of
    // naming a device must refuse it.
    EXPECT_THROW(m_line.ScriptFaults(1, {{FaultKind::NoReply}}), std::out_of_range);
    EXPECT_THROW(m_line.SetSecondMaster({1000ms, 1, 1}), std::out_of_range);
    EXPECT_THROW(m_line.Snapshot(1), std::out_of_range);
    EXPECT_THROW(m_line.EditDevice(1, [](SimDevice&) {}), std::out_of_range);
}

TEST_F(LineTest, RepliesWithoutPreamblesForPacketTransports) {
    LineSimulator line({.replyPreambles = 0, .seed = 1});
    line.AddDevice(DefaultDevice(0));
    const Bytes reply = line.Feed(Hex("FF FF 02 80 00 00 82"));
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], 0x06);
    // Without preambles the delimiter comes first. The sum is delimiter, address, command, count,
    // 24 bytes counted by it and the checksum: 29 bytes.
    EXPECT_EQ(reply.size(), 1u + 1u + 1u + 1u + 24u + 1u);
}

TEST_F(LineTest, RequestSplitAcrossFeedsIsAnsweredOnce) {
    AddDevices(1);
    const Bytes request = ShortRequest(0x80, 0);
    // Stops one byte short of the end: no prefix of the request may draw an answer, and the last
    // byte then brings the reply.
    for (std::size_t i = 0; i + 1 < request.size(); ++i) {
        EXPECT_TRUE(m_line.Feed(Bytes{request[i]}).empty());
    }
    EXPECT_TRUE(ParseReply(m_line.Feed(Bytes{request.back()})));
}

// Noise on the line that looks like a frame's start, its byte count running on past the request
// that follows at once: the request is still heard and answered.
TEST_F(LineTest, ARequestRightAfterNoiseIsAnswered) {
    AddDevices(1);
    // Read as a frame, this promises 0x40 = 64 data bytes. The request that follows is much
    // shorter, so a receiver that simply waited for the count would swallow it and stay silent.
    Bytes wire = Hex("FF FF 02 80 00 40 13");
    const Bytes request = ShortRequest(0x80, 0);
    wire.insert(wire.end(), request.begin(), request.end());
    EXPECT_TRUE(ParseReply(m_line.Feed(wire)));
}

TEST_F(LineTest, StatusFlagsArePerMaster) {
    AddDevices(1, true);
    // Sends as the chosen master and returns the second status byte. 0xFF stands for no reply and
    // matches none of the expected values.
    auto status = [&](bool primary, std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1, primary), command, data)));
        return reply ? reply->status : 0xFF;
    };
    EXPECT_EQ(status(true, 1), 0x20) << "cold start, first reply to the primary master";
    EXPECT_EQ(status(true, 1), 0x00);
    EXPECT_EQ(status(true, 19, Hex("00 00 01")), 0x40);
    // 0x60 is 0x20 + 0x40. The primary master has already used up its own cold start flag, but the
    // secondary one has not been answered until now.
    EXPECT_EQ(status(false, 1), 0x60) << "the secondary master sees cold start and the change";
    EXPECT_EQ(status(true, 38, Hex("00 01")), 0x00) << "reset for the primary master";
    EXPECT_EQ(status(false, 1), 0x40) << "still set for the secondary master";
    EXPECT_EQ(status(false, 38), 0x00);
}

TEST_F(LineTest, MoreStatusAvailableClearsWhenCommand48IsRead) {
    AddDevices(1);
    // Changes the additional status behind the masters' backs, as a fault inside the device would.
    // The reply to command 1 then has to point to it with 0x10.
    m_line.EditDevice(0, [](SimDevice& d) { d.State().deviceSpecificStatus[2] = 0x04; });
    auto read = [&](std::uint8_t command) {
        return ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), command)));
    };
    EXPECT_EQ(read(1)->status, 0x10);
    const auto additional = read(48);
    EXPECT_EQ(ToHex(additional->data), "00 00 04 00 00 00 00 00 00 00 00 00 00 00");
    // Reading command 48 counts as having seen the change, so the flag is gone already in this
    // very reply.
    EXPECT_EQ(additional->status, 0x00);
    EXPECT_EQ(read(1)->status, 0x00);
    m_line.EditDevice(0, [](SimDevice& d) { d.State().deviceSpecificStatus[2] = 0x00; });
    EXPECT_EQ(read(1)->status, 0x10) << "a change back is a change too";
}

struct LoopCase {
    const char* name;
    float pv;
    bool loopEnabled;
    const char* current;  // command 2 loop current, hex float
    std::uint8_t status;
};

TEST_F(LineTest, LoopCurrentFollowsThePrimaryVariable) {
    // The range is 0 to 100 on 4 to 20 mA. 50 gives 12 mA (41 40 00 00). 150 would be 28 mA and
    // stops at 20.5 (41 A4 00 00); -10 would be 2.4 mA and stops at 3.8. In the status, 0x04 is a
    // saturated current, 0x01 a primary variable beyond its limits and 0x08 a fixed current.
    // Parked, the output stays at 4 mA whatever the value.
    const LoopCase cases[] = {
        {"mid_range", 50.0F, true, "41 40 00 00", 0x00},
        {"above_range_saturates", 150.0F, true, "41 A4 00 00", 0x04},
        {"below_range_saturates", -10.0F, true, "40 73 33 33", 0x04},
        {"beyond_transducer_limit", 250.0F, true, "41 A4 00 00", 0x05},
        {"parked_in_multidrop", 150.0F, false, "40 80 00 00", 0x18},
    };
    AddDevices(1);
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_line.EditDevice(0, [&](SimDevice& d) {
            d.State().variables[0].value = c.pv;
            d.State().loopCurrentEnabled = c.loopEnabled;
        });
        const auto reply = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 2)));
        ASSERT_TRUE(reply);
        EXPECT_EQ(ToHex(Bytes(reply->data.begin(), reply->data.begin() + 4)), c.current);
        // The 0x10 flag is masked out on both sides, because it depends on changes in the
        // additional status and not on the loop current.
        EXPECT_EQ(reply->status & ~0x10, c.status & ~0x10);
    }
}

TEST_F(LineTest, ValueBehavioursRunOnThePlatformClock) {
    DeviceState s = DefaultDevice(0);
    // The ramp climbs from 10 below the base value of 50 to 10 above it in one period and then
    // drops back: at 250 ms it is 40 + 20 x 0.25 = 45, at 1000 ms 40 again. The sine starts at its
    // base of 21.5 and peaks 2.0 above it after a quarter period.
    s.variables[0].behaviour = {ValueBehaviour::Shape::Ramp, 10.0F, 1000ms};
    s.variables[1].behaviour = {ValueBehaviour::Shape::Sine, 2.0F, 1000ms};
    m_line.AddDevice(s);
    const struct {
        std::chrono::milliseconds at;
        float pv;
        float sv;
    } points[] = {{0ms, 40.0F, 21.5F}, {250ms, 45.0F, 23.5F}, {500ms, 50.0F, 21.5F},
                  {750ms, 55.0F, 19.5F}, {1000ms, 40.0F, 21.5F}};
    auto elapsed = 0ms;
    for (const auto& p : points) {
        SCOPED_TRACE(p.at.count());
        // Advance takes a step and not a point in time, so the time already passed is subtracted.
        m_clock.Advance(p.at - elapsed);
        elapsed = p.at;
        m_line.EditDevice(0, [&](SimDevice& d) {
            EXPECT_NEAR(d.VariableValue(0, m_clock.Now()), p.pv, 1e-3);
            EXPECT_NEAR(d.VariableValue(1, m_clock.Now()), p.sv, 1e-3);
        });
    }
}

TEST_F(LineTest, DeviceSpecificCommandsPlugIn) {
    AddDevices(1);
    m_line.EditDevice(0, [](SimDevice& d) {
        d.SetCommand(130, [](SimDevice& dev, const CommandRequest& r) {
            return CommandResult{0, {dev.State().deviceType, static_cast<std::uint8_t>(r.data.size())}};
        });
        // Command 1 already exists, so this shows that a handler replaces a built-in command. Its
        // two data bytes must be dropped because it returns code 6.
        d.SetCommand(1, [](SimDevice&, const CommandRequest&) { return CommandResult{6, {1, 2}}; });
    });
    const auto own = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 130, Hex("01 02 03"))));
    ASSERT_TRUE(own);
    EXPECT_EQ(ToHex(own->data), "11 03");
    const auto replaced = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 1)));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->responseCode, 6);
    EXPECT_TRUE(replaced->data.empty()) << "an error response carries no data";
}

TEST_F(LineTest, OversizeReplyOfAHandlerIsDroppedNotSent) {
    AddDevices(1);
    m_line.EditDevice(0, [](SimDevice& d) {
        d.SetCommand(140, [](SimDevice&, const CommandRequest&) {
            // The count byte covers two status bytes and the data. 254 + 2 = 256 no longer fits in
            // one byte, so 253 data bytes are the most a reply can hold.
            return CommandResult{0, std::vector<std::uint8_t>(254, 0)};
        });
    });
    EXPECT_TRUE(m_line.Feed(LongRequest(DeviceAddress(1), 140)).empty());
    EXPECT_TRUE(ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 1)))) << "the line goes on";
}

TEST_F(LineTest, BurstingDeviceSendsBurstFramesBetweenRequests) {
    DeviceState s = DefaultDevice(0);
    // Without this the first burst would carry the cold start flag and differ from the expected
    // bytes.
    s.coldStart = false;
    s.burstCommand = 1;
    s.burstPeriod = 500ms;
    m_line.AddDevice(s);
    EXPECT_TRUE(m_line.Tick().empty()) << "nothing before the first period";
    m_clock.Advance(500ms);
    const Bytes first = m_line.Tick();
    // 81 marks a long burst frame. E0 is 0x80 for the primary master, 0x40 for burst mode and 0x20
    // from the manufacturer. The count of 7 covers two status bytes, a unit byte and the float 42
    // 48 00 00, which is 50.0.
    EXPECT_EQ(ToHex(first), ToHex(WithChecksum(
                                Hex("FF FF FF FF FF 81 E0 11 00 00 01 01 07 00 00 0C 42 48 00 00"))));
    EXPECT_TRUE(m_line.Tick().empty()) << "one frame per period";
    m_clock.Advance(500ms);
    const auto second = ParseReply(m_line.Tick());
    ASSERT_TRUE(second);
    EXPECT_EQ(ToHex(second->address), "60 11 00 00 01") << "the master bit alternates";

    const auto reply = ParseReply(m_line.Feed(ShortRequest(0x80, 0)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->address[0], 0xC0) << "replies of a bursting device carry the burst bit";
}

TEST_F(LineTest, NoBurstWhileARequestIsArriving) {
    DeviceState s = DefaultDevice(0);
    s.burstCommand = 2;
    s.burstPeriod = 100ms;
    m_line.AddDevice(s);
    // Preambles, a delimiter and a short address, then nothing more: the receiver is left in the
    // middle of a frame.
    m_line.Feed(Hex("FF FF FF 02 80"));
    m_clock.Advance(100ms);
    // The burst period has run out, but a burst sent now would collide with the rest of the
    // request.
    EXPECT_TRUE(m_line.Tick().empty());
    // A master that goes quiet in the middle of a frame does not stop the bursts for good.
    m_clock.Advance(kAbandonedFrameGap - 100ms);
    EXPECT_TRUE(ParseReply(m_line.Tick()));
}

TEST_F(LineTest, SecondMasterTrafficUsesTheOtherMasterBit) {
    AddDevices(2);
    m_line.SetSecondMaster({1000ms, 3, 1});
    // As with bursts, the first exchange comes after a full period and not at the start.
    EXPECT_TRUE(m_line.Tick().empty());
    m_clock.Advance(1000ms);
    const Bytes traffic = m_line.Tick();
    // No real master has spoken yet, and the simulated one then acts as the secondary master. It
    // asks the device at index 1, whose id is 2, with command 3.
    const Bytes request = LongRequest(DeviceAddress(2, false), 3);
    ASSERT_GT(traffic.size(), request.size());
    EXPECT_EQ(ToHex(Bytes(traffic.begin(), traffic.begin() + static_cast<long>(request.size()))),
              ToHex(request));
    // One Tick returns the request and its answer as one run of bytes, so parsing starts behind
    // the request.
    const auto reply = ParseReply(traffic, request.size());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->delimiter, 0x86);
    EXPECT_EQ(ToHex(reply->address), "20 11 00 00 02");
    EXPECT_EQ(reply->data.size(), 24u);

    // After a secondary master's request the simulated other master is the primary one.
    m_line.Feed(ShortRequest(0x00, 0));
    m_clock.Advance(1000ms);
    // Five preambles and the delimiter come before the address, so index 6 is its first byte. A0
    // has the primary master's bit set, where the earlier request had 20.
    EXPECT_EQ(m_line.Tick()[6], 0xA0);
}

TEST_F(LineTest, LogShowsEveryFrameWithItsDecoding) {
    AddDevices(2);
    std::vector<FrameLogEntry> entries;
    m_line.SetLogSink([&](const FrameLogEntry& e) { entries.push_back(e); });
    m_line.Feed(ShortRequest(0x81, 0));
    m_line.Feed(Hex("FF FF 02 80 00 00 83"));
    // The first request gives two entries, itself and its reply. The second has a wrong checksum
    // and gets no reply, but it must still be logged.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].direction, Direction::Received);
    EXPECT_EQ(ToHex(entries[0].bytes), ToHex(ShortRequest(0x81, 0)));
    EXPECT_EQ(entries[0].note, "STX poll=1 primary cmd=0 (Read Unique Identifier) count=0");
    EXPECT_EQ(entries[1].direction, Direction::Sent);
    // The count of 24 includes the two status bytes. Status 08 is the parked loop current of the
    // device at polling address 1.
    EXPECT_EQ(entries[1].note,
              "ACK poll=1 primary cmd=0 (Read Unique Identifier) count=24 rc=0 status=08 | device 1");
    EXPECT_EQ(entries[2].note, "STX poll=0 primary cmd=0 (Read Unique Identifier) count=0 BAD CHECKSUM");
    EXPECT_EQ(entries[0].wallTime, m_clock.WallNow());
}

}  // namespace
}  // namespace kv::hartsim
