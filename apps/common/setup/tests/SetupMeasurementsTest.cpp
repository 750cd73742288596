// The runner's measurements on a recording device: the ramp's order and clamp, its record points
// and progress text, the block read of the recorded samples and the response analysis on small
// fixed word lists.

#include "setup/SetupMeasurements.h"

#include "MapSetupDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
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

// A positioner on a line that loses `count` exchanges in a row from the `nth` (from 0) of
// `command` on (time-outs, -3). The valve stands at ten times the last set point it took, and a
// read (3) takes that position into "Position"; a read that is lost leaves the one before.
class LossyRampDevice final : public test::MapSetupDevice {
public:
    LossyRampDevice(int command, int nth, int count)
        : m_command(command), m_nth(nth), m_count(count) {}

    std::vector<double> taken;  // the set points the device took, in order
    int lost = 0;

protected:
    int Answer(int command) override {
        if (command == m_command && m_seen++ == m_nth) {
            m_losing = m_count;
        }
        if (m_losing > 0) {
            --m_losing;
            ++lost;
            return -3;
        }
        if (command == 155) {
            taken.push_back(values["Setpoint Value"]);
        }
        if (command == 3 && !taken.empty()) {
            values["Position"] = 10.0 * taken.back();
        }
        return 1;
    }

private:
    int m_command;
    int m_nth;
    int m_count;
    int m_seen = 0;
    int m_losing = 0;
};

struct LostRampCase {
    const char* name;
    int command;  // 155 a set point, 3 a read
    int nth;
    int count;  // exchanges lost in a row
    RampTick::Kind end;
};

// A lost exchange takes its tick again (the set point sent again, the position read again), so
// up to kMaxLostPolls in a row leave the ramp as a clean one; one more and the line counts as
// lost: the ramp ends with its curves empty, never with a part of them.
const LostRampCase kLostRampCases[]{
    {"Clean", 155, -1, 0, RampTick::Kind::Done},
    {"FirstSetpointLostOnce", 155, 0, 1, RampTick::Kind::Done},
    {"ASetpointLostOnce", 155, 40, 1, RampTick::Kind::Done},
    {"AReadLostOnce", 3, 1, 1, RampTick::Kind::Done},
    {"TheTurnsReadLostOnce", 3, 2, 1, RampTick::Kind::Done},
    {"TheLastReadLostOnce", 3, 5, 1, RampTick::Kind::Done},
    {"FiveReadsLostInARow", 3, 4, kMaxLostPolls, RampTick::Kind::Done},
    {"FiveSetpointsLostInARow", 155, 100, kMaxLostPolls, RampTick::Kind::Done},
    {"SixReadsLostInARow", 3, 4, kMaxLostPolls + 1, RampTick::Kind::LineLost},
    {"SixSetpointsLostInARow", 155, 100, kMaxLostPolls + 1, RampTick::Kind::LineLost},
    {"LineGoneFromTheStart", 155, 0, 1000, RampTick::Kind::LineLost},
    {"LineGoneAfterTheTurn", 3, 3, 1000, RampTick::Kind::LineLost},
    {"LineGoneBeforeTheLastRead", 155, 300, 1000, RampTick::Kind::LineLost},
};

TEST(SetupRampTest, LostExchangesAreTakenAgainUntilTheLineCountsAsLost) {
    LossyRampDevice clean(155, -1, 0);
    DiagCurveSet cleanCurves;
    const RampRun cleanRun = RunRamp(MakeRamp(12.0, 4.0, 3.0), clean, cleanCurves);
    ASSERT_EQ(cleanRun.end, RampTick::Kind::Done);
    ASSERT_EQ(cleanCurves.A1.size(), 3U);
    ASSERT_EQ(cleanCurves.A3.size(), 3U);
    ASSERT_GT(clean.taken.size(), 300U) << "the losses below fall inside the ramp";
    for (const LostRampCase& c : kLostRampCases) {
        SCOPED_TRACE(c.name);
        LossyRampDevice device(c.command, c.nth, c.count);
        DiagCurveSet curves;
        const RampRun run = RunRamp(MakeRamp(12.0, 4.0, 3.0), device, curves);
        EXPECT_EQ(run.end, c.end);
        if (c.end == RampTick::Kind::LineLost) {
            EXPECT_EQ(curves, DiagCurveSet{}) << "no part of a ramp";
            EXPECT_EQ(device.lost, kMaxLostPolls + 1);
            EXPECT_LT(device.taken.size(), clean.taken.size());
            continue;
        }
        EXPECT_EQ(device.lost, c.count);
        EXPECT_EQ(device.taken, clean.taken) << "every set point taken once, in order";
        EXPECT_EQ(curves, cleanCurves);
        EXPECT_EQ(device.sent.size(), clean.sent.size() + static_cast<std::size_t>(c.count));
        // A tick taken again comes after the usual step, not after another settling.
        EXPECT_EQ(std::count(run.delays.begin(), run.delays.end(), kRampSettleMs), 1);
        EXPECT_EQ(run.delays.size(), cleanRun.delays.size() + static_cast<std::size_t>(c.count));
    }
}

TEST(SetupRampTest, APointHoldsThePositionReadAtIt) {
    LossyRampDevice device(3, 1, 2);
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

}  // namespace setup_measurements_test
}  // namespace kv::appkit
