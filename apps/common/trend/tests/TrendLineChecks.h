#pragma once
// What the positioner programs' trend line tests share (the Monitor on a simulated positioner
// feeding a trend page model): the faults of a poll that must cost only its own sample, and the
// checks of the samples the shown polls brought and of a trend whose line went.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kv/hartsim/FaultInjector.h"
#include "trend/TrendPageModel.h"

namespace kv::appkit::test {

struct TrendPollCase {
    const char* name;
    std::vector<kv::hartsim::Fault> faults;  // scripted on the polls from the Trend tab's start
};

// A clean poll, and one lost, busy, late or answered from another address.
inline const TrendPollCase kTrendPollCases[] = {
    {"Clean", {}},
    {"Lost", {kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply}}},
    {"Busy", {kv::hartsim::Fault{kv::hartsim::FaultKind::Busy}}},
    {"Late", {kv::hartsim::Fault{kv::hartsim::FaultKind::Delayed}}},
    {"WrongAddress", {kv::hartsim::Fault{kv::hartsim::FaultKind::WrongAddress}}},
};

inline std::string TrendPollCaseName(const ::testing::TestParamInfo<TrendPollCase>& info) {
    return info.param.name;
}

// One sample for each of the `shown` polls the Monitor showed since the trend was set up, at
// least three of them. A sample's time is read a moment after its poll's tick: the spacing is
// the poll's 1.5 s less that moment, never one 500 ms tick. The moment is the tick's own work,
// and on the fast clock a loaded machine can stretch it to a few hundred milliseconds, so the
// spacing is held to more than two ticks, not to the poll's period to the millisecond.
inline void ExpectOneSamplePerShownPoll(const TrendPageModel& trend, std::size_t shown) {
    const int samples = trend.NewestIndex() + 1;
    EXPECT_EQ(samples, static_cast<int>(shown));
    EXPECT_GE(samples, 3);
    for (int i = 1; i < samples; ++i) {
        EXPECT_GT(trend.HistoryTime(i) - trend.HistoryTime(i - 1), 1.0F) << i;
    }
}

// The line has gone: a poll answered before it went may still bring its sample until the
// Monitor finds the line lost (`lost`, looked at after each of `tick`'s single ticks; only a hang
// needs more than kTicksToLoseTheLine of them); from then on nothing more comes in `watch` ticks,
// the points of `channel` stay and the trend still records.
inline constexpr int kTicksToLoseTheLine = 100;
inline void ExpectTheSamplesStopWithTheLine(const TrendPageModel& trend, int channel,
                                            const std::function<void(int)>& tick,
                                            const std::function<bool()>& lost, int watch) {
    for (int i = 0; i < kTicksToLoseTheLine && !lost(); ++i) {
        tick(1);
    }
    ASSERT_TRUE(lost()) << "the Monitor never found the line lost";
    const int taken = trend.NewestIndex();
    tick(watch);
    EXPECT_EQ(trend.NewestIndex(), taken);
    EXPECT_EQ(trend.Points(channel).size(), static_cast<std::size_t>(taken + 1));
    EXPECT_TRUE(trend.IsRecording());
}

}  // namespace kv::appkit::test
