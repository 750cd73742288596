/*
 * Exercises fault injection from both ends: through a LineSimulator, whose wire bytes show what a
 * fault does to a reply, and on a bare FaultInjector, whose choice of the next fault is checked
 * directly. The line tests feed a master's request, compare or parse the answer, and use Snapshot
 * to see whether a write took effect. Scripted entries are used up one by one, while rates stay in
 * force until changed. A fake clock, advanced by hand, times the delayed and late replies.
 */
#include "kv/hartsim/FaultInjector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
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
using test::ToHex;
using test::WithChecksum;

// Command 1 to default device 0 and its undisturbed reply.
const Bytes kRequest = LongRequest(DeviceAddress(1), 1);
// Byte count 07 covers two status bytes and five data bytes. Keep it defined above the INSTANTIATE
// line, since FaultCases() reads it during static initialisation.
const Bytes kReply = WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 07 00 00 0C 42 48 00 00"));

// Works on a copy, so kReply stays intact. XOR with FF inverts the whole checksum byte, so it
// cannot match; b must not be empty.
Bytes FlipLast(Bytes b) {
    b.back() ^= 0xFF;
    return b;
}

struct FaultCase {
    const char* name;
    Fault fault;
    Bytes wire;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<FaultCase> FaultCases() {
    // Refusals shrink the reply to byte count 02, status bytes only: Busy gives 20 (32), Delayed
    // 21 (33). Code 8 is a warning, so the count stays 07 and the data remain. The wrong command
    // and wrong address frames carry a checksum made over the altered bytes, so only comparing the
    // header with the request reveals them. CutShort ends after the byte count, 13 of 21 bytes.
    return {
        {"none", {}, kReply},
        {"no_reply", {FaultKind::NoReply}, {}},
        {"bad_checksum", {FaultKind::BadChecksum}, FlipLast(kReply)},
        {"cut_short", {FaultKind::CutShort}, Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 07")},
        {"garbage_first", {FaultKind::Garbage}, Concat(Hex("00 5A A5 13"), kReply)},
        {"busy", {FaultKind::Busy},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 02 20 00"))},
        {"delayed_initiated", {FaultKind::Delayed},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 02 21 00"))},
        {"error_code_and_status", {FaultKind::ResponseCode, 16, 0x80},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 02 10 80"))},
        {"communication_error_byte", {FaultKind::ResponseCode, 0x88, 0x00},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 02 88 00"))},
        {"warning_keeps_data", {FaultKind::ResponseCode, 8, 0x01},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 01 07 08 01 0C 42 48 00 00"))},
        {"wrong_command", {FaultKind::WrongCommand},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 01 02 07 00 00 0C 42 48 00 00"))},
        {"wrong_address", {FaultKind::WrongAddress},
         WithChecksum(Hex("FF FF FF FF FF 86 A0 11 00 00 02 01 07 00 00 0C 42 48 00 00"))},
    };
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    FaultTest() {
        DeviceState s = DefaultDevice(0);
        s.coldStart = false;
        m_line.AddDevice(s);
    }

    kv::platform::FakeTimeSource m_clock;
    // Declared after the clock it refers to and before the line, so fake time is in place while
    // the line is built and until it is destroyed.
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line;
};

TEST_P(FaultTest, ScriptedFaultShapesTheReply) {
    const FaultCase& c = GetParam();
    m_line.ScriptFaults(0, {c.fault});
    EXPECT_EQ(ToHex(m_line.Feed(kRequest)), ToHex(c.wire));
    // Asks command 2 instead of repeating command 1, because after Delayed the same request would
    // still be answered as running.
    const auto next = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 2)));
    ASSERT_TRUE(next) << "a script entry is used once";
    EXPECT_EQ(next->responseCode, 0);
    EXPECT_EQ(next->data.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares the fixture with tests that run once; they must not call GetParam(), which GoogleTest
// supports only inside TEST_P.
class FaultFlowTest : public FaultTest {};

TEST_F(FaultFlowTest, DelayedResponseRunsOnThePlatformClock) {
    // Due 2000 ms after the first request: asked at 0 ms it answers 33, at 1000 ms 34, and at 2000
    // ms the real reply.
    m_line.ScriptFaults(0, {{FaultKind::Delayed, 0, 0, 2000ms}});
    auto code = [&](const Bytes& request) {
        const auto reply = ParseReply(m_line.Feed(request));
        return reply ? int{reply->responseCode} : -1;
    };
    EXPECT_EQ(code(kRequest), 33);
    m_clock.Advance(1000ms);
    EXPECT_EQ(code(kRequest), 34);
    EXPECT_EQ(code(LongRequest(DeviceAddress(1), 2)), 0) << "other commands go on meanwhile";
    EXPECT_EQ(code(LongRequest(DeviceAddress(1, false), 1)), 0)
        << "the other master's request is its own";
    m_clock.Advance(1000ms);
    EXPECT_EQ(ToHex(m_line.Feed(kRequest)), ToHex(kReply));
    EXPECT_EQ(code(kRequest), 0) << "the delayed response is over";
}

// The device runs the request at once; its reply goes out on the line's tick once due, after
// the replies to what the master asked meanwhile.
TEST_F(FaultFlowTest, LateReplyComesOnTheTickOnceDue) {
    // Command 19 stores its three bytes as the final assembly number, so Snapshot shows whether
    // the write has run.
    const Bytes write = LongRequest(DeviceAddress(1), 19, Hex("01 02 03"));
    m_line.ScriptFaults(0, {{FaultKind::Late, 0, 0, 2000ms}});
    EXPECT_TRUE(m_line.Feed(write).empty()) << "silent while the master waits";
    EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0x010203u) << "the request was run";
    m_clock.Advance(1000ms);
    EXPECT_TRUE(m_line.Tick().empty()) << "not due yet";
    const auto meanwhile = ParseReply(m_line.Feed(kRequest));
    ASSERT_TRUE(meanwhile) << "other requests are answered";
    EXPECT_EQ(meanwhile->command, 1);
    m_clock.Advance(1000ms);
    const auto late = ParseReply(m_line.Tick());
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->checksumOk);
    EXPECT_EQ(late->address, DeviceAddress(1)) << "from the device asked";
    EXPECT_EQ(late->command, 19);
    EXPECT_EQ(late->responseCode, 0);
    EXPECT_EQ(late->data, Hex("01 02 03"));
    EXPECT_TRUE(m_line.Tick().empty()) << "sent once";
}

// The device hears the request and stays silent; it runs it only after its answer to the next
// request, which still shows the device as before.
TEST_F(FaultFlowTest, DeferredRequestRunsAfterTheNextAnswer) {
    const Bytes write = LongRequest(DeviceAddress(1), 19, Hex("01 02 03"));
    m_line.ScriptFaults(0, {{FaultKind::Deferred}});
    EXPECT_TRUE(m_line.Feed(write).empty()) << "no answer";
    EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0u) << "not run yet";
    const auto next = ParseReply(m_line.Feed(LongRequest(DeviceAddress(1), 16)));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->data, Hex("00 00 00")) << "the answer before the deferred request ran";
    EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0x010203u) << "run after that answer";
    // A second run of the deferred write would put 0x010203 back, so a new value is written and
    // one more answer drawn before looking.
    m_line.Feed(LongRequest(DeviceAddress(1), 19, Hex("04 05 06")));
    m_line.Feed(LongRequest(DeviceAddress(1), 16));
    EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0x040506u) << "run once";
}

TEST_F(FaultFlowTest, RefusedWritesChangeNothing) {
    const Bytes write = LongRequest(DeviceAddress(1), 19, Hex("01 02 03"));
    // One entry for each pass of the loop; the fourth write finds the script empty and goes
    // through.
    m_line.ScriptFaults(0, {{FaultKind::Busy}, {FaultKind::ResponseCode, 16, 0}, {FaultKind::NoReply}});
    // A device that does not answer has not heard the request either.
    for (int i = 0; i < 3; ++i) {
        m_line.Feed(write);
        EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0u);
    }
    m_line.Feed(write);
    EXPECT_EQ(m_line.Snapshot(0).finalAssemblyNumber, 0x010203u);
}

TEST_F(FaultFlowTest, ScriptsBelongToTheirDevice) {
    DeviceState second = DefaultDevice(1);
    m_line.AddDevice(second);
    m_line.ScriptFaults(1, {{FaultKind::NoReply}});
    EXPECT_FALSE(m_line.Feed(kRequest).empty());
    EXPECT_TRUE(m_line.Feed(LongRequest(DeviceAddress(2), 1)).empty());
}

TEST_F(FaultFlowTest, RateOneAlwaysApplies) {
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(m_line.Feed(kRequest).empty());
    }
    m_line.SetFaultRate(FaultKind::NoReply, 0.0);
    EXPECT_FALSE(m_line.Feed(kRequest).empty());
}

TEST(FaultInjector, SameSeedSameFaults) {
    auto run = [](std::uint32_t seed) {
        // A new injector for each run makes the result depend on the seed alone. Rates 0.3 and 0.2
        // leave 0.5 for no fault: about 60, 40 and 100 of the 200 draws.
        FaultInjector injector(seed);
        injector.SetRate(FaultKind::NoReply, 0.3);
        injector.SetRate(FaultKind::Busy, 0.2);
        std::string kinds;
        for (int i = 0; i < 200; ++i) {
            kinds += FaultKindName(injector.Next(0).kind);
            kinds += ',';
        }
        return kinds;
    };
    const std::string first = run(7);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    EXPECT_NE(first.find("noreply"), std::string::npos);
    EXPECT_NE(first.find("busy"), std::string::npos);
    EXPECT_NE(first.find("none"), std::string::npos);
}

TEST(FaultInjector, ScriptComesBeforeRates) {
    FaultInjector injector;
    injector.SetRate(FaultKind::Busy, 1.0);
    injector.Script(0, {{FaultKind::CutShort}});
    EXPECT_EQ(injector.Next(0).kind, FaultKind::CutShort);
    EXPECT_EQ(injector.Next(0).kind, FaultKind::Busy);
}

TEST(FaultInjector, RefusesImpossibleRates) {
    struct Bad {
        const char* name;
        FaultKind kind;
        double rate;
    };
    for (const Bad& b : {Bad{"none", FaultKind::None, 0.5}, Bad{"rc", FaultKind::ResponseCode, 0.5},
                         Bad{"negative", FaultKind::Busy, -0.1}, Bad{"above_one", FaultKind::Busy, 1.5},
                         Bad{"nan", FaultKind::Busy, std::nan("")},
                         Bad{"sum_above_one", FaultKind::Garbage, 0.6}}) {
        SCOPED_TRACE(b.name);
        FaultInjector injector;
        // Takes up half of the range beforehand. For None and ResponseCode the sum would be
        // exactly 1.0, so it is the kind that is refused, whereas Garbage fails because 0.5 + 0.6
        // = 1.1. NaN has its own case since it compares false with both bounds.
        injector.SetRate(FaultKind::NoReply, 0.5);
        EXPECT_THROW(injector.SetRate(b.kind, b.rate), std::invalid_argument);
    }
}

TEST(FaultInjector, NamesRoundTrip) {
    for (const FaultKind kind :
         {FaultKind::NoReply, FaultKind::BadChecksum, FaultKind::CutShort, FaultKind::Garbage,
          FaultKind::Busy, FaultKind::Delayed, FaultKind::WrongCommand, FaultKind::WrongAddress,
          FaultKind::Late}) {
        SCOPED_TRACE(FaultKindName(kind));
        EXPECT_EQ(FaultKindFromName(FaultKindName(kind)), kind);
    }
    // FaultKindName gives out "none", yet the lookup does not take it back; None and ResponseCode
    // are also the kinds SetRate refuses.
    EXPECT_FALSE(FaultKindFromName("rc"));
    EXPECT_FALSE(FaultKindFromName("none"));
    EXPECT_FALSE(FaultKindFromName("bogus"));
}

}  // namespace
}  // namespace kv::hartsim
