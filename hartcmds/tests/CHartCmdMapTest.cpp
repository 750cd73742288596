/*
 * Checks the command map from filling it to the state needed for an exchange. Records are added by
 * number, struct names are resolved, packet lengths and padding are worked out, and commands,
 * names and variables are then looked up. A command may own a map of sub-commands, which is a
 * CHartCmdMap too; it is built with a pointer to the top-level map and shares that map's variables
 * and struct definitions. The order matters: lengths can be calculated only once struct names are
 * resolved, except by the method meant for unresolved ones. Failures arrive as exceptions that are
 * also logged.
 */
#include "kv/hartcmds/commands/CHartCmdMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandFixtures.h"
#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"

namespace {

using kv::hartcmds::test::AddParent;
using kv::hartcmds::test::AddVar;
using kv::hartcmds::test::LibraryLog;
using kv::hartcmds::test::Names;
using kv::hartcmds::test::Record;

// Runs action and checks the exception's code and message (and its ERROR line).
template <class Exception>
void ExpectError(const std::function<void()>& action, int code, const std::string& message) {
    // Created before the action runs so that it records the ERROR line logged on the way to the
    // exception.
    LibraryLog log;
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const Exception& error) {
        // An exception of another type is not caught here and fails the test by itself, so the
        // template argument is part of what is checked.
        EXPECT_EQ(error.GetErrorCode(), code);
        EXPECT_EQ(error.GetErrorMessage(), message);
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", message)) << log.Text();
}

// Reduces variables to their names for a readable comparison. The pointers are dereferenced, so
// the list must not hold null.
std::vector<std::string> Names_(const std::vector<CKvHartVariable*>& variables) {
    std::vector<std::string> names;
    for (const auto* v : variables) {
        names.emplace_back(v->Name());
    }
    return names;
}

TEST(CHartCmdMapTest, RedefinitionRules) {
    enum class Outcome { NewKept, OldKept, Error17To, Error17Not, Xml109 };
    struct Case {
        const char* what;
        bool oldSubs;
        bool newSubs;
        bool newFully;
        bool throwOnRedefine;
        Outcome outcome;
    };
    // Whether a command has sub-commands may not change on redefinition, in either direction. With
    // sub-commands on both sides, a fully defined record replaces the old one and a partial one is
    // ignored, even with throwOnRedefine set. For plain commands that flag decides between
    // replacing and throwing.
    const Case cases[] = {
        {"plain, replace", false, false, true, false, Outcome::NewKept},
        {"plain, throw", false, false, true, true, Outcome::Xml109},
        {"subs to none", true, false, true, false, Outcome::Error17Not},
        {"none to subs", false, true, true, false, Outcome::Error17To},
        {"subs, new fully defined", true, true, true, true, Outcome::NewKept},
        {"subs, new partial", true, true, false, true, Outcome::OldKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryLog log;
        CHartCmdMap map;
        auto first = Record(48, "First", {}, {});
        if (c.oldSubs) {
            first->m_subCmdMap = std::make_shared<CHartCmdMap>(&map);
            // Gives the sub-command map an entry that can be looked up after the redefinition, to
            // show that the map itself survived.
            first->m_subCmdMap->AddHartCmdInfo(Record(1, "Sub", {}, {"SubCmdNum"}), false, false);
        }
        // Copies the shared pointer while first still owns its record, as the next statement moves
        // the record into the map.
        auto shared = first->m_subCmdMap;
        map.AddHartCmdInfo(std::move(first), false, false);
        EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for cmd 48"));

        // An empty name makes the record not fully defined, which is what tells the partial case
        // from the full one.
        auto second = Record(48, c.newFully ? "Second" : "", {}, {});
        if (c.newSubs) {
            // The loader hands a redefinition the existing sub-command map.
            second->m_subCmdMap = shared ? shared : std::make_shared<CHartCmdMap>(&map);
        }
        // Moves second out on its first call, so it can run only once per case; each branch of the
        // switch below calls it exactly once.
        const auto add = [&] { map.AddHartCmdInfo(std::move(second), false, c.throwOnRedefine); };
        switch (c.outcome) {
            case Outcome::NewKept:
            case Outcome::OldKept:
                add();
                EXPECT_EQ(map.FindHartCmdInfoFor(48, true)->m_cmdName,
                          c.outcome == Outcome::NewKept ? "Second" : "First");
                break;
            case Outcome::Xml109:
                // This is the XML exception type with code 10109, whereas the sub-command
                // conflicts below raise CKvHartException with 10017.
                ExpectError<CKvXmlException>(add, 10109, "Command number 48 is being redefined");
                break;
            case Outcome::Error17Not:
                ExpectError<CKvHartException>(
                    add, 10017, "Command number 48 is being redefined to not have sub commands");
                break;
            case Outcome::Error17To:
                ExpectError<CKvHartException>(
                    add, 10017, "Command number 48 is being redefined to have sub commands.");
                break;
        }
        // A refused or ignored redefinition must leave the first record untouched, so the checks
        // have to come before anything is removed.
        if (c.outcome != Outcome::NewKept) {
            EXPECT_EQ(map.FindHartCmdInfoFor(48, true)->m_cmdName, "First");
        }
        if (c.oldSubs) {
            // Whichever record stayed still reaches the sub-commands.
            EXPECT_NE(map.FindHartCmdInfoFor(48, 1, true), nullptr);
        }
    }
}

TEST(CHartCmdMapTest, PaddedSubCommandsTakeTheLongestLength) {
    LibraryLog log;
    CHartCmdMap map;
    AddVar(map, "SubCmdNum", H_UCHAR);
    AddVar(map, "Four", H_UINT4);
    AddVar(map, "Seven", H_ARRAY + 7, 7);
    AddVar(map, "Ten", H_ARRAY + 10, 10);
    AddVar(map, "Six", H_ARRAY + 6, 6);
    // The filler variables must exist under exactly these names, because padding works by
    // appending the names to the records that are too short.
    AddVar(map, "RqstPadding", H_UCHAR);
    AddVar(map, "RspPadding", H_UCHAR);
    // The last argument asks for padding, so that all sub-commands of 130 have the same length on
    // the wire.
    CHartCmdMap* subs = AddParent(map, 130, {"SubCmdNum"}, {"SubCmdNum"}, true);
    subs->AddHartCmdInfo(Record(1, "One", {"Four"}, {"Ten"}), false, false);
    subs->AddHartCmdInfo(Record(2, "Two", {"Seven"}, {"Six"}), false, false);

    // The filler names added by the first pass must be neither appended again nor counted as data
    // by the second, otherwise the lengths would grow with each pass.
    map.CalculatePacketLengths();
    map.CalculatePacketLengths();  // a second pass changes nothing

    struct Case {
        std::int32_t sub;
        std::int32_t rqstMax, rspMax;
        std::uint8_t rqstPad, rspPad;
        Names rqst, rsp;
    };
    // The longest request is 7 (sub-command 2) and the longest response 10 (sub-command 1).
    // Sub-command 1 sends 4 bytes and so needs 7 - 4 = 3 of padding; sub-command 2 answers 6 and
    // needs 10 - 6 = 4. The stored lengths stay those of the data without padding, and a record
    // that needs none gets no filler name.
    const Case cases[] = {
        {1, 4, 10, 3, 0, {"Four", "RqstPadding"}, {"Ten"}},
        {2, 7, 6, 0, 4, {"Seven"}, {"Six", "RspPadding"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        const HartCmdInfo_t* record = map.FindHartCmdInfoFor(130, c.sub, true);
        EXPECT_TRUE(record->IsPaddingRequired());
        EXPECT_EQ(record->GetRqstMaxPacketLength(), c.rqstMax);
        EXPECT_EQ(record->GetRspMaxPacketLength(), c.rspMax);
        EXPECT_EQ(record->GetRqstPaddingSize(), c.rqstPad);
        EXPECT_EQ(record->GetRspPaddingSize(), c.rspPad);
        EXPECT_EQ(record->m_rqstParamNames, c.rqst);
        EXPECT_EQ(record->m_rspParamNames, c.rsp);
    }
    const HartCmdInfo_t* parent = map.FindHartCmdInfoFor(130, true);
    // The parent's length is its own one-byte SubCmdNum plus the longest sub-command, since any of
    // them may follow it.
    EXPECT_EQ(parent->GetRqstMaxPacketLength(), 1 + 7);
    EXPECT_EQ(parent->GetRspMaxPacketLength(), 1 + 10);
    EXPECT_TRUE(
        log.HasLine("INFO: ", "Padding required for cmd 130; maxSubRqstSize=7, maxSubRspSize=10"));

    // At exchange time the filler variables take this sub-command's sizes.
    subs->SetRqstPaddingVarFor(1);
    subs->SetRspPaddingVarFor(2);
    EXPECT_EQ(map.GetVariableMap()->FindVariableByName("RqstPadding", true)->MaxCount(), 3);
    EXPECT_EQ(map.GetVariableMap()->FindVariableByName("RspPadding", true)->MaxCount(), 4);
}

TEST(CHartCmdMapTest, CommandListIsNumberColonName) {
    CHartCmdMap map;
    map.AddHartCmdInfo(Record(48, "Read Additional Status", {}, {}), false, false);
    map.AddHartCmdInfo(Record(3, "Read Dynamic Variables", {}, {}), false, false);
    map.AddHartCmdInfo(Record(1000, "Big", {}, {}, HC_FACTORY_COMMAND), false, false);
    // Ordered by number, not by order of adding. Numbers are right-aligned to three places, and a
    // longer one such as 1000 is written out in full.
    const std::vector<std::string> all{"  3 : Read Dynamic Variables",
                                       " 48 : Read Additional Status", "1000 : Big"};
    EXPECT_EQ(map.GetListOfCmds(), all);
    // Commands that carry an excluded flag are left out of the list, so the factory command 1000
    // disappears.
    map.SetExcludeFlags(HC_FACTORY_COMMAND);
    EXPECT_EQ(map.GetListOfCmds(), std::vector<std::string>(all.begin(), all.begin() + 2));
    // An undefined command gives an empty string here, while most other lookups in these tests
    // throw.
    EXPECT_EQ(map.GetCmdStringForCmd(7, 0), "");
    // The two extractors split at the colon and accept it without blanks around it. Without a
    // colon there is no name, and the result is empty.
    EXPECT_EQ(CHartCmdMap::ExtractCmd("48:Read Additional Status"), 48);
    EXPECT_EQ(CHartCmdMap::ExtractName("48:Read Additional Status"), "Read Additional Status");
    EXPECT_EQ(CHartCmdMap::ExtractName("48"), "");
}

TEST(CHartCmdMapTest, FilteredKnownNamesInOrder) {
    std::vector<std::string> names{"first"};
    CHartCmdMap::GetFilteredKnownVarNames(names);
    // The known names are appended in a fixed order, and what the vector held before is kept.
    EXPECT_EQ(names, (Names{"first", "SubCmdNum", "CCSelector", "SubCmdNumEx"}));
}

TEST(CHartCmdMapTest, LookupFailures) {
    CHartCmdMap map;
    AddVar(map, "A", H_UCHAR);
    // Adding a record does not check its variables, so Missing goes unnoticed until the response
    // variables are asked for.
    map.AddHartCmdInfo(Record(3, "Three", {"A"}, {"Missing"}), false, false);
    // Command 130 has a sub-command map, though an empty one, while command 3 has none. The cases
    // below depend on that difference.
    AddParent(map, 130, {}, {});
    std::vector<CKvHartVariable*> out;
    std::vector<std::string> names;
    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
        const char* message;
    };
    // Code 10010 stands for a command that was not found and 10003 for a variable. The wording
    // depends on the method: the record, flag and factory queries say "command", those for
    // variables and names say "command number".
    const Case cases[] = {
        {"must exist", [&] { map.FindHartCmdInfoFor(9, true); }, 10010, "Could not find command 9"},
        {"sub -1", [&] { map.FindHartCmdInfoFor(130, -1, true); }, 10010,
         "Could not find command 130, -1"},
        {"sub missing", [&] { map.FindHartCmdInfoFor(130, 4, true); }, 10010,
         "Could not find command 130, 4"},
        {"variables", [&] { map.GetRqstVariablesFor(9, out); }, 10010,
         "Could not find command number 9"},
        {"no sub map", [&] { map.GetRqstVariablesFor(3, 1, out); }, 10010,
         "Could not find command number 3, 1"},
        {"names", [&] { map.GetRspVariableNamesFor(9, names); }, 10010,
         "Could not find command number 9"},
        {"flags", [&] { map.GetFlagsForCmd(9); }, 10010, "Could not find command 9"},
        {"factory", [&] { map.IsFactoryCmd(9, -1); }, 10010, "Could not find command 9"},
        {"no variable", [&] { map.GetRspVariablesFor(3, out); }, 10003,
         "Could not find variable Missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError<CKvHartException>(c.action, c.code, c.message);
    }
    // With mustExist false the same failed lookup gives null, which the caller has to check.
    EXPECT_EQ(map.FindHartCmdInfoFor(130, -1, false), nullptr);
    // A command without sub-commands ignores the sub-command number and returns its own record.
    // GetRqstVariablesFor is stricter and fails for command 3, 1.
    EXPECT_EQ(map.FindHartCmdInfoFor(3, 5, false)->m_cmdName, "Three");
}

TEST(CHartCmdMapTest, VariablesOfCommandAndSubCommandInOrder) {
    CHartCmdMap map;
    for (const char* name : {"SubCmdNum", "Len", "P", "A", "B", "R"}) {
        AddVar(map, name, H_UCHAR);
    }
    CHartCmdMap* subs = AddParent(map, 130, {"SubCmdNum", "Len"}, {"SubCmdNum", "P"});
    // Tells the sub-command map which command it belongs to. Queries made directly on that map,
    // such as GetAllRspVariablesFor below, can then include the parent's part.
    subs->SetParentCmdNum(130);
    subs->AddHartCmdInfo(Record(5, "Five", {"A", "B"}, {"R"}, HC_FACTORY_COMMAND), false, false);
    std::vector<CKvHartVariable*> out;
    map.GetRqstVariablesFor(130, 5, out);
    // The parent's variables come first and the sub-command's follow, which is the order of the
    // bytes in the packet.
    EXPECT_EQ(Names_(out), (Names{"SubCmdNum", "Len", "A", "B"}));
    out.clear();
    subs->GetAllRspVariablesFor(5, out);
    EXPECT_EQ(Names_(out), (Names{"SubCmdNum", "P", "R"}));
    out.clear();
    // For variables, -1 means the parent's own part and is no error, unlike in FindHartCmdInfoFor
    // with mustExist set.
    map.GetRspVariablesFor(130, -1, out);
    EXPECT_EQ(Names_(out), (Names{"SubCmdNum", "P"}));
    EXPECT_TRUE(map.IsFactoryCmd(130, 5));
    // The factory flag was set on sub-command 5 alone, and it does not count for the parent.
    EXPECT_FALSE(map.IsFactoryCmd(130, -1));
    EXPECT_TRUE(subs->IsSubCmdMap());
    EXPECT_FALSE(map.IsSubCmdMap());
    EXPECT_EQ(subs->GetCmdMap(), &map);
    EXPECT_EQ(subs->GetVariableMap(), map.GetVariableMap());
    // Struct definitions of a sub-command map live with the top-level map.
    subs->AddHartStructInfo(Record(0, "Pair", {"A", "B"}, {}));
    // Added through the sub-command map but found through the top-level one. The assertion stops
    // the test before a null result could be dereferenced in the line after it.
    ASSERT_NE(map.GetVariableListForStruct("Pair"), nullptr);
    EXPECT_EQ(*subs->GetVariableListForStruct("Pair"), (Names{"A", "B"}));

    Names all;
    map.GetAllNativeVariableNames(all, false);
    // Names from commands and sub-commands are merged, sorted and listed once each: SubCmdNum is
    // in both the request and the response of 130 but appears a single time.
    EXPECT_EQ(all, (Names{"A", "B", "Len", "P", "R", "SubCmdNum"}));
}

TEST(CHartCmdMapTest, NotFullyDefinedCommandsFail) {
    {
        CHartCmdMap map;
        map.AddHartCmdInfo(Record(3, "Three", {}, {}, HC_NOFLAG), false, false);
        EXPECT_NO_THROW(map.CheckAllCmdsFullyDefined());
        // Zero flags mean that the command's kind was not given, while the HC_NOFLAG of command 3
        // is an explicit statement and passes.
        map.AddHartCmdInfo(Record(4, "Four", {}, {}, 0), false, false);
        ExpectError<CKvHartException>(
            [&] { map.CheckAllCmdsFullyDefined(); }, 10018,
            "Cmd 4 is not fully defined- cmdName, cmdFlags, allowedModes");
    }
    CHartCmdMap map;
    CHartCmdMap* subs = AddParent(map, 130, {}, {});
    // Marks the parent after it was added, to see whether the check hands the flag down to
    // sub-commands that do not have it.
    map.FindHartCmdInfoFor(130, true)->m_cmdFlags |= HC_FACTORY_COMMAND;
    subs->SetParentCmdNum(130);
    subs->AddHartCmdInfo(Record(1, "One", {}, {}, HC_READ_COMMAND), false, false);
    // The last argument sets the allowed modes to 0. The message lists all three fields whichever
    // is missing: flags for command 4 above, modes here.
    subs->AddHartCmdInfo(Record(2, "Two", {}, {}, HC_READ_COMMAND, 0), false, false);
    ExpectError<CKvHartException>(
        [&] { map.CheckAllCmdsFullyDefined(); }, 10018,
        "Cmd 130, 2 is not fully defined- cmdName, cmdFlags, allowedModes");
    // The factory flag reached the sub-commands first.
    EXPECT_TRUE(map.FindHartCmdInfoFor(130, 1, true)->IsFactoryCmd());
}

TEST(CHartCmdMapTest, ParameterNameCheckRemembersTheLastCode) {
    LibraryLog log;
    CHartCmdMap map;
    map.AddHartCmdInfo(Record(6, "Write", {"A", "B"}, {"A", "C"}, HC_WRITE_COMMAND), false, false);
    map.AddHartCmdInfo(Record(7, "Factory", {"A"}, {}, HC_WRITE_COMMAND | HC_FACTORY_COMMAND),
                       false, false);
    // The parent's response holds SubCmdNum, so its sub-commands need not repeat it in their own.
    CHartCmdMap* subs = AddParent(map, 130, {}, {"SubCmdNum"});
    subs->SetParentCmdNum(130);
    subs->AddHartCmdInfo(Record(1, "Echo", {}, {}), false, false);
    subs->AddHartCmdInfo(Record(2, "NoEcho", {"X"}, {}), false, false);
    CHartCmdMap bare;
    // Neither this parent nor its sub-command names SubCmdNum in the response, so nothing in the
    // answer would say which sub-command it belongs to.
    CHartCmdMap* bareSubs = AddParent(bare, 131, {}, {});
    bareSubs->SetParentCmdNum(131);
    bareSubs->AddHartCmdInfo(Record(2, "NoEcho", {}, {"X"}), false, false);

    try {
        // Passing -1 marks the commands of this map as top-level, the same meaning it has in
        // CompareParamNames.
        map.ChkParamNamesMatch(-1);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10019);
        // The exception carries just the code; the details are in the ERROR line. A caller that
        // shows the exception's message alone would show nothing.
        EXPECT_EQ(error.GetErrorMessage(), "");
    }
    EXPECT_TRUE(
        log.HasLine("ERROR: ", "Cmd (6, -1) rqstParam names do not match rspParam names\nB != C"));
    try {
        bare.ChkParamNamesMatch(-1);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10019);
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "Cmd (131, 2) response does not contain the SubCmdNum."));
}

TEST(CHartCmdMapTest, StructsResolveIntoNamesOrMembers) {
    LibraryLog log;
    CHartCmdMap map;
    AddVar(map, "A", H_UCHAR);
    AddVar(map, "B", H_INT);
    AddVar(map, "C", H_UCHAR);
    auto structVar = std::make_unique<CKvHartStructVariable>("S", 1);
    structVar->SetMaxStructArraySize(2);
    // Keeps a plain pointer for the later checks, because ownership passes to the variable map in
    // the next statement. It stays valid while the map holds the variable.
    CKvHartStructVariable* s = structVar.get();
    map.GetVariableMap()->AddVariable(std::move(structVar), true);
    // S has both a variable and a definition, Inline for now just a definition. That decides the
    // outcome below: S stays in the list as one name, Inline is replaced by its members.
    map.AddHartStructInfo(Record(0, "S", {"A", "B"}, {}));
    map.AddHartStructInfo(Record(0, "Inline", {"B", "A"}, {}));
    // Redefining a struct replaces the earlier member list with a warning. The order A, B found in
    // command 9 afterwards shows that the later definition was used.
    map.AddHartStructInfo(Record(0, "Inline", {"A", "B"}, {}));
    EXPECT_TRUE(log.HasLine("WARN: ",
                            "Found definition of struct Inline already exists; deleting it before "
                            "adding the new definition"));
    map.AddHartCmdInfo(Record(9, "Nine", {"Inline"}, {"C", "S"}), true, false);
    EXPECT_TRUE(log.HasLine("INFO: ",
                            "Definition for cmd 9 contains a struct that will get resolved later"));
    // Runs after the definitions and commands are added and before the lengths are calculated,
    // since a name that is still just a struct has no variable to measure.
    map.ResolveStructs();
    const HartCmdInfo_t* record = map.FindHartCmdInfoFor(9, true);
    EXPECT_EQ(record->m_rqstParamNames, (Names{"A", "B"}));
    EXPECT_EQ(record->m_rspParamNames, (Names{"C", "S"}));
    EXPECT_EQ(s->GetNumOfMembers(), 2);
    map.CalculatePacketLengths();
    // C takes 1 byte, and S is an array of 2 elements of 3 bytes each, 1 for A and 2 for B, which
    // makes 7.
    EXPECT_EQ(record->GetRspMaxPacketLength(), 1 + 2 * 3);

    Names structs;
    map.GetStructList(structs, true);
    EXPECT_EQ(structs, (Names{"Inline", "S"}));
    Names leaves;
    map.GetAllNativeVariableNames(leaves, true);
    // S is expanded into its members here, and A and B, which are used by both lists of the
    // command, appear once.
    EXPECT_EQ(leaves, (Names{"A", "B", "C"}));

    // A struct variable named in the variable-array list gets its members there.
    auto arrayVar = std::make_unique<CKvHartStructVariable>("Inline", 1);
    CKvHartStructVariable* inlineVar = arrayVar.get();
    map.GetVariableMap()->AddVariable(std::move(arrayVar), true);
    // The Inline variable was created after ResolveStructs had run, so it has no members yet.
    // Putting its name in this list lets ResolveVarArrays fill them in from the struct definition.
    map.AddVarArray("Inline");
    map.ResolveVarArrays();
    EXPECT_EQ(inlineVar->GetNumOfMembers(), 2);

    // Accepted when added because the record is marked as containing a struct. The name is looked
    // up when the structs are resolved, and it is neither a variable nor a struct.
    map.AddHartCmdInfo(Record(10, "Ten", {"Nothing"}, {}), true, false);
    ExpectError<CKvHartException>(
        [&] { map.ResolveStructs(); }, 10002,
        "Could not find the definition for the variable or struct named Nothing");
}

TEST(CHartCmdMapTest, UnresolvedStructsCountAsTheirMembers) {
    CHartCmdMap map;
    AddVar(map, "A", H_UCHAR);
    AddVar(map, "F", H_FLOAT);
    map.AddHartStructInfo(Record(0, "Pair", {"A", "F"}, {}));
    map.AddHartCmdInfo(Record(9, "Nine", {"Pair"}, {"F"}), true, false);
    map.CalculatePacketLengthsWithUnresolvedStructs();
    // Pair counts as its members: 1 byte for A and 4 for the float F.
    EXPECT_EQ(map.FindHartCmdInfoFor(9, true)->GetRqstMaxPacketLength(), 5);
    // The calculation above measured Pair without replacing it in the record, so the ordinary
    // calculation still meets an unresolved name and throws.
    EXPECT_THROW(map.CalculatePacketLengths(), CKvHartException);
}

TEST(CHartCmdMapTest, EnumVariablesAmongTheNativeNames) {
    CHartCmdMap map;
    auto units = std::make_unique<CKvHartVariableEnum>("Units", H_UCHAR, 1);
    units->AddEnumValue("bar", "7");
    map.GetVariableMap()->AddVariable(std::move(units), true);
    AddVar(map, "PV", H_FLOAT);
    AddVar(map, "Unused", H_FLOAT);
    // Makes Units and PV part of a command; Unused stays outside, as the query below goes by the
    // names that commands use.
    map.AddHartCmdInfo(Record(1, "Read PV", {}, {"Units", "PV"}), false, false);
    std::vector<CKvHartVariable*> enums;
    map.GetAllNativeEnumVariables(enums);
    // PV is used by the command as well but is no enum, so Units alone is returned.
    EXPECT_EQ(Names_(enums), Names{"Units"});
    std::vector<CKvHartVariable*> rqst;
    std::vector<CKvHartVariable*> rsp;
    map.GetVariablesFor(1, rqst, rsp);
    EXPECT_TRUE(rqst.empty());
    EXPECT_EQ(Names_(rsp), (Names{"Units", "PV"}));
    // An undefined command neither throws nor clears the lists, so rsp still holds the two
    // variables of the call before. Callers that reuse the vectors have to clear them.
    map.GetVariablesFor(2, rqst, rsp);  // undefined: nothing
    EXPECT_EQ(rsp.size(), 2u);
}

TEST(CHartCmdMapTest, ClearMapEmptiesEverything) {
    CHartCmdMap map;
    AddVar(map, "A", H_UCHAR);
    map.AddHartCmdInfo(Record(3, "Three", {"A"}, {}), false, false);
    map.AddHartStructInfo(Record(0, "S", {"A"}, {}));
    // Without this guard the check for an empty list at the end would also pass if nothing had
    // ever been added.
    ASSERT_FALSE(map.GetListOfCmds().empty());
    map.ClearMap();
    EXPECT_EQ(map.FindHartCmdInfoFor(3, false), nullptr);
    EXPECT_EQ(map.GetVariableListForStruct("S"), nullptr);
    EXPECT_TRUE(map.GetListOfCmds().empty());
    // Clearing reaches the variables too, so pointers obtained from the map earlier must not be
    // used afterwards. The variable map itself remains and can be queried.
    EXPECT_EQ(map.GetVariableMap()->FindVariableByName("A", false), nullptr);
}

}  // namespace
