/*
 * Checks the simulator's answers to universal commands by feeding whole request frames to a
 * LineSimulator and parsing what comes back. A table of single requests pins response code, status
 * and data for each case, and a second table pairs a write with the read that must return it.
 * Further tests cover finding a device by tag, the time stamp of command 9 and burst mode, which
 * runs on a fake clock. The last two tests look at the command table itself, without a line.
 */
#include "kv/hartsim/UniversalCommands.h"

#include <gtest/gtest.h>

#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using test::Bytes;
using test::DeviceAddress;
using test::Hex;
using test::LongRequest;
using test::ParseReply;
using test::ToHex;

// The status byte a row expects unless it names another: no bit set, which also needs the cold
// start flag turned off before the device is added.
constexpr std::uint8_t kNoColdStart = 0x00;

// One request to default device 0 (cold start off) of a revision, and the reply's data.
struct CommandCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    std::uint8_t revision;
    std::uint8_t command;
    const char* request;
    std::uint8_t responseCode;
    // The data after response code and status, as ToHex prints it: upper case, single spaces. The
    // comparison is on text, so another spacing or case fails. Rows that expect a refusal leave it
    // empty.
    const char* data;
    // Successful writes expect 0x40, the configuration-changed bit. Command 6 with a non-zero
    // address and loop mode 0 adds 0x08 for a fixed loop current, giving 0x48.
    std::uint8_t status = kNoColdStart;
    bool writeProtected = false;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. It prints the row's name where the default would dump raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Floats are big-endian IEEE 754: 41 40 00 00 is 12.0 and 42 48 00 00 is 50.0. Each command 9 slot
// takes eight bytes, with the requested code first and the float in bytes four to seven, so two
// slots after the leading byte make 17. Asking for F6 F7 F8 F9 F4 returns the first four slots and
// drops F4. The successful command 9 rows use revision 6 because a revision 7 reply ends in a time
// stamp, which has no fixed text here.
const CommandCase kCommandCases[] = {
    {"c0_rev7", 7, 0, "", 0, "FE 60 11 05 07 01 01 08 00 00 00 01 05 04 00 00 00 00 60 00 60 01"},
    {"c0_rev6", 6, 0, "", 0, "FE 60 11 05 06 01 01 08 00 00 00 01 05 04 00 00 00"},
    {"c0_rev5", 5, 0, "", 0, "FE 60 11 05 05 01 01 08 00 00 00 01"},
    {"c1", 7, 1, "", 0, "0C 42 48 00 00"},
    {"c2", 7, 2, "", 0, "41 40 00 00 42 48 00 00"},
    {"c3", 7, 3, "", 0, "41 40 00 00 0C 42 48 00 00 20 41 AC 00 00 3A 40 53 33 33 39 42 48 00 00"},
    {"c3_rev5", 5, 3, "", 0,
     "41 40 00 00 0C 42 48 00 00 20 41 AC 00 00 3A 40 53 33 33 39 42 48 00 00"},
    {"c6_rev7_parks_loop", 7, 6, "05 00", 0, "05 00", 0x40 | 0x08},
    {"c6_rev7_address_only_old_rule", 7, 6, "00", 0, "00 01", 0x40},
    {"c6_rev7_address_too_high", 7, 6, "40 00", 2, ""},
    {"c6_rev7_bad_mode", 7, 6, "01 02", 12, ""},
    {"c6_rev7_empty", 7, 6, "", 5, ""},
    {"c6_rev5_echoes_address", 5, 6, "0F", 0, "0F", 0x40 | 0x08},
    {"c6_rev5_address_16_refused", 5, 6, "10", 2, ""},
    {"c6_write_protected", 7, 6, "01 00", 7, "", 0, true},
    {"c7", 7, 7, "", 0, "00 01"},
    {"c7_rev5_not_implemented", 5, 7, "", 64, ""},
    {"c8", 7, 8, "", 0, "41 40 00 00"},
    {"c9_rev6_two_slots", 6, 9, "00 F5", 0, "00 00 41 0C 42 48 00 00 C0 F5 00 27 41 40 00 00 C0"},
    {"c9_rev6_unknown_code", 6, 9, "07", 0, "00 07 00 FA 7F A0 00 00 30"},
    {"c9_rev6_at_most_four_slots", 6, 9, "F6 F7 F8 F9 F4", 0,
     "00 F6 41 0C 42 48 00 00 C0 F7 40 20 41 AC 00 00 C0 F8 00 3A 40 53 33 33 C0 "
     "F9 00 39 42 48 00 00 C0"},
    {"c9_no_slots", 7, 9, "", 5, ""},
    {"c9_rev5_not_implemented", 5, 9, "00", 64, ""},
    {"c12", 7, 12, "", 0,
     "20 14 94 80 41 56 24 31 60 4C 93 55 30 15 0F 4A 08 20 82 08 20 82 08 20"},
    {"c13", 7, 13, "", 0, "50 11 F1 82 08 20 20 14 94 4C 93 60 10 55 89 0C 58 20 01 01 7C"},
    {"c14", 7, 14, "", 0, "00 12 34 0C 43 48 00 00 C2 C8 00 00 3F 80 00 00"},
    {"c15_rev7", 7, 15, "", 0, "00 00 0C 42 C8 00 00 00 00 00 00 3F 00 00 00 00 FA 00"},
    {"c15_rev6", 6, 15, "", 0, "00 00 0C 42 C8 00 00 00 00 00 00 3F 00 00 00 00 60 00"},
    {"c15_rev5", 5, 15, "", 0, "00 00 0C 42 C8 00 00 00 00 00 00 3F 00 00 00 00 60"},
    {"c15_write_protect_code", 7, 15, "", 0,
     "00 00 0C 42 C8 00 00 00 00 00 00 3F 00 00 00 01 FA 00", 0, true},
    {"c16", 7, 16, "", 0, "00 00 00"},
    {"c17_echo", 7, 17, "38 55 E0 34 54 D3 04 71 60 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20",
     0, "38 55 E0 34 54 D3 04 71 60 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20", 0x40},
    {"c17_short", 7, 17, "38 55 E0", 5, ""},
    {"c17_write_protected", 7, 17,
     "38 55 E0 34 54 D3 04 71 60 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20", 7, "", 0, true},
    {"c18_echo_ignores_extra_bytes", 7, 18,
     "41 4B 71 C3 18 20 08 F2 4C 15 28 06 14 51 20 82 08 20 0F 03 7D 99", 0,
     "41 4B 71 C3 18 20 08 F2 4C 15 28 06 14 51 20 82 08 20 0F 03 7D", 0x40},
    {"c18_short", 7, 18, "41 4B 71 C3 18 20", 5, ""},
    {"c19_echo", 7, 19, "01 02 03", 0, "01 02 03", 0x40},
    {"c19_short", 7, 19, "01 02", 5, ""},
    {"c20", 7, 20, "", 0,
     "48 41 52 54 53 49 4D 20 4C 4F 4E 47 20 54 41 47 20 31 00 00 00 00 00 00 00 00 00 00 00 00 00 "
     "00"},
    {"c20_rev5_not_implemented", 5, 20, "", 64, ""},
    {"c22_short", 7, 22, "41 42", 5, ""},
    {"c38_rev7_matching_counter", 7, 38, "00 00", 0, "00 00"},
    {"c38_rev7_counter_mismatch", 7, 38, "00 05", 9, ""},
    {"c38_rev7_no_counter", 7, 38, "", 0, "00 00"},
    {"c38_rev5_no_data", 5, 38, "", 0, ""},
    {"c48_rev7", 7, 48, "", 0, "00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"c48_rev5", 5, 48, "", 0, "00 00 00 00 00 00"},
    {"c48_rev7_mismatching_bytes_warn", 7, 48, "01", 14,
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"c108_echo", 7, 108, "02", 0, "02", 0x40},
    {"c108_rev5_echo", 5, 108, "30", 0, "30", 0x40},
    {"c108_not_burstable", 7, 108, "09", 2, ""},
    {"c108_short", 7, 108, "", 5, ""},
    {"c108_write_protected", 7, 108, "02", 7, "", 0, true},
    {"c109_off", 5, 109, "00", 0, "00", 0x40},
    {"c109_bad_mode", 7, 109, "02", 2, ""},
    {"c109_short", 7, 109, "", 5, ""},
    {"c109_write_protected", 7, 109, "01", 7, "", 0, true},
    {"unknown_command", 7, 200, "01 02", 64, ""},
    {"command_10_is_not_universal", 7, 10, "", 64, ""},
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // The clock is declared before the scope built on it, so it is constructed first and destroyed
    // last. Swapping the two would leave the scope with a reference to a clock not yet built.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
};

TEST_P(CommandTest, AnswersByteForByte) {
    const CommandCase& c = GetParam();
    LineSimulator line;
    DeviceState state = DefaultDevice(0);
    // The revision decides which commands exist and how long replies are: command 0 gives 12 data
    // bytes at revision 5, 17 at 6 and 22 at 7. It is set on the state before the device is added
    // to the line.
    state.universalRevision = c.revision;
    state.coldStart = false;
    state.writeProtected = c.writeProtected;
    line.AddDevice(state);

    // DeviceAddress takes the one-based last byte, so 1 addresses default device 0.
    const auto wire = line.Feed(LongRequest(DeviceAddress(1), c.command, Hex(c.request)));
    const auto reply = ParseReply(wire);
    ASSERT_TRUE(reply) << ToHex(wire);
    EXPECT_TRUE(reply->checksumOk);
    // A long-frame reply: the request's 0x82 with 0x04 added.
    EXPECT_EQ(reply->delimiter, 0x86);
    // The primary master bit comes back set and the burst bit, 0x40, is clear.
    EXPECT_EQ(ToHex(reply->address), "A0 11 00 00 01");
    EXPECT_EQ(reply->command, c.command);
    EXPECT_EQ(reply->responseCode, c.responseCode);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(ToHex(reply->data), c.data);
    // The one parsed frame must account for the whole output, so a second frame or stray trailing
    // bytes fail here.
    EXPECT_EQ(reply->size, wire.size());
}

INSTANTIATE_TEST_SUITE_P(Universal, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write, then the read that shows it stuck.
struct WriteReadCase {
    const char* name;
    std::uint8_t writeCommand;
    const char* written;
    std::uint8_t readCommand;
    const char* readBack;
};

// The long tag fills all 32 bytes and ends in E9, so a value outside ASCII has to survive as well.
// Polling address 7 is written with loop mode 1, and command 7 must return both bytes.
const WriteReadCase kWriteReadCases[] = {
    {"message", 17, "38 55 E0 34 54 D3 04 71 60 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20", 12,
     "38 55 E0 34 54 D3 04 71 60 82 08 20 82 08 20 82 08 20 82 08 20 82 08 20"},
    {"tag_descriptor_date", 18,
     "41 4B 71 C3 18 20 08 F2 4C 15 28 06 14 51 20 82 08 20 0F 03 7D", 13,
     "41 4B 71 C3 18 20 08 F2 4C 15 28 06 14 51 20 82 08 20 0F 03 7D"},
    {"final_assembly", 19, "01 02 03", 16, "01 02 03"},
    {"long_tag", 22,
     "50 54 2D 31 30 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 E9",
     20, "50 54 2D 31 30 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 E9"},
    {"polling_address", 6, "07 01", 7, "07 01"},
};

// Inherits the fake clock from CommandTest. Its tests are plain TEST_F tests with no parameter
// bound, so they must not call GetParam.
class WriteReadTest : public CommandTest {};

TEST_F(WriteReadTest, WrittenValuesAreKept) {
    for (const WriteReadCase& c : kWriteReadCases) {
        SCOPED_TRACE(c.name);
        // A new line for each case keeps writes apart; with a shared one the counter checked below
        // would grow from case to case.
        LineSimulator line;
        line.AddDevice(DefaultDevice(0));
        const auto address = DeviceAddress(1);
        const auto write = ParseReply(line.Feed(LongRequest(address, c.writeCommand, Hex(c.written))));
        ASSERT_TRUE(write);
        EXPECT_EQ(write->responseCode, 0);
        const auto read = ParseReply(line.Feed(LongRequest(address, c.readCommand)));
        ASSERT_TRUE(read);
        EXPECT_EQ(ToHex(read->data), c.readBack);
        // The write counts once and the read adds nothing.
        EXPECT_EQ(line.Snapshot(0).configChangeCounter, 1);
    }
}

TEST_F(WriteReadTest, WrittenTagIsWhatCommand11Finds) {
    LineSimulator line;
    line.AddDevice(DefaultDevice(0));
    line.Feed(LongRequest(DeviceAddress(1), 18,
                          Hex("41 4B 71 C3 18 20 08 F2 4C 15 28 06 14 51 20 82 08 20 0F 03 7D")));
    // The tag is the first six of the 21 bytes, eight characters of six bits each: 41 4B 71
    // unpacks to "PT-1" and C3 18 20 to "01" and two spaces.
    EXPECT_EQ(line.Snapshot(0).tag, "PT-101  ");
    // The long address is all zeros apart from the primary master bit, which makes it the
    // broadcast address, so only the tag in the data can select the device.
    const auto reply = ParseReply(line.Feed(LongRequest(Hex("80 00 00 00 00"), 11,
                                                        Hex("41 4B 71 C3 18 20"))));
    ASSERT_TRUE(reply);
    // The same length as the revision 7 identity reply to command 0.
    EXPECT_EQ(reply->data.size(), 22u);
}

TEST_F(WriteReadTest, Revision7DeviceVariablesCarryATimeStamp) {
    LineSimulator line;
    line.AddDevice(DefaultDevice(0));
    const auto reply = ParseReply(line.Feed(LongRequest(DeviceAddress(1), 9, Hex("01"))));
    ASSERT_TRUE(reply);
    // The leading byte, one eight-byte slot and the four-byte time stamp.
    ASSERT_EQ(reply->data.size(), 1u + 8u + 4u);
    EXPECT_EQ(ToHex(Bytes(reply->data.begin(), reply->data.begin() + 9)),
              "00 01 40 20 41 AC 00 00 C0");
    // 1/32 ms since midnight: below 24 h worth of them.
    const std::uint32_t stamp = (std::uint32_t{reply->data[9]} << 24) |
                                (std::uint32_t{reply->data[10]} << 16) |
                                (std::uint32_t{reply->data[11]} << 8) | reply->data[12];
    // The limit is 2,764,800,000, which fits 32 unsigned bits but would overflow a signed int,
    // hence the u suffixes.
    EXPECT_LT(stamp, 24u * 3600u * 32000u);
}

TEST_F(WriteReadTest, BurstCommandsStartChangeAndEndBursting) {
    LineSimulator line;
    line.AddDevice(DefaultDevice(0));
    const auto address = DeviceAddress(1);
    // ASSERT macros cannot be used in a lambda that returns a value, so a missing reply is
    // recorded by EXPECT_TRUE and returned as 0xFF, which then fails the caller's comparison with
    // 0.
    const auto send = [&](std::uint8_t command, const char* data) {
        const auto reply = ParseReply(line.Feed(LongRequest(address, command, Hex(data))));
        EXPECT_TRUE(reply);
        return reply ? reply->responseCode : 0xFF;
    };
    // Each call moves the clock on by a full burst period before ticking, so a bursting device is
    // due to send. An empty tick parses to nothing, which reads as not bursting.
    const auto burstCommand = [&] {
        m_clock.Advance(kDefaultBurstPeriod);
        const auto frame = ParseReply(line.Tick());
        return frame ? std::optional<std::uint8_t>{frame->command} : std::nullopt;
    };
    EXPECT_EQ(burstCommand(), std::nullopt);
    EXPECT_EQ(send(108, "02"), 0);
    EXPECT_EQ(line.Snapshot(0).burstCommand, std::nullopt) << "108 alone does not burst";
    // Sent without the helper because the reply's data and address are needed, not just its code.
    const auto on = ParseReply(line.Feed(LongRequest(address, 109, Hex("01"))));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->responseCode, 0);
    EXPECT_EQ(ToHex(on->data), "01");
    // 0xA0 for the primary master plus the burst bit 0x40 gives 0xE0.
    EXPECT_EQ(ToHex(on->address), "E0 11 00 00 01") << "the reply already carries the burst bit";
    EXPECT_EQ(burstCommand(), 2);
    // Changes the command while bursting is on; the next burst must carry 3 without another
    // command 109.
    EXPECT_EQ(send(108, "03"), 0);
    EXPECT_EQ(burstCommand(), 3);
    EXPECT_EQ(send(109, "00"), 0);
    EXPECT_EQ(burstCommand(), std::nullopt);
}

TEST(UniversalCommandTable, EveryRowIsConsistent) {
    const auto commands = UniversalCommands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const UniversalCommand& c = commands[i];
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.handler, nullptr);
        EXPECT_GE(c.firstRevision, kLowestUniversalRevision);
        EXPECT_LE(c.firstRevision, kHighestUniversalRevision);
        EXPECT_STRNE(c.name, "");
        if (i > 0) {
            // Strictly ascending numbers also rule out two rows for one command.
            EXPECT_LT(commands[i - 1].number, c.number) << "numbers ascend without repeats";
        }
        // Compares addresses, so the lookup must return the table's own row and not an equal copy.
        EXPECT_EQ(FindUniversalCommand(c.number, kHighestUniversalRevision), &c);
        // One revision before its introduction the command must not be found, as with command 7,
        // which a revision 5 device answers with code 64.
        EXPECT_EQ(FindUniversalCommand(c.number, c.firstRevision - 1), nullptr);
    }
}

TEST(UniversalCommandTable, HoldsTheIssuedCommands) {
    // Checks presence at revision 7 and not the answers. It is the one test here that names
    // command 21, and a row dropped from the table would pass the consistency test above but fail
    // this one.
    for (const int number : {0,  1,  2,  3,  6,  7,  8,  9,  11, 12, 13,  14,
                             15, 16, 17, 18, 19, 20, 21, 22, 38, 48, 108, 109}) {
        SCOPED_TRACE(number);
        EXPECT_NE(FindUniversalCommand(static_cast<std::uint8_t>(number), 7), nullptr);
    }
}

}  // namespace
}  // namespace kv::hartsim
