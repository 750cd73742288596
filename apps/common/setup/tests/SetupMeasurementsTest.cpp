// The runner's measurements on a recording device: the ramp's order and clamp, its record points
// and progress text, the block read of the recorded samples and the response analysis on small
// fixed word lists.

#include "setup/SetupMeasurements.h"

#include "MapSetupDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kv::appkit {
namespace setup_measurements_test {

class RecordingSetupDevice final : public test::MapSetupDevice {
public:
    std::vector<double> setpoints;
    std::deque<std::vector<double>> blocks;
    bool failEmpty = false;  // the read after the last block fails instead of coming back empty

protected:
    int Answer(int command) override {
        if (command == 155) {
            setpoints.push_back(values["Setpoint Value"]);
        }
        if (command == 193) {
            if (blocks.empty()) {
                return 1;
            }
            if (blocks.front().empty() && failEmpty) {
                return -3;
            }
            values["Number Of Samples"] = static_cast<double>(blocks.front().size());
            arrays["Diagnostic Data"] = blocks.front();
            blocks.pop_front();
            if (blocks.empty() && !failEmpty) {
                blocks.push_back({});
            }
        }
        return 1;
    }
};

struct RampCase {
    const char* name;
    double start, end, points;
    double wantStart, wantEnd, wantStep;
};

const RampCase kRampCases[]{
    {"InOrder", 4.0, 20.0, 5.0, 4.0, 20.0, 4.0},
    {"StartAboveEndIsSwapped", 20.0, 4.0, 5.0, 4.0, 20.0, 4.0},
    {"TwoPointsGiveTwoIntervals", 4.0, 12.0, 2.0, 4.0, 12.0, 4.0},
    {"OnePointGivesTwoIntervals", 4.0, 12.0, 1.0, 4.0, 12.0, 4.0},
    {"ThreePointsGiveTwoIntervals", 4.0, 12.0, 3.0, 4.0, 12.0, 4.0},
};

TEST(SetupRampTest, RequestBecomesTheRamp) {
    for (const RampCase& c : kRampCases) {
        SCOPED_TRACE(c.name);
        const RampState ramp = MakeRamp(c.start, c.end, c.points);
        EXPECT_DOUBLE_EQ(ramp.start, c.wantStart);
        EXPECT_DOUBLE_EQ(ramp.end, c.wantEnd);
        EXPECT_DOUBLE_EQ(ramp.step, c.wantStep);
        EXPECT_DOUBLE_EQ(ramp.nextRecord, c.wantStart);
        EXPECT_DOUBLE_EQ(ramp.setpoint, c.wantStart - 0.1);
        EXPECT_TRUE(ramp.up);
        EXPECT_TRUE(ramp.first);
    }
}

struct RampRun {
    std::vector<int> delays;
    std::vector<std::string> progress;
    int ticks = 0;
    RampTick::Kind end = RampTick::Kind::Next;
};

RampRun RunRamp(RampState ramp, SetupDevice& device, DiagCurveSet& curves) {
    RampRun run;
    std::string progress;
    for (int tick = 0; tick < 2000; ++tick) {
        const RampTick next = DriveRamp(ramp, device, curves, progress);
        ++run.ticks;
        run.end = next.kind;
        if (next.kind != RampTick::Kind::Next) {
            break;
        }
        run.delays.push_back(next.delayMs);
        run.progress.push_back(progress);
    }
    return run;
}

TEST(SetupRampTest, RunsUpAndDownRecordingAtItsPoints) {
    RecordingSetupDevice device;
    device.values["Position"] = 42.0;
    DiagCurveSet curves;
    const RampRun run = RunRamp(MakeRamp(12.0, 4.0, 3.0), device, curves);
    ASSERT_FALSE(run.delays.empty());
    EXPECT_EQ(run.delays.front(), kRampSettleMs);
    EXPECT_TRUE(std::all_of(run.delays.begin() + 1, run.delays.end(),
                            [](int d) { return d == kRampStepMs; }));
    // Three record points each way: 4, 8, 12 going up, 12, 8, 4 going down.
    ASSERT_EQ(curves.A1.size(), 3U);
    ASSERT_EQ(curves.A3.size(), 3U);
    EXPECT_NEAR(curves.A1[0], 4.0, 0.011);
    EXPECT_NEAR(curves.A1[1], 8.0, 0.011);
    EXPECT_NEAR(curves.A1[2], 12.0, 0.011);
    EXPECT_NEAR(curves.A3[0], 12.0, 0.11);
    EXPECT_NEAR(curves.A3[2], 4.0, 0.011);
    EXPECT_EQ(curves.A2, (std::vector<float>{42.0F, 42.0F, 42.0F}));
    EXPECT_EQ(curves.A4, (std::vector<float>{42.0F, 42.0F, 42.0F}));
    EXPECT_EQ(std::count(device.sent.begin(), device.sent.end(), "3"), 6);
    EXPECT_EQ(run.progress[1], "Running -   0% complete");
    EXPECT_EQ(run.progress.back(), "Running - 100% complete");
    EXPECT_NE(std::find(run.progress.begin(), run.progress.end(), "Running -  50% complete"),
              run.progress.end());
}

TEST(SetupRampTest, SetpointsNeverLeaveTheSignalRange) {
    RecordingSetupDevice device;
    DiagCurveSet curves;
    RunRamp(MakeRamp(3.0, 22.0, 4.0), device, curves);
    ASSERT_FALSE(device.setpoints.empty());
    for (double setpoint : device.setpoints) {
        EXPECT_GE(setpoint, kRampLowest);
        EXPECT_LE(setpoint, kRampHighest);
    }
    EXPECT_DOUBLE_EQ(device.setpoints.front(), kRampLowest);
    EXPECT_DOUBLE_EQ(*std::max_element(device.setpoints.begin(), device.setpoints.end()),
                     kRampHighest);
    EXPECT_DOUBLE_EQ(device.values["Setpoint Type"], 0.0);
}

// One exchange's outcome in the device layer's control block: its status and response code, and
// whether the ramp is to take the exchange again (not done) rather than take it as an answer.
// The device object ends an exchange the device answered with status 1; the table-driven server
// ends one whose reply carries an error code with status 0.
struct Reply {
    int status = 1;
    int responseCode = 0;
    bool notDone = false;
};
constexpr Reply kLost{-3, 0, true};          // a time-out
constexpr Reply kTooLarge{1, 3};             // refused: parameter value too large
constexpr Reply kTooLargeEnded{0, 3};        // the same as the table-driven server ends it
constexpr Reply kNearest{1, 8};              // a warning: set to the nearest possible value
constexpr Reply kBusy{1, 32, true};          // the device busy
constexpr Reply kBusyEnded{0, 32, true};     // the same as the table-driven server ends it
constexpr Reply kDelayedInit{1, 33, true};   // a delayed response initiated
constexpr Reply kDelayedEnded{0, 34, true};  // one running, as the table-driven server ends it
constexpr Reply kDelayedDead{1, 35, true};   // one dead
constexpr Reply kUnfinished{0, 0, true};     // status 0 without a response code

std::vector<Reply> Repeated(Reply reply, int count) {
    return std::vector<Reply>(static_cast<std::size_t>(count), reply);
}
std::vector<Reply> Then(std::vector<Reply> first, const std::vector<Reply>& next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

// A positioner whose exchanges, from the `nth` (from 0) of `command` on, meet `replies` in turn,
// judged as the device layers judge their control block. The valve stands at ten times the last
// set point it took (a refused or busy one it does not take), and a read (3) answered takes that
// position into "Position"; a read not answered leaves the one before.
class ScriptedRampDevice final : public test::MapSetupDevice {
public:
    ScriptedRampDevice(int command, int nth, std::vector<Reply> replies)
        : m_command(command), m_nth(nth), m_replies(std::move(replies)) {}

    std::vector<double> taken;    // the set points the device took, in order
    std::vector<double> refused;  // the set points it refused
    int notDone = 0;              // exchanges lost or answered busy

protected:
    int Answer(int command) override {
        if (command == m_command && m_seen++ == m_nth) {
            m_scripted = true;
        }
        CmdCtrlBlock block;
        block.m_Status = 1;
        if (m_scripted && m_next < m_replies.size()) {
            block.m_Status = m_replies[m_next].status;
            block.m_RspWord = m_replies[m_next].responseCode << 8;
            ++m_next;
        }
        const int status = SendOutcomeOf(block);
        if (status < 0 || status == kSendBusy) {
            ++notDone;
        }
        if (command == 155 && status == 0) {
            refused.push_back(values["Setpoint Value"]);
        }
        if (status != kSendAnswered) {
            return status;
        }
        if (command == 155) {
            taken.push_back(values["Setpoint Value"]);
        }
        if (command == 3 && !taken.empty()) {
            values["Position"] = 10.0 * taken.back();
        }
        return status;
    }

private:
    int m_command;
    int m_nth;
    std::vector<Reply> m_replies;
    int m_seen = 0;
    bool m_scripted = false;
    std::size_t m_next = 0;
};

struct RampOnALine {
    RampRun run;
    DiagCurveSet curves;
};

RampOnALine RunRampOn(ScriptedRampDevice& device) {
    RampOnALine on;
    on.run = RunRamp(MakeRamp(12.0, 4.0, 3.0), device, on.curves);
    return on;
}

// A ramp's line: the replies its exchanges meet from the `nth` (from 0) exchange of `command`
// (155 a set point, 3 a read) on, and how the ramp ends.
struct RampScript {
    const char* name;
    int command;
    int nth;
    std::vector<Reply> replies;
    RampTick::Kind end;
};

// The ramp run on `script`'s line, checked to end as the script says; a lost line's ramp ends
// at the sixth exchange not done in a row with its curves empty, never a part of them.
RampOnALine RunScript(const RampScript& script, ScriptedRampDevice& device) {
    const RampOnALine ramp = RunRampOn(device);
    EXPECT_EQ(ramp.run.end, script.end);
    if (script.end == RampTick::Kind::LineLost) {
        EXPECT_EQ(ramp.curves, DiagCurveSet{}) << "no part of a ramp";
        EXPECT_EQ(device.notDone, kMaxLostPolls + 1);
    }
    return ramp;
}

// A lost exchange takes its tick again (the set point sent again, the position read again), so
// up to kMaxLostPolls in a row leave the ramp as a clean one; one more and the line counts as
// lost: the ramp ends with its curves empty, never with a part of them. A device busy or with a
// delayed response (on either device layer) and an exchange the server left unfinished have not
// done the request either: they are taken again and counted as lost ones are, never passed over
// as refusals. An answer with a warning is an answer: nothing is taken again and no box is shown.
const RampScript kLostRampCases[]{
    {"Clean", 155, -1, {}, RampTick::Kind::Done},
    {"FirstSetpointLostOnce", 155, 0, {kLost}, RampTick::Kind::Done},
    {"ASetpointLostOnce", 155, 40, {kLost}, RampTick::Kind::Done},
    {"AReadLostOnce", 3, 1, {kLost}, RampTick::Kind::Done},
    {"TheTurnsReadLostOnce", 3, 2, {kLost}, RampTick::Kind::Done},
    {"TheLastReadLostOnce", 3, 5, {kLost}, RampTick::Kind::Done},
    {"FiveReadsLostInARow", 3, 4, Repeated(kLost, kMaxLostPolls), RampTick::Kind::Done},
    {"FiveSetpointsLostInARow", 155, 100, Repeated(kLost, kMaxLostPolls), RampTick::Kind::Done},
    {"ASetpointAnsweredWithAWarning", 155, 40, {kNearest}, RampTick::Kind::Done},
    {"AReadAnsweredWithAWarning", 3, 1, {kNearest}, RampTick::Kind::Done},
    {"SixReadsLostInARow", 3, 4, Repeated(kLost, kMaxLostPolls + 1), RampTick::Kind::LineLost},
    {"SixSetpointsLostInARow", 155, 100, Repeated(kLost, kMaxLostPolls + 1),
     RampTick::Kind::LineLost},
    {"LineGoneFromTheStart", 155, 0, Repeated(kLost, 1000), RampTick::Kind::LineLost},
    {"LineGoneAfterTheTurn", 3, 3, Repeated(kLost, 1000), RampTick::Kind::LineLost},
    {"LineGoneBeforeTheLastRead", 155, 300, Repeated(kLost, 1000), RampTick::Kind::LineLost},
    {"ASetpointBusy", 155, 40, {kBusy}, RampTick::Kind::Done},
    {"ASetpointBusyAsTheServerEndsIt", 155, 40, {kBusyEnded}, RampTick::Kind::Done},
    {"AReadBusy", 3, 1, {kBusy}, RampTick::Kind::Done},
    {"TheFirstSetpointBusy", 155, 0, {kBusyEnded}, RampTick::Kind::Done},
    {"ASetpointDelayed",
     155,
     40,
     {kDelayedInit, kDelayedEnded, kDelayedDead},
     RampTick::Kind::Done},
    {"AReadDelayed", 3, 3, {kDelayedInit, kDelayedEnded}, RampTick::Kind::Done},
    {"ASetpointUnfinished", 155, 40, {kUnfinished}, RampTick::Kind::Done},
    {"FiveReadsBusyInARow", 3, 4, Repeated(kBusyEnded, kMaxLostPolls), RampTick::Kind::Done},
    {"FiveSetpointsDelayedInARow", 155, 100, Repeated(kDelayedInit, kMaxLostPolls),
     RampTick::Kind::Done},
    {"SixSetpointsBusyInARow", 155, 100, Repeated(kBusy, kMaxLostPolls + 1),
     RampTick::Kind::LineLost},
    {"SixReadsBusyAsTheServerEndsIt", 3, 4, Repeated(kBusyEnded, kMaxLostPolls + 1),
     RampTick::Kind::LineLost},
    {"SixSetpointsDelayedInARow", 155, 100, Repeated(kDelayedEnded, kMaxLostPolls + 1),
     RampTick::Kind::LineLost},
    {"SixSetpointsUnfinishedInARow", 155, 100, Repeated(kUnfinished, kMaxLostPolls + 1),
     RampTick::Kind::LineLost},
    {"BusyAndLostMixedSixInARow",
     155,
     100,
     {kBusy, kLost, kBusyEnded, kDelayedInit, kLost, kUnfinished},
     RampTick::Kind::LineLost},
};

TEST(SetupRampTest, LostExchangesAreTakenAgainUntilTheLineCountsAsLost) {
    ScriptedRampDevice clean(155, -1, {});
    const RampOnALine cleanRamp = RunRampOn(clean);
    ASSERT_EQ(cleanRamp.run.end, RampTick::Kind::Done);
    ASSERT_EQ(cleanRamp.curves.A1.size(), 3U);
    ASSERT_EQ(cleanRamp.curves.A3.size(), 3U);
    ASSERT_GT(clean.taken.size(), 300U) << "the losses below fall inside the ramp";
    for (const RampScript& c : kLostRampCases) {
        SCOPED_TRACE(c.name);
        ScriptedRampDevice device(c.command, c.nth, c.replies);
        const RampOnALine ramp = RunScript(c, device);
        EXPECT_EQ(device.errorBoxes, device.notDone)
            << "a box for each exchange not done, none else";
        EXPECT_TRUE(device.refused.empty());
        if (c.end == RampTick::Kind::LineLost) {
            EXPECT_LT(device.taken.size(), clean.taken.size());
            continue;
        }
        const auto lost = static_cast<std::size_t>(device.notDone);
        EXPECT_EQ(lost, static_cast<std::size_t>(
                            std::count_if(c.replies.begin(), c.replies.end(),
                                          [](const Reply& r) { return r.notDone; })));
        EXPECT_EQ(device.taken, clean.taken) << "every set point taken once, in order";
        EXPECT_EQ(ramp.curves, cleanRamp.curves);
        EXPECT_EQ(device.sent.size(), clean.sent.size() + lost);
        // A tick taken again comes after the usual step, not after another settling.
        EXPECT_EQ(std::count(ramp.run.delays.begin(), ramp.run.delays.end(), kRampSettleMs), 1);
        EXPECT_EQ(ramp.run.delays.size(), cleanRamp.run.delays.size() + lost);
    }
}

struct RefusedRampCase {
    RampScript script;
    std::size_t notTaken;  // set points refused
    std::size_t notRead;   // points refused
    int boxes;
};

// A refused exchange was answered: the line is not lost by it and it is not sent again. A
// refused set point is passed over and a refused read leaves its point out; the ramp moves on,
// and a refusal ends a run of lost exchanges as any answer does. Only the ramp's first refusal
// shows its box; the exchanges after it go without one.
const RefusedRampCase kRefusedRampCases[]{
    {{"TheFirstSetpointRefused", 155, 0, {kTooLarge}, RampTick::Kind::Done}, 1, 0, 1},
    {{"ASetpointRefused", 155, 40, {kTooLarge}, RampTick::Kind::Done}, 1, 0, 1},
    {{"ASetpointRefusedAsTheServerEndsIt", 155, 40, {kTooLargeEnded}, RampTick::Kind::Done},
     1,
     0,
     1},
    {{"MoreSetpointsRefusedThanTheLineMayLose", 155, 40, Repeated(kTooLarge, kMaxLostPolls + 3),
      RampTick::Kind::Done},
     kMaxLostPolls + 3,
     0,
     1},
    {{"AReadRefused", 3, 1, {kTooLarge}, RampTick::Kind::Done}, 0, 1, 1},
    {{"TheLastReadRefused", 3, 5, {kTooLarge}, RampTick::Kind::Done}, 0, 1, 1},
    {{"RefusedThenFiveLost", 155, 40, Then({kTooLarge}, Repeated(kLost, kMaxLostPolls)),
      RampTick::Kind::Done},
     1,
     0,
     1},
    {{"LostAroundARefusal", 155, 40,
      Then(Then(Repeated(kLost, kMaxLostPolls), {kTooLarge}), Repeated(kLost, kMaxLostPolls)),
      RampTick::Kind::Done},
     1,
     0,
     kMaxLostPolls + 1},
    {{"BusyAroundARefusal", 155, 40,
      Then(Then(Repeated(kBusy, kMaxLostPolls), {kTooLarge}), Repeated(kBusyEnded, kMaxLostPolls)),
      RampTick::Kind::Done},
     1,
     0,
     kMaxLostPolls + 1},
    {{"RefusedThenLost", 155, 40, Then({kTooLarge}, Repeated(kLost, kMaxLostPolls + 1)),
      RampTick::Kind::LineLost},
     0,
     0,
     1},
};

TEST(SetupRampTest, RefusedExchangesArePassedOverAndNeverLoseTheLine) {
    ScriptedRampDevice clean(155, -1, {});
    const RampOnALine cleanRamp = RunRampOn(clean);
    ASSERT_EQ(cleanRamp.run.end, RampTick::Kind::Done);
    for (const RefusedRampCase& c : kRefusedRampCases) {
        SCOPED_TRACE(c.script.name);
        ScriptedRampDevice device(c.script.command, c.script.nth, c.script.replies);
        const RampOnALine ramp = RunScript(c.script, device);
        EXPECT_EQ(device.errorBoxes, c.boxes);
        if (c.script.end == RampTick::Kind::LineLost) {
            continue;
        }
        const auto lost = static_cast<std::size_t>(device.notDone);
        EXPECT_EQ(device.taken.size(), clean.taken.size() - c.notTaken);
        EXPECT_EQ(device.refused.size(), c.notTaken);
        EXPECT_EQ(device.sent.size(), clean.sent.size() + lost) << "nothing refused sent again";
        EXPECT_EQ(ramp.curves.A1.size() + ramp.curves.A3.size(), 6U - c.notRead);
        EXPECT_EQ(ramp.curves.A1.size(), ramp.curves.A2.size());
        EXPECT_EQ(ramp.curves.A3.size(), ramp.curves.A4.size());
        EXPECT_EQ(ramp.run.delays.size(), cleanRamp.run.delays.size() + lost);
    }
}

// Where the ramp records (A1 going up, A3 going down) and which of those points.
struct RecordPoint {
    const char* name;
    bool down;
    std::size_t index;
};

// The device refuses the set point a point is recorded at (the one sent on the tick before the
// record): the valve still stands at the set point before it, so the point is left out (and its
// position not read) instead of carrying the refused signal; every other point stays as in a
// clean ramp.
TEST(SetupRampTest, APointReachedWithARefusedSetpointIsLeftOut) {
    const RecordPoint points[] = {
        {"TheFirstPointUp", false, 0},
        {"TheMiddlePointUp", false, 1},
        {"TheMiddlePointDown", true, 1},
        {"TheLastPointDown", true, 2},
    };
    ScriptedRampDevice clean(155, -1, {});
    const RampOnALine cleanRamp = RunRampOn(clean);
    ASSERT_EQ(cleanRamp.run.end, RampTick::Kind::Done);
    for (const RecordPoint& p : points) {
        SCOPED_TRACE(p.name);
        const std::vector<float>& inputs = p.down ? cleanRamp.curves.A3 : cleanRamp.curves.A1;
        ASSERT_LT(p.index, inputs.size());
        // The ramp passes each value once up and once down: the first send of it going up, the
        // last going down.
        const auto sameSetpoint = [&](double sent) {
            return static_cast<float>(sent) == inputs[p.index];
        };
        const auto up = std::find_if(clean.taken.begin(), clean.taken.end(), sameSetpoint);
        const auto down = std::find_if(clean.taken.rbegin(), clean.taken.rend(), sameSetpoint);
        ASSERT_NE(up, clean.taken.end());
        const auto nth = p.down ? std::distance(clean.taken.begin(), down.base()) - 1
                                : std::distance(clean.taken.begin(), up);

        ScriptedRampDevice device(155, static_cast<int>(nth), {kTooLarge});
        const RampOnALine ramp = RunRampOn(device);
        EXPECT_EQ(ramp.run.end, RampTick::Kind::Done);
        ASSERT_EQ(device.refused.size(), 1U);
        const auto refused = static_cast<float>(device.refused[0]);
        EXPECT_EQ(refused, inputs[p.index]);
        // Each signal comes once a way; the other way may hold the same one, taken there.
        const std::vector<float>& recorded = p.down ? ramp.curves.A3 : ramp.curves.A1;
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), refused), 0)
            << "a point carries the refused set point " << refused;
        DiagCurveSet want = cleanRamp.curves;
        std::vector<float>& wantInputs = p.down ? want.A3 : want.A1;
        std::vector<float>& wantPositions = p.down ? want.A4 : want.A2;
        const auto at = static_cast<std::ptrdiff_t>(p.index);
        wantInputs.erase(wantInputs.begin() + at);
        wantPositions.erase(wantPositions.begin() + at);
        EXPECT_EQ(ramp.curves, want);
        EXPECT_EQ(std::count(device.sent.begin(), device.sent.end(), "3"), 5)
            << "the position at a refused set point is not read";
    }
}

struct OutcomeCase {
    const char* name;
    int status;
    int responseWord;
    int outcome;
};

// What Send makes of a control block on either device layer: the device object ends an exchange
// the device answered with status 1, the table-driven server one whose reply carries an error
// code with status 0. Busy and delayed answers are neither an answer nor a refusal.
TEST(SendOutcomeOf, BusyAndDelayedAnswersAreNotDone) {
    const OutcomeCase cases[] = {
        {"answered", 1, 0x0000, kSendAnswered},
        {"answered with a device status", 1, 0x0040, kSendAnswered},
        {"a warning", 1, 0x0800, kSendAnswered},
        {"warning 96", 1, 0x6000, kSendAnswered},
        {"refused", 1, 0x0300, 0},
        {"refused as the server ends it", 0, 0x0340, 0},
        {"not implemented", 1, 0x4000, 0},
        {"code 36 refuses", 1, 0x2400, 0},
        {"busy", 1, 0x2000, kSendBusy},
        {"busy as the server ends it", 0, 0x2040, kSendBusy},
        {"delayed response initiated", 1, 0x2100, kSendBusy},
        {"delayed response running as the server ends it", 0, 0x2200, kSendBusy},
        {"delayed response dead", 1, 0x2300, kSendBusy},
        {"unfinished", 0, 0x0000, kSendBusy},
        {"unfinished with a device status", 0, 0x0010, kSendBusy},
        // A first byte with bit 7 set is a communication-error byte (its 0x20 is an overrun): the
        // device did not take the request, which is asked again.
        {"overrun answered", 1, 0xA000, kSendBusy},
        {"overrun as the server stores the word", 0, static_cast<std::int16_t>(0xA000), kSendBusy},
        {"checksum error answered", 1, 0x8800, kSendBusy},
        {"time-out", -3, 0, -3},
        {"server busy", -2, 0, -2},
        {"busy with the server's error status", -6, 0x2000, -6},
        {"-8 behind a multiplexer", -8, 0, -8},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CmdCtrlBlock block;
        block.m_Status = c.status;
        block.m_RspWord = c.responseWord;
        EXPECT_EQ(SendOutcomeOf(block), c.outcome);
    }
}

constexpr int kNever = -1;
constexpr int kInPump = 0;   // the pump once the start is marked
constexpr int kInSend = -2;  // while 189 went out

struct TuneStartCase {
    const char* name;
    int outcome;  // 189's, as Send returns it
    int lostBefore;
    bool checkAnswered;
    std::vector<SetupTaskSet::Poll> polls;  // the device's answers to the poll, in order
    int stopAt;  // a cancel handled after this many polls, or kInPump, kInSend, kNever
    TuneStartSeen seen;
    std::size_t polled;  // polls asked
    bool marked;         // the tuning marked running at the end
};

// A start answered or refused is what the answer says; one unanswered, busy or delayed is what
// the device's poll tells: busy at any of its kMeasurementChecks checks is a start taken, idle at
// every one is none, and polls that keep going unanswered (with the start and the watch's lost
// polls counted in, an answer beginning the count anew) lose the line without asking further.
// Any start but a refusal is marked running before the first poll and stays so unless the device
// was found idle; a task stopped while the checks pump ends them with nothing more done.
TEST(SeeTuneStart, AStartWithoutAnAnswerIsAskedOfTheDevice) {
    using Poll = SetupTaskSet::Poll;
    const auto idle = [](std::size_t n) { return std::vector<Poll>(n, Poll::Idle); };
    const auto lostThen = [](std::size_t lost, std::vector<Poll> then) {
        std::vector<Poll> polls(lost, Poll::Lost);
        polls.insert(polls.end(), then.begin(), then.end());
        return polls;
    };
    const auto idleThenBusy = [&idle](std::size_t n) {
        std::vector<Poll> polls = idle(n);
        polls.push_back(Poll::Busy);
        return polls;
    };
    const std::size_t checks = kMeasurementChecks;
    const std::vector<Poll> none;
    const std::vector<Poll> busy{Poll::Busy};
    // Four lost, an idle answer, five lost, then busy.
    std::vector<Poll> lostAroundIdle = lostThen(4, idle(1));
    for (const Poll poll : lostThen(5, busy)) {
        lostAroundIdle.push_back(poll);
    }
    const TuneStartCase cases[] = {
        {"answered", kSendAnswered, 0, false, none, kNever, TuneStartSeen::Taken, 0, true},
        {"refused", kSendRefused, 0, false, none, kNever, TuneStartSeen::NotTaken, 0, false},
        {"lost, device idle at every check", -3, 0, false, idle(checks), kNever,
         TuneStartSeen::NotTaken, checks, false},
        {"lost, device tuning", -3, 0, false, busy, kNever, TuneStartSeen::Taken, 1, true},
        {"lost, busy only on the third check", -3, 0, false, idleThenBusy(2), kNever,
         TuneStartSeen::Taken, 3, true},
        {"lost, busy at the last check", -3, 0, false, idleThenBusy(checks - 1), kNever,
         TuneStartSeen::Taken, checks, true},
        {"busy, device tuning", kSendBusy, 0, false, busy, kNever, TuneStartSeen::Taken, 1, true},
        {"delayed, device idle", kSendBusy, 0, false, idle(checks), kNever, TuneStartSeen::NotTaken,
         checks, false},
        {"server busy, then tuning", -2, 0, false, lostThen(1, busy), kNever, TuneStartSeen::Taken,
         2, true},
        {"four polls lost, then idle", -3, 0, false, lostThen(4, idle(checks)), kNever,
         TuneStartSeen::NotTaken, 4 + checks, false},
        {"five polls lost", -3, 0, false, lostThen(6, {}), kNever, TuneStartSeen::LineLost, 5,
         true},
        {"an idle answer begins the lost count anew", -3, 0, false, lostAroundIdle, kNever,
         TuneStartSeen::Taken, 11, true},
        {"after the watch's lost polls", -3, kMaxLostPolls - 1, false, lostThen(1, idle(1)), kNever,
         TuneStartSeen::LineLost, 1, true},
        {"the watch's lost polls, then busy", -3, kMaxLostPolls - 1, false, busy, kNever,
         TuneStartSeen::Taken, 1, true},
        {"answered and checked, busy late", kSendAnswered, 0, true, idleThenBusy(1), kNever,
         TuneStartSeen::Taken, 2, true},
        {"answered and checked, never busy", kSendAnswered, 0, true, idle(checks), kNever,
         TuneStartSeen::NotTaken, checks, false},
        {"answered and checked, the watch's lost polls not counted", kSendAnswered, kMaxLostPolls,
         true, lostThen(5, busy), kNever, TuneStartSeen::Taken, 6, true},
        {"stopped during the checks", -3, 0, false, idle(checks), 2, TuneStartSeen::Stopped, 2,
         true},
        {"stopped in the pump after 189", -3, 0, false, idle(checks), kInPump,
         TuneStartSeen::Stopped, 0, true},
        {"answered, stopped in the pump", kSendAnswered, 0, false, none, kInPump,
         TuneStartSeen::Stopped, 0, true},
        {"stopped while 189 went out", -3, 0, false, idle(checks), kInSend, TuneStartSeen::Stopped,
         0, false},
        {"refused, stopped while it went out", kSendRefused, 0, false, none, kInSend,
         TuneStartSeen::Stopped, 0, false},
    };
    for (const TuneStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t polled = 0;
        std::size_t checked = 0;
        bool running = c.stopAt != kInSend;
        bool marked = false;
        bool markedBeforePoll = true;
        TuneStartHooks hooks;
        hooks.poll = [&] {
            markedBeforePoll = markedBeforePoll && marked;
            const Poll poll = c.polls.at(polled++);
            running = static_cast<int>(polled) != c.stopAt;
            return poll;
        };
        hooks.beforeCheck = [&] { ++checked; };
        hooks.pump = [&] { running = c.stopAt != kInPump; };
        hooks.markRunning = [&] { marked = true; };
        hooks.markNotTaken = [&] { marked = false; };
        hooks.checkAnswered = c.checkAnswered;
        EXPECT_EQ(SeeTuneStart(c.outcome, c.lostBefore, hooks, [&] { return running; }), c.seen);
        EXPECT_EQ(polled, c.polled);
        EXPECT_EQ(checked, c.polled) << "a pause before each check";
        EXPECT_EQ(marked, c.marked);
        EXPECT_TRUE(markedBeforePoll) << "marked running before the device is asked";
    }
}

// Only an answer tells a tuning's start check idle or busy; whatever else came of the exchange
// is no verdict, whatever the busy flag still holds.
TEST(StartCheckOf, OnlyAnAnswerTellsIdleOrBusy) {
    using Poll = SetupTaskSet::Poll;
    struct CheckCase {
        const char* name;
        int outcome;
        double busyFlag;
        Poll poll;
    };
    const CheckCase cases[] = {
        {"answered idle", kSendAnswered, 0, Poll::Idle},
        {"answered busy", kSendAnswered, 1, Poll::Busy},
        {"no reply", -3, 1, Poll::Lost},
        {"server busy", -2, 1, Poll::Lost},
        {"checksum error", -1, 1, Poll::Lost},
        {"frame error", -4, 1, Poll::Lost},
        {"refused", kSendRefused, 1, Poll::Lost},
        {"busy, delayed or garbled", kSendBusy, 1, Poll::Lost},
        {"not answered, flag clear", -3, 0, Poll::Lost},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartCheckOf(c.outcome, c.busyFlag), c.poll);
    }
}

TEST(SetupRampTest, APointHoldsThePositionReadAtIt) {
    ScriptedRampDevice device(3, 1, Repeated(kLost, 2));
    DiagCurveSet curves;
    RunRamp(MakeRamp(12.0, 4.0, 3.0), device, curves);
    ASSERT_EQ(curves.A1.size(), 3U);
    ASSERT_EQ(curves.A3.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(curves.A2[i], 10.0F * curves.A1[i]);
        EXPECT_FLOAT_EQ(curves.A4[i], 10.0F * curves.A3[i]);
    }
}

TEST(SetupSampleReadTest, ReadsBlocksUntilAnEmptyOne) {
    RecordingSetupDevice device;
    device.blocks = {{1, 2, 3}, {4, 5}};
    EXPECT_EQ(ReadSampleWords(device, 30105), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(device.sent, (std::vector<std::string>{"193", "193", "193"}));
}

TEST(SetupSampleReadTest, StopsAtAFailedRead) {
    RecordingSetupDevice device;
    device.failEmpty = true;
    device.blocks = {{1, 2}, {}};
    EXPECT_EQ(ReadSampleWords(device, 10000), (std::vector<int>{1, 2}));
    EXPECT_EQ(device.sent.size(), 2U);
}

TEST(SetupSampleReadTest, StopsPastTwoThousandWords) {
    RecordingSetupDevice device;
    for (int block = 0; block < 100; ++block) {
        device.blocks.push_back(std::vector<double>(48, 7.0));
    }
    EXPECT_EQ(ReadSampleWords(device, 0).size(), 42U * 48U);
}

TEST(SetupSampleReadTest, NewerDevicesAreNotRead) {
    RecordingSetupDevice device;
    device.blocks = {{1, 2, 3}};
    EXPECT_TRUE(ReadSampleWords(device, 30106).empty());
    EXPECT_TRUE(device.sent.empty());
    // Without the gate every revision is read.
    EXPECT_EQ(ReadSampleWords(device, 30106, {0, 8, 9}).size(), 3U);
}

// Behind a SoftMux a block can come back unchanged: it is asked for again, not appended, and a
// block that never changes ends the read after kMaxRepeatedBlocks repeats.
TEST(SetupSampleReadTest, RepeatedBlocksAreAskedAgainAndBounded) {
    ResponseOptions options;
    options.lastRevisionWithSamples = 0;
    options.dropRepeatedBlocks = true;
    {
        RecordingSetupDevice device;
        device.blocks = {{1, 2}, {1, 2}, {1, 2}, {3, 4}};
        EXPECT_EQ(ReadSampleWords(device, 0, options), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(device.sent.size(), 5U);
    }
    {
        RecordingSetupDevice device;
        device.blocks = {{1, 2}};
        for (int repeat = 0; repeat < 20; ++repeat) {
            device.blocks.push_back({1, 2});
        }
        EXPECT_EQ(ReadSampleWords(device, 0, options), (std::vector<int>{1, 2}));
        EXPECT_EQ(device.sent.size(), static_cast<std::size_t>(2 + kMaxRepeatedBlocks));
    }
    // Without the check an equal block is data like any other.
    RecordingSetupDevice device;
    device.blocks = {{1, 2}, {1, 2}};
    options.dropRepeatedBlocks = false;
    EXPECT_EQ(ReadSampleWords(device, 0, options), (std::vector<int>{1, 2, 1, 2}));
}

struct BoundaryCase {
    const char* name;
    std::vector<int> samples;
    std::vector<int> marks;
};

const BoundaryCase kBoundaryCases[]{
    {"StepUpAndTheEnd", {100, 100, 100, 100, 200, 200, 200, 200, 200, 200}, {3, 9}},
    {"StepDownStaysFalling", {200, 200, 200, 200, 50, 50, 50, 50}, {3, 7}},
    {"SlowRiseOverEightyStartsARise", {0, 20, 40, 60, 80, 100, 120, 120, 120, 120, 120}, {6, 10}},
    {"SmallRisesAloneMarkOnlyTheEnd", {0, 0, 0, 0, 50, 100, 100, 100, 100, 100}, {9}},
    {"MarksKeepThreeSamplesApart", {0, 0, 0, 0, 200, 0, 200, 200, 200, 200, 200}, {3, 6, 10}},
    {"TooShortForTheEnd", {0, 0}, {}},
};

TEST(SetupResponseTest, BoundariesOfTheSamples) {
    for (const BoundaryCase& c : kBoundaryCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResponseBoundaries(c.samples, static_cast<int>(c.samples.size())), c.marks);
    }
}

TEST(SetupResponseTest, TheWalkPlacesAtMostItsMarks) {
    std::vector<int> samples;
    for (int step = 0; step < 20; ++step) {
        samples.insert(samples.end(), {0, 0, 0, 300, 300, 300});
    }
    EXPECT_EQ(ResponseBoundaries(samples, static_cast<int>(samples.size())).size(), 9U);
    EXPECT_EQ(ResponseBoundaries(samples, static_cast<int>(samples.size()), {0, 8, 9}).size(), 9U);
    EXPECT_EQ(ResponseBoundaries(samples, static_cast<int>(samples.size()), {0, 8, 9}).back(),
              static_cast<int>(samples.size()) - 1);
}

TEST(SetupResponseTest, SmoothsTheFirstSegmentAndScalesTheCurve) {
    const std::vector<int> words{0, 100, 10, 10, 0, 0, 0, 0, 50, 100, 100, 100, 100, 100};
    DiagCurveSet curves;
    ASSERT_TRUE(AnalyseResponse(words, {40.0, 50.0, 20.0}, curves));
    // Smoothed: 0 0 0 0 10 28 42 53 62 69; the flat start ramps towards the first change.
    const std::vector<float> want{40.0F, 40.25F, 40.5F, 40.75F, 41.0F,
                                  42.8F, 44.2F,  45.3F, 46.2F,  46.9F};
    ASSERT_EQ(curves.A2.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(curves.A2[i], want[i], 1e-4) << i;
    }
    ASSERT_EQ(curves.A1.size(), want.size());
    EXPECT_FLOAT_EQ(curves.A1.front(), -9.0F);
    EXPECT_FLOAT_EQ(curves.A1.back(), 0.0F);
    EXPECT_EQ(curves.A3, (std::vector<float>{-9.0F, 0.0F, 0.0F, 10.0F}));
    EXPECT_EQ(curves.A4, (std::vector<float>{40.0F, 40.0F, 50.0F, 50.0F}));
}

TEST(SetupResponseTest, AStepKeepsItsOddSegmentAndContinuesAStoredCurve) {
    const std::vector<int> words{100, 200, 20, 10, 100, 100, 100, 100, 200,
                                 200, 200, 200, 200, 200};
    DiagCurveSet curves;
    curves.A1 = {5.0F};
    curves.A2 = {1.0F};
    ASSERT_TRUE(AnalyseResponse(words, {40.0, 50.0, 30.0}, curves));
    EXPECT_EQ(curves.A2, (std::vector<float>{1.0F, 40.0F, 42.5F, 45.0F, 47.5F, 50.0F, 50.0F,
                                             50.0F, 50.0F, 50.0F, 50.0F}));
    EXPECT_FLOAT_EQ(curves.A1[1], 7.0F);
    EXPECT_FLOAT_EQ(curves.A1.back(), 25.0F);
    EXPECT_EQ(curves.A3, (std::vector<float>{7.0F, 25.0F, 25.0F, 35.0F}));
}

TEST(SetupResponseTest, EqualReadingsCountTheHighOneMore) {
    const std::vector<int> words{10, 10, 4, 4, 10, 11, 11, 11};
    DiagCurveSet curves;
    ASSERT_TRUE(AnalyseResponse(words, {0.0, 1.0, 4.0}, curves));
    ASSERT_EQ(curves.A2.size(), 4U);
    EXPECT_FLOAT_EQ(curves.A2.front(), 0.0F);
    for (float value : curves.A2) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST(SetupResponseTest, NoResponseInTheWords) {
    const std::vector<std::vector<int>> cases{{}, {1, 2, 3, 4}, {0, 100, 10, 0, 5, 6}};
    for (const auto& words : cases) {
        DiagCurveSet curves;
        EXPECT_FALSE(AnalyseResponse(words, {}, curves)) << words.size();
        EXPECT_EQ(curves, DiagCurveSet{});
    }
}

// A start check's exchange that a multiplexer refuses while busy with the loop is asked again
// after a pause, up to kMeasurementChecks times in all; the last answer stands.
TEST(AskPastBusyMultiplexer, AsksAgainWhileTheMultiplexerIsBusyUpToTheChecksLimit) {
    struct MuxCase {
        int refusals;  // the multiplexer's refusals before it passes the request
        int asked;
        bool answered;  // the last exchange reached the device
    };
    const MuxCase cases[] = {
        {0, 1, true},
        {1, 2, true},
        {kMaxLostPolls + 2, kMaxLostPolls + 3, true},
        {kMeasurementChecks - 1, kMeasurementChecks, true},
        {kMeasurementChecks, kMeasurementChecks, false},
        {kMeasurementChecks * 2, kMeasurementChecks, false},
    };
    for (const MuxCase& c : cases) {
        SCOPED_TRACE(c.refusals);
        int asked = 0;
        int paused = 0;
        bool refused = false;
        AskPastBusyMultiplexer(
            [&] {
                refused = asked++ < c.refusals;
                return refused;
            },
            [&] { ++paused; });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(paused, c.asked - 1) << "a pause between two asks";
        EXPECT_EQ(!refused, c.answered);
    }
}

}  // namespace setup_measurements_test
}  // namespace kv::appkit
