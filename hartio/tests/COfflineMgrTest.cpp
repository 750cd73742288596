/*
 * Checks how COfflineMgr rates a device by the age of its first and last failure and an override
 * flag, and how many tries a request gets from that rating. The fixture puts the manager on a fake
 * clock, so ages come from advancing between calls of NoteFailure. The kStates rows go through a
 * live manager, while the kTries rows go to the static TriesFor, which is handed the state and
 * needs no clock.
 */
#include "server/COfflineMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kv/platform/TestClocks.h"

namespace {

using std::chrono::seconds;

class OfflineMgrTest : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    COfflineMgr m_mgr;
};

TEST_F(OfflineMgrTest, ADeviceWithoutFailuresHasNoEntry) {
    EXPECT_EQ(m_mgr.GetState(7), COfflineMgr::kNoEntry);
    EXPECT_FALSE(m_mgr.HasEntry(7));
}

// The state by the time since the first and the last failure and the override flag.
struct StateCase {
    const char* name;
    // Must not be less than lastAgo, as the test advances by the difference between the two
    // failures.
    int firstAgo;  // seconds before now
    int lastAgo;
    bool override;
    int state;
};

// The limits are inclusive: a last failure 600 s ago still counts as recent and 601 s as quiet; a
// first failure 900 s ago is not yet long, 901 s is. The override replaces the age of the last
// failure: within 900 s it gives kRecent even at 700 s, and beyond that kLongQuiet even at 10 s.
const std::vector<StateCase> kStates = {
    {"FirstFailureJustNow", 0, 0, false, COfflineMgr::kRecent},
    {"Failed100sAgoLast30s", 100, 30, false, COfflineMgr::kRecent},
    {"LastFailureExactly600sAgo", 700, 600, false, COfflineMgr::kRecent},
    {"LastFailure601sAgo", 700, 601, false, COfflineMgr::kQuiet},
    {"FirstFailureExactly900sAgo", 900, 10, false, COfflineMgr::kRecent},
    {"FirstFailure901sAgo", 901, 10, false, COfflineMgr::kLongRecent},
    {"TwentyMinutesLastFiveAgo", 1200, 300, false, COfflineMgr::kLongRecent},
    {"LongAndQuiet", 1200, 700, false, COfflineMgr::kLongQuiet},
    {"OverrideWithin900s", 800, 700, true, COfflineMgr::kRecent},
    {"OverrideBeyond900s", 1000, 10, true, COfflineMgr::kLongQuiet},
};

class OfflineStateTest : public OfflineMgrTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(OfflineStateTest, FollowsTheTable) {
    const StateCase& c = GetParam();
    m_mgr.NoteFailure(3);
    // For the row 700/601 the clock moves 99 s, the second failure is noted, and 601 s more pass.
    // In the row 0/0 both failures fall on the same instant.
    m_clock.Advance(seconds{c.firstAgo - c.lastAgo});
    m_mgr.NoteFailure(3);
    m_clock.Advance(seconds{c.lastAgo});
    // Set after both failures, because noting a failure clears the override.
    if (c.override) {
        m_mgr.SetOverride(1);
    }
    EXPECT_EQ(m_mgr.GetState(3), c.state);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Offline, OfflineStateTest, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineMgrTest, AFailureKeepsTheFirstTimeAndClearsTheOverride) {
    m_mgr.NoteFailure(1);
    const auto first = m_mgr.Find(1)->firstFailure;
    m_mgr.SetOverride(1);
    m_clock.Advance(seconds{50});
    m_mgr.NoteFailure(1);
    const auto entry = m_mgr.Find(1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->firstFailure, first);
    // The entry's times count in seconds, so the 50 s advance shows as a difference of 50.
    EXPECT_EQ(entry->lastFailure, first + 50);
    EXPECT_EQ(entry->override, 0);
    EXPECT_EQ(entry->key, 1u);
}

TEST_F(OfflineMgrTest, OverrideReachesEveryEntryAndForgetRemovesOne) {
    m_mgr.NoteFailure(1);
    m_mgr.NoteFailure(2);
    // Takes no key: the one call marks the entries of both devices.
    m_mgr.SetOverride(1);
    EXPECT_EQ(m_mgr.Find(1)->override, 1);
    EXPECT_EQ(m_mgr.Find(2)->override, 1);
    m_mgr.Forget(1);
    m_mgr.Forget(99);  // nothing to forget: no harm
    EXPECT_FALSE(m_mgr.HasEntry(1));
    EXPECT_TRUE(m_mgr.HasEntry(2));
}

struct TryCase {
    const char* name;
    COfflineMgr::TryRule rule;
    int tries;
};

// With 3 tries asked for, an entry in kRecent or kQuiet costs one and leaves 2, but a single try
// is kept. The two long states cut any of these counts to 1, even 5. The row with both flags false
// keeps its 3 tries even in kLongQuiet.
const std::vector<TryCase> kTries = {
    {"SerialIgnoresTheState", {false, false, 3, COfflineMgr::kLongQuiet}, 3},
    {"HartServerOneTry", {true, true, 3, COfflineMgr::kNoEntry}, 1},
    {"OpcNoEntry", {false, true, 3, COfflineMgr::kNoEntry}, 3},
    {"OpcRecentOneFewer", {false, true, 3, COfflineMgr::kRecent}, 2},
    {"OpcQuietOneFewer", {false, true, 3, COfflineMgr::kQuiet}, 2},
    {"OpcRecentWithOneTryKeepsIt", {false, true, 1, COfflineMgr::kRecent}, 1},
    {"OpcLongRecentOneTry", {false, true, 3, COfflineMgr::kLongRecent}, 1},
    {"OpcLongQuietOneTry", {false, true, 5, COfflineMgr::kLongQuiet}, 1},
};

class TryCountTest : public ::testing::TestWithParam<TryCase> {};

TEST_P(TryCountTest, FollowsTransportAndState) {
    EXPECT_EQ(COfflineMgr::TriesFor(GetParam().rule), GetParam().tries);
}

INSTANTIATE_TEST_SUITE_P(Offline, TryCountTest, ::testing::ValuesIn(kTries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
