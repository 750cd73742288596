/*
 * Checks variables that show and accept names for their numeric values. Pairs of name and value
 * are added first, each addition being checked and also storing its value in the variable; entry,
 * display, comparison and the lists then work from those pairs. A second set of pairs holds
 * firmware names and follows the same value checks. One static switch turns the names off for the
 * whole class, so the test that uses it must put it back. Refused values raise CKvHartException
 * with code 10006, as do refused pairs.
 */
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"

namespace {

using kv::hartcmds::test::LibraryLog;

// Off = 0 and On = 1, range checks switched on for the variable.
std::unique_ptr<CKvHartVariableEnum> OffOn() {
    auto v = std::make_unique<CKvHartVariableEnum>("Switch", H_UCHAR, 1);
    v->SetDisplayName("Pump switch");
    v->AddEnumValue("Off", "0");
    v->AddEnumValue("On", "1");
    // Adding a pair stores its value and marks the variable initialized, so the mark is taken back
    // to give the tests a variable without a value.
    v->SetInitialized(false);
    v->EnableRangeCheck(true);
    return v;
}

// The bounds are texts read as uchar. Setting a checker does not switch range checks on: a
// variable from OffOn has them on already, while others need EnableRangeCheck or the default
// constructor.
void SetChecker(CKvVariable& v, const char* low, const char* high) {
    auto checker = std::make_unique<CHartRangeChecker>(H_UCHAR, 1);
    checker->UpdateMinValue(low);
    checker->UpdateMaxValue(high);
    v.SetRangeChecker(std::move(checker));
}

// Restores the class-wide switch whatever a test does.
struct ValueAsStringGuard {
    // The switch is static, so a test left early by a failed ASSERT would otherwise make later
    // tests see numbers instead of names.
    ~ValueAsStringGuard() { CKvHartVariableEnum::SetValueAsString(false); }
};

// Names and values that have a pair are accepted first; only other numbers go on to the type and
// the checker. With bounds 5 to 6 the known value 1 still passes, while 7 is refused under 0 to 1
// and taken under 0 to 9.
TEST(CKvHartVariableEnumTest, EntryTakesNamesAndKnownValues) {
    struct Case {
        const char* name;
        const char* checkerLow;  // a Standard checker of low..high, or none
        const char* checkerHigh;
        const char* entered;
        bool refused;
        const char* shown;  // AsString afterwards (the value is 0 / Off before)
    };
    const Case cases[] = {
        {"a name stores its value", nullptr, nullptr, "On", false, "On"},
        {"the value's text", nullptr, nullptr, "1", false, "On"},
        {"an unnamed number in the type", nullptr, nullptr, "5", false, "5"},
        {"beyond the type", nullptr, nullptr, "300", true, "Off"},
        {"refused by the checker", "0", "1", "7", true, "Off"},
        // A known value passes even where the checker would refuse it.
        {"known value outside the checker", "5", "6", "1", false, "On"},
        {"a name outside the checker", "5", "6", "On", false, "On"},
        {"allowed by the checker", "0", "9", "7", false, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        auto v = OffOn();
        // Gives the variable a known value, so that the final check shows a refused entry leaving
        // "Off" in place.
        v->Update("Off");
        if (c.checkerLow != nullptr) {
            SetChecker(*v, c.checkerLow, c.checkerHigh);
        }
        if (c.refused) {
            EXPECT_THROW(v->Update(c.entered), CKvHartException);
        } else {
            EXPECT_NO_THROW(v->Update(c.entered));
        }
        EXPECT_EQ(v->AsString(nullptr), c.shown);
    }
}

TEST(CKvHartVariableEnumTest, RefusedEntryNamesTheTextAndTheDisplayName) {
    LibraryLog log;
    auto v = OffOn();
    SetChecker(*v, "0", "1");
    try {
        v->Update("7");
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10006);
        // The message carries the display name, not the name "Switch" given to the constructor.
        EXPECT_EQ(error.GetErrorMessage(), "The value 7 is invalid for variable Pump switch");
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "The value 7 is invalid for variable Pump switch"));
    // OffOn hands over a variable without a value, and the refused entry must not mark it as
    // having one.
    EXPECT_FALSE(v->IsInitialized());
}

TEST(CKvHartVariableEnumTest, AddingAPairStoresItsValueAndChecksIt) {
    LibraryLog log;
    CKvHartVariableEnum v("E", H_UCHAR, 1);
    // Set before the pairs, since their value texts are read in this format: "0A" is 10 here.
    v.SetAsStringFormat("%02X");
    v.AddEnumValue("Ten", "0A");
    EXPECT_EQ(v.AsString(nullptr), "Ten");
    // The qualified call skips the enumeration's override and shows the stored number in its own
    // format.
    EXPECT_EQ(v.CKvVariable::AsString(nullptr), "0A");
    // The value text is the canonical one: "a" is stored under "0A" too.
    v.AddEnumValue("Ten again", "a");
    EXPECT_EQ(v.GetNumberOfEnums(), 1u);
    EXPECT_EQ(v.AsString(nullptr), "Ten again");
    // Hexadecimal 1FF is 511, beyond a uchar; the refused pair must not be counted.
    EXPECT_THROW(v.AddEnumValue("Too big", "1FF"), CKvHartException);
    EXPECT_EQ(v.GetNumberOfEnums(), 1u);
}

// Every way a pair's value can be refused, and the ones that pass, for both kinds of pair.
TEST(CKvHartVariableEnumTest, PairValuesAreCheckedOnceWhateverTheirKind) {
    LibraryLog log;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CKvHartVariableEnum>()> make;
        const char* value;
        const char* message;  // null: the pair is taken
    };
    // The cases hold factories rather than variables, so each run starts without pairs left by
    // another.
    const auto bytes = [] { return std::make_unique<CKvHartVariableEnum>("E", H_UCHAR, 1); };
    const auto ranged = [] {
        auto v = std::make_unique<CKvHartVariableEnum>("E", H_UCHAR, 1);
        auto checker = std::make_unique<CHartRangeChecker>(H_UCHAR, 1);
        checker->UpdateMinValue("1");
        checker->UpdateMaxValue("5");
        v->SetRangeChecker(std::move(checker));
        v->EnableRangeCheck(true);
        return v;
    };
    const auto text = [] { return std::make_unique<CKvHartVariableEnum>("E", H_ASCII + 8, 1); };
    // A default-constructed variable has neither storage nor name, which is why its message has
    // two blanks after "variable".
    const auto bare = [] { return std::make_unique<CKvHartVariableEnum>(); };
    const Case cases[] = {
        {"byte", bytes, "200", nullptr},
        {"byte too big", bytes, "300", "The value 300 for variable E is invalid for its type"},
        {"byte not a number", bytes, "x", "The value x for variable E is invalid for its type"},
        {"in range", ranged, "5", nullptr},
        {"out of range", ranged, "6", "The value 6 for variable E must be between 1 and 5."},
        {"text", text, "ABC", nullptr},
        {"empty text", text, "", nullptr},
        {"unpackable text", text, "A{", "The value A{ for variable E is invalid for its type"},
        {"no storage", bare, "1", "The value 1 for variable  is invalid for its type"},
    };
    for (const auto& c : cases) {
        // Both kinds of pair run through the same table, so one kind cannot gain or lose a check
        // unnoticed.
        for (const bool firmware : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (firmware ? " (firmware)" : ""));
            auto v = c.make();
            const auto add = [&] {
                if (firmware) {
                    v->AddFirmEnumValue("NAME", c.value);
                } else {
                    v->AddEnumValue("Name", c.value);
                }
            };
            if (c.message == nullptr) {
                EXPECT_NO_THROW(add());
                continue;
            }
            try {
                add();
                ADD_FAILURE() << "taken";
            } catch (const CKvHartException& error) {
                EXPECT_EQ(error.GetErrorCode(), 10006);
                EXPECT_EQ(error.GetErrorMessage(), c.message);
            }
        }
    }
}

// Both pairs of a value in one call end as the two calls one after the other leave them.
TEST(CKvHartVariableEnumTest, FirmwareAndNamePairsInOneCallMatchTwoCalls) {
    LibraryLog log;
    struct Case {
        const char* name;
        const char* format;
        std::vector<const char*> values;
    };
    // The hexadecimal case repeats a value, as "0A" and "a" are both 10, so the second pair
    // replaces the first. The refused cases compare what is left behind: the pairs of 1 stay when
    // 300 fails, and nothing is stored when "x" fails first.
    const Case cases[] = {
        {"decimal", "", {"2", "10", "1"}},
        {"hex texts", "%02X", {"0A", "a", "1F"}},
        {"refused last", "", {"1", "300"}},
        {"refused first", "", {"x", "1"}},
    };
    // An exception leaves the loop, so values after the refused one are not tried. The caller
    // catches it and compares what was added up to then.
    const auto fill = [](CKvHartVariableEnum& v, const Case& c, bool oneCall) {
        int n = 0;
        for (const char* value : c.values) {
            const std::string firmware = "FW_" + std::to_string(n);
            // The counter moves on only here, after the firmware name has used it, so both names
            // of a value carry the same number.
            const std::string name = "Name " + std::to_string(n++);
            if (oneCall) {
                v.AddFirmAndEnumValue(firmware.c_str(), name.c_str(), value);
            } else {
                v.AddFirmEnumValue(firmware.c_str(), value);
                v.AddEnumValue(name.c_str(), value);
            }
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartVariableEnum two("E", H_UCHAR, 1);
        CKvHartVariableEnum one("E", H_UCHAR, 1);
        two.SetAsStringFormat(c.format);
        one.SetAsStringFormat(c.format);
        bool twoRefused = false;
        bool oneRefused = false;
        try {
            fill(two, c, false);
        } catch (const CKvHartException&) {
            twoRefused = true;
        }
        try {
            fill(one, c, true);
        } catch (const CKvHartException&) {
            oneRefused = true;
        }
        EXPECT_EQ(oneRefused, twoRefused);
        std::vector<std::string> names[2];
        std::vector<std::string> values[2];
        std::vector<std::string> firmware[2];
        std::vector<std::string> firmwareValues[2];
        two.GetEnumValueList(names[0], values[0]);
        one.GetEnumValueList(names[1], values[1]);
        two.GetFirmEnumValueList(firmware[0], firmwareValues[0]);
        one.GetFirmEnumValueList(firmware[1], firmwareValues[1]);
        EXPECT_EQ(names[1], names[0]);
        EXPECT_EQ(values[1], values[0]);
        EXPECT_EQ(firmware[1], firmware[0]);
        EXPECT_EQ(firmwareValues[1], firmwareValues[0]);
        // Adding a pair also sets the variable's value, so the current values have to agree as
        // well as the lists.
        EXPECT_EQ(one.AsString(nullptr), two.AsString(nullptr));
    }
}

// GetEnumForValue translates the number it is given, not the stored value, so it answers for a
// variable that has no value yet.
TEST(CKvHartVariableEnumTest, UnnamedValuesShowAsNumbers) {
    auto v = OffOn();
    struct Case {
        std::uint32_t value;
        const char* text;
    };
    for (const Case c : {Case{0, "Off"}, Case{1, "On"}, Case{5, "5"}, Case{255, "255"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(v->GetEnumForValue(c.value), c.text);
    }
    EXPECT_EQ(v->AsString(nullptr), "");  // not initialized
}

TEST(CKvHartVariableEnumTest, ValueAsStringShowsNumbersAndHidesTheEnumeration) {
    ValueAsStringGuard guard;
    auto v = OffOn();
    v->Update("On");
    ASSERT_TRUE(v->IsEnum());
    CKvHartVariableEnum::SetValueAsString(true);
    // The stored value is untouched by the switch: "On" shows as 1 and comes back as "On" once the
    // switch is off.
    EXPECT_EQ(v->AsString(nullptr), "1");
    EXPECT_FALSE(v->IsEnum());
    EXPECT_TRUE(CKvHartVariableEnum::GetValueAsString());
    CKvHartVariableEnum::SetValueAsString(false);
    EXPECT_EQ(v->AsString(nullptr), "On");
    EXPECT_TRUE(v->IsEnum());
}

// Keys are compared as texts, character by character, so "10" comes between "1" and "2". Callers
// must not expect numeric order.
TEST(CKvHartVariableEnumTest, ListsFollowTheTextOrderOfTheirKeys) {
    CKvHartVariableEnum v("E", H_UCHAR, 1);
    v.AddEnumValue("two", "2");
    v.AddEnumValue("ten", "10");
    v.AddEnumValue("one", "1");
    v.AddFirmEnumValue("FW_B", "2");
    v.AddFirmEnumValue("FW_A", "10");
    std::vector<std::string> names{"kept"};
    // GetEnumList appends to the vector it gets, so the entry already there stays in front.
    v.GetEnumList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "one", "ten", "two"}));
    std::vector<std::string> labels;
    std::vector<std::string> values;
    v.GetEnumValueList(labels, values);
    EXPECT_EQ(labels, (std::vector<std::string>{"one", "ten", "two"}));
    EXPECT_EQ(values, (std::vector<std::string>{"1", "10", "2"}));
    std::vector<std::string> firmware;
    std::vector<std::string> firmwareValues;
    v.GetFirmEnumValueList(firmware, firmwareValues);
    EXPECT_EQ(firmware, (std::vector<std::string>{"FW_A", "FW_B"}));
    EXPECT_EQ(firmwareValues, (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(v.GetNumberOfEnums(), 3u);
    v.ClearEnums();
    EXPECT_EQ(v.GetNumberOfEnums(), 0u);
    EXPECT_FALSE(v.IsEnum());
}

// From value to name there is one entry, which the later pair replaces; from name to value both
// entries remain.
TEST(CKvHartVariableEnumTest, TwoNamesForOneValueShowTheLaterOne) {
    CKvHartVariableEnum v("E", H_UCHAR, 1);
    v.AddEnumValue("Closed", "0");
    v.AddEnumValue("Shut", "0");
    EXPECT_EQ(v.AsString(nullptr), "Shut");
    // Both names still enter the value.
    v.Update("Closed");
    EXPECT_TRUE(v == "Closed");
    EXPECT_TRUE(v == "Shut");
    EXPECT_TRUE(v == "0");
    EXPECT_TRUE(v != "1");
    // A text that is neither a name nor a number compares as unequal instead of raising.
    EXPECT_FALSE(v == "nonsense");
}

// Whole-array texts are plain numbers both ways, while access to a single element goes through the
// names. UpdateAt with "High" therefore stores 2 in the last element, but Update with "Low" is
// refused.
TEST(CKvHartVariableEnumTest, ArraysTakeNumbersButTranslateByElement) {
    LibraryLog log;
    CKvHartVariableEnum v("E", H_UCHAR, 3);
    v.AddEnumValue("Low", "1");
    v.AddEnumValue("High", "2");
    v.Update("1 2 1");
    EXPECT_EQ(v.AsString(nullptr), "1 2 1");
    EXPECT_EQ(v.AsStringAt(1, nullptr), "High");
    EXPECT_THROW(v.Update("Low"), CKvHartException);  // names are not numbers
    v.UpdateAt(2, "High");
    EXPECT_EQ(v.AsString(nullptr), "1 2 2");
    EXPECT_EQ(v.AsStringAt(2, nullptr), "High");
}

TEST(CKvHartVariableEnumTest, CopiesKeepTheirOwnListsAndStorages) {
    auto v = OffOn();
    v->Update("On");
    auto clone = v->Clone();
    auto* copy = dynamic_cast<CKvHartVariableEnum*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AsString(nullptr), "On");
    // Changing the original after the clone was made shows whether the two still share a value.
    v->Update("Off");
    EXPECT_EQ(copy->AsString(nullptr), "On");

    CKvHartVariableEnum assigned("Other", H_UCHAR, 1);
    assigned = *v;
    EXPECT_EQ(assigned.AsString(nullptr), "Off");
    EXPECT_EQ(std::string(assigned.Name()), "Switch");
    v->Update("On");
    EXPECT_EQ(assigned.AsString(nullptr), "Off");
    // Different storage objects are what keeps the earlier Update of one from reaching the other.
    EXPECT_NE(assigned.GetVarValue(), v->GetVarValue());
}

TEST(CKvHartVariableEnumTest, VirtualAssignmentAddsThePairsAgain) {
    CKvHartVariableEnum source("S", H_UCHAR, 1);
    source.AddFirmEnumValue("FW_OFF", "0");
    source.AddEnumValue("B", "2");
    source.AddEnumValue("A", "1");  // name order: A then B
    source.Update("A");
    CKvHartVariableEnum target("T", H_UCHAR, 1);
    target.AddEnumValue("Stale", "7");
    // Assigning a pointer picks the virtual operator, not the copy assignment of the test above.
    // It drops the old pairs and adds the source's again; each addition stores its value, so A
    // sets 1 and B then sets 2, although the source holds A.
    target = &source;
    EXPECT_EQ(target.GetNumberOfEnums(), 2u);
    // The value is that of the last name pair in name order, B.
    EXPECT_EQ(target.AsString(nullptr), "B");
    std::vector<std::string> firmware;
    std::vector<std::string> values;
    target.GetFirmEnumValueList(firmware, values);
    EXPECT_EQ(firmware, std::vector<std::string>{"FW_OFF"});
}

// Both variables get a checker the same way, so the differing answers come from the constructors
// and not from SetChecker.
TEST(CKvHartVariableEnumTest, TheDefaultConstructorSwitchesRangeChecksOn) {
    CKvHartVariableEnum fresh;
    SetChecker(fresh, "0", "1");
    EXPECT_TRUE(fresh.IsRangeCheckEnabled());
    CKvHartVariableEnum named("N", H_UCHAR, 1);
    SetChecker(named, "0", "1");
    EXPECT_FALSE(named.IsRangeCheckEnabled());
}

}  // namespace
