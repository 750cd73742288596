/*
 * Checks how the map stores canned commands and named sequences in two separate name spaces, and
 * how a command stores its parameter texts. Canned and Sequence build heap records, and the map
 * takes them over by unique_ptr; later checks go through the pointers its lookups return. Tests
 * that look at log lines create the LibraryLog before the map calls it has to record. The tests at
 * the end cover what is easiest to break when storage changes: texts that must outlive their
 * sources, and lookup keys that must survive a replacement.
 */
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LibraryLog.h"

namespace {

using kv::hartcmds::test::LibraryLog;
using Names = std::vector<std::string>;

// Sets just the name and number, which is enough for tests of lookup and order. The number needs
// no matching command definition, because this map does not check it.
std::unique_ptr<HartCannedCmdInfo_t> Canned(const char* name, std::int32_t number) {
    auto cmd = std::make_unique<HartCannedCmdInfo_t>();
    cmd->m_name = name;
    cmd->m_number = number;
    return cmd;
}

// The step names are plain texts that the map does not resolve when a sequence is added, so tests
// may use steps such as "X" for which no canned command exists.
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
    // Adding under a name already in use is not an error: the old command is dropped with a
    // warning and the new one takes over, so the number read back is 3.
    map.AddCannedCmd(Canned("ReadPV", 3));
    EXPECT_TRUE(log.HasLine("WARN: ",
                            "Found definition of canned cmd ReadPV already exists; deleting it "
                            "before adding the new definition"));
    EXPECT_EQ(map.GetCannedCmdNamed("ReadPV")->m_number, 3);
    // Lookup is case-sensitive, and an unknown name gives null rather than an exception.
    EXPECT_EQ(map.GetCannedCmdNamed("readpv"), nullptr);
    // A sequence of the same name lives in its own name space.
    map.AddSequence(Sequence("ReadPV", {"X"}), false);
    EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for cmd sequence ReadPV"));
    // The two entries are one command and one sequence. Had the replaced command left its old name
    // behind, there would be three.
    EXPECT_EQ(map.GetListOfCmds(), (Names{"ReadPV", "ReadPV"}));
    EXPECT_EQ(map.GetCannedCmdNamed("ReadPV")->m_number, 3);
}

TEST(CHartCannedCmdMapTest, SequencesUpdateOrReplace) {
    struct Case {
        const char* what;
        bool update;
        Names expected;
    };
    // With A, B stored and B, C added, an update finds B already there and appends just C, giving
    // A, B, C. A replacement drops the old steps and leaves B, C.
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
        // The first add finds nothing to replace, so the warning can come only from the second
        // one, and an update must not log it. The text says "canned cmd" for a sequence too.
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
    // The unsorted list gives commands in the order they were added, then sequences in the order
    // they were added.
    EXPECT_EQ(map.GetListOfCmds(), (Names{"b", "A", "a", "Z"}));
    Names sorted;
    map.GetSortedListOfCmds(sorted);
    // Byte order puts upper case before lower case: 'A' is 0x41, 'Z' 0x5A, 'a' 0x61 and 'b' 0x62.
    // Commands and sequences are merged into one order here.
    EXPECT_EQ(sorted, (Names{"A", "Z", "a", "b"}));
    Names sequences;
    map.GetListOfSequences(sequences);
    // Unlike the sequences' part of GetListOfCmds, this list is sorted: "a" was added before "Z"
    // but comes after it.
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
    // The argument order is request names, request values, response names, response values. A name
    // and its value share the same index, so an empty value such as the one for P2 must keep its
    // place.
    cmd.SetParams({"P1", "P2"}, {"1", ""}, {"R1"}, {"r"});
    cmd.m_subCmd = std::make_shared<HartCannedCmdInfo_t>();
    cmd.m_subCmd->SetParams({"S1"}, {"Other"}, {}, {});
    Names names;
    Names values;
    CHartCannedCmdMap::GetCannedCmdRqstParamNamesAndValues(cmd, names, values);
    EXPECT_EQ(names, (Names{"P1", "P2", "S1"}));
    EXPECT_EQ(values, (Names{"1", "", "Other"}));
    names.clear();
    values.clear();
    CHartCannedCmdMap::GetCannedCmdRspParamNamesAndValues(cmd, names, values);
    // The sub-command has empty response lists and so adds nothing after R1.
    EXPECT_EQ(names, Names{"R1"});
    EXPECT_EQ(values, Names{"r"});
}

}  // namespace

namespace {

// Copies the views into strings so that a failed comparison prints the texts and the result no
// longer depends on the command's storage.
Names TextsOf(HartCannedCmdInfo_t::Texts texts) {
    return Names(texts.begin(), texts.end());
}

// The lists keep copies of their texts, each followed by a '\0', whatever the texts they were
// set from became afterwards; a command moved keeps them, and lists set from the command's own
// lists replace them.
TEST(CHartCannedCmdMapTest, ParameterListsKeepTheirOwnTexts) {
    HartCannedCmdInfo_t cmd;
    {
        std::string rqstName = "a_request_parameter_name";
        std::string value = "a value longer than a short string";
        cmd.SetParams({rqstName, "Code"}, {value}, {"Tag", ""}, {"TagCopy", "x"});
        // Overwriting with the same length reuses the string's buffer, so a list that had kept a
        // view instead of a copy would now read '#' characters. The end of the block then destroys
        // both strings as well.
        rqstName.assign(rqstName.size(), '#');
        value.assign(value.size(), '#');
    }
    const auto expect = [](const HartCannedCmdInfo_t& c) {
        EXPECT_EQ(TextsOf(c.m_rqstParamNames), (Names{"a_request_parameter_name", "Code"}));
        EXPECT_EQ(TextsOf(c.m_rqstValues), (Names{"a value longer than a short string"}));
        EXPECT_EQ(TextsOf(c.m_rspParamNames), (Names{"Tag", ""}));
        EXPECT_EQ(TextsOf(c.m_rspValues), (Names{"TagCopy", "x"}));
        for (const auto texts :
             {c.m_rqstParamNames, c.m_rqstValues, c.m_rspParamNames, c.m_rspValues}) {
            for (const std::string_view text : texts) {
                // Reading one past the end of a view is valid here only because the lists store a
                // terminator after each text, the empty one included. Code that passes data() on
                // as a C string relies on this.
                EXPECT_EQ(text.data()[text.size()], '\0') << text;
            }
        }
    };
    expect(cmd);

    // The views must still point at live text after the move, so the storage behind them has to
    // move along with the command.
    HartCannedCmdInfo_t moved(std::move(cmd));
    expect(moved);

    // The new lists are made from the old ones, which go only once they are copied.
    const std::vector<std::string_view> names(moved.m_rspValues.begin(), moved.m_rspValues.end());
    const std::vector<std::string_view> values(moved.m_rqstParamNames.begin(),
                                               moved.m_rqstParamNames.end());
    // Both arguments view the command's own storage, so freeing the old lists before copying would
    // read released memory. The views in names and values dangle after this call and are not used
    // again.
    moved.SetParams(names, values, {}, {});
    EXPECT_EQ(TextsOf(moved.m_rqstParamNames), (Names{"TagCopy", "x"}));
    EXPECT_EQ(TextsOf(moved.m_rqstValues), (Names{"a_request_parameter_name", "Code"}));
    EXPECT_TRUE(moved.m_rspParamNames.empty());
    EXPECT_TRUE(moved.m_rspValues.empty());
}

// The map keys a command by its own name: a replaced command takes its key with it, and the
// entry is found by the new command's name among its neighbours.
TEST(CHartCannedCmdMapTest, ReplacedCommandsAreFoundByTheirReplacementsNames) {
    CHartCannedCmdMap map;
    // Three of the names are prefixes of one another, so a lookup that compared just part of a
    // name, or kept a key from a deleted command, would hit a neighbour.
    const Names names = {"Read_Device_Variables_Long", "Read_Device_Variables_Longer",
                         "Read_Device_Variables_Lon", "Write_Something_With_A_Long_Name"};
    for (const std::string& name : names) {
        map.AddCannedCmd(Canned(name.c_str(), 1));
    }
    for (int round = 2; round < 5; ++round) {
        for (const std::string& name : names) {
            // The returned pointer is the stored command itself, so the lookup must give the same
            // address and not merely an equal record.
            const HartCannedCmdInfo_t* added = map.AddCannedCmd(Canned(name.c_str(), round));
            EXPECT_EQ(map.GetCannedCmdNamed(name), added);
        }
    }
    for (const std::string& name : names) {
        const HartCannedCmdInfo_t* found = map.GetCannedCmdNamed(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->m_name, name);
        EXPECT_EQ(found->m_number, 4);
    }
    EXPECT_EQ(map.GetCannedCmdNamed("Read_Device_Variables"), nullptr);
    // Twelve replacements later the order is still that of the first additions: a replacement
    // keeps its predecessor's place in the list.
    EXPECT_EQ(map.GetListOfCmds(), names);
}

}  // namespace
