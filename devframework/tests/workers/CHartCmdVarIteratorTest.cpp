/*
 * Walks the response variables of a command looked up in the device map and checks their order and
 * the end of the walk. A walk needs Load after construction, or SetCommand alone, and then gives
 * one variable per call until it returns null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkerTestEnvironment.h"
#include "workers/CHartCmdVarIterator.h"

namespace kv::devframework::test {
namespace {

// Starts from wherever the walk stands, so after a partial walk it lists only the rest.
std::vector<std::string> Walk(CHartCmdVarIterator& walk) {
    std::vector<std::string> names;
    while (CKvHartVariable* variable = walk.NextRspVariable()) {
        names.emplace_back(variable->Name());
    }
    return names;
}

class CHartCmdVarIteratorTest : public WorkerTest {};

TEST_F(CHartCmdVarIteratorTest, WalksTheResponseVariablesOfACommand) {
    struct Case {
        const char* name;
        int cmd;
        std::vector<std::string> want;
    };
    // The last case expects Loop itself, not its members.
    const std::vector<Case> cases{
        {"two values in order", 3, {"PV", "SV"}},
        {"no response variables", 11, {}},
        {"the selector is left out", 9, {"Value"}},
        {"the selector in other letter case is kept", 10, {"subcmdnum"}},
        {"a struct is handed out whole", 2, {"Current", "Loop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHartCmdVarIterator walk(m_map, c.cmd, -1);
        walk.Load();
        EXPECT_EQ(Walk(walk), c.want);
    }
}

TEST_F(CHartCmdVarIteratorTest, KeepsReturningNullAtTheEnd) {
    CHartCmdVarIterator walk(m_map, 249, -1);
    walk.Load();
    ASSERT_NE(walk.NextRspVariable(), nullptr);
    EXPECT_EQ(walk.NextRspVariable(), nullptr);
    EXPECT_EQ(walk.NextRspVariable(), nullptr);
}

TEST_F(CHartCmdVarIteratorTest, SetCommandStartsAgainAtTheFirstVariable) {
    CHartCmdVarIterator walk(m_map);
    walk.SetCommand(3, -1);
    ASSERT_NE(walk.NextRspVariable(), nullptr);  // "PV"; "SV" not reached
    // The old position must not carry over: counted on from PV, the single variable Mode would be
    // skipped.
    walk.SetCommand(249, -1);
    EXPECT_EQ(Walk(walk), (std::vector<std::string>{"Mode"}));
    walk.SetCommand(3, -1);
    EXPECT_EQ(Walk(walk), (std::vector<std::string>{"PV", "SV"}));
}

TEST_F(CHartCmdVarIteratorTest, UnknownCommandRaisesTheMapsError) {
    // Building the walk raises nothing; the lookup fails in Load.
    CHartCmdVarIterator walk(m_map, 77, -1);
    EXPECT_THROW(walk.Load(), CKvHartException);
}

}  // namespace
}  // namespace kv::devframework::test
