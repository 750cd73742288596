// The switch held for a scope: its setter gets the value for the scope on entry and the opposite
// on exit, whether the scope returns or throws; the flag held for a scope likewise.

#include "report/SwitchScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace kv::appkit {
namespace switch_scope_test {

struct SwitchCase {
    const char* name;
    bool onEntry;
    bool throws;
    std::vector<bool> calls;
};

const SwitchCase kSwitchCases[] = {
    {"OnForTheScope", true, false, {true, false}},
    {"OffForTheScope", false, false, {false, true}},
    {"BackAfterAThrow", true, true, {true, false}},
    {"OffBackAfterAThrow", false, true, {false, true}},
};

TEST(SwitchScopeTest, SetsOnEntryAndTheOppositeOnExit) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> calls;
        std::vector<bool> inScope;
        try {
            const std::function<void(bool)> set = [&calls](bool on) { calls.push_back(on); };
            const SwitchScope held(set, c.onEntry);
            inScope = calls;
            if (c.throws) {
                throw std::runtime_error("the run failed");
            }
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.throws);
        }
        EXPECT_EQ(inScope, std::vector<bool>{c.onEntry}) << "set once on entry";
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(FlagScopeTest, HoldsTheFlagForTheScopeAndClearsItHoweverItEnds) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns");
        bool flag = false;
        bool inScope = false;
        try {
            const FlagScope held(flag);
            inScope = flag;
            if (throws) {
                throw std::runtime_error("the run failed");
            }
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(throws);
        }
        EXPECT_TRUE(inScope);
        EXPECT_FALSE(flag);
    }
}

}  // namespace switch_scope_test
}  // namespace kv::appkit
