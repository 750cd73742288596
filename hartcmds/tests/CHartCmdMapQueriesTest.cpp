// The canned-command queries of CHartCmdMap.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandFixtures.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace {

using kv::hartcmds::test::AddVar;
using kv::hartcmds::test::Names;
using kv::hartcmds::test::Record;
using Variables = std::vector<CKvHartVariable*>;

// One parameter binding of a canned command: name is the parameter in the underlying command, and
// value is the variable that takes its place or, in a request, possibly a fixed value.
struct Pair {
    const char* name;
    const char* value;
};

// Fills one map with variables, commands and canned commands that the tests query by name. A
// canned command refers to a command by number and may rebind some of its parameters, so a query
// starts from the command's own name lists and then applies the bindings.
class CHartCmdMapQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"PV", "SV", "PVCopy", "Extra"}) {
            AddVar(m_map, name, H_FLOAT);
        }
        for (const char* name : {"Tag", "OtherTag", "Code", "A", "B"}) {
            AddVar(m_map, name, H_UCHAR);
        }
        // Block exists both as a struct variable and, below, as a struct definition. Because the
        // variable exists, commands keep the name Block and the variable receives the members A
        // and B.
        m_map.GetVariableMap()->AddVariable(std::make_unique<CKvHartStructVariable>("Block", 1),
                                            true);
        m_map.AddHartStructInfo(Record(0, "Block", {"A", "B"}, {}));
        m_map.AddHartCmdInfo(Record(1, "Read PV", {}, {"PV"}), false, false);
        m_map.AddHartCmdInfo(Record(3, "Read both", {}, {"PV", "SV"}), false, false);
        m_map.AddHartCmdInfo(Record(17, "Short", {"Tag"}, {"Tag"}), false, false);
        m_map.AddHartCmdInfo(Record(18, "Long", {"Tag", "Code"}, {"Tag", "Code"}), false, false);
        // The first flag marks a record that names a struct, so its names are left for
        // ResolveStructs to settle.
        m_map.AddHartCmdInfo(Record(20, "Block", {"Block"}, {"Block"}), true, false);
        // Must follow the struct definition and the commands that use it, since it works on what
        // has been added so far.
        m_map.ResolveStructs();

        // Empty pair lists mean that the command's own parameters are used unchanged. Undefined
        // and Unbound point at a command and a variable that do not exist; adding them succeeds,
        // and the error appears only when they are queried.
        Canned("Read1", 1, {}, {});
        Canned("Read3", 3, {}, {});
        Canned("Read3Copy", 3, {}, {{"PV", "PVCopy"}});
        Canned("Read3Extra", 3, {}, {{"NotInCommand", "Extra"}});
        Canned("Write18", 18, {{"Tag", "OtherTag"}, {"Code", "5"}}, {});
        Canned("Long", 18, {}, {});
        Canned("Short", 17, {}, {});
        Canned("BlockIO", 20, {}, {});
        Canned("Undefined", 99, {}, {});
        Canned("Unbound", 3, {}, {{"PV", "NoSuchVariable"}});
        auto sequence = std::make_unique<HartCannedCmdSequence_t>();
        sequence->m_name = "Three";
        sequence->m_steps = {"Read1", "Read3", "Read3Copy"};
        m_map.GetCannedCmdMap()->AddSequence(std::move(sequence), false);
    }

    void Canned(const char* name, std::int32_t number, std::vector<Pair> rqst,
                std::vector<Pair> rsp) {
        auto cmd = std::make_unique<HartCannedCmdInfo_t>();
        cmd->m_name = name;
        cmd->m_number = number;
        // Indexed in the order SetParams takes them: request names, request values, response
        // names, response values. The views refer to the callers' literals, and SetParams makes
        // its own copies.
        std::vector<std::string_view> lists[4];
        for (const Pair& pair : rqst) {
            lists[0].emplace_back(pair.name);
            lists[1].emplace_back(pair.value);
        }
        for (const Pair& pair : rsp) {
            lists[2].emplace_back(pair.name);
            lists[3].emplace_back(pair.value);
        }
        cmd->SetParams(lists[0], lists[1], lists[2], lists[3]);
        m_map.GetCannedCmdMap()->AddCannedCmd(std::move(cmd));
    }

    CKvHartVariable* Var(const char* name) {
        return m_map.GetVariableMap()->FindVariableByName(name, true);
    }
    // Dereferences the lookup at once, so the name must be one that SetUp added; an unknown name
    // would give null.
    HartCannedCmdInfo_t& Step(const char* name) {
        return *m_map.GetCannedCmdMap()->GetCannedCmdNamed(name);
    }

    CHartCmdMap m_map;
};

TEST_F(CHartCmdMapQueriesTest, ResponsePairRenamesTheFieldInItsPlace) {
    Variables variables;
    m_map.GetRspVariablesForCannedCmd("Read3Copy", variables);
    // Command 3 answers PV, SV. The pair PV to PVCopy changes the first field and keeps its
    // position, because the order of the variables is the order of the data in the response.
    EXPECT_EQ(variables, (Variables{Var("PVCopy"), Var("SV")}));
    Names names;
    m_map.GetRspVariableNamesForCC(Step("Read3Extra"), names);
    // A pair whose name the command does not have replaces nothing; its variable is appended after
    // the command's own fields.
    EXPECT_EQ(names, (Names{"PV", "SV", "Extra"}));
}

TEST_F(CHartCmdMapQueriesTest, RequestValuesReplaceOnlyVariablesUnlessAskedForValues) {
    Names names;
    m_map.GetRqstVariableNamesForCC(Step("Write18"), names);
    // Tag is bound to the variable OtherTag and is replaced. Code is bound to "5", which is a
    // value and not a variable, so this query keeps the name Code.
    EXPECT_EQ(names, (Names{"OtherTag", "Code"}));
    Names namesOrValues;
    m_map.GetRqstVariableNamesOrValuesForCC(Step("Write18"), namesOrValues);
    // The same bindings with values allowed: Code now gives way to its fixed value.
    EXPECT_EQ(namesOrValues, (Names{"OtherTag", "5"}));
    Variables variables;
    m_map.GetRqstVariablesForCannedCmd("Write18", variables);
    EXPECT_EQ(variables, (Variables{Var("OtherTag"), Var("Code")}));
}

TEST_F(CHartCmdMapQueriesTest, SequenceStepsInExchangeOrder) {
    EXPECT_EQ(m_map.GetNumCmdsInSeq("Three"), 3);
    // A single canned command counts as a sequence of one, so callers need not tell the two apart.
    EXPECT_EQ(m_map.GetNumCmdsInSeq("Read1"), 1);
    Variables variables;
    std::vector<HartCannedCmdInfo_t*> steps;
    m_map.GetRspVariablesAndCmdsForCannedCmd("Three", variables, steps);
    // Read1 gives PV, Read3 gives PV and SV, and Read3Copy gives PVCopy and SV. Variables repeated
    // across steps are kept, since each belongs to a different response.
    EXPECT_EQ(variables, (Variables{Var("PV"), Var("PV"), Var("SV"), Var("PVCopy"), Var("SV")}));
    // There is one step entry per variable and not one per command: 1 + 2 + 2 = 5. steps[i] is the
    // canned command whose response holds variables[i], so the two lists must grow together.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0]->m_name, "Read1");
    EXPECT_EQ(steps[2]->m_name, "Read3");
    EXPECT_EQ(steps[3]->m_name, "Read3Copy");
}

TEST_F(CHartCmdMapQueriesTest, LeafNamesExpandStructsAndLeaveOutExcluded) {
    Names names;
    m_map.GetRspVariableNamesForCC("BlockIO", names);
    EXPECT_EQ(names, (Names{"A", "B"}));
    // Exclusion works on leaf names after the struct has been expanded, so one member of Block can
    // be left out while the other stays.
    const Names exclude = {"A"};
    Names filtered;
    m_map.GetRspVariableNamesForCC("BlockIO", filtered, &exclude);
    EXPECT_EQ(filtered, (Names{"B"}));
    Names withSteps;
    std::vector<HartCannedCmdInfo_t*> steps;
    m_map.GetRspVariableNamesAndCmdsForCC("Three", withSteps, steps);
    EXPECT_EQ(withSteps, (Names{"PV", "PV", "SV", "PVCopy", "SV"}));
    // Here too the names and commands run in parallel, so the sizes must agree.
    EXPECT_EQ(steps.size(), withSteps.size());
}

TEST_F(CHartCmdMapQueriesTest, InitialisationTestGoesLeafByLeafAndSkipsFixedValues) {
    Names missing;
    EXPECT_FALSE(m_map.AreAllRqstVarsInitializedForSeq("Write18", &missing));
    // Code is sent as the fixed value "5", so its variable needs no value; only OtherTag is
    // reported.
    EXPECT_EQ(missing, (Names{"OtherTag"}));
    Var("OtherTag")->Update("1");
    EXPECT_TRUE(m_map.AreAllRqstVarsInitializedForSeq("Write18"));

    Var("A")->Update("1");
    missing.clear();
    // Block is tested member by member: A has a value by now, so the list names B and not the
    // struct.
    EXPECT_FALSE(m_map.AreAllRqstVarsInitializedForSeq("BlockIO", &missing));
    EXPECT_EQ(missing, (Names{"B"}));
    // The list of missing names is optional, and the answer must be the same without it.
    EXPECT_FALSE(m_map.AreAllRqstVarsInitializedForSeq("BlockIO"));
    Var("B")->Update("2");
    EXPECT_TRUE(m_map.AreAllRqstVarsInitializedForSeq("BlockIO"));
}

TEST_F(CHartCmdMapQueriesTest, EquivalenceNeedsTheSecondToLeadTheFirst) {
    EXPECT_TRUE(m_map.AreTheseCannedCommandsEquivalent("Long", "Long"));
    // The second command's parameters must be a leading part of the first's: Tag leads Tag, Code,
    // but not the other way round. The command numbers 18 and 17 differ, so equal numbers are not
    // required.
    EXPECT_TRUE(m_map.AreTheseCannedCommandsEquivalent("Long", "Short"));
    EXPECT_FALSE(m_map.AreTheseCannedCommandsEquivalent("Short", "Long"));
    // Both use command 3, yet the binding turns PV into PVCopy, and the comparison looks at the
    // names after binding.
    EXPECT_FALSE(m_map.AreTheseCannedCommandsEquivalent("Read3", "Read3Copy"));
}

TEST_F(CHartCmdMapQueriesTest, Failures) {
    struct Case {
        const char* name;
        int code;
        const char* message;
    };
    // One case for each lookup along the way: the canned name, then the command number it holds,
    // then the variable it is bound to.
    const std::vector<Case> cases = {
        {"Nothing", 10010, "Could not find canned command or sequence named Nothing"},
        {"Undefined", 10010, "Could not find command number 99"},
        {"Unbound", 10003, "Could not find variable NoSuchVariable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variables variables;
        try {
            m_map.GetRspVariablesForCannedCmd(c.name, variables);
            FAIL() << "no error";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), c.code);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
    }
}

}  // namespace
