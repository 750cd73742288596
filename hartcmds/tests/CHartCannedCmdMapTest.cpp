#include "kv/hartcmds/commands/CHartCannedCmdMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"

namespace {

using kv::hartcmds::test::LibraryLog;
using Names = std::vector<std::string>;

std::unique_ptr<HartCannedCmdInfo_t> Canned(const char* name, std::int32_t number) {
    auto cmd = std::make_unique<HartCannedCmdInfo_t>();
    cmd->m_name = name;
    cmd->m_number = number;
    return cmd;
}

std::unique_ptr<HartCannedCmdSequence_t> Sequence(const char* name, Names steps) {
    auto sequence = std::make_unique<HartCannedCmdSequence_t>();
    sequence->m_name = name;
    sequence->m_steps = std::move(steps);
    return sequence;
}

TEST(CHartCannedCmdMapTest, ReplacingKeepsOneNameEntry) {
    LibraryLog log;
    CHartCannedCmdMap map;
    map.AddCannedCmd(Canned("ReadPV", 1));
    EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for canned cmd ReadPV"));
    map.AddCannedCmd(Canned("ReadPV", 3));
    EXPECT_TRUE(log.HasLine("WARN: ",
                            "Found definition of canned cmd ReadPV already exists; deleting it "
                            "before adding the new definition"));
    EXPECT_EQ(map.GetCannedCmdNamed("ReadPV")->m_number, 3);
    EXPECT_EQ(map.GetCannedCmdNamed("readpv"), nullptr);
    // A sequence of the same name lives in its own name space.
    map.AddSequence(Sequence("ReadPV", {"X"}), false);
    EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for cmd sequence ReadPV"));
    EXPECT_EQ(map.GetListOfCmds(), (Names{"ReadPV", "ReadPV"}));
    EXPECT_EQ(map.GetCannedCmdNamed("ReadPV")->m_number, 3);
}

TEST(CHartCannedCmdMapTest, SequencesUpdateOrReplace) {
    struct Case {
        const char* what;
        bool update;
        Names expected;
    };
    const Case cases[] = {
        {"update appends the missing steps", true, {"A", "B", "C"}},
        {"replace", false, {"B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryLog log;
        CHartCannedCmdMap map;
        map.AddSequence(Sequence("S", {"A", "B"}), false);
        map.AddSequence(Sequence("S", {"B", "C"}), c.update);
        EXPECT_EQ(map.GetSequenceNamed("S")->m_steps, c.expected);
        EXPECT_EQ(map.GetListOfCmds(), Names{"S"});
        EXPECT_EQ(log.HasLine("WARN: ",
                              "Found definition of canned cmd S already exists; deleting it "
                              "before adding the new definition"),
                  !c.update);
    }
}

TEST(CHartCannedCmdMapTest, ListsInByteOrder) {
    CHartCannedCmdMap map;
    map.AddCannedCmd(Canned("b", 1));
    map.AddCannedCmd(Canned("A", 2));
    map.AddSequence(Sequence("a", {}), false);
    map.AddSequence(Sequence("Z", {}), false);
    EXPECT_EQ(map.GetListOfCmds(), (Names{"b", "A", "a", "Z"}));
    Names sorted;
    map.GetSortedListOfCmds(sorted);
    EXPECT_EQ(sorted, (Names{"A", "Z", "a", "b"}));
    Names sequences;
    map.GetListOfSequences(sequences);
    EXPECT_EQ(sequences, (Names{"Z", "a"}));
    map.ClearCannedCmdMap();
    EXPECT_TRUE(map.GetListOfCmds().empty());
    EXPECT_EQ(map.GetSequenceNamed("a"), nullptr);
    EXPECT_EQ(map.GetCannedCmdNamed("A"), nullptr);
}

TEST(CHartCannedCmdMapTest, SortedNamesAaB) {
    CHartCannedCmdMap map;
    for (const char* name : {"b", "A", "a"}) {
        map.AddCannedCmd(Canned(name, 0));
    }
    Names sorted;
    map.GetSortedListOfCmds(sorted);
    EXPECT_EQ(sorted, (Names{"A", "a", "b"}));
}

TEST(CHartCannedCmdMapTest, ParametersOfCommandThenSubCommand) {
    HartCannedCmdInfo_t cmd;
    cmd.m_rqstParamNames = {"P1", "P2"};
    cmd.m_rqstValues = {"1", ""};
    cmd.m_rspParamNames = {"R1"};
    cmd.m_rspValues = {"r"};
    cmd.m_subCmd = std::make_shared<HartCannedCmdInfo_t>();
    cmd.m_subCmd->m_rqstParamNames = {"S1"};
    cmd.m_subCmd->m_rqstValues = {"Other"};
    Names names;
    Names values;
    CHartCannedCmdMap::GetCannedCmdRqstParamNamesAndValues(cmd, names, values);
    EXPECT_EQ(names, (Names{"P1", "P2", "S1"}));
    EXPECT_EQ(values, (Names{"1", "", "Other"}));
    names.clear();
    values.clear();
    CHartCannedCmdMap::GetCannedCmdRspParamNamesAndValues(cmd, names, values);
    EXPECT_EQ(names, Names{"R1"});
    EXPECT_EQ(values, Names{"r"});
}

}  // namespace
