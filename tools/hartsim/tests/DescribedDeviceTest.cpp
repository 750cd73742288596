/*
 * Drives a simulated device, built from a text description, with whole request frames and checks
 * the replies. Each test first calls Describe, which loads the text and puts the device on the
 * line, then Ask, which sends one command and parses the answer. The device lives in the
 * LineSimulator, so a value written by one Ask is seen by the next. Time comes from a fake clock
 * that moves only when a test advances it, which makes following and swinging values exactly
 * predictable.
 */
#include "kv/hartsim/DescribedDevice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "TestBytes.h"
#include "TestScratchFolder.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace described_device_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::Hex;
using test::LongRequest;
using test::ParsedReply;
using test::ParseReply;
using test::ToHex;

// A positioner given only by its description: the position follows the set point with a time
// constant of 2 s, the supply swings 0.5 around 4.2 once a minute.
constexpr const char* kPositioner = R"(
device mfr=0x60,type=0x31,id=0x000101,tag=FV101,coldstart=0
value SETPOINT float 50 min=0 max=100
value POSITION float 0 follows=SETPOINT tau=2000
value STEPS    u16 0 follows=POSITION tau=1000
value SUPPLY   float 4.2 sine=0.5 period=60000
value MODE     u8 1 min=0 max=3
value NOTE     packed:8 "open"
value SERIAL   latin:8 "SN-0042" readonly
variable 0 POSITION units=57
variable 1 SUPPLY units=58
command 130 reply POSITION SETPOINT MODE
command 131 request SETPOINT reply SETPOINT
command 132 request MODE reply MODE config
command 133 request NOTE reply NOTE SERIAL
command 140 reply SUPPLY STEPS
)";

// Must match the device line of kPositioner, or no request is answered. The first byte is the
// master bit 0x80 plus the low six bits of the manufacturer code: 0x60 & 0x3F = 0x20, giving A0.
// The type 31 and the id 00 01 01 follow.
const Bytes kAddress = Hex("A0 31 00 01 01");

// Floats travel high byte first: 42 C8 00 00 reads as 100.0. at() throws when the reply is too
// short, so a missing field fails the test instead of reading past the end.
float FloatAt(const Bytes& b, std::size_t at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(b.at(at) << 24 | b.at(at + 1) << 16 |
                                                           b.at(at + 2) << 8 | b.at(at + 3)));
}

// The inverse of FloatAt: 80.0 becomes 42 A0 00 00.
Bytes FloatBytes(float f) {
    const auto u = std::bit_cast<std::uint32_t>(f);
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
}

class DescribedDeviceTest : public ::testing::Test {
protected:
    // Loads the description from a file, as the program does, and puts the device on the line.
    void Describe(const std::string& text) {
        const DeviceDescription description = LoadDescription(m_folder.Write("device.txt", text));
        // Settings of the description are laid over a default device, so the text needs to name
        // only what differs. The index has to exist before the commands and values can be
        // installed on it.
        m_index = m_line.AddDevice(DescribedState(description, DefaultDevice(0)));
        InstallDescription(m_line, m_index, description);
    }

    // An EXPECT is used because ASSERT cannot return from a function with a result. Without an
    // answer the failure is recorded and an empty reply goes back to the test.
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line.Feed(LongRequest(kAddress, command, data)));
        EXPECT_TRUE(reply.has_value()) << "no answer to command " << int(command);
        return reply.value_or(ParsedReply{});
    }

    // Members are built in this order, so the fake clock is already in force when the line is
    // created and stays so until the line is destroyed.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    test::ScratchFolder m_folder;
    LineSimulator m_line;
    std::size_t m_index = 0;
};

TEST_F(DescribedDeviceTest, ValuesFollowTheSetPointWithTheirTimeConstant) {
    Describe(kPositioner);
    ParsedReply r = Ask(130);
    ASSERT_EQ(r.responseCode, kRcSuccess);
    // Two floats of 4 bytes and one u8: POSITION at 0, SETPOINT at 4, MODE at 8.
    ASSERT_EQ(r.data.size(), 9u);
    EXPECT_FLOAT_EQ(FloatAt(r.data, 0), 0.0F);
    EXPECT_FLOAT_EQ(FloatAt(r.data, 4), 50.0F);
    EXPECT_EQ(r.data[8], 1);

    r = Ask(131, FloatBytes(80.0F));
    ASSERT_EQ(r.responseCode, kRcSuccess);
    EXPECT_EQ(ToHex(r.data), ToHex(FloatBytes(80.0F)));

    struct Point {
        std::chrono::milliseconds after;
        float position;  // 80 (1 - e^(-t / 2 s))
    };
    // The clock has not moved since the device was added, so POSITION is still 0 here and the
    // curve starts from there.
    const auto written = m_clock.Now();
    // For example, after 2000 ms one time constant has passed: 80 (1 - e^-1) = 50.5696. Earlier
    // reads must not disturb the later points.
    for (const Point& p : {Point{0ms, 0.0F}, Point{2000ms, 50.5696F}, Point{4000ms, 69.1732F},
                           Point{10000ms, 79.4610F}}) {
        SCOPED_TRACE(p.after.count());
        // Offsets count from the write, not from the previous point, so they do not add up.
        m_clock.AdvanceTo(written + p.after);
        r = Ask(130);
        ASSERT_EQ(r.responseCode, kRcSuccess);
        EXPECT_NEAR(FloatAt(r.data, 0), p.position, 1e-3);
        EXPECT_FLOAT_EQ(FloatAt(r.data, 4), 80.0F);
    }
}

TEST_F(DescribedDeviceTest, AFollowerOfAFollowerLagsBehindAndGoesOutRounded) {
    Describe(kPositioner);
    Ask(131, FloatBytes(100.0F));
    // Step by step, as a master polling it would see it.
    for (int i = 0; i < 100; ++i) {
        m_clock.Advance(100ms);
        Ask(140);
    }
    // The clock stands still since the last poll, so this reads the same instant, 10 s after the
    // write.
    const ParsedReply r = Ask(140);
    ASSERT_EQ(r.responseCode, kRcSuccess);
    ASSERT_EQ(r.data.size(), 6u);
    // STEPS comes after the 4 bytes of SUPPLY, as a u16 with the high byte first.
    const int steps = r.data[4] << 8 | r.data[5];
    // After 10 s: the position is at 100 (1 - e^-5) = 99.33; the second lag stays a little behind.
    EXPECT_GE(steps, 96);
    // Two ideal lags of 2 s and 1 s in a row would give 100 (1 - 2e^-5 + e^-10) = 98.66 after 10
    // s. The range leaves room for the way the polling splits the time into steps.
    EXPECT_LE(steps, 99);
}

TEST_F(DescribedDeviceTest, ASwingingValueMovesAroundItsValue) {
    Describe(kPositioner);
    const auto start = m_clock.Now();
    // The points are the start, the crest, the trough and the end of one 60 s period: a quarter of
    // it gives 4.2 + 0.5, three quarters 4.2 - 0.5.
    for (const auto& [after, supply] : {std::pair{0ms, 4.2F}, std::pair{15000ms, 4.7F},
                                        std::pair{45000ms, 3.7F}, std::pair{60000ms, 4.2F}}) {
        SCOPED_TRACE(after.count());
        m_clock.AdvanceTo(start + after);
        const ParsedReply r = Ask(140);
        EXPECT_NEAR(FloatAt(r.data, 0), supply, 1e-4);
    }
}

TEST_F(DescribedDeviceTest, DynamicVariablesReadTheirValuesWithTheirUnits) {
    Describe(kPositioner);
    Ask(131, FloatBytes(60.0F));
    m_clock.Advance(2000ms);
    const ParsedReply r = Ask(3);
    ASSERT_EQ(r.responseCode, kRcSuccess);
    // Command 3 begins with the loop current as a 4-byte float, then a unit code and a float for
    // each variable. PV thus takes bytes 4 to 8 and SV bytes 9 to 13, which makes 14 the least
    // that holds both.
    ASSERT_GE(r.data.size(), 14u);
    EXPECT_EQ(r.data[4], 57);  // PV units: percent
    // One time constant after the write: 60 (1 - e^-1) = 37.93.
    EXPECT_NEAR(FloatAt(r.data, 5), 60.0F * (1.0F - std::exp(-1.0F)), 1e-3);
    EXPECT_EQ(r.data[9], 58);  // SV units: volt
    // Command 1 has no loop current, so the units come first and the value starts at byte 1. No
    // time has passed, so both commands must agree.
    const ParsedReply pv = Ask(1);
    EXPECT_EQ(pv.data[0], 57);
    EXPECT_NEAR(FloatAt(pv.data, 1), FloatAt(r.data, 5), 1e-3);
}

struct WriteCase {
    const char* name;
    std::uint8_t command;
    Bytes request;
    std::uint8_t responseCode;
    const char* data;  // nullptr: not checked
};

// GoogleTest finds this by the type's namespace and shows the case name in messages instead of the
// raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class DescribedWriteTest : public DescribedDeviceTest,
                           public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DescribedWriteTest, ChecksWhatARequestWrites) {
    const WriteCase& c = GetParam();
    Describe(kPositioner);
    const ParsedReply r = Ask(c.command, c.request);
    EXPECT_EQ(r.responseCode, c.responseCode);
    if (c.data != nullptr) {
        EXPECT_EQ(ToHex(r.data), c.data);
    }
    // Reads the set point back through command 130 to see that it still holds its initial 50.
    if (c.responseCode != kRcSuccess) {
        EXPECT_FLOAT_EQ(FloatAt(Ask(130).data, 4), 50.0F) << "a refused write changes nothing";
    }
}

// The limits themselves are allowed. NaN compares false with everything, so a plain test against
// min and max would let it pass; it has to be refused, as too small. The reply to command 133 is
// 14 bytes: NOTE packs 8 characters into 6 bytes, then SERIAL fills its 8 bytes with "SN-0042" and
// a zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribedWriteTest,
    ::testing::ValuesIn(std::vector<WriteCase>{
        {"setpoint_at_max", 131, FloatBytes(100.0F), kRcSuccess, "42 C8 00 00"},
        {"setpoint_above_max", 131, FloatBytes(100.5F), kRcParameterTooLarge, ""},
        {"setpoint_below_min", 131, FloatBytes(-0.5F), kRcParameterTooSmall, ""},
        {"setpoint_nan", 131, Hex("7F C0 00 00"), kRcParameterTooSmall, ""},
        {"setpoint_short", 131, Hex("42 C8 00"), kRcTooFewDataBytes, ""},
        {"setpoint_extra_bytes_ignored", 131, Hex("42 20 00 00 99"), kRcSuccess, "42 20 00 00"},
        {"mode_3", 132, Hex("03"), kRcSuccess, "03"},
        {"mode_4", 132, Hex("04"), kRcParameterTooLarge, ""},
        {"note_packed", 133, Hex("04 F4 90 51 40 20"), kRcSuccess,
         "04 F4 90 51 40 20 53 4E 2D 30 30 34 32 00"},
        {"note_short", 133, Hex("04 F4 90"), kRcTooFewDataBytes, ""},
        {"undescribed_command", 141, {}, kRcNotImplemented, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescribedDeviceTest, AWriteProtectedDeviceRefusesWritesButAnswersReads) {
    Describe(kPositioner);
    // Set directly in the device's state, since the description has no part in it here.
    m_line.EditDevice(m_index, [](SimDevice& d) { d.State().writeProtected = true; });
    EXPECT_EQ(Ask(131, FloatBytes(10.0F)).responseCode, kRcWriteProtected);
    EXPECT_EQ(Ask(130).responseCode, kRcSuccess);
}

TEST_F(DescribedDeviceTest, AConfigurationWriteMarksTheConfigurationChanged) {
    Describe(kPositioner);
    // Command 131 writes a value but lacks the word config, so neither the status bit nor the
    // counter may move. Command 132 has it.
    EXPECT_EQ(Ask(131, FloatBytes(10.0F)).status & kStatusConfigChanged, 0);
    EXPECT_EQ(m_line.Snapshot(m_index).configChangeCounter, 0);
    EXPECT_NE(Ask(132, Hex("02")).status & kStatusConfigChanged, 0);
    EXPECT_EQ(m_line.Snapshot(m_index).configChangeCounter, 1);
    // 9 is above MODE's max of 3, so the write is refused and the counter stays at 1.
    EXPECT_EQ(Ask(132, Hex("09")).responseCode, kRcParameterTooLarge);
    EXPECT_EQ(m_line.Snapshot(m_index).configChangeCounter, 1) << "a refused write is no change";
}

TEST_F(DescribedDeviceTest, TakesItsIdentityFromTheDescription) {
    Describe(kPositioner);
    const DeviceState s = m_line.Snapshot(m_index);
    EXPECT_EQ(s.tag, "FV101");
    EXPECT_EQ(s.deviceType, 0x31);
    // Ask uses the long address, so an answer also shows that manufacturer and id were taken over.
    EXPECT_EQ(Ask(0).responseCode, kRcSuccess);
}

}  // namespace described_device_test
}  // namespace kv::hartsim
