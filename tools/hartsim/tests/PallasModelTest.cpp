// The PALLAS adapter model on a line of its own, on the fake clock: joining, radio reset and
// rejoin, alerts, the busy sub-device refresh, event writes answered busy or with a warning,
// write protection, the factory-reset password, positioner procedures and the step response,
// the memory records, the frame log's masking and commands the adapter lacks.

#include "PallasModel.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <mutex>
#include <optional>

#include "PallasMemory.h"
#include "TestBytes.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::ParsedReply;
using test::ParseReply;

constexpr std::uint8_t kPolling = 15;

// High byte first, as the requests need it: 769 becomes 03 01.
Bytes U16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// Reads n bytes from offset at, high byte first; n must be at most 4, or the leading bytes are
// shifted out. at() throws on a short reply, so the test fails instead of reading past the end.
std::uint32_t BigEndian(const Bytes& b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        v = v << 8 | b.at(at + i);
    }
    return v;
}

// Tests set their options, call Start once and then talk to the adapter through Ask and Expanded.
// Time moves just when m_clock is advanced, so a state can be checked right before and after it
// changes.
class PallasModelTest : public ::testing::Test {
protected:
    // Must run before Ask, because it fills m_address. The options are handed over here, so a test
    // has to change them beforehand.
    void Start(PallasOptions options = {}) {
        const DeviceState state = PallasDeviceState(options.variant, kPolling);
        // The device goes on the line first: Install refers to it by its index 0.
        m_line.AddDevice(state);
        // A revision 7 device takes short frames for command 0 only: the rest is long-addressed.
        m_address = {static_cast<std::uint8_t>(0x80 | (state.manufacturerId & 0x3F)),
                     state.deviceType, static_cast<std::uint8_t>(state.deviceId >> 16),
                     static_cast<std::uint8_t>(state.deviceId >> 8),
                     static_cast<std::uint8_t>(state.deviceId)};
        m_model = PallasModel::Install(m_line, 0, options);
        // The sink copies the frame bytes into m_log, so a test can look at them after the
        // exchange is over.
        m_line.SetLogSink([this](const FrameLogEntry& e) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(e.bytes);
        });
    }

    // Sends one long-addressed request. Without a reply it records a failure and returns an empty
    // ParsedReply, so the test goes on and checks on the contents must cope with missing data.
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line.Feed(test::LongRequest(m_address, command, data)));
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(ParsedReply{});
    }
    // An expanded command through 31: the reply's data after the echoed number.
    ParsedReply Expanded(std::uint16_t sub, const Bytes& data = {}) {
        // The expanded number leads the request data, and the parameters follow it.
        Bytes request = U16(sub);
        request.insert(request.end(), data.begin(), data.end());
        ParsedReply r = Ask(31, request);
        EXPECT_GE(r.data.size(), 2u);
        EXPECT_EQ(BigEndian(r.data, 0, 2), sub);
        if (r.data.size() >= 2) {
            // With the number removed, offsets in the tests count from the first byte that belongs
            // to the expanded command itself.
            r.data.erase(r.data.begin(), r.data.begin() + 2);
        }
        return r;
    }
    // Byte 0 is the join mode and the next two bytes are the status bits, high byte first.
    std::pair<std::uint8_t, std::uint16_t> JoinState() {
        const ParsedReply r = Expanded(769);
        return {r.data.at(0), static_cast<std::uint16_t>(BigEndian(r.data, 1, 2))};
    }

    // Declared before m_scope, which takes a reference to it at construction and is destroyed
    // first.
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    LineSimulator m_line{LineOptions{5, 1}};
    std::shared_ptr<PallasModel> m_model;
    Bytes m_address;
    std::mutex m_logMutex;  // guards m_log
    std::vector<Bytes> m_log;
};

TEST_F(PallasModelTest, JoinsOnPowerUpAndIsOperationalAfterTheJoinTime) {
    Start();
    auto [mode, status] = JoinState();
    EXPECT_EQ(mode, 1);  // active search
    // None of the bits from 4 upwards is set yet.
    EXPECT_LT(status, 16);
    // 15 s reaches quarantine; the further 5 s below complete the join, which makes the 20 s that
    // later tests wait.
    m_clock.Advance(15s);
    std::tie(mode, status) = JoinState();
    EXPECT_EQ(mode, 3);  // quarantined
    EXPECT_LT(status, 1024);
    m_clock.Advance(5s);
    std::tie(mode, status) = JoinState();
    EXPECT_EQ(mode, 4);
    // Being operational sets a bit from 10 upwards, as 1024 is 1 << 10. While quarantined the
    // status had to stay below that.
    EXPECT_GE(status, 1024);
    EXPECT_EQ(status & 0x40, 0);
    const ParsedReply advertise = Expanded(770);
    // The period is counted in 1/32 ms, so 32000 counts are one second and 4 s read as 128000.
    EXPECT_EQ(BigEndian(advertise.data, 0, 4), 4u * 32000);
    EXPECT_EQ(advertise.data.at(4), 3);  // neighbours, once operational
}

TEST_F(PallasModelTest, RadioResetDropsTheNetworkAndRejoinsOnlyInJoinMode1) {
    Start();
    m_clock.Advance(20s);
    ASSERT_EQ(JoinState().first, 4);
    // Join mode 2 (on power-up): a radio reset leaves the adapter idle.
    EXPECT_EQ(Ask(149, {1}).responseCode, 0);
    // Longer than the 20 s a join takes, so an idle adapter here is not just one that is still
    // searching.
    m_clock.Advance(30s);
    EXPECT_EQ(JoinState(), std::make_pair(std::uint8_t{0}, std::uint16_t{0}));
    // Join mode 1 joins at once, and a radio reset then rejoins by itself.
    ASSERT_EQ(Expanded(771, {1, 0x06, 0xDD, 0xD0, 0x00}).responseCode, 0);
    m_clock.Advance(20s);
    EXPECT_EQ(JoinState().first, 4);
    EXPECT_EQ(Ask(149, {1}).responseCode, 0);
    // Checked without advancing the clock: the search starts again with the reset itself.
    EXPECT_EQ(JoinState().first, 1);
    m_clock.Advance(20s);
    EXPECT_EQ(JoinState().first, 4);
    const ParsedReply mode = Expanded(772);
    // The join mode and the four bytes sent with it survive the radio reset.
    EXPECT_EQ(mode.data, (Bytes{1, 0x06, 0xDD, 0xD0, 0x00}));
}

TEST_F(PallasModelTest, AnAlertIsRaisedEndedAndClearedWithItsDetailsAndStatusBits) {
    Start();
    // The request lists every alert index, 0 to kPallasAlerts - 1. The reply holds a summary byte
    // and then a pair of index and state for each, so 20 alerts give 1 + 2 * 20 = 41 bytes.
    Bytes indexes(kPallasAlerts);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        indexes[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(Ask(161, indexes).data.at(0), 0);
    Ask(48);  // the master has seen the quiet status
    m_clock.Advance(60s);
    m_model->RaiseAlert(15, m_clock.Now());  // join failure: two-state
    ParsedReply alerts = Ask(161, indexes);
    ASSERT_EQ(alerts.data.size(), 41u);
    EXPECT_EQ(alerts.data[0], 3);  // occurred and active
    // The pair of alert 15 starts at 1 + 2 * 15 = 31, with its state at 32.
    EXPECT_EQ(alerts.data[1 + 2 * 15], 15);
    EXPECT_EQ(alerts.data[2 + 2 * 15], 3);
    EXPECT_NE(alerts.status & 0x10, 0);  // more status available
    const ParsedReply status = Ask(48);
    ASSERT_EQ(status.data.size(), 24u);
    EXPECT_EQ(status.data[1] & 0x01, 0x01);  // "Wireless Join Failed"

    m_clock.Advance(90s);
    m_model->EndAlert(15, m_clock.Now());
    // The state is made of two bits: bit 0 says occurred, bit 1 says active. Ending the alert
    // takes 3 to 1, so the master can still see that it happened.
    EXPECT_EQ(Ask(161, indexes).data[2 + 2 * 15], 1);  // occurred only
    const ParsedReply details = Ask(162, {15, 1});
    ASSERT_EQ(details.data.size(), 37u);
    EXPECT_EQ(std::string(details.data.begin() + 1, details.data.begin() + 11), "13/12/2026");
    // The fake clock starts at 08:00:00. The alert was raised after 60 s and ended 90 s later,
    // which gives 08:01:00 and 08:02:30.
    EXPECT_EQ(std::string(details.data.begin() + 11, details.data.begin() + 19), "08:01:00");
    EXPECT_EQ(std::string(details.data.begin() + 29, details.data.begin() + 37), "08:02:30");

    // Clearing removes the occurred bit too, and with no other alert set the summary falls back to
    // 0.
    EXPECT_EQ(Ask(157, {15}).responseCode, 0);
    EXPECT_EQ(Ask(161, indexes).data[0], 0);
    EXPECT_EQ(Ask(162, {20, 1}).responseCode, 2);  // no alert 20
}

TEST_F(PallasModelTest, ConfigurationAlertsFollowThePowerSettings) {
    PallasOptions options;
    // This alert comes from the options, not from a power setting.
    options.alerts = {19};
    Start(options);
    EXPECT_EQ(m_model->AlertState(19), 3);  // raised at power-up
    // Loop powered (1.5 V) with the loop switched off: misconfigured; the loop on again ends it.
    ASSERT_EQ(Ask(129, {1}).responseCode, 0);
    const Bytes loopOff{0, 0, 0, 0xFA, 0, 0, 0, 0x7D, 0, 0, 0x40, 0xD0, 0, 0};  // cut-off 6.5 V
    ASSERT_EQ(Ask(147, loopOff).responseCode, 0);
    EXPECT_EQ(m_model->AlertState(3), 3);
    // The 6.5 V cut-off is in the record but byte 9 leaves it disabled, so the cut-off alert stays
    // quiet.
    EXPECT_EQ(m_model->AlertState(18), 0);
    // Starts from the same record, so just the loop switch, the cut-off enable and the cut-off
    // voltage differ.
    Bytes loopOn = loopOff;
    loopOn[0] = 1;
    loopOn[9] = 1;  // cut-off enabled
    // A cut-off of 30 V lies above the 24 V direct power: tripped.
    loopOn[10] = 0x41;
    // Bytes 10 to 13 are a float, high byte first: 41 F0 00 00 is 30.0. The last two bytes are
    // zero in both records and need no change.
    loopOn[11] = 0xF0;
    ASSERT_EQ(Ask(147, loopOn).responseCode, 0);
    // The misconfiguration has ended but was not cleared, so occurred remains.
    EXPECT_EQ(m_model->AlertState(3), 1);
    EXPECT_EQ(m_model->AlertState(18), 3);
}

TEST_F(PallasModelTest, TheBatteryCountersResetOnRequest) {
    Start();
    m_clock.Advance(std::chrono::hours{1});
    // The counter is the four-byte number at offset 9 of the reply.
    const auto used = [this] { return BigEndian(Ask(165).data, 9, 4); };
    // One hour adds 40 to the starting count of 1200000.
    EXPECT_EQ(used(), 1200000u + 40u);
    // Reset, capacity 19000 mAh, thresholds 7.2 and 6.0 V.
    ASSERT_EQ(Ask(166, {1, 0, 0, 0x4A, 0x38, 0x40, 0xE6, 0x66, 0x66, 0x40, 0xC0, 0, 0}).responseCode, 0);
    // The reset drops the starting count as well as the hour's 40. At the same rate, 90 minutes
    // then add 40 * 1.5 = 60.
    EXPECT_EQ(used(), 0u);
    m_clock.Advance(std::chrono::minutes{90});
    EXPECT_EQ(used(), 60u);
}

TEST_F(PallasModelTest, SubDeviceRefreshIsBusyAGivenNumberOfTimesThenCounts) {
    PallasOptions options;
    // The refresh stays busy for a number of polls, not for a time: the clock stands still in this
    // test.
    options.refreshBusyAnswers = 3;
    options.refreshBusyCode = 33;
    Start(options);
    EXPECT_EQ(Ask(133).data, Bytes{2});  // no refresh running
    EXPECT_EQ(Ask(138).responseCode, 0);
    // Asking 140 uses up none of the busy answers; the loop below still gets its three.
    EXPECT_EQ(Ask(140).data, Bytes{1});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ParsedReply busy = Ask(133);
        EXPECT_EQ(busy.responseCode, 33);
        // A busy reply carries the code without data, so a reader must not expect the count in it.
        EXPECT_TRUE(busy.data.empty());
    }
    EXPECT_EQ(Ask(133).data, Bytes{2});
    // The list: the wired positioner, then a device above the polling range.
    const ParsedReply far = Ask(178, U16(2));
    ASSERT_EQ(far.responseCode, 0);
    EXPECT_EQ(far.data.back(), 65);
    // Index 2 is the last entry, so 3 must be refused and not answered with stale data.
    EXPECT_EQ(Ask(178, U16(3)).responseCode, 2);
}

struct EventWriteCase {
    const char* name;
    std::uint8_t code;
    // Code 8 is a warning, so the write has taken effect although the code isn't 0. With 32 and 34
    // nothing is stored until the write is repeated.
    bool appliedAtFirst;
};

class PallasEventWriteTest : public PallasModelTest,
                             public ::testing::WithParamInterface<EventWriteCase> {};

TEST_P(PallasEventWriteTest, AnEventWriteIsAnsweredWithTheCodeOnceThenDone) {
    const EventWriteCase& c = GetParam();
    PallasOptions options;
    // One answer with the configured code; the same write sent again must then succeed.
    options.eventWriteBusyAnswers = 1;
    options.eventWriteCode = c.code;
    Start(options);
    const ParsedReply first = Ask(118, {3, 2});
    EXPECT_EQ(first.responseCode, c.code);
    // Byte 3 is the control value of event 3: 2 if the first write was applied, otherwise still 0.
    EXPECT_EQ(Ask(115, {3}).data.at(3), c.appliedAtFirst ? 2 : 0);
    EXPECT_EQ(Ask(118, {3, 2}).responseCode, 0);
    const ParsedReply summary = Ask(115, {3});
    // The low four bits of byte 2 must agree with the control value in byte 3.
    EXPECT_EQ(summary.data.at(2) & 0x0F, 2);  // the notification control follows
    EXPECT_EQ(summary.data.at(3), 2);
    EXPECT_EQ(Ask(118, {12, 2}).responseCode, 2);  // events 0..11
}

INSTANTIATE_TEST_SUITE_P(Codes, PallasEventWriteTest,
                         ::testing::Values(EventWriteCase{"warning_8", 8, true},
                                           EventWriteCase{"busy_32", 32, false},
                                           EventWriteCase{"delayed_34", 34, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasModelTest, AnAcknowledgeClearsThePendingEvent) {
    Start();
    // Triggered on the model directly, since the event comes from the adapter and not from a
    // request.
    m_model->TriggerEvent(2, m_clock.Now());
    // The mask takes bits 4 to 6 of the summary: 0x20 while the event is pending, 0 after the
    // acknowledge below.
    EXPECT_EQ(Ask(115, {2}).data.at(2) & 0x70, 0x20);
    const ParsedReply first = Ask(132, {2});
    // The event time is text and follows the first two bytes of the reply.
    EXPECT_EQ(std::string(first.data.begin() + 2, first.data.begin() + 12), "13/12/2026");
    const ParsedReply ack = Ask(119, {2});
    EXPECT_EQ(ack.responseCode, 0);
    EXPECT_EQ(ack.data.at(0), 2);  // the event number echoed
    EXPECT_EQ(Ask(115, {2}).data.at(2) & 0x70, 0);
    EXPECT_EQ(Ask(119, {12}).responseCode, 2);
}

TEST_F(PallasModelTest, WriteProtectionRefusesWritesAndShowsInBothReads) {
    Start();
    EXPECT_EQ(Ask(143, {1}).responseCode, 0);
    EXPECT_EQ(Ask(142).data, Bytes{1});
    EXPECT_EQ(Ask(15).data.at(15), 1);  // "Write Protect Code"
    // Covers the adapter's own commands, 129 and 157, as well as the common ones, 17 and 34. The
    // data must be acceptable otherwise, so that code 7 is down to the protection.
    for (const auto& [command, data] : std::vector<std::pair<std::uint8_t, Bytes>>{
             {129, {2}}, {157, {1}}, {17, Bytes(24, 0x20)}, {34, {0x3F, 0, 0, 0}}}) {
        SCOPED_TRACE(int{command});
        EXPECT_EQ(Ask(command, data).responseCode, 7);
    }
    EXPECT_EQ(Ask(128).data, Bytes{4});  // unchanged
    // 143 has to be taken while protection is on, or nothing could switch it off again.
    EXPECT_EQ(Ask(143, {0}).responseCode, 0);
    EXPECT_EQ(Ask(15).data.at(15), 0);
    // The same request that was refused above now goes through, and its reply echoes the new
    // value.
    const ParsedReply power = Ask(129, {2});
    EXPECT_EQ(power.responseCode, 0);
    EXPECT_EQ(power.data, Bytes{2});
    EXPECT_NE(power.status & 0x40, 0);         // configuration changed
    EXPECT_EQ(Ask(129, {7}).responseCode, 3);  // adapter power 0..6
}

TEST_F(PallasModelTest, WritesCountAndFlagTheChangeUntil38) {
    Start();
    // The configuration change counter is the two-byte number at offset 14 of the identity reply.
    const auto counter = [this] { return BigEndian(Ask(0).data, 14, 2); };
    const std::uint32_t before = counter();
    // Sent first so that the flag is known to be clear before the writes. It must not count as a
    // change itself: the total below is two above the value read before it.
    EXPECT_EQ(Ask(38).status & 0x40, 0);
    ASSERT_EQ(Ask(160, {1}).responseCode, 0);
    // An expanded write counts just like a plain one: one from 160 and one from 773 make two.
    ASSERT_EQ(Expanded(773, {0x10, 0x01}).responseCode, 0);
    EXPECT_EQ(counter(), before + 2);
    EXPECT_NE(Ask(159).status & 0x40, 0);
    EXPECT_EQ(Ask(38).responseCode, 0);
    EXPECT_EQ(Ask(159).status & 0x40, 0);
    EXPECT_EQ(Ask(128).data, Bytes{4});  // a read changes nothing
    // Resetting the flag with 38 leaves the counter alone, so a master can still tell that
    // something changed.
    EXPECT_EQ(counter(), before + 2);
}

// 173 writes the set into the slot its selector names and 216 reads a slot; the other slots keep
// theirs, and a selector past slot 7 is refused by both.
TEST_F(PallasModelTest, APidSetWrittenWith173IsReadBackWith216) {
    Start();
    // Selector 5: P 150, I 30, D 7, PADJ -20, BETA 4, DEADZONE 164, NONLIN1 6, POS_COMP 13.
    const Bytes set{5, 0, 150, 0, 30, 0, 7, 0xFF, 0xEC, 0, 4, 0, 164, 6, 0, 13};
    const ParsedReply written = Ask(173, set);
    ASSERT_EQ(written.responseCode, 0);
    EXPECT_EQ(written.data, set);
    EXPECT_NE(written.status & 0x40, 0);  // configuration changed
    EXPECT_EQ(Ask(216, {5}).data, set);
    const ParsedReply other = Ask(216, {4});
    ASSERT_EQ(other.data.size(), set.size());
    // Reads the neighbouring slot, to show that the write didn't spill over or land in a shared
    // set.
    EXPECT_EQ(BigEndian(other.data, 1, 2), 124u);  // slot 4's own P
    EXPECT_EQ(Ask(216, {8}).responseCode, 2);
    // A valid set apart from its selector, so the refusal can't be about the values.
    Bytes past = set;
    past[0] = 8;
    EXPECT_EQ(Ask(173, past).responseCode, 2);
}

TEST_F(PallasModelTest, FactoryResetNeedsThePassword) {
    PallasOptions options;
    options.password = "OPEN SESAM";
    Start(options);
    // Moves the adapter power off its default first; otherwise a reset would leave no trace to
    // check.
    ASSERT_EQ(Ask(129, {1}).responseCode, 0);
    // Ten bytes starting with the right word and filled up with zeros. The length is right, so the
    // comparison has to cover more than the beginning.
    Bytes wrong(10, 0);
    std::ranges::copy(std::string("OPEN"), wrong.begin());
    EXPECT_EQ(Ask(141, wrong).responseCode, 12);
    // The refused reset has changed nothing.
    EXPECT_EQ(Ask(128).data, Bytes{1});
    EXPECT_EQ(Ask(141, {'O', 'P'}).responseCode, 5);  // too few bytes
    const Bytes right{'O', 'P', 'E', 'N', ' ', 'S', 'E', 'S', 'A', 'M'};
    EXPECT_EQ(Ask(141, right).responseCode, 0);
    EXPECT_EQ(Ask(128).data, Bytes{4});  // the default again
}

TEST_F(PallasModelTest, ASetpointStepGivesAPlausibleStepResponseAfterTheProcedure) {
    Start();
    const float target = 80.0F;
    // The setpoint is sent as the bits of a float, high byte first: 80.0 becomes 42 A0 00 00.
    const auto bits = std::bit_cast<std::uint32_t>(target);
    const Bytes setpoint{1,
                         static_cast<std::uint8_t>(bits >> 24),
                         static_cast<std::uint8_t>(bits >> 16),
                         static_cast<std::uint8_t>(bits >> 8),
                         static_cast<std::uint8_t>(bits),
                         0,
                         0,
                         0,
                         0};
    ASSERT_EQ(Ask(155, setpoint).responseCode, 0);
    EXPECT_EQ(Ask(251).data, Bytes{1});
    // A count of 0 means that there are no words to read yet.
    EXPECT_EQ(Ask(193).data.at(0), 0);  // nothing while it runs
    m_clock.Advance(8s);
    EXPECT_EQ(Ask(251).data, Bytes{0});
    std::vector<std::int16_t> words;
    // Each read brings the next part of the record. The limit of ten keeps the test from hanging
    // if the count never reaches 0.
    for (int read = 0; read < 10; ++read) {
        const ParsedReply r = Ask(193);
        // The size is fixed: one count byte and room for 24 words, 1 + 2 * 24 = 49. The count says
        // how many of them are filled.
        ASSERT_EQ(r.data.size(), 49u);
        const std::size_t count = r.data[0];
        if (count == 0) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            words.push_back(static_cast<std::int16_t>(BigEndian(r.data, 1 + 2 * i, 2)));
        }
    }
    ASSERT_GT(words.size(), 4u);
    // Four words stand before the samples, and the last of those is the number of samples. If a
    // read were lost or repeated, the two sides would differ.
    ASSERT_EQ(static_cast<std::size_t>(words[3]), words.size() - 4);  // the sample count
    EXPECT_EQ(words[4], 5000);            // starts at the old setpoint (0.01 %)
    // The unit is 0.01 %, so 80 % is 8000 and the tolerance of 50 is half a percent.
    EXPECT_NEAR(words.back(), 8000, 50);  // settles at the new one
    // The first sample is words[4], so comparing with the predecessor starts at 5.
    for (std::size_t i = 5; i < words.size(); ++i) {
        EXPECT_GE(words[i], words[i - 1]);  // rises without overshoot
    }
}

TEST_F(PallasModelTest, AutoTuneSetsBetaAndACancelledProcedureReportsItsFailureBit) {
    Start();
    ASSERT_EQ(Ask(189, {0, 0}).responseCode, 0);
    m_clock.Advance(8s);
    const ParsedReply slot = Ask(216, {0});
    ASSERT_EQ(slot.data.size(), 16u);
    // BETA sits at offset 9, after the selector and the four words P, I, D and PADJ.
    EXPECT_EQ(BigEndian(slot.data, 9, 2), 12u);  // "PIDData BETA"
    ASSERT_EQ(Ask(180).responseCode, 0);
    m_clock.Advance(1s);
    // Confirms that the procedure is still running after 1 s. Cancelling one that had already
    // finished would not test the failure bit.
    EXPECT_EQ(Ask(251).data, Bytes{1});
    EXPECT_EQ(Ask(253).responseCode, 0);
    EXPECT_EQ(Ask(251).data, Bytes{0});
    const ParsedReply status = Ask(136);
    ASSERT_EQ(status.data.size(), 12u);
    EXPECT_EQ(status.data[1], 0x02);  // find stops failed
}

struct MemoryCase {
    const char* name;
    PallasOptions::Variant variant;
    // False for the variant whose checksum error must show in 136. Its layout record still reads
    // back with a matching CRC, so the flag there is the one place this test sees the error.
    bool checks;
    std::uint16_t identityTag;
};

class PallasMemoryTest : public PallasModelTest,
                         public ::testing::WithParamInterface<MemoryCase> {};

// Runs the same reads for each firmware variant; the guarded one must be unlocked first.
TEST_P(PallasMemoryTest, TheLayoutRecordReadsBackAndItsChecksumShowsIn136) {
    const MemoryCase& c = GetParam();
    PallasOptions options;
    options.variant = c.variant;
    Start(options);
    if (c.variant == PallasOptions::Variant::GuardedFirmware) {
        EXPECT_EQ(Ask(129, {0, 0, kPallasMemoryDataType}).responseCode, 16) << "before the guard";
        // A guard write has the form of a memory write: two address bytes, the type, the count 8
        // and then the guard bytes.
        Bytes guard{0, 0, kPallasMemoryGuardType, 8};
        guard.insert(guard.end(), kPallasGuard.begin(), kPallasGuard.end());
        ASSERT_EQ(Ask(130, guard).responseCode, 0);
    }
    const ParsedReply read = Ask(129, {0, 0, kPallasMemoryDataType});
    ASSERT_EQ(read.responseCode, 0);
    ASSERT_EQ(read.data.size(), 24u);
    EXPECT_EQ(read.data[0], 0);  // the address
    EXPECT_EQ(read.data[1], 0);
    // Layout record: version 7 and "KV" (first letter high), little-endian, then its CRC.
    EXPECT_EQ(Bytes(read.data.begin() + 2, read.data.begin() + 6), (Bytes{7, 0, 'V', 'K'}));
    // The CRC covers these four bytes alone, without the address in front.
    const Bytes record(read.data.begin() + 2, read.data.begin() + 6);
    // Stored low byte first, like the record itself, while the address and the identity tag are
    // high byte first.
    EXPECT_EQ(Crc16Ccitt(record), read.data[6] | read.data[7] << 8);
    // Record and CRC together are six bytes, at offsets 2 to 7; the copy follows at 8 to 13.
    EXPECT_EQ(Bytes(read.data.begin() + 8, read.data.begin() + 14),
              Bytes(read.data.begin() + 2, read.data.begin() + 8))
        << "the mirror follows the record";
    EXPECT_EQ((Ask(136).data.at(3) & 0x01) != 0, !c.checks);
    const ParsedReply identity = Ask(129, {0, 0, kPallasMemoryIdentityType});
    EXPECT_EQ(BigEndian(identity.data, 0, 2), c.identityTag);
    EXPECT_EQ(std::string(identity.data.begin() + 2, identity.data.begin() + 6), "0713");
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PallasMemoryTest,
    ::testing::Values(MemoryCase{"pallas", PallasOptions::Variant::Pallas, true, 0x0001},
                      MemoryCase{"checksum_error", PallasOptions::Variant::MemoryChecksumError,
                                 false, 0x0001},
                      MemoryCase{"guarded", PallasOptions::Variant::GuardedFirmware, true, 0xBEEB}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PallasModelTest, GuardedFirmwareTakesMemoryWritesOnlyAfterTheGuardUntilAReset) {
    PallasOptions options;
    options.variant = PallasOptions::Variant::GuardedFirmware;
    Start(options);
    // Address 0x0100, the data type, two bytes to store and then the bytes themselves.
    const Bytes write{0x01, 0x00, kPallasMemoryDataType, 2, 0xAB, 0xCD};
    EXPECT_EQ(Ask(130, write).responseCode, 16);
    Bytes wrongGuard{0, 0, kPallasMemoryGuardType, 8};
    // Four header bytes and eight times 'X': the length is right and just the content is wrong.
    wrongGuard.resize(12, 'X');
    EXPECT_EQ(Ask(130, wrongGuard).responseCode, 16);
    Bytes guard{0, 0, kPallasMemoryGuardType, 8};
    guard.insert(guard.end(), kPallasGuard.begin(), kPallasGuard.end());
    EXPECT_EQ(Ask(130, guard).responseCode, 0);
    EXPECT_EQ(Ask(130, write).responseCode, 0);
    // The reply starts with the two address bytes, so the stored data begins at offset 2.
    EXPECT_EQ(Ask(129, {0x01, 0x00, kPallasMemoryDataType}).data.at(2), 0xAB);
    EXPECT_EQ(Ask(42).responseCode, 0);
    EXPECT_NE(Ask(0).status & 0x20, 0);  // cold start after the reset
    // The same write was accepted before 42, so the reset has closed the guard again.
    EXPECT_EQ(Ask(130, write).responseCode, 16);
    EXPECT_EQ(Ask(130, {}).data, Bytes{4});  // without data: the applied power
}

TEST_F(PallasModelTest, TheFrameLogMasksJoinKeysAndThePassword) {
    Start();
    Bytes keys = U16(768);
    // Sends the key bytes 1 to 16. They rise by one, so a part of the key left in a log entry is
    // easy to find.
    for (std::uint8_t b = 1; b <= 16; ++b) {
        keys.push_back(b);
    }
    ASSERT_EQ(Ask(31, keys).responseCode, 0);
    // The password is wrong and the request is refused, but the frame reaches the log and must be
    // masked all the same.
    ASSERT_EQ(Ask(141, Bytes(10, 'Z')).responseCode, 12);
    std::lock_guard lock(m_logMutex);
    // Two requests and their two replies.
    ASSERT_GE(m_log.size(), 4u);
    for (const Bytes& entry : m_log) {
        // Written as i + 3 < size because size() - 3 would wrap around for an entry shorter than
        // three bytes.
        for (std::size_t i = 0; i + 3 < entry.size(); ++i) {
            EXPECT_FALSE(entry[i] == 5 && entry[i + 1] == 6 && entry[i + 2] == 7 &&
                         entry[i + 3] == 8)
                << test::ToHex(entry);
            EXPECT_FALSE(entry[i] == 'Z' && entry[i + 1] == 'Z') << test::ToHex(entry);
        }
    }
    // The expanded number 768 stays readable as 03 00, and the key bytes after it are replaced by
    // 2A, the code of '*'.
    EXPECT_NE(test::ToHex(m_log[0]).find("03 00 2A 2A 2A"), std::string::npos)
        << test::ToHex(m_log[0]);
}

TEST_F(PallasModelTest, RefusesCommandsItLacksAndShortRequests) {
    Start();
    EXPECT_EQ(Ask(250).responseCode, 64);
    // Uses Ask because Expanded insists on an echoed number, which isn't the point of this check.
    EXPECT_EQ(Ask(31, U16(1000)).responseCode, 64);
    // One byte can't hold the two-byte expanded number, so this is too short and not an unknown
    // command.
    EXPECT_EQ(Ask(31, {0x02}).responseCode, 5);
    // Three indexes are too few; the alert test sends the full list of 20.
    EXPECT_EQ(Ask(161, {0, 1, 2}).responseCode, 5);
    EXPECT_EQ(Ask(105, {3}).responseCode, 2);  // burst messages 0..2
}

}  // namespace
}  // namespace kv::hartsim
