/*
 * Exercises CKvHartVariable, its base CKvVariable and the VariableName they keep their names in:
 * values go in and out as text, typed elements, variants and single bits, and are compared and
 * calculated with. Many tests start from Holding, act on the variable and read the result back
 * with AsString, which shows nothing until the variable is marked initialized. That mark, the
 * actual count and the range check switches are the state that decides most answers. The
 * class-wide switch is shared by all variables, so the fixture turns it on again after each test.
 */
#include "kv/hartcmds/variables/CKvVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvVariant.h"

namespace {

using kv::hartcmds::test::LibraryLog;

// A variable holding a number text, initialized.
std::unique_ptr<CKvHartVariable> Holding(std::int32_t code, std::int32_t count, const char* text) {
    // The name is fixed, so messages about such a variable speak of "variable V".
    auto v = std::make_unique<CKvHartVariable>("V", code, count);
    std::string value = text;
    // A std::string that can be changed selects a different Update overload than a plain literal
    // does, the one listed as unchecked further down. An array takes its numbers separated by
    // spaces and may get fewer than count: "1 2" in four elements sets two.
    v->Update(value);
    return v;
}

// Range checks are switched on for every variable again after a test that switched them off.
class CKvVariableTest : public ::testing::Test {
protected:
    // TearDown also runs when a test stops at a failed ASSERT, so the switch cannot stay off for
    // the next test.
    void TearDown() override { CKvVariable::EnRangeCheckAllVariables(true); }

    // A checker over H_UINT allowing 0 to 100, enabled for the variable.
    static void GuardZeroToHundred(CKvHartVariable& v) {
        // The type is fixed, so the variables passed in are expected to be H_UINT as well.
        auto checker = std::make_unique<CHartRangeChecker>(H_UINT, v.MaxCount());
        checker->UpdateMinValue("0");
        checker->UpdateMaxValue("100");
        // The variable takes over the checker and the local pointer is null from here on, so both
        // limits have to be set before.
        v.SetRangeChecker(std::move(checker));
        // A checker alone is not enough: with the variable's own switch off, its limits are
        // ignored.
        v.EnableRangeCheck(true);
    }
};

TEST_F(CKvVariableTest, ANewVariableShowsNothingUntilItIsWritten) {
    CKvHartVariable v("Level", H_UCHAR, 1);
    *static_cast<unsigned char*>(v.ValuePtr()) = 9;
    // Writing through the raw pointer goes past the mark, so the 9 is in the buffer but the
    // variable still counts as unwritten and shows an empty text.
    EXPECT_FALSE(v.IsInitialized());
    EXPECT_EQ(v.AsString(nullptr), "");
    v.SetValue(static_cast<unsigned char>(7));
    EXPECT_TRUE(v.IsInitialized());
    EXPECT_EQ(v.AsString(nullptr), "7");
    EXPECT_EQ(v.AsString("%03d"), "007");
    EXPECT_EQ(v.AsBstr(), "7");
    EXPECT_STREQ(v.Name(), "Level");
    EXPECT_STREQ(v.GetDisplayName(), "Level");
}

TEST_F(CKvVariableTest, TheDisplayNameIsTheNameUntilAnotherIsSet) {
    // Names longer than a string keeps in place as well as short ones.
    const char* const kOld = "Primary variable lower range value";
    const char* const kNew = "Renamed primary variable lower range";
    struct Case {
        const char* what;
        void (*change)(CKvVariable&);
        const char* name;
        const char* displayName;
    };
    // SetName never moves the display name, not even one that was never set and only equals the
    // name so far. The variable therefore has to hold on to the old text when it is renamed.
    const Case cases[] = {
        {"nothing", [](CKvVariable&) {}, kOld, kOld},
        {"a new name keeps the display name",
         [](CKvVariable& v) { v.SetName("Renamed primary variable lower range"); }, kNew, kOld},
        {"another display name", [](CKvVariable& v) { v.SetDisplayName("PV LRV"); }, kOld,
         "PV LRV"},
        {"another display name, then a new name",
         [](CKvVariable& v) {
             v.SetDisplayName("PV LRV");
             v.SetName("Renamed primary variable lower range");
         },
         kNew, "PV LRV"},
        {"the name as display name, then a new name",
         [](CKvVariable& v) {
             // The detour over "X" ends with a display name that equals the name again. It must
             // still count as a text of its own and stay when the name changes.
             v.SetDisplayName("X");
             v.SetDisplayName("Primary variable lower range value");
             v.SetName("Renamed primary variable lower range");
         },
         kNew, kOld},
        {"a new name, then the display name of the same text",
         [](CKvVariable& v) {
             v.SetName("Renamed primary variable lower range");
             v.SetDisplayName("Renamed primary variable lower range");
         },
         kNew, kNew},
        {"the same name again",
         [](CKvVariable& v) { v.SetName("Primary variable lower range value"); }, kOld, kOld},
        {"null texts",
         [](CKvVariable& v) {
             // Null is taken as an empty text by both setters, not as a request to keep the old
             // one.
             v.SetDisplayName(nullptr);
             v.SetName(nullptr);
         },
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvHartVariable v(kOld, H_UCHAR, 1);
        c.change(v);
        EXPECT_STREQ(v.Name(), c.name);
        EXPECT_STREQ(v.GetDisplayName(), c.displayName);
        // Copies, made and assigned, show the same names and keep them when the source
        // changes.
        const std::unique_ptr<CKvHartVariable> copy = v.CloneHartVariable();
        CKvHartVariable assigned("Other", H_UCHAR, 1);
        // Assignment takes a pointer to the source variable, not a reference.
        assigned = &v;
        v.SetName("Changed after the copy");
        v.SetDisplayName("Changed display name after the copy");
        // The source has been renamed by now, so a copy that merely pointed at the source's text
        // would show the new names here.
        for (const CKvVariable* made : {static_cast<const CKvVariable*>(copy.get()),
                                        static_cast<const CKvVariable*>(&assigned)}) {
            EXPECT_STREQ(made->Name(), c.name);
            EXPECT_STREQ(made->GetDisplayName(), c.displayName);
        }
    }
    // A variable made without a name takes one later; its display name stays empty.
    CKvHartVariable unnamed;
    // The same rule as above: the display name began as the empty name and does not follow the
    // later one.
    unnamed.SetName("Later");
    EXPECT_STREQ(unnamed.Name(), "Later");
    EXPECT_STREQ(unnamed.GetDisplayName(), "");
}

// A name is kept inside the variable below kInline characters and in a block of its own from
// there on: each length on either side of the limit, renamed to each other and to its own text.
TEST_F(CKvVariableTest, NamesOfEveryLengthKeepTheirTextWhenRenamed) {
    using kv::hartcmds::VariableName;
    // Five lengths: empty, one character, the longest text kept inside, the shortest in a block of
    // its own, and a clearly longer one. Pairing each with each gives 25 renames, covering moves
    // from inside to block and back.
    const std::string texts[] = {
        "",
        "A",
        std::string(VariableName::kInline - 1, 'i'),
        std::string(VariableName::kInline, 'h'),
        std::string(VariableName::kInline + 1, 'j') + "_tail",
    };
    for (const std::string& first : texts) {
        for (const std::string& second : texts) {
            SCOPED_TRACE(std::to_string(first.size()) + " then " + std::to_string(second.size()));
            VariableName name(first.c_str());
            EXPECT_EQ(std::string(name.c_str()), first);
            // Taken before the rename, so the checks further down can show that changing one
            // object leaves the other alone.
            const VariableName copy(name);
            name.Assign(second.c_str());
            EXPECT_EQ(std::string(name.c_str()), second);
            EXPECT_TRUE(name == second.c_str());
            // True only where both loops stand on the same text; in the other pairs the old text
            // must no longer match.
            EXPECT_EQ(name == first.c_str(), first == second);
            name.Assign(name.c_str());  // its own text, wherever it is kept
            EXPECT_EQ(std::string(name.c_str()), second);
            // Assigns the object to itself through a reference. An assignment that released its
            // block before reading the source would lose the text here.
            const VariableName& self = name;
            name = self;
            EXPECT_EQ(std::string(name.c_str()), second);
            EXPECT_EQ(std::string(copy.c_str()), first);
            name = copy;
            EXPECT_EQ(std::string(name.c_str()), first);
            // Equal texts at different addresses: an assigned name has storage of its own and does
            // not share the block of its source.
            EXPECT_NE(name.c_str(), copy.c_str());
        }
    }
    VariableName none(nullptr);
    EXPECT_STREQ(none.c_str(), "");
    // Null also compares equal to a name that is empty.
    EXPECT_TRUE(none == nullptr);
    none.Assign(nullptr);
    EXPECT_STREQ(none.c_str(), "");
}

TEST_F(CKvVariableTest, EveryWriteMarksTheVariableInitialized) {
    struct Case {
        const char* name;
        void (*write)(CKvHartVariable&);
    };
    // Writing part of the value is enough: several cases touch one or two of the three elements,
    // and the whole variable is marked.
    const Case cases[] = {
        {"SetValue", [](CKvHartVariable& v) { v.SetValue(static_cast<unsigned char>(1)); }},
        {"SetValue array",
         [](CKvHartVariable& v) {
             const unsigned char bytes[] = {1, 2};
             v.SetValue(bytes, 2);
         }},
        {"SetValueAt",
         [](CKvHartVariable& v) {
             unsigned char b = 3;
             v.SetValueAt(b, 1);
         }},
        {"SetValueAt buffer",
         [](CKvHartVariable& v) {
             const unsigned char b[] = {3, 4};
             v.SetValueAt(b, 1, 2);
         }},
        {"SetValue variable",
         [](CKvHartVariable& v) {
             // The source was never written, yet the target ends up marked: the write itself sets
             // the mark, which is not copied from the source.
             CKvHartVariable other("O", H_UCHAR, 3);
             v.SetValue(&other);
         }},
        {"Update", [](CKvHartVariable& v) { v.Update("5"); }},
        {"Update unchecked",
         [](CKvHartVariable& v) {
             // The named string is needed to reach this overload; a literal would go to the one in
             // the case above.
             std::string text = "5";
             v.Update(text);
         }},
        {"UpdateAt", [](CKvHartVariable& v) { v.UpdateAt(2, "5"); }},
        {"SetVariantValue",
         [](CKvHartVariable& v) {
             KvVariant in(std::uint8_t{4});
             v.SetVariantValue(&in, 1);
         }},
        {"SetVariantValueAt",
         [](CKvHartVariable& v) {
             KvVariant in(std::uint8_t{4});
             v.SetVariantValueAt(&in, 1);
         }},
        {"SetBit", [](CKvHartVariable& v) { v.SetBit(3, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new variable for each case, since a mark left by an earlier write would hide one that
        // fails to set it.
        CKvHartVariable v("V", H_UCHAR, 3);
        c.write(v);
        EXPECT_TRUE(v.IsInitialized());
    }
}

TEST_F(CKvVariableTest, IndexBeyondTheMaxCountThrowsTheOverrunException) {
    struct Case {
        const char* name;
        void (*access)(CKvHartVariable&);
        bool throws;
    };
    // With three elements the valid indexes are 0 to 2, and a block fits when index plus count is
    // at most 3: 1 + 2 passes, 2 + 2 = 4 throws. Bits are limited by the same storage: 3 * 8 = 24,
    // so bit 23 is the last.
    const Case cases[] = {
        {"ValueAt 2",
         [](CKvHartVariable& v) {
             unsigned char x = 0;
             v.ValueAt(x, 2);
         },
         false},
        {"ValueAt 3",
         [](CKvHartVariable& v) {
             unsigned char x = 0;
             v.ValueAt(x, 3);
         },
         true},
        {"ValueAt -1",
         [](CKvHartVariable& v) {
             unsigned char x = 0;
             v.ValueAt(x, -1);
         },
         true},
        {"SetValueAt 3",
         [](CKvHartVariable& v) {
             unsigned char x = 0;
             v.SetValueAt(x, 3);
         },
         true},
        {"GetValueAt 1+2",
         [](CKvHartVariable& v) {
             unsigned char b[2];
             v.GetValueAt(b, 1, 2);
         },
         false},
        {"GetValueAt 2+2",
         [](CKvHartVariable& v) {
             unsigned char b[2];
             v.GetValueAt(b, 2, 2);
         },
         true},
        {"SetValueAt 2+2",
         [](CKvHartVariable& v) {
             const unsigned char b[2] = {};
             v.SetValueAt(b, 2, 2);
         },
         true},
        {"ValuePtrAt 3", [](CKvHartVariable& v) { v.ValuePtrAt(3); }, true},
        {"UpdateAt 3", [](CKvHartVariable& v) { v.UpdateAt(3, "1"); }, true},
        {"AsStringAt 3", [](CKvHartVariable& v) { v.AsStringAt(3, nullptr); }, true},
        {"GetBit 23", [](CKvHartVariable& v) { v.GetBit(23); }, false},
        {"GetBit 24", [](CKvHartVariable& v) { v.GetBit(24); }, true},
        {"SetBit 24", [](CKvHartVariable& v) { v.SetBit(24, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Holding(H_UCHAR, 3, "1 2 3");
        if (!c.throws) {
            EXPECT_NO_THROW(c.access(*v));
            continue;
        }
        try {
            c.access(*v);
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartRspOvrException& error) {
            // The exception carries neither code nor text, so a caller can recognise an overrun
            // only by the exception's type.
            EXPECT_EQ(error.GetErrorCode(), 0);
            EXPECT_EQ(error.GetErrorMessage(), "");
        }
        // The bounds are tested before anything is stored. Had the two zeros written at index 2
        // gone in one by one, the text would now be "1 2 0".
        EXPECT_EQ(v->AsString(nullptr), "1 2 3");
    }
}

TEST_F(CKvVariableTest, ElementAccessReadsAndWritesTheRightElements) {
    auto v = Holding(H_UCHAR, 3, "1 2 3");
    unsigned char x = 0;
    // The element is delivered twice, as the result and in the argument.
    EXPECT_EQ(v->ValueAt(x, 2), 3);
    EXPECT_EQ(x, 3);
    unsigned char pair[2] = {};
    v->GetValueAt(pair, 1, 2);
    EXPECT_EQ(pair[0], 2);
    EXPECT_EQ(pair[1], 3);
    unsigned char nine = 9;
    v->SetValueAt(nine, 0);
    EXPECT_EQ(v->AsString(nullptr), "9 2 3");
    EXPECT_EQ(*static_cast<unsigned char*>(v->ValuePtrAt(1)), 2);
    // The 0xEE filling shows which bytes GetValue touches. The buffer has room for four and the
    // value has three, so the result is 3 and the spare element is set to 0.
    unsigned char all[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(v->GetValue(all, 4), 3);
    EXPECT_EQ(all[3], 0);
    EXPECT_EQ(v->AsStringAt(1, "%02X"), "02");
}

TEST_F(CKvVariableTest, AsStringAtOfAnUninitializedVariableChecksNoIndex) {
    CKvHartVariable v("V", H_UCHAR, 3);
    // The mark is tested before the index, so index 7 of 3 goes unnoticed as long as the variable
    // is unwritten. Setting the mark alone, with no value written, is enough to make the same call
    // throw.
    EXPECT_NO_THROW(EXPECT_EQ(v.AsStringAt(7, nullptr), ""));
    v.SetInitialized(true);
    EXPECT_THROW(v.AsStringAt(7, nullptr), CKvHartRspOvrException);
}

TEST_F(CKvVariableTest, TypedAccessWithAnotherWidthStaysInsideItsArgument) {
    auto word = Holding(H_UINT4, 1, "305419896");  // 0x12345678
    unsigned char low = 0;
    // Reading through a narrower type takes the low byte and leaves the rest of the element alone;
    // a write of four bytes into this one-byte variable would damage its neighbours.
    EXPECT_EQ(word->ValueAt(low, 0), 0x78);
    // The argument serves only to choose the type of the result; its value is not used.
    EXPECT_EQ(word->Value(static_cast<unsigned char>(0)), 0x78);
    // The whole element is replaced, not just its low byte; otherwise 0x12345641 would remain
    // instead of 65.
    word->SetValue('A');
    EXPECT_EQ(word->AsString(nullptr), "65");
    const unsigned char bytes[] = {1, 2, 3};
    auto wide = std::make_unique<CKvHartVariable>("W", H_UINT4, 3);
    // Each byte is widened to an element of its own. Copying the three bytes as one block would
    // put them all into the first element.
    wide->SetValue(bytes, 3);
    EXPECT_EQ(wide->AsString(nullptr), "1 2 3");
    const double big[] = {0.0, 1.0};
    wide->SetValue(big, 2);  // wider than the element: each element takes its low bytes
    // Two of the three elements were supplied, and the actual count follows the write, not the
    // capacity.
    EXPECT_EQ(wide->ActualCount(), 2);
    EXPECT_EQ(static_cast<std::uint32_t>(*wide), 0u);
}

TEST_F(CKvVariableTest, ConversionOperatorsReadTheFirstElement) {
    // 513 is 0x0201, so its low byte is 1. The byte conversion picks that byte, while the wider
    // integer and the float conversion give the full number.
    auto word = Holding(H_UINT, 1, "513");
    EXPECT_EQ(static_cast<unsigned char>(*word), 1);  // the first byte of the buffer
    EXPECT_EQ(static_cast<std::uint32_t>(*word), 513u);
    EXPECT_FLOAT_EQ(static_cast<float>(*word), 513.0f);
    auto real = Holding(H_FLOAT, 1, "2.5");
    EXPECT_FLOAT_EQ(static_cast<float>(*real), 2.5f);
    EXPECT_FLOAT_EQ(real->Value(0.0f), 2.5f);
    CKvHartVariable text("T", H_ASCII + 8, 1);
    text.SetValue("HELLO");
    // The null pointer only selects the text version of Value and is never read.
    EXPECT_STREQ(text.Value(static_cast<char*>(nullptr)), "HELLO");
}

TEST_F(CKvVariableTest, VariableToVariableCopiesTheValue) {
    auto source = Holding(H_UCHAR, 3, "4 5 6");
    CKvHartVariable target("T", H_UCHAR, 3);
    target.SetValue(source.get());
    EXPECT_TRUE(target.IsInitialized());
    EXPECT_EQ(target.AsString(nullptr), "4 5 6");
    CKvHartVariable other("O", H_UCHAR, 3);
    source->GetValue(&other);
    EXPECT_FALSE(other.IsInitialized());  // neither mark changes
    // Setting the mark brings out what GetValue had already copied; before that AsString would
    // have shown an empty text.
    other.SetInitialized(true);
    EXPECT_EQ(other.AsString(nullptr), "4 5 6");
}

TEST_F(CKvVariableTest, EmptyTextEmptiesATextAndIsTestedForANumber) {
    LibraryLog log;
    auto text = Holding(H_ASCII + 8, 1, "ABC");
    // For a text, an empty update is a way to clear it: the mark goes and the count falls to 0,
    // and the result is false. For the number below the same text is an error.
    EXPECT_FALSE(text->Update(""));
    EXPECT_FALSE(text->IsInitialized());
    EXPECT_EQ(text->ActualCount(), 0);
    auto number = Holding(H_UCHAR, 1, "5");
    try {
        number->Update("");
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10006);
        // The two blanks in a row are where the empty text stands in the message.
        EXPECT_EQ(error.GetErrorMessage(), "The value  for variable V is invalid for its type");
    }
    EXPECT_EQ(number->AsString(nullptr), "5");
}

TEST_F(CKvVariableTest, OutOfRangeMessagesNameTheCheckerOrTheType) {
    struct Case {
        const char* name;
        std::int32_t count;
        bool variableEnable;
        bool classEnable;
        const char* text;
        std::int32_t index;   // -1: the whole value
        const char* message;  // null: no exception
    };
    // H_UINT holds up to 65535, which separates the two kinds of refusal. 150 breaks only the
    // checker's limit of 100 and passes once either switch is off, while 70000 does not fit the
    // type and is refused without a checker too. The index appears only in the checker's message
    // and only for an array: with count 4 the text says "at index 2", with count 1 it is left out.
    const Case cases[] = {
        {"checker refuses", 1, true, true, "150", -1,
         "The value 150 for variable Level must be between 0 and 100."},
        {"checker accepts", 1, true, true, "100", -1, nullptr},
        {"per-variable off: the type decides", 1, false, true, "150", -1, nullptr},
        {"per-variable off, beyond the type", 1, false, true, "70000", -1,
         "The value 70000 for variable Level is invalid for its type"},
        {"class-wide off, beyond the type", 1, true, false, "70000", -1,
         "The value 70000 for variable Level is invalid for its type"},
        {"element of an array", 4, true, true, "150", 2,
         "The value 150 for variable Level at index 2 must be between 0 and 100."},
        {"element of a scalar", 1, true, true, "150", 0,
         "The value 150 for variable Level must be between 0 and 100."},
        {"element beyond the type", 4, false, true, "70000", 2,
         "The value 70000 for variable Level is invalid for its type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the variable is used, so the line looked for below
        // comes from this case.
        LibraryLog log;
        CKvHartVariable v("Level", H_UINT, c.count);
        GuardZeroToHundred(v);
        // Overrides the switch that GuardZeroToHundred has just turned on.
        v.EnableRangeCheck(c.variableEnable);
        CKvVariable::EnRangeCheckAllVariables(c.classEnable);
        // Both switches have to be on; either one alone turns the check off.
        EXPECT_EQ(v.IsRangeCheckEnabled(), c.variableEnable && c.classEnable);
        auto check = [&] {
            if (c.index < 0) {
                v.IsValueOutOfRangeThrow(c.text);
            } else {
                v.IsValueOutOfRangeAtThrow(c.text, c.index);
            }
        };
        if (c.message == nullptr) {
            EXPECT_NO_THROW(check());
            continue;
        }
        try {
            check();
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10006);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
        // A refusal is reported twice: thrown to the caller and written to the library's log as an
        // error with the same wording.
        EXPECT_TRUE(log.HasLine("ERROR: ", c.message)) << log.Text();
    }
}

TEST_F(CKvVariableTest, RefusedUpdatesLeaveTheValue) {
    CKvHartVariable v("Level", H_UINT, 1);
    GuardZeroToHundred(v);
    EXPECT_TRUE(v.Update("40"));
    // The result tells whether the value changed, not whether it was accepted: the same 40 again
    // gives false without an exception.
    EXPECT_FALSE(v.Update("40"));
    EXPECT_THROW(v.Update("101"), CKvHartException);
    EXPECT_EQ(v.AsString(nullptr), "40");
    // This is the tail of the message for a refused value, ready to follow the variable's name.
    EXPECT_EQ(v.RangeStr(), "must be between 0 and 100.");
    EXPECT_EQ(v.MinValueAsString(nullptr), "0");
    EXPECT_EQ(v.MaxValueAsString("%04u"), "0100");
    CKvHartVariable bare("Bare", H_UINT, 1);
    // Without a checker the range texts are empty rather than the limits of the type.
    EXPECT_EQ(bare.RangeStr(), "");
    EXPECT_EQ(bare.MaxValueAsString(nullptr), "");
    EXPECT_EQ(bare.GetRangeChecker(), nullptr);
}

TEST_F(CKvVariableTest, ComparisonsWithTexts) {
    struct Case {
        const char* name;
        const char* held;
        const char* operand;
        bool equal;
        bool less;
        bool greater;
    };
    // An operand that is no number for this type is neither equal, less nor greater, and only !=
    // holds. Code that takes "not less and not greater" for equality would go wrong on "abc". A
    // hexadecimal operand is compared by its number: 0x1F is 31.
    const Case cases[] = {
        {"same", "5", "5", true, false, false},
        {"smaller operand", "5", "3", false, false, true},
        {"bigger operand", "5", "7", false, true, false},
        {"not a number", "5", "abc", false, false, false},
        {"empty", "5", "", false, false, false},
        {"hexadecimal operand", "31", "0x1F", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Holding(H_UINT, 1, c.held);
        EXPECT_EQ(*v == c.operand, c.equal);
        EXPECT_EQ(*v != c.operand, !c.equal);
        EXPECT_EQ(*v == std::string(c.operand), c.equal);
        EXPECT_EQ(*v != std::string(c.operand), !c.equal);
        EXPECT_EQ(*v < c.operand, c.less);
        EXPECT_EQ(*v > c.operand, c.greater);
        EXPECT_EQ(*v < std::string(c.operand), c.less);
        EXPECT_EQ(*v > std::string(c.operand), c.greater);
    }
}

TEST_F(CKvVariableTest, VariablesCompareTheirMarksBeforeTheirValues) {
    auto a = Holding(H_UCHAR, 1, "5");
    CKvHartVariable b("B", H_UCHAR, 1);
    b.SetValue(static_cast<unsigned char>(5));
    EXPECT_TRUE(*a == &b);
    b.SetInitialized(false);
    // Both still hold 5; the different mark alone makes them unequal.
    EXPECT_FALSE(*a == &b);
    EXPECT_TRUE(*a != &b);
    auto textA = Holding(H_ASCII + 8, 1, "PT-1");
    auto textB = Holding(H_ASCII + 8, 1, "PT-1");
    textB->SetInitialized(false);
    // Texts behave differently from numbers here: equal texts match even though only one of them
    // is marked.
    EXPECT_TRUE(*textA == textB.get());
    auto seven = Holding(H_UCHAR, 1, "7");
    EXPECT_TRUE(*a < seven.get());
    EXPECT_FALSE(*a > seven.get());
    EXPECT_TRUE(*seven > a.get());
    // A null variable compares as unequal instead of failing. The cast picks the overload, since a
    // bare null would fit several pointer types.
    EXPECT_FALSE(*a == static_cast<CKvVariable*>(nullptr));
}

TEST_F(CKvVariableTest, ComparisonsWithNumbersAndVariants) {
    auto v = Holding(H_UCHAR, 1, "5");
    EXPECT_TRUE(*v == static_cast<unsigned char>(5));
    EXPECT_TRUE(*v != static_cast<unsigned char>(6));
    EXPECT_TRUE(*v < static_cast<unsigned char>(6));
    EXPECT_TRUE(*v > static_cast<unsigned char>(4));
    const KvVariant five(std::int32_t{5});  // the value field read as a byte
    const KvVariant six(std::uint8_t{6});
    // A text variant is read as a number before it is compared with a numeric variable, so "5"
    // matches 5. One that cannot be read, like "x" below, simply counts as unequal.
    const KvVariant text("5");
    const KvVariant wrongText("x");
    EXPECT_TRUE(*v == &five);
    EXPECT_TRUE(*v != &six);
    EXPECT_TRUE(*v == &text);
    EXPECT_TRUE(*v != &wrongText);
    auto name = Holding(H_ASCII + 8, 1, "PT-1");
    const KvVariant sameName("PT-1");
    EXPECT_TRUE(*name == &sameName);
}

TEST_F(CKvVariableTest, VariantsInAndOut) {
    CKvHartVariable v("V", H_UCHAR, 1);
    KvVariant empty;
    // An empty variant is no value: the call returns false and leaves the variable unmarked,
    // without an exception.
    EXPECT_FALSE(v.SetVariantValue(&empty, 1));
    EXPECT_FALSE(v.IsInitialized());
    KvVariant five(std::int32_t{5});
    // The caller's variant is altered by this call, so it cannot be relied on to keep its own type
    // afterwards.
    EXPECT_TRUE(v.SetVariantValue(&five, 1));
    EXPECT_EQ(five.Type(), VT_UI1);  // converted in place
    EXPECT_EQ(v.AsString(nullptr), "5");
    KvVariant again(std::uint8_t{5});
    // As with Update, false means that the value was already the same.
    EXPECT_FALSE(v.SetVariantValue(&again, 1));
    KvVariant text("7");
    EXPECT_TRUE(v.SetVariantValue(&text, 1));
    EXPECT_EQ(v.AsString(nullptr), "7");
    KvVariant out;
    EXPECT_EQ(v.GetVariantValue(&out, 1), 1);
    EXPECT_EQ(out, KvVariant(std::uint8_t{7}));

    auto bytes = Holding(H_UCHAR, 3, "1 2 3");
    KvVariant array;
    // The whole array goes into the one variant passed in, and the result counts the elements, not
    // the variants used.
    EXPECT_EQ(bytes->GetVariantValue(&array, 1), 3);
    EXPECT_EQ(array.Type(), VT_ARRAY | VT_UI1);
    KvVariant element(std::int32_t{9});
    bytes->SetVariantValueAt(&element, 1);
    EXPECT_EQ(bytes->AsString(nullptr), "1 9 3");
    KvVariant ignored;
    // An empty variant for a single element is skipped too, so element 0 keeps its 1.
    bytes->SetVariantValueAt(&ignored, 0);
    EXPECT_EQ(bytes->AsString(nullptr), "1 9 3");
    KvVariant second;
    bytes->GetVariantValueAt(&second, 1);
    EXPECT_EQ(second, KvVariant(std::uint8_t{9}));
    KvVariant three[3] = {KvVariant(std::uint8_t{4}), KvVariant(std::uint8_t{5}),
                          KvVariant(std::uint8_t{6})};
    // The other direction also accepts one plain variant per element, not only a single array
    // variant.
    EXPECT_TRUE(bytes->SetVariantValue(three, 3));
    EXPECT_EQ(bytes->AsString(nullptr), "4 5 6");

    CKvHartVariable tag("Tag", H_ASCII + 8, 1);
    KvVariant name("PT-1");
    EXPECT_TRUE(tag.SetVariantValue(&name, 1));
    EXPECT_FALSE(tag.SetVariantValue(&name, 1));
    EXPECT_EQ(tag.AsString(nullptr), "PT-1");
}

TEST_F(CKvVariableTest, BitsCountFromTheLeastSignificantBitOfElementZero) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t count;
        const char* held;
        unsigned bit;
        unsigned char expected;
    };
    // The bit number is divided by the width of an element: bit 9 of a byte array is bit 1 of
    // element 1, so the value 2 there has it set. With 16-bit elements, element 1 starts at bit
    // 16. A full 255 in element 0 does not reach into bit 8.
    const Case cases[] = {
        {"bit 0", H_UCHAR, 2, "1 0", 0, 1},
        {"bit 1 of element 1", H_UCHAR, 2, "0 2", 9, 1},
        {"bit 8 is element 1", H_UCHAR, 2, "255 0", 8, 0},
        {"16-bit elements", H_UINT, 2, "0 1", 16, 1},
        {"high bit of a word", H_UINT, 1, "32768", 15, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Holding(c.code, c.count, c.held);
        EXPECT_EQ(v->GetBit(c.bit), c.expected);
    }
    CKvHartVariable cleared("C", H_UCHAR, 2);
    // Bits can be set in a variable that was never written. Bit 3 gives element 0 the value 8 and
    // bit 9 gives element 1 the value 2, hence "8 2".
    cleared.SetBit(3, 1);
    cleared.SetBit(9, 1);
    EXPECT_TRUE(cleared.IsInitialized());
    EXPECT_EQ(cleared.AsString(nullptr), "8 2");
    cleared.SetBit(3, 0);
    EXPECT_EQ(cleared.AsStringAt(0, nullptr), "0");
    CKvHartVariable single("S", H_UCHAR, 1);
    // One byte has bits 0 to 7, so bit 8 is refused like an index beyond the count.
    EXPECT_THROW(single.GetBit(8), CKvHartRspOvrException);
}

TEST_F(CKvVariableTest, ArithmeticInTheLeftOperandsType) {
    struct Case {
        const char* name;
        std::int32_t code;
        const char* left;
        std::int32_t rightCode;
        const char* right;
        char op;
        // Carries the type of the left operand, or is empty where no result can be given.
        KvVariant expected;
    };
    // Integers wrap within the left type: 5 - 7 = -2 becomes 254 in a byte, and 300 * 300 = 90000
    // becomes 90000 - 65536 = 24464 in 16 bits. Signed division cuts toward zero, so -7 / 2 is -3.
    // An empty variant stands for no result: an integer divided by 0, a minimum divided by -1
    // whose quotient would not fit, a right operand of 300 that does not fit into a byte, and
    // texts. A float divided by 0 gives infinity instead.
    const Case cases[] = {
        {"5 - 7 wraps in a byte", H_UCHAR, "5", H_UCHAR, "7", '-', KvVariant(std::uint8_t{254})},
        {"1 / 4 in float", H_FLOAT, "1", H_FLOAT, "4", '/', KvVariant(0.25f)},
        {"right converted to left", H_UINT, "1000", H_UCHAR, "24", '+',
         KvVariant(std::uint16_t{1024})},
        {"times wraps in 16 bits", H_UINT, "300", H_UINT, "300", '*',
         KvVariant(std::uint16_t{24464})},
        {"signed minus", H_INT, "-5", H_INT, "7", '-', KvVariant(std::int16_t{-12})},
        {"signed division", H_INT4, "-7", H_INT4, "2", '/', KvVariant(std::int32_t{-3})},
        {"signed wrap", H_INT4, "-2147483648", H_INT4, "1", '-',
         KvVariant(std::int32_t{2147483647})},
        {"signed product wrap", H_INT4, "65536", H_INT4, "65536", '*', KvVariant(std::int32_t{0})},
        {"unsigned product wrap", H_UINT4, "4294967295", H_UINT4, "4294967295", '*',
         KvVariant(std::uint32_t{1})},
        {"char", H_CHAR, "-128", H_CHAR, "1", '-', KvVariant(std::int8_t{127})},
        {"integer divided by 0", H_UCHAR, "5", H_UCHAR, "0", '/', KvVariant()},
        {"signed minimum by -1", H_INT4, "-2147483648", H_INT4, "-1", '/', KvVariant()},
        {"char minimum by -1", H_CHAR, "-128", H_CHAR, "-1", '/', KvVariant()},
        {"float by 0", H_FLOAT, "1", H_FLOAT, "0", '/',
         KvVariant(std::numeric_limits<float>::infinity())},
        {"right beyond the left type", H_UCHAR, "5", H_UINT, "300", '+', KvVariant()},
        {"text", H_ASCII + 8, "AB", H_ASCII + 8, "CD", '+', KvVariant()},
        {"array", H_UCHAR + 0, "1", H_UCHAR, "1", '+', KvVariant(std::uint8_t{2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto left = Holding(c.code, 1, c.left);
        // The right operand keeps its own type here; converting it to the left one is up to the
        // operator.
        auto right = Holding(c.rightCode, 1, c.right);
        KvVariant result;
        switch (c.op) {
            case '-':
                result = *left - right.get();
                break;
            case '+':
                result = *left + right.get();
                break;
            case '*':
                result = *left * right.get();
                break;
            default:
                result = *left / right.get();
                break;
        }
        EXPECT_EQ(result, c.expected);
    }
    auto bytes = Holding(H_UCHAR, 3, "1 2 3");
    auto one = Holding(H_UCHAR, 1, "1");
    EXPECT_EQ(*bytes + one.get(), KvVariant());  // a SAFEARRAY has no arithmetic
}

TEST_F(CKvVariableTest, PrecisionIsTestedOnlyWithAnEnabledChecker) {
    CKvHartVariable real("Real", H_FLOAT, 1);
    // A float starts with two decimal places although nothing was set, but the next line shows
    // that they are not enforced without a checker.
    EXPECT_EQ(real.GetPrecision(), 2);
    EXPECT_FALSE(real.IsValueOutOfPrecision("1.255"));
    auto checker = std::make_unique<CHartRangeChecker>(H_FLOAT, 1);
    checker->UpdateMaxValue("100");
    real.SetRangeChecker(std::move(checker));
    real.EnableRangeCheck(true);
    // Three decimals against a precision of two: 1.255 is refused, and 1.25 just fits.
    EXPECT_TRUE(real.IsValueOutOfPrecision("1.255"));
    EXPECT_FALSE(real.IsValueOutOfPrecision("1.25"));
    CKvHartVariable whole("Whole", H_UINT, 1);
    GuardZeroToHundred(whole);
    // An integer has the precision -1, which means no test at all, even with its checker enabled.
    EXPECT_FALSE(whole.IsValueOutOfPrecision("1.255"));
    EXPECT_EQ(whole.GetPrecision(), -1);
}

TEST_F(CKvVariableTest, GetBufferIsAFreshBufferEachTime) {
    auto v = Holding(H_UINT, 3, "1 2 3");
    auto first = v->GetBuffer();
    auto second = v->GetBuffer();
    ASSERT_NE(first, nullptr);
    // Both buffers are still owned by the two pointers at this moment, so different addresses
    // prove separate memory and not a block used again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(static_cast<void*>(first.get()), v->ValuePtr());
    EXPECT_EQ(v->ValuePtr(), v->Array());
    // The same method name means two things: on the variable GetBuffer hands out a new buffer that
    // the caller owns, on its value object it gives the variable's own storage, which must not be
    // freed.
    EXPECT_EQ(v->ValuePtr(), v->GetVarValue()->GetBuffer());
}

TEST_F(CKvVariableTest, CountsAndMarks) {
    // The count follows the number of values in the text, two, while the room remains four.
    auto v = Holding(H_UCHAR, 4, "1 2");
    EXPECT_EQ(v->ActualCount(), 2);
    v->SetActualCount(3);
    EXPECT_EQ(v->ActualCount(), 3);
    // A count beyond the room is cut to the maximum of 4 without an exception, unlike an index
    // that is out of bounds.
    v->SetActualCount(9);
    EXPECT_EQ(v->ActualCount(), 4);
    v->SetPolled(true);
    EXPECT_TRUE(v->IsPolled());
    v->SetUnitsStr("mA");
    EXPECT_STREQ(v->GetUnitsStrDoc(), "mA");
    // One setting with two readers: it answers through IsCaseSensative here and through
    // IsNotCompressAscii on the copy below.
    v->SetNoAsciiCompression(true);
    EXPECT_TRUE(v->IsCaseSensative());
    v->SetBitNumber(12);
    v->SetNumberOfBits(3);
    EXPECT_EQ(v->GetBitNumber(), 12u);
    EXPECT_EQ(v->GetNumberOfBits(), 3u);
    // The copy takes over the polled and compression marks, but its bit number and bit count start
    // from the defaults 0 and 1, not from the 12 and 3 set above.
    CKvHartVariable copy(*v);
    EXPECT_TRUE(copy.IsPolled());
    EXPECT_TRUE(copy.IsNotCompressAscii());
    EXPECT_EQ(copy.GetBitNumber(), 0u);  // the bit kinds copy their own bit fields
    EXPECT_EQ(copy.GetNumberOfBits(), 1u);
}

TEST_F(CKvVariableTest, TheBaseWithoutStorageAnswersAsEmpty) {
    CKvVariable v("Plain");
    EXPECT_EQ(v.GetVariantType(), VT_EMPTY);
    EXPECT_EQ(v.MaxCount(), 1);
    // The base has nowhere to keep a value, so the update is dropped and reported as no change. It
    // also leaves the mark unset, as the last check confirms.
    EXPECT_FALSE(v.Update("5"));
    EXPECT_EQ(v.AsString(nullptr), "");
    EXPECT_EQ(v.ActualCount(), 0);
    EXPECT_EQ(v.ValuePtr(), nullptr);
    EXPECT_EQ(v.GetBuffer(), nullptr);
    // With no type and no checker there is nothing to measure against, so any text counts as
    // within range.
    EXPECT_FALSE(v.IsValueOutOfRange("anything"));
    EXPECT_FALSE(v.IsValueOutOfRange());
    EXPECT_FALSE(v.IsEnum());
    EXPECT_FALSE(v.IsBitMap());
    EXPECT_FALSE(v == "5");
    unsigned char x = 3;
    // No element is there to be read, so the argument is left as it was and comes back as the
    // result.
    EXPECT_EQ(v.ValueAt(x, 0), 3);
    auto clone = v.Clone();
    EXPECT_STREQ(clone->Name(), "Plain");
    EXPECT_FALSE(v.IsInitialized());
}

}  // namespace
