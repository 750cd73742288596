/*
 * Tests a variable that stands for one bit or a group of bits, with a bit number, a width, an
 * alarm level and a fault category. Setting the bit number also writes a label into the
 * description and units, built from the number and width. The fault category is a plain number
 * whose name comes from the FaultCategory enumeration in the map that holds the variable. Copies
 * have to carry these fields together with the value and enumeration of the base part.
 */
#include "kv/hartcmds/variables/CKvHartBitVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"

namespace {

using kv::hartcmds::test::LibraryLog;

TEST(CKvHartBitVariableTest, TheBitNumberLabelsDescriptionAndUnits) {
    struct Case {
        const char* name;
        const char* description;
        unsigned bits;
        unsigned bitNumber;
        const char* newDescription;
        const char* units;
    };
    // With width 1 the label is just the bit number; with width 3 it gains the width, as in "Bit 8
    // [3]". It follows an existing description after a newline and stands alone when the
    // description is empty.
    const Case cases[] = {
        {"one bit after a description", "Sensor fault", 1, 4, "Sensor fault\nBit 4", "Bit 4"},
        {"one bit, no description", "", 1, 4, "Bit 4", "Bit 4"},
        {"a field", "Mode", 3, 8, "Mode\nBit 8 [3]", "Bit 8 [3]"},
        // A description that already names its bit keeps its texts.
        {"labelled already", "Bit 2 of status", 1, 4, "Bit 2 of status", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartBitVariable v("B", H_UCHAR, 1);
        v.SetDescription(c.description);
        // Width and description go in before the bit number, because SetBitNumber builds the label
        // from what is set at that moment.
        v.SetNumberOfBits(c.bits);
        v.SetBitNumber(c.bitNumber);
        EXPECT_EQ(v.GetBitNumber(), c.bitNumber);
        EXPECT_STREQ(v.GetDescription(), c.newDescription);
        EXPECT_STREQ(v.GetUnitsStrDoc(), c.units);
    }
}

TEST(CKvHartBitVariableTest, ASecondBitNumberChangesNoText) {
    CKvHartBitVariable v("B", H_UCHAR, 1);
    v.SetDescription("Sensor fault");
    v.SetBitNumber(4);
    // The description already names a bit by now, so this call changes the number alone and the
    // texts keep saying Bit 4.
    v.SetBitNumber(5);
    EXPECT_EQ(v.GetBitNumber(), 5u);
    EXPECT_STREQ(v.GetDescription(), "Sensor fault\nBit 4");
    EXPECT_STREQ(v.GetUnitsStrDoc(), "Bit 4");
}

TEST(CKvHartBitVariableTest, IsABitMapThatKeepsItsCount) {
    CKvHartBitVariable v("B", H_UCHAR, 1);
    EXPECT_TRUE(v.IsBitMap());
    // The request for 10 elements is ignored and the count stays 1.
    v.ResizeVarValue(10);
    EXPECT_EQ(v.MaxCount(), 1);
    // A default-constructed bit variable already counts as initialized, with no Update needed.
    CKvHartBitVariable fresh;
    EXPECT_TRUE(fresh.IsInitialized());
}

TEST(CKvHartBitVariableTest, CopiesCarryTheBitFields) {
    CKvHartBitVariable v("B", H_UCHAR, 1);
    v.SetNumberOfBits(3);
    v.SetBitNumber(9);
    v.SetAlarmLevel(2);
    v.SetFaultCategory(4);
    v.AddEnumValue("Idle", "0");
    v.Update("5");
    // Clone returns a pointer to a base type, so the cast shows that the copy is still a bit
    // variable and not just its base part.
    auto clone = v.Clone();
    auto* copy = dynamic_cast<CKvHartBitVariable*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBitNumber(), 9u);
    EXPECT_EQ(copy->GetNumberOfBits(), 3u);
    EXPECT_EQ(copy->GetAlarmLevel(), 2);
    EXPECT_EQ(copy->GetFaultCategory(), 4);
    EXPECT_STREQ(copy->GetDescription(), "Bit 9 [3]");
    EXPECT_EQ(copy->AsString(nullptr), "5");
    EXPECT_EQ(copy->GetEnumForValue(0), "Idle");

    // Assignment must replace the fields of an object that was built under another name.
    CKvHartBitVariable assigned("A", H_UCHAR, 1);
    assigned = v;
    EXPECT_EQ(assigned.GetBitNumber(), 9u);
    EXPECT_EQ(assigned.GetNumberOfBits(), 3u);
    EXPECT_EQ(assigned.GetAlarmLevel(), 2);
    EXPECT_EQ(assigned.GetFaultCategory(), 4);
}

TEST(CKvHartBitVariableTest, TheFaultCategoryIsNamedByTheMapsEnumeration) {
    LibraryLog log;
    CHartVariableMap map;
    auto categories = std::make_unique<CKvHartVariableEnum>("FaultCategory", H_UCHAR, 1);
    categories->AddEnumValue("Maintenance", "2");
    map.AddVariable(std::move(categories), true);
    auto bit = std::make_unique<CKvHartBitVariable>("B", H_UCHAR, 1);
    auto* b = bit.get();
    map.AddVariable(std::move(bit), true);
    // The map owns the variable now, and b stays usable until ClearMap. Category 2 matches the
    // enumeration entry added above.
    b->SetFaultCategory(2);
    EXPECT_EQ(b->GetFaultCategoryAsString(), "Maintenance");
    // No entry exists for 3, so the number itself is returned as text.
    b->SetFaultCategory(3);
    EXPECT_EQ(b->GetFaultCategoryAsString(), "3");
    map.ClearMap();
}

TEST(CKvHartBitVariableTest, AMissingFaultCategoryIsAnError) {
    LibraryLog log;
    // This variable belongs to no map, while the other sits in a map that has no FaultCategory.
    // Both must fail with the same code and message.
    CKvHartBitVariable outside("B", H_UCHAR, 1);
    CHartVariableMap map;
    auto bit = std::make_unique<CKvHartBitVariable>("B", H_UCHAR, 1);
    auto* inside = bit.get();
    map.AddVariable(std::move(bit), true);
    for (const CKvHartBitVariable* v : {static_cast<const CKvHartBitVariable*>(&outside),
                                        static_cast<const CKvHartBitVariable*>(inside)}) {
        try {
            v->GetFaultCategoryAsString();
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10003);
            EXPECT_EQ(error.GetErrorMessage(), "Could not find variable \"FaultCategory\"");
        }
    }
    map.ClearMap();
}

}  // namespace
