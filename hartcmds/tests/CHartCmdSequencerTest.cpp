/*
 * Walks canned command sequences and compares the commands handed out, the exceptions and the log
 * lines with what is expected. The fixture fills one map with canned commands, nested sequences
 * and numbered HART commands, and a test then builds a CHartCmdSequencer from that map and a name.
 * The constructor looks the name up and throws when it is unknown, so definitions have to be in
 * the map first. After that, repeated calls hand out one command at a time, going down into nested
 * sequences, until null ends the walk.
 */
#include "kv/hartcmds/commands/CHartCmdSequencer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandFixtures.h"
#include "LibraryLog.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/support/CKvHartException.h"

namespace {

using kv::hartcmds::test::AddParent;
using kv::hartcmds::test::LibraryLog;
using kv::hartcmds::test::Names;
using kv::hartcmds::test::Record;

class CHartCmdSequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"X", "Y", "Z"}) {
            auto cmd = std::make_unique<HartCannedCmdInfo_t>();
            cmd->m_name = name;
            Canned().AddCannedCmd(std::move(cmd));
        }
        // A names B before B is added on the next line. That works because adding a sequence does
        // not look its steps up; they are resolved when a walk reaches them.
        AddSequence("A", {"X", "B", "Y"});
        AddSequence("B", {"Y", "Z"});
        AddSequence("Empty", {});
        map.AddHartCmdInfo(Record(3, "Three", {}, {}), false, false);
        // Command 48 gets sub-command 1 while command 3 has none, so number texts can be tried
        // against both kinds.
        AddParent(map, 48, {}, {})->AddHartCmdInfo(Record(1, "One", {}, {}), false, false);
    }
    CHartCannedCmdMap& Canned() { return *map.GetCannedCmdMap(); }
    void AddSequence(const char* name, Names steps) {
        auto sequence = std::make_unique<HartCannedCmdSequence_t>();
        sequence->m_name = name;
        sequence->m_steps = std::move(steps);
        Canned().AddSequence(std::move(sequence), false);
    }
    // Names of the walk until null, at most limit of them.
    Names Walk(CHartCmdSequencer& walk, std::size_t limit = 20) {
        Names names;
        // The limit ends a walk that would run for ever, so a loop shows as a wrong list instead
        // of a hang.
        while (names.size() < limit) {
            const HartCannedCmdInfo_t* next = walk.GetNextCannedCmd();
            if (next == nullptr) {
                break;
            }
            names.push_back(next->m_name);
        }
        return names;
    }

    CHartCmdMap map;
};

TEST_F(CHartCmdSequencerTest, WalksDepthFirst) {
    struct Case {
        const char* name;
        Names expected;
    };
    // A is X, B, Y and B is Y, Z, so putting B's steps in the place of B gives X, Y, Z, Y.
    const Case cases[] = {
        {"A", {"X", "Y", "Z", "Y"}},
        {"B", {"Y", "Z"}},
        {"X", {"X"}},
        {"Empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartCmdSequencer walk(&map, c.name);
        EXPECT_EQ(Walk(walk), c.expected);
        EXPECT_EQ(walk.GetNextCannedCmd(), nullptr);  // stays over
    }
    // Without a map and a name a walk is over from the start: it answers null and does not throw.
    CHartCmdSequencer nothing;
    EXPECT_EQ(nothing.GetNextCannedCmd(), nullptr);
    EXPECT_EQ(nothing.GetNextStepName(), nullptr);
}

TEST_F(CHartCmdSequencerTest, EmptyStepIsSkippedAndCannedCommandWinsInAStep) {
    // One call has to step over the empty sequence in front of X, and the empty one behind X must
    // end in null, not in a failure.
    AddSequence("WithEmpty", {"Empty", "X", "Empty"});
    CHartCmdSequencer withEmpty(&map, "WithEmpty");
    EXPECT_EQ(Walk(withEmpty), Names{"X"});
    // "B" is both a canned command and a sequence: the sequence at the start, the command in a
    // step.
    auto b = std::make_unique<HartCannedCmdInfo_t>();
    b->m_name = "B";
    Canned().AddCannedCmd(std::move(b));
    CHartCmdSequencer a(&map, "A");
    EXPECT_EQ(Walk(a), (Names{"X", "B", "Y"}));
    CHartCmdSequencer top(&map, "B");
    EXPECT_EQ(Walk(top), (Names{"Y", "Z"}));
}

TEST_F(CHartCmdSequencerTest, StepNamesAreTakenAtThisLevel) {
    CHartCmdSequencer walk(&map, "A");
    // The two calls take X and then B as steps of A without entering B. The walk therefore goes on
    // behind B with A's last Y and leaves out B's own Y and Z.
    ASSERT_NE(walk.GetNextStepName(), nullptr);  // X taken
    EXPECT_STREQ(walk.GetNextStepName(), "B");
    EXPECT_EQ(Walk(walk), Names{"Y"});
    EXPECT_EQ(walk.GetNextStepName(), nullptr);
}

TEST_F(CHartCmdSequencerTest, CommandNumbersBecomeCannedCommands) {
    LibraryLog log;
    struct Case {
        const char* text;
        std::int32_t number;
        std::int32_t sub;  // -1: no sub-command part
    };
    // Blanks around a number, an empty part after the comma and a third part are ignored. Command
    // 3 has no sub-commands, yet "3,7,x" is accepted with sub-command 7.
    const Case cases[] = {{"3", 3, -1}, {"48,1", 48, 1}, {" 3 , ", 3, -1}, {"3,7,x", 3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHartCmdSequencer walk(&map, c.text);
        const HartCannedCmdInfo_t* cmd = walk.GetNextCannedCmd();
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->m_number, c.number);
        // The name keeps the text as given, blanks included, so the same text finds the command
        // again.
        EXPECT_EQ(cmd->m_name, c.text);
        EXPECT_TRUE(cmd->m_rqstParamNames.empty());
        EXPECT_TRUE(cmd->m_rspParamNames.empty());
        ASSERT_EQ(cmd->m_subCmd != nullptr, c.sub >= 0);
        if (c.sub >= 0) {
            EXPECT_EQ(cmd->m_subCmd->m_number, c.sub);
        }
        EXPECT_EQ(walk.GetNextCannedCmd(), nullptr);
        EXPECT_EQ(Canned().GetCannedCmdNamed(c.text), cmd);
        EXPECT_TRUE(
            log.HasLine("INFO: ", std::string("Adding definition for canned cmd ") + c.text));
    }
    Names sorted;
    Canned().GetSortedListOfCmds(sorted);
    EXPECT_NE(std::find(sorted.begin(), sorted.end(), "3"), sorted.end());
}

TEST_F(CHartCmdSequencerTest, UnknownNamesFail) {
    // Command 48 has sub-commands, so its number alone is not enough, and 2 is not one of them.
    // 99999999999 does not fit a 32-bit number.
    for (const char* name : {"3,x", "99", "x3", "", "48", "48,2", "-3", "99999999999", "3 4"}) {
        SCOPED_TRACE(name);
        LibraryLog log;
        const std::string message =
            std::string("Could not find canned command or sequence named ") + name;
        try {
            CHartCmdSequencer walk(&map, name);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10010);
            EXPECT_EQ(error.GetErrorMessage(), message);
        }
        EXPECT_TRUE(log.HasLine("ERROR: ", message));
    }
}

TEST_F(CHartCmdSequencerTest, UnknownStepFailsAndTheWalkGoesOn) {
    AddSequence("Bad", {"X", "Nope", "Y"});
    CHartCmdSequencer walk(&map, "Bad");
    EXPECT_EQ(walk.GetNextCannedCmd()->m_name, "X");
    // The call that throws has used the bad step up, so the next call goes on with Y.
    EXPECT_THROW(walk.GetNextCannedCmd(), CKvHartException);
    EXPECT_EQ(walk.GetNextCannedCmd()->m_name, "Y");
    EXPECT_EQ(walk.GetNextCannedCmd(), nullptr);
    EXPECT_THROW(map.ResolveSequences(), CKvHartException);
}

TEST_F(CHartCmdSequencerTest, SequenceContainingItselfIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Names>> sequences;
        const char* start;
        Names before;  // canned commands handed out before the refusal
        const char* looped;
    };
    // P enters Q, which hands out Y and then names P, still being walked: the refusal comes after
    // Y, and Z is not reached.
    const Case cases[] = {
        {"direct", {{"Self", {"X", "Self"}}}, "Self", {"X"}, "Self"},
        {"through another", {{"P", {"Q", "Z"}}, {"Q", {"Y", "P"}}}, "P", {"Y"}, "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, steps] : c.sequences) {
            AddSequence(name, steps);
        }
        LibraryLog log;
        CHartCmdSequencer walk(&map, c.start);
        Names got;
        try {
            while (const HartCannedCmdInfo_t* next = walk.GetNextCannedCmd()) {
                got.push_back(next->m_name);
                ASSERT_LT(got.size(), 10u);
            }
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10010);
            EXPECT_EQ(error.GetErrorMessage(),
                      std::string("Sequence ") + c.looped + " contains itself");
        }
        EXPECT_EQ(got, c.before);
        EXPECT_TRUE(
            log.HasLine("ERROR: ", std::string("Sequence ") + c.looped + " contains itself"));
    }
    EXPECT_THROW(map.ResolveSequences(), CKvHartException);
}

TEST_F(CHartCmdSequencerTest, ResolveSequencesTurnsNumberStepsIntoCannedCommands) {
    AddSequence("Numbers", {"3", "48,1"});
    map.ResolveSequences();
    EXPECT_NE(Canned().GetCannedCmdNamed("3"), nullptr);
    EXPECT_NE(Canned().GetCannedCmdNamed("48,1"), nullptr);
}

}  // namespace
