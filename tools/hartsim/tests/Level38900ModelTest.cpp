// The 38900 level transmitter model on a line of its own, on the fake clock: modes with and
// without the password lock, write protection, faults raised and cleared, specific gravities
// against the raw range, the SG meter, the autotune, the AO1 sweep, older firmware, the
// controller loop, the frame log's masking and the command line.

#include "Level38900Model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TestBytes.h"
#include "kv/devices/Level38900.h"
#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace level38900_model_test {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

constexpr std::uint8_t kPolling = 0;  // loop current on: 0x08 means a fixed current only

// Gives the IEEE 754 bits with the high byte first, as the frames carry them. Shifting the integer
// keeps this independent of the host's byte order: 1.0F becomes 3F 80 00 00.
Bytes F32(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}
Bytes U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// Joins request fields in the order given, and an empty part adds nothing. The calls nest braces,
// so {{47}, F32(20.0F)} is a one-byte field followed by a four-byte one.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
// Reverses F32. A reply that is too short makes at() throw std::out_of_range, which fails the test
// instead of reading past the data. The other two readers below do the same.
float FloatAt(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return std::bit_cast<float>(v);
}
// The bytes are gathered in an unsigned value and converted at the end, so a set top bit never
// passes through a signed shift.
std::int32_t Int32At(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return static_cast<std::int32_t>(v);
}
// The bytes are promoted to int before the shift, and the cast then restores the sign: 80 00 reads
// as -32768, the value the sweep test expects for a missing read-back.
std::int16_t Int16At(const Bytes& b, std::size_t at) {
    return static_cast<std::int16_t>(b.at(at) << 8 | b.at(at + 1));
}

// The long address of a transmitter (the line answers short frames for command 0 only).
Bytes AddressOf(const DeviceState& state) {
    // 0x80 is the primary master's bit. The manufacturer gives only its low six bits, because the
    // top two bits of this byte are the master and burst flags. The 24-bit id follows high byte
    // first.
    return {static_cast<std::uint8_t>(0x80 | (state.manufacturerId & 0x3F)), state.deviceType,
            static_cast<std::uint8_t>(state.deviceId >> 16),
            static_cast<std::uint8_t>(state.deviceId >> 8),
            static_cast<std::uint8_t>(state.deviceId)};
}

// Asks the device at index 0 and takes its address from a fresh snapshot for each request. A
// missing reply is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then gets an empty ParsedReply, and an at() on its data throws.
ParsedReply AskOn(LineSimulator& line, std::uint8_t command, const Bytes& data = {}) {
    const auto reply =
        ParseReply(line.Feed(test::LongRequest(AddressOf(line.Snapshot(0)), command, data)));
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(ParsedReply{});
}

class Level38900ModelTest : public ::testing::Test {
protected:
    // Call this before any of the helpers below, which need device 0. The same options go to the
    // device state and to the model, and the device must be on the line before Install can name it
    // by index 0. The log sink is set last.
    void Start(Level38900Options options = {}) {
        m_line.AddDevice(Level38900DeviceState(options, kPolling));
        m_model = Level38900Model::Install(m_line, 0, options);
        m_line.SetLogSink([this](const FrameLogEntry& e) {
            // The sink takes m_logMutex, which is not recursive, so a test that holds it to read
            // m_log must not send another request until it lets go.
            std::lock_guard lock(m_logMutex);
            m_log.push_back(e.bytes);
        });
    }

    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        return AskOn(m_line, command, data);
    }
    // A sub-command: the reply's data after the echoed sub-command.
    ParsedReply Sub(std::uint8_t command, std::uint8_t sub, const Bytes& data = {}) {
        ParsedReply r = Ask(command, Cat({{sub}, data}));
        // Codes 0 and 8 are the ones treated as carrying data, so the echo is checked and removed
        // for these. Offsets in the tests therefore count from the byte after the echo. With
        // another code the reply is returned as it came.
        if (r.responseCode == 0 || r.responseCode == 8) {
            EXPECT_FALSE(r.data.empty());
            if (!r.data.empty()) {
                EXPECT_EQ(r.data[0], sub);
                r.data.erase(r.data.begin());
            }
        }
        return r;
    }
    // Sends the mode, its complement to 255 and the eight-byte password with the high word first.
    // Mode 0 with no password is 00 FF and eight zero bytes. The result is the response code, not
    // the mode reached; DeviceMode asks for that.
    std::uint8_t Mode(std::uint8_t mode, std::uint64_t password = 0) {
        return Ask(135, Cat({{mode, static_cast<std::uint8_t>(255 - mode)},
                             U32(static_cast<std::uint32_t>(password >> 32)),
                             U32(static_cast<std::uint32_t>(password))}))
            .responseCode;
    }
    std::uint8_t DeviceMode() { return Ask(249).data.at(0); }
    // The 32 bytes are two maps of 16: the current faults first, then the history from byte 16 on.
    // Tests look at the history by passing Bit a copy that starts there.
    Bytes Faults() {
        const ParsedReply r = Ask(136);
        EXPECT_EQ(r.data.size(), 32u);
        return r.data;
    }
    // Faults are numbered from 1 and packed from the lowest bit up. Fault 44 gives 43, so it is
    // bit 3 of byte 5. Fault 0 would wrap to a huge index, and at() would throw.
    static bool Bit(const Bytes& status, std::size_t fault) {
        return (status.at((fault - 1) / 8) >> ((fault - 1) % 8) & 1) != 0;
    }

    kv::platform::FakeTimeSource m_clock;
    // Declared after the clock it refers to and before the line, so the line is built while the
    // fake time is in force and is destroyed before that ends. Keep this order.
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line{LineOptions{5, 1}};
    std::shared_ptr<Level38900Model> m_model;
    std::mutex m_logMutex;  // guards m_log
    std::vector<Bytes> m_log;
};

// Uses lines of its own because the firmware differs per pass, and asks with a short frame, which
// needs no address learned beforehand.
TEST_F(Level38900ModelTest, IdentityGivesTheFirmwareNumberInHart5Layout) {
    for (const std::uint16_t firmware : {10101, 10104}) {
        SCOPED_TRACE(firmware);
        LineSimulator line{LineOptions{5, 1}};
        Level38900Options options;
        options.firmware = firmware;
        line.AddDevice(Level38900DeviceState(options, 0));
        Level38900Model::Install(line, 0, options);
        const auto r = ParseReply(line.Feed(test::ShortRequest(0, 0)));
        ASSERT_TRUE(r.has_value());
        // Twelve bytes is the whole identity in the revision 5 layout; the replies of revision 7
        // devices are longer.
        ASSERT_EQ(r->data.size(), 12u);
        EXPECT_EQ(r->data[1], 101);
        EXPECT_EQ(r->data[2], 101);
        // The number is spread over three revision fields. 10104 arrives as 4 in byte 6, 1 in byte
        // 5 and 1 in the upper five bits of byte 7: 4 + 100 + 10000. The lower three bits of byte
        // 7 are the signalling code, so they are shifted out.
        const unsigned number = r->data[6] + 100U * r->data[5] + 10000U * (r->data[7] >> 3);
        EXPECT_EQ(number, firmware);
    }
}

// Lock option 2 guards mode changes, while option 4 leaves them open. A refused request must also
// leave the transmitter in mode 3, where it starts, so both the code and the resulting mode are
// checked.
TEST_F(Level38900ModelTest, ModeChangesFollowTheLockOptionAndThePassword) {
    struct Case {
        const char* name;
        std::uint8_t lock;
        std::uint64_t sent;
        std::uint8_t code;
        std::uint8_t modeAfter;
    };
    // All eight bytes differ, so swapped words or bytes would not match. The wrong password below
    // differs from it in the lowest bit alone.
    constexpr std::uint64_t kSecret = 0x0123456789ABCDEFULL;
    const Case cases[] = {
        {"lock_off_any_password", 0, 0, 0, 0},
        {"lock_on_right_password", 2, kSecret, 0, 0},
        {"lock_on_wrong_password", 2, kSecret ^ 1, 16, 3},
        {"fault_lock_only", 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSimulator line{LineOptions{5, 1}};
        Level38900Options options;
        options.lockOptions = c.lock;
        options.password = kSecret;
        line.AddDevice(Level38900DeviceState(options, kPolling));
        const auto model = Level38900Model::Install(line, 0, options);
        const Bytes request = Cat({{0, 255},
                                   U32(static_cast<std::uint32_t>(c.sent >> 32)),
                                   U32(static_cast<std::uint32_t>(c.sent))});
        const auto r = std::optional<ParsedReply>(AskOn(line, 135, request));
        EXPECT_EQ(r->responseCode, c.code);
        EXPECT_EQ(model->Mode(), c.modeAfter);
        if (c.code == 0) {
            EXPECT_EQ(r->data, (Bytes{0, 255}));  // the password is not echoed
        }
    }
}

TEST_F(Level38900ModelTest, ABadModeRequestIsRefusedAndALocalChangeShows) {
    Start();
    EXPECT_EQ(DeviceMode(), 3);
    // The second byte must be 255 minus the first: 0 with 254 breaks that rule. The next request
    // keeps it, 2 + 253 = 255, and is refused for the mode itself. The third stops before the
    // password and gets the code for too few data bytes.
    EXPECT_EQ(Ask(135, Cat({{0, 254}, U32(0), U32(0)})).responseCode, 2);  // inverse wrong
    EXPECT_EQ(Ask(135, Cat({{2, 253}, U32(0), U32(0)})).responseCode, 2);  // failsafe
    EXPECT_EQ(Ask(135, {0, 255}).responseCode, 5);                         // no password
    EXPECT_EQ(DeviceMode(), 3);
    // A change made at the transmitter itself does not go through command 135, so neither
    // complement nor password is involved, yet command 249 must report it.
    m_line.EditDevice(0, [&](SimDevice&) { m_model->SetModeLocally(1); });
    EXPECT_EQ(DeviceMode(), 1);
}

TEST_F(Level38900ModelTest, ConfigurationWritesNeedSetupModeAndNoJumper) {
    Start();
    const Bytes hysteresis = F32(3.0F);
    // Code 33 is the refusal for the wrong mode, as the transmitter still runs in mode 3. Both a
    // device-specific write and the universal command 17 must give it.
    EXPECT_EQ(Sub(171, 5, hysteresis).responseCode, 33);
    // The parentheses matter: this is 24 bytes of 0x82, the length of a packed message, whereas
    // braces would give two bytes.
    EXPECT_EQ(Ask(17, Bytes(24, 0x82)).responseCode, 33);
    ASSERT_EQ(Mode(0), 0);
    EXPECT_EQ(Sub(171, 5, hysteresis).responseCode, 0);
    EXPECT_FLOAT_EQ(FloatAt(Sub(170, 5).data, 0), 3.0F);
    // The jumper: 15 reports it and every configuration write is refused.
    m_line.EditDevice(0, [](SimDevice& d) { d.State().writeProtected = true; });
    EXPECT_EQ(Ask(15).data.at(15), 1);
    // The mode is still 0 here, so code 7 can come only from the write protection and not from the
    // mode check that gave 33 above. Reading 3.0 afterwards shows that the refused 4.0 was not
    // stored.
    EXPECT_EQ(Sub(171, 5, F32(4.0F)).responseCode, 7);
    EXPECT_EQ(Ask(35, Cat({{47}, F32(20.0F), F32(0.0F)})).responseCode, 7);
    EXPECT_FLOAT_EQ(FloatAt(Sub(170, 5).data, 0), 3.0F);
    // Setpoints and mode changes are not configuration.
    EXPECT_EQ(Ask(191, Cat({{1}, F32(40.0F)})).responseCode, 0);
    EXPECT_EQ(Mode(3), 0);
}

TEST_F(Level38900ModelTest, AFaultIsRaisedAndClearedBy138AndBy197) {
    Start();
    // Faults 3 and 44 lie in different bytes of the map, so clearing one later also shows that the
    // other is left alone.
    m_line.EditDevice(0, [&](SimDevice&) {
        m_model->RaiseFault(3);
        m_model->RaiseFault(44);
    });
    Bytes f = Faults();
    EXPECT_TRUE(Bit(f, 3));
    EXPECT_TRUE(Bit(f, 44));
    EXPECT_TRUE(Bit(Bytes(f.begin() + 16, f.end()), 44));
    EXPECT_NE(Ask(136).status & 0x10, 0);  // more status available
    // Fault 3 is bit 2 of the first byte, hence 0x04. Command 48 shows the fault in the same place
    // as the map of command 136.
    EXPECT_EQ(Ask(48).data.at(0) & 0x04, 0x04);
    // 197 clears one fault, current and history.
    EXPECT_EQ(Ask(197, Cat({{44}, U32(0), U32(0)})).responseCode, 0);
    f = Faults();
    EXPECT_FALSE(Bit(f, 44));
    EXPECT_FALSE(Bit(Bytes(f.begin() + 16, f.end()), 44));
    EXPECT_TRUE(Bit(f, 3));
    // Faults run from 1 to 64, so 65 is the first number past the end and is refused as an invalid
    // selection.
    EXPECT_EQ(Ask(197, Cat({{65}, U32(0), U32(0)})).responseCode, 2);
    // 138 with 0 clears the current faults and keeps the history; with 1 both.
    EXPECT_EQ(Ask(138, Cat({{0}, U32(0), U32(0)})).responseCode, 0);
    f = Faults();
    EXPECT_FALSE(Bit(f, 3));
    EXPECT_TRUE(Bit(Bytes(f.begin() + 16, f.end()), 3));
    Ask(48);  // the master reads the changed additional status
    EXPECT_EQ(Ask(136).status & 0x10, 0);
    EXPECT_EQ(Ask(138, Cat({{1}, U32(0), U32(0)})).responseCode, 0);
    // With 1 the history goes too, so all 32 bytes must be zero, which also rules out any stray
    // fault raised along the way.
    EXPECT_EQ(Faults(), Bytes(32, 0));
}

// Lock option 4 guards the clearing of faults. Fault 5 comes from the options, so it is present
// without RaiseFault, and it must survive the wrong password, which gets code 16.
TEST_F(Level38900ModelTest, ClearingFaultsUnderTheLockNeedsThePassword) {
    Level38900Options options;
    options.lockOptions = 4;
    options.password = 0x42;
    options.faults = {5};
    Start(options);
    EXPECT_EQ(Ask(138, Cat({{1}, U32(0), U32(0x41)})).responseCode, 16);
    EXPECT_TRUE(Bit(Faults(), 5));
    EXPECT_EQ(Ask(138, Cat({{1}, U32(0), U32(0x42)})).responseCode, 0);
    EXPECT_FALSE(Bit(Faults(), 5));
    // The frame log shows neither password.
    std::lock_guard lock(m_logMutex);
    for (const Bytes& frame : m_log) {
        const std::string hex = test::ToHex(frame);
        // Either password ends in a four-byte word with three leading zero bytes, so unmasked it
        // would show as this text. The refused password is looked for as well, because a mistyped
        // one may be nearly right.
        EXPECT_EQ(hex.find("00 00 00 42"), std::string::npos) << hex;
        EXPECT_EQ(hex.find("00 00 00 41"), std::string::npos) << hex;
    }
}

TEST_F(Level38900ModelTest, AnSgPairBelowTheRawRangeIsRefusedWithFault57) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    // Calibrated range 1200000 counts: a service SG of 1/1000 of the calibration SG gives 1200.
    const ParsedReply refused = Sub(150, 0, Cat({F32(1.0F), F32(0.001F)}));
    EXPECT_EQ(refused.responseCode, 4);
    EXPECT_TRUE(Bit(Faults(), 57));
    EXPECT_FLOAT_EQ(FloatAt(Sub(151, 0).data, 4), 1.0F);  // unchanged
    // Zero SGs have no range at all.
    EXPECT_EQ(Sub(150, 0, Cat({F32(0.0F), F32(1.0F)})).responseCode, 4);
    // The form with four SGs is refused with the same code, although none of its values is zero.
    EXPECT_EQ(Sub(150, 20, Cat({F32(1.0F), F32(0.9F), F32(0.8F), F32(1.0F)})).responseCode, 4);
    // A sound pair is taken and recalculates the range.
    EXPECT_EQ(Sub(150, 0, Cat({F32(1.0F), F32(0.5F)})).responseCode, 0);
    const Bytes ranges = Ask(152).data;
    // Both ends scale with service SG over calibration SG, here 0.5. Their distance is 660000 -
    // 60000 = 600000 counts, half of the calibrated 1200000.
    EXPECT_EQ(Int32At(ranges, 8), 660000);  // RecalcURV
    EXPECT_EQ(Int32At(ranges, 12), 60000);  // RecalcLRV
    // Sub-command 1 writes the service SG alone, so it is checked against the calibration SG
    // already stored.
    EXPECT_EQ(Sub(150, 1, F32(0.75F)).responseCode, 0);
    EXPECT_FLOAT_EQ(FloatAt(Sub(151, 0).data, 4), 0.75F);
}

TEST_F(Level38900ModelTest, ALevelSgPairIsRefusedWhenEitherSgAloneLeavesTheRawRange) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    // 0.004/0.004 keeps the ratio, but 0.004 against the stored calibration SG 1 gives 4800
    // counts: refused in one step, taken from the halfway pair.
    EXPECT_EQ(Sub(150, 0, Cat({F32(0.004F), F32(0.004F)})).responseCode, 4);
    EXPECT_FLOAT_EQ(FloatAt(Sub(151, 0).data, 0), 1.0F);
    // From the halfway pair the last step fits: 0.004 against the stored 0.502 gives about 0.00797
    // x 1200000 = 9560 counts, which is accepted where 4800 was not. The order of these writes is
    // therefore part of the test.
    EXPECT_EQ(Sub(150, 0, Cat({F32(0.502F), F32(0.502F)})).responseCode, 0);
    EXPECT_EQ(Sub(150, 0, Cat({F32(0.004F), F32(0.004F)})).responseCode, 0);
    EXPECT_FLOAT_EQ(FloatAt(Sub(151, 0).data, 0), 0.004F);
}

// Order counts in this calibration: the calibration SG is written with 150, then zero (37) and
// span (36) are taken through 204. A span asked for too early gets code 6.
TEST_F(Level38900ModelTest, TheSgMeterIsCalibratedBy150Then204ZeroAndSpan) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    Bytes ranges = Ask(152).data;
    // Until it is calibrated the meter's range holds two marker values, and the SG reads 0. After
    // zero and span both ends must have moved inward from the markers.
    EXPECT_EQ(Int32At(ranges, 16), kNotCalibratedHigh);
    EXPECT_EQ(Int32At(ranges, 20), kNotCalibratedLow);
    EXPECT_FLOAT_EQ(FloatAt(Sub(151, 15).data, 0), 0.0F);
    EXPECT_EQ(Sub(204, 36).responseCode, 6);   // span before the calibration SG
    EXPECT_EQ(Sub(150, 101).responseCode, 6);  // no factory data on this transmitter
    EXPECT_EQ(Sub(150, 10, F32(1.25F)).responseCode, 0);
    EXPECT_EQ(Sub(204, 37).responseCode, 0);
    EXPECT_EQ(Sub(204, 36).responseCode, 0);
    ranges = Ask(152).data;
    EXPECT_LT(Int32At(ranges, 16), kNotCalibratedHigh);
    EXPECT_GT(Int32At(ranges, 20), kNotCalibratedLow);
    // The reading is taken after some time has passed; it must then give the SG the meter was
    // calibrated with, within 0.01.
    m_clock.Advance(10s);
    EXPECT_NEAR(FloatAt(Sub(151, 15).data, 0), 1.25F, 0.01F);
}

// The second pass is a new transmitter set to fail, not a second run on the first one. Both lines
// take their time from the fixture's fake clock, so m_clock.Advance moves them too.
TEST_F(Level38900ModelTest, AnAutotuneRunsOverTimeAndASecondOneFails) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        LineSimulator line{LineOptions{5, 1}};
        Level38900Options options;
        options.autotuneFails = fails;
        line.AddDevice(Level38900DeviceState(options, kPolling));
        Level38900Model::Install(line, 0, options);
        const auto ask = [&](std::uint8_t command, const Bytes& data) {
            return AskOn(line, command, data);
        };
        ASSERT_EQ(ask(135, Cat({{0, 255}, U32(0), U32(0)})).responseCode, 0);
        ASSERT_EQ(ask(149, {8, 0}).responseCode, 0);
        m_clock.Advance(10s);
        Bytes busy = ask(251, {}).data;
        // Byte 1 of command 251 names the running procedure: 1 here, 2 in the sweep test, 0 when
        // idle. Byte 0 is how far it has come, and both return to 0 at the end.
        EXPECT_EQ(busy.at(1), 1);
        EXPECT_GE(busy.at(0), 20);
        EXPECT_LE(busy.at(0), 30);
        // The mode is right for this write, so code 32 shows the busy transmitter refusing it.
        EXPECT_EQ(ask(171, Cat({{5}, F32(3.0F)})).responseCode, 32);
        // Ten seconds have already passed, so a whole kAutotuneTime more goes safely beyond the
        // end of the run.
        m_clock.Advance(kAutotuneTime);
        EXPECT_EQ(ask(251, {}).data, (Bytes{0, 0}));
        const Bytes faults = ask(136, {}).data;
        EXPECT_EQ(Bit(faults, 37), fails);
        const Bytes smart = ask(148, {5}).data;
        // This uses the plain request, so the echoed sub-command is still at offset 0 and the
        // value starts at 1. The failed run reads 2.0 and the good one 2.5.
        EXPECT_FLOAT_EQ(FloatAt(smart, 1), fails ? 2.0F : 2.5F);
    }
}

TEST_F(Level38900ModelTest, StopEndsAProcedure) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    ASSERT_EQ(Sub(149, 8, {0}).responseCode, 0);
    m_clock.Advance(1s);
    EXPECT_EQ(Ask(251).data.at(1), 1);
    EXPECT_EQ(Ask(253).responseCode, 0);
    // The clock has not moved since command 253, so the procedure must end at once instead of
    // running out. The write after it proves that the busy refusal is gone as well.
    EXPECT_EQ(Ask(251).data, (Bytes{0, 0}));
    EXPECT_EQ(Sub(171, 5, F32(3.0F)).responseCode, 0);
}

TEST_F(Level38900ModelTest, TheSweepFillsBlocksOfPairsWithAShortLastBlock) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    // The three values are start, end and step in mA.
    const Bytes sweep = Cat({F32(4.0F), F32(20.0F), F32(1.0F)});
    EXPECT_EQ(Sub(190, 9, sweep).responseCode, 6);  // the buffer was not armed
    // Arming clears the way for the sweep: the same request got code 6 before it and is taken
    // after it. The third reply byte is the number of words in the block, still 0.
    const ParsedReply armed = Ask(192, {128, 0});
    ASSERT_EQ(armed.responseCode, 0);
    EXPECT_EQ(armed.data.at(2), 0);
    // A step of zero would never reach the end value, so it is refused although the buffer is
    // armed.
    EXPECT_EQ(Sub(190, 9, Cat({F32(4.0F), F32(20.0F), F32(0.0F)})).responseCode, 4);
    ASSERT_EQ(Sub(190, 9, sweep).responseCode, 0);
    EXPECT_EQ(Ask(251).data.at(1), 2);
    m_clock.Advance(18 * kSweepPointTime);
    EXPECT_EQ(Ask(251).data, (Bytes{0, 0}));
    // 17 set points 4..20 mA and the held last one: blocks of 8, 8 and 2 pairs.
    std::vector<std::int16_t> words;
    std::vector<int> lengths;
    // Three blocks are expected. The fourth turn gives a missing short block room to show up as a
    // wrong list of lengths without looping on.
    for (std::uint8_t tag = 1; tag <= 4; ++tag) {
        const Bytes block = Ask(192, {0, tag}).data;
        // A block has a fixed size of 3 header bytes and 16 words, even when fewer words are in
        // use, so the count in byte 2 decides how many are read.
        ASSERT_EQ(block.size(), 3u + 32u);
        lengths.push_back(block[2]);
        for (std::size_t w = 0; w < block[2]; ++w) {
            words.push_back(Int16At(block, 3 + 2 * w));
        }
        if (block[2] < 16) {
            break;
        }
    }
    // Lengths count words, two to a pair: 16 + 16 + 4 = 36 words for 18 pairs. The short block is
    // what tells a reader to stop.
    EXPECT_EQ(lengths, (std::vector<int>{16, 16, 4}));
    ASSERT_EQ(words.size(), 36u);
    EXPECT_EQ(words[0], 4000);
    EXPECT_EQ(words[1], -32768);  // no read-back yet
    // Set points stand at even indexes, in thousandths of a mA. Index 32 is pair 16, so 4000 + 16
    // x 1000 = 20000.
    EXPECT_EQ(words[32], 20000);
    EXPECT_EQ(words[34], 20000);  // held
    EXPECT_NEAR(words[3], words[2], 20);
    // The read-back must lie within 0.02 mA of its set point but not equal it, which shows that it
    // is not just a copy of the set point.
    EXPECT_NE(words[3], words[2]);
}

TEST_F(Level38900ModelTest, OlderFirmwareAnswers64ForNewerCommands) {
    struct Case {
        std::uint8_t command;
        Bytes data;
        // The lowest firmware number that knows the command; anything older must answer 64.
        std::uint16_t firstFirmware;
    };
    const Case cases[] = {
        {170, {20}, 10102},  {170, {60, 1}, 10102},
        {170, {243}, 10102}, {171, Cat({{250}, {0x5A, 0x39}, {1}, Bytes(16, 0)}), 10103},
        {210, {}, 10104},
    };
    for (const std::uint16_t firmware : {10101, 10102, 10103, 10104}) {
        LineSimulator line{LineOptions{5, 1}};
        Level38900Options options;
        options.firmware = firmware;
        line.AddDevice(Level38900DeviceState(options, kPolling));
        Level38900Model::Install(line, 0, options);
        // Puts the transmitter in mode 0 first, because one of the cases is a configuration write.
        AskOn(line, 135, Cat({{0, 255}, U32(0), U32(0)}));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(firmware) + " " + std::to_string(c.command));
            const auto r = std::optional<ParsedReply>(AskOn(line, c.command, c.data));
            // Comparing the two conditions tests both directions: 10102 must answer 64 to the case
            // that starts at 10103, and 10103 must not. Which other code a known command gives is
            // left open.
            EXPECT_EQ(r->responseCode == 64, firmware < c.firstFirmware);
        }
    }
}

TEST_F(Level38900ModelTest, TheControllerOptionNeedsItsKeyAndItsLoopFollowsTheSetpoint) {
    Level38900Options options;
    options.controller = true;
    Start(options);
    EXPECT_EQ(Ask(129, {248}).data.at(1), 184);
    ASSERT_EQ(Mode(0), 0);
    // Builds the option write: the key with its high byte first, the wanted status (0 switches
    // off) and 16 zero bytes.
    const auto option = [&](std::uint16_t key, std::uint8_t status) {
        return Sub(171, 250,
                   Cat({{static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)},
                        {status},
                        Bytes(16, 0)}));
    };
    // One wrong bit in the key gives code 16, and the option must still read 1 after it.
    EXPECT_EQ(option(kv::devices::kOption38900ConfigKey ^ 1, 0).responseCode, 16);
    EXPECT_EQ(Sub(170, 250).data, (Bytes{1}));
    // Back to mode 3, so that the transmitter runs its loop; the later switching off needs mode 0
    // again.
    ASSERT_EQ(Mode(3), 0);
    // A new setpoint: the level (and the output driving it) follow it on the fast clock.
    ASSERT_EQ(Ask(191, Cat({{1}, F32(80.0F)})).responseCode, 0);
    m_clock.Advance(1s);
    const float early = FloatAt(Ask(3).data, 0);
    EXPECT_GT(early, 12.0F);  // the output drives up at once
    m_clock.Advance(120s);
    const Bytes dynamic = Ask(3).data;
    // Command 3 gives the current and four variables, each a unit byte and a float: 4 + 4 x 5 =
    // 24. The first value is thus at 5, and the fourth has its unit at 19 and its value at 20.
    ASSERT_EQ(dynamic.size(), 24u);
    // The setpoint is 80 % of a 14 inch range, so the level must settle at 0.8 x 14 = 11.2 inches.
    EXPECT_NEAR(FloatAt(dynamic, 5), 0.8F * 14.0F, 0.3F);  // level in inches
    EXPECT_FLOAT_EQ(FloatAt(dynamic, 20), 80.0F);          // QV: the local setpoint
    EXPECT_EQ(dynamic[19], 57);                            // in %
    // Switched off with the key, the transmitter no longer controls.
    ASSERT_EQ(Mode(0), 0);
    EXPECT_EQ(option(kv::devices::kOption38900ConfigKey, 0).responseCode, 0);
    EXPECT_EQ(Sub(170, 250).data, (Bytes{0}));
    // The key is masked in the frame log.
    std::lock_guard lock(m_logMutex);
    for (const Bytes& frame : m_log) {
        // FA is sub-command 250, which stands right before the key in the request, so an unmasked
        // key would show up as this text.
        EXPECT_EQ(test::ToHex(frame).find("FA 5A 39"), std::string::npos);
    }
}

TEST_F(Level38900ModelTest, WrittenConfigurationReadsBackPerSelector) {
    Level38900Options options;
    options.discreteOutputs = true;
    Start(options);
    ASSERT_EQ(Mode(0), 0);
    ASSERT_EQ(Sub(171, 4, Cat({{1}, {1}, F32(2.0F), F32(30.0F)})).responseCode, 0);
    ASSERT_EQ(Sub(171, 100, Cat({{1}, {1}, {6}, {0x0F}, {0x04}, Bytes(16, 7)})).responseCode, 0);
    EXPECT_EQ(Sub(170, 4, {1}).data, Cat({{1}, {1}, F32(2.0F), F32(30.0F)}));
    // If the selector were ignored, both reads would give the same record; reading the unwritten
    // one shows that the write reached its own record only.
    EXPECT_NE(Sub(170, 4, {0}).data, Sub(170, 4, {1}).data);
    EXPECT_EQ(Sub(170, 100, {1}).data, Cat({{1}, {1}, {6}, {0x0F}, {0x04}, Bytes(16, 7)}));
    EXPECT_EQ(Sub(170, 4, {4}).responseCode, 2);    // no fifth alarm
    EXPECT_EQ(Sub(170, 155, {0}).responseCode, 2);  // no secondary output
    // A low alarm above an enabled high alarm (with the hysteresis) is refused.
    EXPECT_EQ(Sub(171, 4, Cat({{0}, {1}, F32(12.9F), F32(5.0F)})).responseCode, 3);
    EXPECT_EQ(Sub(171, 4, Cat({{2}, {1}, F32(1.1F), F32(5.0F)})).responseCode, 4);
    // The same level as the line before with the enable byte at 0 is taken, since a disabled alarm
    // cannot conflict with the others.
    EXPECT_EQ(Sub(171, 4, Cat({{2}, {0}, F32(1.1F), F32(5.0F)})).responseCode, 0);
}

TEST_F(Level38900ModelTest, FixedCurrentAndResetShowInTheStatusByte) {
    Start();
    EXPECT_EQ(Ask(40, F32(12.0F)).responseCode, 33);  // normal mode
    // Mode 1 is enough to fix the current; mode 3 refused the same request with code 33.
    ASSERT_EQ(Mode(1), 0);
    ASSERT_EQ(Ask(40, F32(12.0F)).responseCode, 0);
    const ParsedReply current = Ask(2);
    EXPECT_FLOAT_EQ(FloatAt(current.data, 0), 12.0F);
    EXPECT_NE(current.status & 0x08, 0);
    EXPECT_EQ(Ask(40, F32(30.0F)).responseCode, 3);
    // A value of 0 mA does not fix the output at zero. It ends the fixed current, and with it the
    // 0x08 flag.
    ASSERT_EQ(Ask(40, F32(0.0F)).responseCode, 0);
    EXPECT_EQ(Ask(2).status & 0x08, 0);
    Ask(38);
    Ask(0);  // the power-up cold start is seen
    ASSERT_EQ(Ask(42).responseCode, 0);
    // The cold start flag 0x20 appears once per master, and the power-up one was used up before.
    // Here it can come only from the reset by command 42.
    EXPECT_NE(Ask(249).status & 0x20, 0);
}

TEST_F(Level38900ModelTest, DiagnosticCountersGrowAndReset) {
    Start();
    m_clock.Advance(600s);
    Bytes counters = Sub(160, 0).data;
    EXPECT_GE(Int32At(counters, 12), 599);  // working time
    Bytes low = Sub(160, 1).data;
    Bytes high = Sub(160, 2).data;
    std::int64_t total = 0;
    // The two replies hold five counters each. Together they must account for the whole 600 s; the
    // tolerance allows one second for each of the ten.
    for (std::size_t i = 0; i < 5; ++i) {
        total += Int32At(low, 4 * i) + Int32At(high, 4 * i);
    }
    EXPECT_NEAR(static_cast<double>(total), 600.0, 10.0);
    // 600 s hold five cycles of 120 s, so a minimum of four leaves room for one that has not been
    // counted yet.
    EXPECT_GE(Int32At(counters, 0), 4);  // fillings in ten two-minute cycles
    EXPECT_EQ(Sub(161, 1).responseCode, 0);
    low = Sub(160, 1).data;
    // The fake clock stands still between the reset and the read, so exact zeros can be expected.
    EXPECT_EQ(low, Bytes(20, 0));
    EXPECT_EQ(Sub(161, 11, U32(86400U * 30)).responseCode, 0);
    EXPECT_EQ(Int32At(Sub(160, 10).data, 4), 86400 * 30);
    // The value must fit a signed 32-bit number of seconds. 24856 days are 2147558400 s, just
    // above the limit of 2147483647, while 24855 days would be 2147472000.
    EXPECT_EQ(Sub(161, 11, U32(86400U * 24856)).responseCode, 3);
}

TEST_F(Level38900ModelTest, RawValuesUseTheCheckPagesScalesAndTrimsMoveTheUserRange) {
    Level38900Options options;
    options.secondOutput = true;
    Start(options);
    ASSERT_EQ(Mode(0), 0);
    // The current is read once and compared with raw values taken later. That works because the
    // fake clock, and with it the level, does not move in between.
    const float signal = FloatAt(Ask(2).data, 0);
    Bytes raw = Ask(221).data;
    ASSERT_EQ(raw.size(), 52u);
    EXPECT_NEAR(Int32At(raw, 0) / 256.0, 31.5, 2.0);        // TMP100 Main: degC x 256
    EXPECT_NEAR(Int32At(raw, 24) / 1000.0, signal, 0.002);  // Loop Current TC: 0.001 mA
    EXPECT_EQ(Int32At(raw, 28), 2400);                      // V Loop TC: 0.01 V
    EXPECT_NEAR(Int32At(raw, 48) / 1000.0, signal, 0.002);  // AOpreTC[1]: the primary
    // The secondary's fixed current shows in AOpreTC[0].
    ASSERT_EQ(Ask(243, F32(8.0F)).responseCode, 0);
    EXPECT_EQ(Int32At(Ask(221).data, 44), 8000);
    ASSERT_EQ(Ask(243, F32(0.0F)).responseCode, 0);
    // A 4 mA trim moves the user range away from the device range; 230 with 229 resets it.
    const auto ranges = [&] { return Sub(229, 230, {1}).data; };
    Bytes r = ranges();
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 5), Bytes(r.begin() + 5, r.end()));
    // 9 mA is too far from the 4 mA point to be a believable measurement, so the trim is refused.
    EXPECT_EQ(Ask(45, F32(9.0F)).responseCode, 3);
    ASSERT_EQ(Ask(45, F32(4.02F)).responseCode, 0);
    r = ranges();
    // 0.02 x 630 = 12.6, which rounds to 13. The value at offset 5 must come out lower because the
    // meter read more than 4 mA.
    EXPECT_EQ(Int16At(r, 5) - Int16At(r, 1), -13);  // 0.02 mA at 630 counts per mA
    ASSERT_EQ(Ask(230, {229}).responseCode, 0);
    r = ranges();
    EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 5), Bytes(r.begin() + 5, r.end()));
    EXPECT_EQ(Ask(226, Cat({{2}, F32(4.0F)})).responseCode, 2);
    EXPECT_EQ(Ask(230, {231}).responseCode, 2);
}

TEST_F(Level38900ModelTest, ZeroKeepsTheSpanAndASpanAtTheZeroLevelIsRefused) {
    Start();
    ASSERT_EQ(Mode(0), 0);
    ASSERT_EQ(Ask(37).responseCode, 0);  // ZERO at the present level (half full)
    const Bytes afterZero = Ask(152).data;
    EXPECT_EQ(Int32At(afterZero, 4), 720000);
    // The upper value moves along with the lower one: 720000 + 1200000 = 1920000.
    EXPECT_EQ(Int32At(afterZero, 0) - Int32At(afterZero, 4), 1200000);
    // SPAN at the same level would leave no span at all.
    EXPECT_EQ(Ask(36).responseCode, 9);
    // A refused span must change nothing, so the whole reply is compared and not just the range.
    EXPECT_EQ(Ask(152).data, afterZero);
    m_clock.Advance(30s);  // the level rises a quarter cycle
    EXPECT_EQ(Ask(36).responseCode, 0);
    const Bytes afterSpan = Ask(152).data;
    EXPECT_GT(Int32At(afterSpan, 0), 720000 + 5600);
    // The new upper value is the level reached after 30 s, which lies below the 1920000 that ZERO
    // had left there.
    EXPECT_LT(Int32At(afterSpan, 0), Int32At(afterZero, 0));
}

TEST_F(Level38900ModelTest, LevelAlarmsRaiseTheirFaultsAfterTheAlarmTimeAndClearBelowIt) {
    Start();  // High 1 at 13 in and Low 1 at 1 in enabled, 5 s each; the tank fills over 30 s
    m_clock.Advance(26s);  // above 13 in from about 22 s: not yet for 5 s
    EXPECT_FALSE(Bit(Faults(), 9));
    // This is 30 s after the start. The level has been above the alarm for about 8 s, longer than
    // the 5 s it needs; at 26 s it was only about 4 s.
    m_clock.Advance(4s);
    Bytes f = Faults();
    EXPECT_TRUE(Bit(f, 9));
    EXPECT_FALSE(Bit(f, 10));  // High 2 is disabled
    m_clock.Advance(26s);      // half full again
    f = Faults();
    EXPECT_FALSE(Bit(f, 9));
    EXPECT_TRUE(Bit(Bytes(f.begin() + 16, f.end()), 9));  // the history keeps it
    // The time is now 91 s, just past three quarters of the 120 s cycle, where the level is
    // lowest.
    m_clock.Advance(35s);                                 // nearly empty for more than 5 s
    EXPECT_TRUE(Bit(Faults(), 7));
}

struct Level38900CommandLineCase {
    const char* name;
    const char* spec;
    const char* error;  // a part of the expected error; nullptr: success
};

// Runs the parser alone, without a line or a clock. The table checks the errors, and the part
// after it checks where accepted settings end up.
TEST(Level38900CommandLine, TakesItsKeysAndRefusesBadOnes) {
    const Level38900CommandLineCase cases[] = {
        {"defaults", "level38900", nullptr},
        {"all_keys",
         "level38900,polling=2,controller=1,firmware=10101,do=1,ao2=1,sil=1,lock=6,"
         "password=0123456789abcdef,failsafe=1,sgfactory=1,autotune=fail,faults=3:44,wp=1",
         nullptr},
        {"unknown_key", "level38900,colour=red", "unknown device setting \"colour\""},
        {"firmware_too_old", "level38900,firmware=10100", "firmware must be 10101 to 10104"},
        {"firmware_too_new", "level38900,firmware=10105", "invalid firmware"},
        {"flag_not_binary", "level38900,controller=2", "controller must be 0 or 1"},
        {"password_not_hex", "level38900,password=secret", "hex digits"},
        {"fault_out_of_range", "level38900,faults=65", "fault (1-64)"},
        {"autotune_word", "level38900,autotune=maybe", "autotune must be ok or fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view args[] = {"--model", c.spec};
        const CommandLineResult result = ParseCommandLine(args);
        // A good line must leave the error text empty. For a bad one a part of the message is
        // enough, so its wording may change around that part.
        if (c.error == nullptr) {
            EXPECT_EQ(result.error, "");
        } else {
            EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        }
    }
    const std::string_view all[] = {
        "--model", "level38900,polling=2,controller=1,firmware=10102,lock=6,wp=1,faults=3:44"};
    const CommandLineResult result = ParseCommandLine(all);
    ASSERT_EQ(result.error, "");
    // Stops the test when no model was parsed, because the next line would otherwise index an
    // empty vector.
    ASSERT_EQ(result.options.models.size(), 1u);
    const ModelOptions& m = result.options.models[0];
    EXPECT_EQ(m.state.pollingAddress, 2);
    // Firmware 10102 gives software revision 2, its last two digits, the same field the identity
    // test reads from byte 6 of command 0.
    EXPECT_EQ(m.state.softwareRevision, 2);
    EXPECT_TRUE(m.state.writeProtected);
    EXPECT_TRUE(m.level38900.controller);
    EXPECT_EQ(m.level38900.lockOptions, 6);
    // The faults are separated by colons because commas already separate the settings.
    EXPECT_EQ(m.level38900.faults, (std::vector<std::size_t>{3, 44}));
    const std::string usage = UsageText();
    for (const char* word :
         {"level38900", "firmware", "controller", "sgfactory", "autotune", "lock"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

}  // namespace level38900_model_test
}  // namespace kv::hartsim
