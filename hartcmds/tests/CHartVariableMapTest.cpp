/*
 * Drives the variable map through its whole life: variables are added, looked up by exact name,
 * set from texts or from one another, listed and cleared. Definitions wait in four separate lists,
 * cloned and update with a later variant of both, until the matching resolve call turns them into
 * new variables or changes to existing ones. The fakes below stand in for variables and
 * definitions and report destruction or calls through pointers into the test, so those targets
 * must exist for as long as the map may still touch them. Log lines and error codes are checked
 * along with the resulting state.
 */
#include "kv/hartcmds/variables/CHartVariableMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/ClonedVariableDef.h"
#include "kv/hartcmds/variables/UpdateVariableDef.h"

namespace hart_variable_map_test {

using kv::hartcmds::ClonedVariableDef;
using kv::hartcmds::UpdateVariableDef;
using kv::hartcmds::test::LibraryLog;

// A byte variable that reports its end into a flag of the test.
class WatchedVariable : public CKvHartVariable {
public:
    // A null flag means that nobody watches the end, which lets the listing tests use the class
    // just for its enum answer.
    WatchedVariable(const char* name, bool* destroyed, bool isEnum = false)
        : CKvHartVariable(name, H_UCHAR, 1), m_destroyed(destroyed), m_isEnum(isEnum) {}
    ~WatchedVariable() override {
        if (m_destroyed != nullptr) {
            *m_destroyed = true;
        }
    }
    bool IsEnum() const override { return m_isEnum; }

private:
    bool* m_destroyed;
    bool m_isEnum;
};

// A cloned definition as the reader makes one: a copy of the source under a new name.
class FakeClonedDef : public ClonedVariableDef {
public:
    // The flag shows when the map lets go of the definition, which may be in a pass, in a clear or
    // at the map's own end.
    FakeClonedDef(std::string source, std::string name, bool* destroyed = nullptr)
        : m_source(std::move(source)), m_name(std::move(name)), m_destroyed(destroyed) {}
    ~FakeClonedDef() override {
        if (m_destroyed != nullptr) {
            *m_destroyed = true;
        }
    }
    std::string SourceName() const override { return m_source; }
    // The copy is independent of the source and takes along its current value, so a source holding
    // 42 gives a clone holding 42. Both names are replaced, since the map registers the clone
    // under the new one.
    std::unique_ptr<CKvHartVariable> CreateVariable(CKvHartVariable& source) override {
        auto copy = source.CloneHartVariable();
        copy->SetName(m_name.c_str());
        copy->SetDisplayName(m_name.c_str());
        return copy;
    }

private:
    std::string m_source;
    std::string m_name;
    bool* m_destroyed;
};

// An update definition that writes a text into its target and records the strict flag; a
// text the target refuses raises the target's own error.
class FakeUpdateDef : public UpdateVariableDef {
public:
    // The vector is borrowed, not owned. It must outlive each pass that applies this definition.
    FakeUpdateDef(std::string target, std::string text, std::vector<bool>* strictFlags)
        : m_target(std::move(target)), m_text(std::move(text)), m_strictFlags(strictFlags) {}
    std::string TargetName() const override { return m_target; }
    void ApplyTo(CKvHartVariable& target, bool strict) override {
        // The flag is recorded before the update, so a refused text still leaves an entry. The
        // update tests count on this to tell a definition that was applied and refused from one
        // whose target was not found.
        m_strictFlags->push_back(strict);
        target.Update(m_text.c_str());
    }

private:
    std::string m_target;
    std::string m_text;
    std::vector<bool>* m_strictFlags;
};

std::unique_ptr<CKvHartVariable> Byte(const char* name) {
    return std::make_unique<CKvHartVariable>(name, H_UCHAR, 1);
}

// The map appends to the vector it is given, so the list starts empty here to hold the map's names
// alone.
std::vector<std::string> Names(CHartVariableMap& map) {
    std::vector<std::string> names;
    map.GetSortListAllVarNames(names);
    return names;
}

TEST(CHartVariableMapTest, FindingAMissingNameLogsAndReturnsNullOrRaises) {
    LibraryLog log;
    CHartVariableMap map;
    // The second argument chooses how a miss ends: false gives null and an INFO line, true gives
    // an ERROR line and code 10003. The two log texts differ as well.
    EXPECT_EQ(map.FindVariableByName("x", false), nullptr);
    EXPECT_TRUE(log.HasLine(
        "INFO: ",
        "Could not find variable \"x\".  Note, could be normal if it is actually a struct"));
    try {
        map.FindVariableByName("x", true);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10003);
        EXPECT_EQ(error.GetErrorMessage(), "Could not find variable \"x\"");
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "Could not find variable \"x\""));
    // A null name with the flag off is an ordinary miss and returns null.
    EXPECT_EQ(map.FindVariableByName(nullptr, false), nullptr);
}

TEST(CHartVariableMapTest, AddingRegistersTheVariableUnderItsExactName) {
    LibraryLog log;
    CHartVariableMap map;
    auto owned = Byte("PV");
    // Ownership moves into the map on the next line, so the address is taken first. Finding the
    // same address later proves that the map keeps the object itself and not a copy.
    auto* pv = owned.get();
    map.AddVariable(std::move(owned), true);
    EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for variable \"PV\""));
    EXPECT_EQ(map.FindVariableByName("PV", true), pv);
    EXPECT_EQ(pv->GetHartVariableMap(), &map);
    EXPECT_EQ(map.FindVariableByName("pv", false), nullptr);  // names keep their case
    // A null variable is ignored without an error even though duplicates are refused here; the
    // listing below still holds one name.
    map.AddVariable(nullptr, true);
    EXPECT_EQ(Names(map), std::vector<std::string>{"PV"});
}

TEST(CHartVariableMapTest, ADuplicateNameReplacesOrIsRefused) {
    LibraryLog log;
    CHartVariableMap map;
    // These flags are declared after the map and therefore end before it. ClearMap at the bottom
    // has to destroy the variables while the flags still exist, or their destructors would write
    // to flags that are gone.
    bool firstGone = false;
    bool secondGone = false;
    map.AddVariable(std::make_unique<WatchedVariable>("A", &firstGone), true);
    auto second = std::make_unique<WatchedVariable>("A", &secondGone);
    auto* secondPtr = second.get();
    // False as second argument allows a duplicate to take the place of the earlier variable, while
    // true refuses it with an exception.
    map.AddVariable(std::move(second), false);
    EXPECT_TRUE(log.HasLine("WARN: ",
                            "Found definition of variable \"A\" already exists; deleting it "
                            "before adding the new definition"));
    EXPECT_EQ(map.FindVariableByName("A", true), secondPtr);
    // The replaced one is gone from the map but kept alive for whoever still refers to it.
    EXPECT_FALSE(firstGone);

    bool thirdGone = false;
    try {
        map.AddVariable(std::make_unique<WatchedVariable>("A", &thirdGone), true);
        ADD_FAILURE() << "no exception";
    } catch (const CKvXmlException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10108);
        EXPECT_EQ(error.GetErrorMessage(), "Duplicate variable name \"A\"");
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "Duplicate variable name \"A\""));
    // The refused variable was already handed over, so it is destroyed on the way out, and the
    // entry for A stays as it was.
    EXPECT_TRUE(thirdGone);
    EXPECT_EQ(map.FindVariableByName("A", true), secondPtr);

    // Clearing ends the current variable and also the replaced one that was kept alive. Pointers
    // to replaced variables are therefore good until this call and no longer.
    map.ClearMap();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
    EXPECT_TRUE(Names(map).empty());
}

// Looks each name up after its first variable has been replaced, both for texts long enough to
// live on the heap and for one short enough to sit inside a string object. An entry still tied to
// the old variable's text could be lost or sorted wrongly here.
TEST(CHartVariableMapTest, AReplacedEntryIsFoundByItsNewVariablesName) {
    LibraryLog log;
    // Long names, kept outside the variable object, and a short one.
    const std::vector<std::string> names = {"A rather long variable name to replace", "S",
                                            "Another long variable name beside it"};
    CHartVariableMap map;
    for (const std::string& name : names) {
        map.AddVariable(std::make_unique<CKvHartVariable>(name.c_str(), H_UCHAR, 1), true);
    }
    for (const std::string& name : names) {
        auto replacement = std::make_unique<CKvHartVariable>(name.c_str(), H_UCHAR, 1);
        CKvHartVariable* added = replacement.get();
        map.AddVariable(std::move(replacement), false);
        // Found with a text of its own, not the variable's.
        const std::string key = name;
        EXPECT_EQ(map.FindVariableByName(key.c_str(), true), added) << name;
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Names(map), sorted);
    // By now the map has held two variables under each name. Clearing must leave neither a listing
    // entry nor a name that can still be found.
    map.ClearMap();
    EXPECT_TRUE(Names(map).empty());
    EXPECT_EQ(map.FindVariableByName(names[0].c_str(), false), nullptr);
}

// A value text that names a variable in the map is a surrogate: the target takes that variable's
// value instead of the text. A starts at 1 and B at 2 in each case.
TEST(CHartVariableMapTest, SetVariableValuesTakesTextsAndSurrogates) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> values;
        // Selects the call that ignores a text naming no variable, so the literal 5 leaves A at 1
        // while the text B gives it 2.
        bool surrogatesOnly;
        const char* a;  // the texts of A and B afterwards
        const char* b;
    };
    // In the first row A becomes 5 before B is handled, so the surrogate A hands B the new 5 and
    // not the old 1. Pairs are thus worked through in order. Values beyond the last name are
    // dropped, which is why B keeps 2 in the third row.
    const Case cases[] = {
        {"text then surrogate", {"A", "B"}, {"5", "A"}, false, "5", "5"},
        {"empty text leaves the variable", {"A", "B"}, {"", "9"}, false, "1", "9"},
        {"more values than names", {"A"}, {"7", "8"}, false, "7", "2"},
        {"surrogates only skip literals", {"A"}, {"5"}, true, "1", "2"},
        {"surrogates only copy", {"A"}, {"B"}, true, "2", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartVariableMap map;
        map.AddVariable(Byte("A"), true);
        map.AddVariable(Byte("B"), true);
        map.FindVariableByName("A", true)->Update("1");
        map.FindVariableByName("B", true)->Update("2");
        if (c.surrogatesOnly) {
            map.SetVariableValuesFromSurrogatesOnly(c.names, c.values);
        } else {
            map.SetVariableValues(c.names, c.values);
        }
        EXPECT_EQ(map.FindVariableByName("A", true)->AsString(nullptr), c.a);
        EXPECT_EQ(map.FindVariableByName("B", true)->AsString(nullptr), c.b);
    }
}

TEST(CHartVariableMapTest, SetVariableValuesStopsAtTheFirstFailure) {
    LibraryLog log;
    CHartVariableMap map;
    map.AddVariable(Byte("A"), true);
    map.AddVariable(Byte("B"), true);
    try {
        // Pairs before the failing one stay set and later ones are not reached: A holds 5
        // afterwards and B is still uninitialized. A caller that needs all or nothing has to
        // restore the earlier values itself.
        map.SetVariableValues({"A", "Missing", "B"}, {"5", "6", "7"});
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10003);
        EXPECT_EQ(error.GetErrorMessage(), "Could not find variable named Missing");
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "Could not find variable named Missing"));
    EXPECT_EQ(map.FindVariableByName("A", true)->AsString(nullptr), "5");
    EXPECT_FALSE(map.FindVariableByName("B", true)->IsInitialized());
    // A text the variable refuses raises the variable's own error.
    try {
        // 300 is above the 255 a byte can hold, so the name is found and the value is refused,
        // with code 10006 instead of 10003.
        map.SetVariableValues({"B"}, {"300"});
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10006);
    }
    // Too few values is a caller's error found before anything is set.
    EXPECT_THROW(map.SetVariableValues({"A", "B"}, {"9"}), std::invalid_argument);
    // The lists are compared in length before the first pair is used, so A keeps the 5 from above
    // and does not become 9. The error is also of another type than the map's own exceptions.
    EXPECT_EQ(map.FindVariableByName("A", true)->AsString(nullptr), "5");
}

TEST(CHartVariableMapTest, SetVariableValuesFillsATextToItsEnd) {
    CHartVariableMap map;
    auto tag = std::make_unique<CKvHartVariable>("Tag", H_ASCII + 8, 1);
    // The minimum count asks for eight characters, so the two of PT are followed by six blanks.
    tag->SetMinCountReq(8);
    map.AddVariable(std::move(tag), true);
    map.SetVariableValues({"Tag"}, {"PT"});
    EXPECT_EQ(map.FindVariableByName("Tag", true)->AsString(nullptr), "PT      ");
}

TEST(CHartVariableMapTest, SetValuesFromVariableCopiesSourcesIntoTargets) {
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        std::vector<std::string> targets;
        // The flag forgives a missing target but not a missing source: the last row passes true
        // and still raises.
        bool ignoreMissingTargets;
        const char* error;  // null: none
        const char* b;
    };
    const Case cases[] = {
        {"copies", {"A"}, {"B"}, false, nullptr, "4"},
        {"missing target ignored", {"A"}, {"Missing"}, true, nullptr, "2"},
        {"missing target", {"A"}, {"Missing"}, false, "Could not find variable named Missing", "2"},
        {"missing source", {"Nope"}, {"B"}, true, "Could not find variable named Nope", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartVariableMap map;
        map.AddVariable(Byte("A"), true);
        map.AddVariable(Byte("B"), true);
        map.FindVariableByName("A", true)->Update("4");
        // B starts with a value of its own, so the final check can tell a copy, which gives 4,
        // from a call that left it alone, which gives 2.
        map.FindVariableByName("B", true)->Update("2");
        if (c.error == nullptr) {
            EXPECT_NO_THROW(
                map.SetValuesFromVariable(c.sources, c.targets, c.ignoreMissingTargets));
        } else {
            try {
                map.SetValuesFromVariable(c.sources, c.targets, c.ignoreMissingTargets);
                ADD_FAILURE() << "no exception";
            } catch (const CKvHartException& error) {
                EXPECT_EQ(error.GetErrorCode(), 10003);
                EXPECT_EQ(error.GetErrorMessage(), c.error);
            }
        }
        EXPECT_EQ(map.FindVariableByName("B", true)->AsString(nullptr), c.b);
    }
}

TEST(CHartVariableMapTest, ListingsAndRemoval) {
    CHartVariableMap map;
    for (const char* name : {"b", "C", "a", "B"}) {
        map.AddVariable(Byte(name), true);
    }
    map.AddVariable(std::make_unique<WatchedVariable>("Mode", nullptr, true), true);
    map.AddVariable(std::make_unique<WatchedVariable>("Alarm", nullptr, true), true);
    // The entry already in the vector stays and is sorted in with the added ones, so the call
    // merges into the caller's list. The order goes by character code, which puts all capitals
    // before the small letters: Z comes before a.
    std::vector<std::string> names{"Z"};
    map.GetSortListAllVarNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alarm", "B", "C", "Mode", "Z", "a", "b"}));

    std::vector<CKvHartVariable*> enums;
    map.GetAllEnumVariables(enums);
    ASSERT_EQ(enums.size(), 2u);
    EXPECT_STREQ(enums[0]->Name(), "Alarm");
    EXPECT_STREQ(enums[1]->Name(), "Mode");

    std::vector<CKvHartVariable*> list{
        map.FindVariableByName("a", true), map.FindVariableByName("B", true),
        map.FindVariableByName("a", true), map.FindVariableByName("b", true)};
    // Both entries for a are removed in one call, and the others keep their order. The comparison
    // minds the case, so B and b stay. The call is static and works on the given list; no map is
    // involved.
    CHartVariableMap::RemoveVariableByNameFrom("a", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0]->Name(), "B");
    EXPECT_STREQ(list[1]->Name(), "b");
}

// Covers growth, exact lookup, the enum listing, the sorted listing and a refill after clearing,
// with the same 300 names throughout.
TEST(CHartVariableMapTest, ManyVariablesKeepTheirAddressesAndListInNameOrder) {
    // Enough names to make the map grow several times, in an order that is not their sort
    // order, many sharing a long prefix and too long to sit inside a string.
    constexpr int kVariables = 300;
    CHartVariableMap map;
    std::vector<std::string> names;
    std::vector<const CKvHartVariable*> added;
    for (int i = 0; i < kVariables; ++i) {
        // 7919 and 300 share no factor, so the 300 steps give each number from 0 to 299 once. The
        // first ones are 0, 119, 238 and 57, which become Device_Variable_Slot_0, PV_119, PV_238
        // and Device_Variable_Slot_57. A multiplier sharing a factor with 300 would repeat names,
        // and the strict add would raise.
        const int n = (i * 7919) % kVariables;
        names.push_back((n % 3 == 0 ? "Device_Variable_Slot_" : "PV_") + std::to_string(n));
        auto variable =
            std::make_unique<WatchedVariable>(names.back().c_str(), nullptr, n % 2 == 0);
        added.push_back(variable.get());
        map.AddVariable(std::move(variable), true);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Looked up through a buffer of its own, not the text the variable was made with.
        const std::vector<char> buffer(names[i].begin(), names[i].end() + 1);
        ASSERT_EQ(map.FindVariableByName(buffer.data(), false), added[i]) << names[i];
    }
    // A prefix or an extension of a name is another name.
    EXPECT_EQ(map.FindVariableByName("PV_", false), nullptr);
    // 10 is not divisible by 3, so its name has the short prefix and exists. PV_10x must not match
    // it although the first five characters agree.
    EXPECT_NE(map.FindVariableByName("PV_10", false), nullptr);
    EXPECT_EQ(map.FindVariableByName("PV_10x", false), nullptr);

    std::vector<CKvHartVariable*> enums;
    map.GetAllEnumVariables(enums);
    std::vector<std::string> enumNames;
    for (const auto* variable : enums) {
        enumNames.emplace_back(variable->Name());
    }
    std::vector<std::string> expected;
    for (const auto& name : names) {
        // The number after the last underscore is the n of the loop above, and even numbers were
        // made enums. Searching from the end is needed because the long prefix has underscores of
        // its own.
        if (std::stoi(name.substr(name.rfind('_') + 1)) % 2 == 0) {
            expected.push_back(name);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(enumNames, expected);

    std::vector<std::string> all;
    map.GetSortListAllVarNames(all);
    // Sorting breaks the pairing by index between the names and the stored addresses, so the
    // address checks have to come before this line.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(all, names);

    // Cleared, the map fills again as it did the first time.
    map.ClearMap();
    EXPECT_EQ(map.FindVariableByName("PV_10", false), nullptr);
    for (const std::string& name : names) {
        // Duplicates are refused here, so a name left behind by the clear would raise at once.
        map.AddVariable(Byte(name.c_str()), true);
    }
    for (const std::string& name : names) {
        const CKvHartVariable* found = map.FindVariableByName(name.c_str(), false);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_STREQ(found->Name(), name.c_str());
    }
    // The listing appends, so the old names have to go first or each would appear twice.
    all.clear();
    map.GetSortListAllVarNames(all);
    EXPECT_EQ(all, names);
}

TEST(CHartVariableMapTest, ClonedPassesAddCopiesAndEmptyTheirList) {
    LibraryLog log;
    CHartVariableMap map;
    map.AddVariable(Byte("Source"), true);
    map.FindVariableByName("Source", true)->Update("42");
    bool defGone = false;
    // The delayed definition copies from Copy, which does not exist until the first pass has run.
    // Resolving the delayed list first would fail to find its source; that dependency is what the
    // second list serves.
    map.AddClonedVariableDef(std::make_unique<FakeClonedDef>("Source", "Copy", &defGone));
    map.AddClonedVariableDefDelayed(std::make_unique<FakeClonedDef>("Copy", "CopyOfCopy"));
    map.ResolveClonedVarDefs(false, false);
    // A definition ends with the pass that used it, so no pointer to it may be kept beyond that.
    EXPECT_TRUE(defGone);
    auto* copy = map.FindVariableByName("Copy", true);
    EXPECT_EQ(copy->AsString(nullptr), "42");
    EXPECT_EQ(copy->GetHartVariableMap(), &map);
    EXPECT_TRUE(log.HasLine("INFO: ", "Adding definition for variable \"Copy\""));
    map.ResolveClonedVarDefsDelayed(false, false);
    EXPECT_EQ(map.FindVariableByName("CopyOfCopy", true)->AsString(nullptr), "42");
    // The lists are empty: a second pass adds nothing and replaces nothing.
    log.Clear();
    map.ResolveClonedVarDefs(false, false);
    map.ResolveClonedVarDefsDelayed(false, false);
    // Adding a variable writes a log line and so does replacing one, so an empty log proves that
    // no definition was left to run again.
    EXPECT_EQ(log.Text(), "");
}

TEST(CHartVariableMapTest, AFailingDefinitionIsLoggedOrEndsThePass) {
    struct Case {
        const char* name;
        bool delayed;
        const char* line;
    };
    const Case cases[] = {
        {"cloned", false, "Resolve Cloned Error: Could not find variable \"Nope\""},
        {"delayed cloned", true, "Resolve Cloned Delayed Error: Could not find variable \"Nope\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        CHartVariableMap map;
        map.AddVariable(Byte("Source"), true);
        // Routes the same definitions into either list, so both passes are held to the same rules.
        auto add = [&](const char* source, const char* name) {
            auto def = std::make_unique<FakeClonedDef>(source, name);
            if (c.delayed) {
                map.AddClonedVariableDefDelayed(std::move(def));
            } else {
                map.AddClonedVariableDef(std::move(def));
            }
        };
        auto resolve = [&](bool continueOnError) {
            if (c.delayed) {
                map.ResolveClonedVarDefsDelayed(false, continueOnError);
            } else {
                map.ResolveClonedVarDefs(false, continueOnError);
            }
        };
        // The failing definition goes in first. If the good one came first, it would be made
        // before the failure and could not show that the pass stopped.
        add("Nope", "Lost");
        add("Source", "Made");
        // Without continuing, the first failure reaches the caller and the list stays.
        EXPECT_THROW(resolve(false), CKvHartException);
        EXPECT_EQ(map.FindVariableByName("Made", false), nullptr);
        // Nothing is added again before this call: the failed pass kept both definitions. This
        // time the lookup of Nope is logged, the loop goes on, and Made is created.
        resolve(true);
        EXPECT_TRUE(log.HasLine("ERROR: ", c.line)) << log.Text();
        EXPECT_NE(map.FindVariableByName("Made", false), nullptr);
        EXPECT_EQ(map.FindVariableByName("Lost", false), nullptr);
    }
}

TEST(CHartVariableMapTest, ADuplicateFromAClonedPassAlwaysReachesTheCaller) {
    CHartVariableMap map;
    map.AddVariable(Byte("Source"), true);
    map.AddVariable(Byte("Taken"), true);
    map.AddClonedVariableDef(std::make_unique<FakeClonedDef>("Source", "Taken"));
    // The first flag refuses duplicates and the second asks to continue on errors. Continuing
    // covers failures such as a missing source, but the duplicate's exception passes through even
    // so.
    EXPECT_THROW(map.ResolveClonedVarDefs(true, true), CKvXmlException);
    // With duplicates allowed the clone replaces the declared variable.
    map.FindVariableByName("Source", true)->Update("3");
    // The failed pass kept its definition, so this call works from the same one. The source was
    // set to 3 in between, and the clone shows 3, so the value is copied when the pass runs and
    // not when the definition is added.
    map.ResolveClonedVarDefs(false, true);
    EXPECT_EQ(map.FindVariableByName("Taken", true)->AsString(nullptr), "3");
}

TEST(CHartVariableMapTest, UpdatePassesApplyWithTheStrictFlag) {
    struct Case {
        const char* name;
        bool later;
        bool strict;
    };
    const Case cases[] = {
        {"update, loose", false, false},
        {"update, strict", false, true},
        {"later update, strict", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        CHartVariableMap map;
        map.AddVariable(Byte("Target"), true);
        std::vector<bool> flags;
        auto add = [&](const char* target, const char* text) {
            auto def = std::make_unique<FakeUpdateDef>(target, text, &flags);
            if (c.later) {
                map.AddUpdateVariableDefDoLater(std::move(def));
            } else {
                map.AddUpdateVariableDef(std::move(def));
            }
        };
        // The strict flag is handed on to each definition's ApplyTo, while continueOnError decides
        // whether the pass survives a failure.
        auto resolve = [&](bool continueOnError) {
            if (c.later) {
                map.ResolveUpdateVarDefsDoLater(c.strict, continueOnError);
            } else {
                map.ResolveUpdateVarDefs(c.strict, continueOnError);
            }
        };
        add("Missing", "1");
        add("Target", "300");  // refused by the target: a CKvHartException of its own
        add("Target", "7");
        EXPECT_THROW(resolve(false), CKvHartException);
        // The missing target is first in the list, so the stopped pass applied no definition and
        // recorded no flag.
        EXPECT_TRUE(flags.empty());
        resolve(true);
        // Of the three definitions two reach ApplyTo: the refused 300 and the accepted 7. The one
        // with the missing target fails before that and leaves no flag.
        EXPECT_EQ(flags, (std::vector<bool>{c.strict, c.strict}));
        EXPECT_EQ(map.FindVariableByName("Target", true)->AsString(nullptr), "7");
        // The update passes report in the cloned pass's words.
        EXPECT_TRUE(
            log.HasLine("ERROR: ", "Resolve Cloned Error: Could not find variable \"Missing\""));
        EXPECT_TRUE(log.HasLine("ERROR: ",
                                "Resolve Cloned Error: The value 300 for variable "
                                "Target is invalid for its type"));
        // Emptied so that the check after the next pass sees new entries alone.
        flags.clear();
        resolve(false);  // emptied
        EXPECT_TRUE(flags.empty());
    }
}

TEST(CHartVariableMapTest, ClearingDropsDefinitionsAndVariables) {
    CHartVariableMap map;
    bool variableGone = false;
    bool clonedGone = false;
    bool delayedGone = false;
    map.AddVariable(std::make_unique<WatchedVariable>("V", &variableGone), true);
    map.AddClonedVariableDef(std::make_unique<FakeClonedDef>("V", "W", &clonedGone));
    map.AddClonedVariableDefDelayed(std::make_unique<FakeClonedDef>("V", "X", &delayedGone));
    map.ClearMap();
    EXPECT_TRUE(variableGone);
    EXPECT_TRUE(clonedGone);
    // ClearMap drops the variables and the first cloned list but leaves the delayed one, which has
    // its own clear call. Code that reuses a map must make both calls to start without old
    // definitions.
    EXPECT_FALSE(delayedGone);
    map.ClearClonedVarDefsDelayed();
    EXPECT_TRUE(delayedGone);

    std::vector<bool> flags;
    // The target has to exist again after the clear. Without it, an update that wrongly stayed in
    // a list would fail on the lookup instead of recording a flag.
    map.AddVariable(Byte("V"), true);
    map.AddUpdateVariableDef(std::make_unique<FakeUpdateDef>("V", "1", &flags));
    map.AddUpdateVariableDefDoLater(std::make_unique<FakeUpdateDef>("V", "1", &flags));
    map.ClearUpdateVarDefs();
    map.ClearUpdateVarDefsDoLater();
    map.ResolveUpdateVarDefs(false, false);
    map.ResolveUpdateVarDefsDoLater(false, false);
    EXPECT_TRUE(flags.empty());
}

TEST(CHartVariableMapTest, TheMapEndsItsVariablesAndDefinitions) {
    // The flags stand outside the inner block, so they outlive the map whose destructor sets them.
    // No clear call is made: destruction alone must release the variables and the delayed
    // definitions.
    bool variableGone = false;
    bool definitionGone = false;
    {
        CHartVariableMap map;
        map.AddVariable(std::make_unique<WatchedVariable>("V", &variableGone), true);
        map.AddClonedVariableDefDelayed(std::make_unique<FakeClonedDef>("V", "W", &definitionGone));
    }
    EXPECT_TRUE(variableGone);
    EXPECT_TRUE(definitionGone);
}

}  // namespace hart_variable_map_test
