/*
 * Tests two variables that present several named members as one array: the plain one takes the
 * single element of each member, the indexed one takes element k, with k read from VarArrayIndex.
 * GetValue gathers member values into a target variable and SetValue spreads a source variable
 * back over the members. The fixture builds the map, resolves the member names and keeps raw
 * pointers for the checks. Later tests cover sizes or indexes that do not fit and a missing index
 * variable.
 */
#include "kv/hartcmds/variables/CKvHartArrayVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartIndexedArrayVariable.h"

namespace {

using kv::hartcmds::test::LibraryLog;

// Members M0, M1, M2 of type and count, an array over them, and (when wanted) VarArrayIndex.
template <class Array>
class Arrays {
public:
    // The order matters: the members and the optional index go into the map first, then the array,
    // and GetVariables runs last because it looks the member names up in that map.
    Arrays(std::int32_t type, std::int32_t count, const char* index) {
        for (const char* name : {"M0", "M1", "M2"}) {
            auto v = std::make_unique<CKvHartVariable>(name, type, count);
            // The raw pointer is taken before ownership moves to the map, and it is good only
            // while the map holds the variable.
            members.push_back(v.get());
            map.AddVariable(std::move(v), true);
        }
        if (index != nullptr) {
            auto k = std::make_unique<CKvHartVariable>("VarArrayIndex", H_UCHAR, 1);
            k->Update(index);
            map.AddVariable(std::move(k), true);
        }
        auto a = std::make_unique<Array>("Arr");
        a->GetVariableNameVec() = {"M0", "M1", "M2"};
        a->SetMaxStructArraySize(1);
        array = a.get();
        map.AddVariable(std::move(a), true);
        array->GetVariables();
    }
    ~Arrays() { map.ClearMap(); }

    void SetIndex(const char* text) { map.FindVariableByName("VarArrayIndex", true)->Update(text); }

    // Declared before the map, so it is destroyed after it and is still there while the map is
    // torn down.
    LibraryLog log;
    CHartVariableMap map;
    std::vector<CKvHartVariable*> members;
    Array* array = nullptr;
};

TEST(CKvHartArrayVariableTest, MembersBecomeElementsAndBack) {
    Arrays<CKvHartArrayVariable> a(H_UINT, 1, nullptr);
    a.members[0]->Update("100");
    a.members[1]->Update("200");
    a.members[2]->Update("300");
    CKvHartVariable target("T", H_UINT, 3);
    // Member i becomes element i. The target starts without a value, so GetValue also has to mark
    // it initialized and set its actual count to 3.
    a.array->GetValue(&target);
    EXPECT_TRUE(target.IsInitialized());
    EXPECT_EQ(target.ActualCount(), 3);
    EXPECT_EQ(target.AsString(nullptr), "100 200 300");

    CKvHartVariable source("S", H_UINT, 3);
    source.Update("7 8 9");
    a.array->SetValue(&source);
    EXPECT_EQ(a.members[0]->AsString(nullptr), "7");
    EXPECT_EQ(a.members[2]->AsString(nullptr), "9");
}

TEST(CKvHartArrayVariableTest, ElementsOfAnotherWidthAreConverted) {
    Arrays<CKvHartArrayVariable> a(H_UCHAR, 1, nullptr);
    a.members[0]->Update("1");
    a.members[1]->Update("2");
    a.members[2]->Update("255");
    // The members are H_UCHAR and the target H_UINT4, so each element is converted and not copied
    // as raw bytes. 255 would turn into a different number if the byte were treated as signed.
    CKvHartVariable wide("T", H_UINT4, 3);
    a.array->GetValue(&wide);
    EXPECT_EQ(wide.AsString(nullptr), "1 2 255");
    CKvHartVariable source("S", H_UINT4, 3);
    source.Update("4 5 6");
    a.array->SetValue(&source);
    EXPECT_EQ(a.members[1]->AsString(nullptr), "5");
}

TEST(CKvHartArrayVariableTest, ATargetTooShortIsRefused) {
    Arrays<CKvHartArrayVariable> a(H_UCHAR, 1, nullptr);
    for (auto* m : a.members) {
        m->Update("1");
    }
    // Three members need three elements. With room for just two, both directions throw.
    CKvHartVariable shortTarget("T", H_UCHAR, 2);
    EXPECT_THROW(a.array->GetValue(&shortTarget), CKvHartRspOvrException);
    CKvHartVariable shortSource("S", H_UCHAR, 2);
    shortSource.Update("3 4");
    EXPECT_THROW(a.array->SetValue(&shortSource), CKvHartRspOvrException);
}

TEST(CKvHartArrayVariableTest, MembersHoldOneElement) {
    // The members are created with room for 4 elements, but resolving the plain array cuts each to
    // 1, the struct array size set by the fixture.
    Arrays<CKvHartArrayVariable> a(H_UCHAR, 4, nullptr);
    for (auto* m : a.members) {
        EXPECT_EQ(m->MaxCount(), 1);
    }
    EXPECT_EQ(a.array->StructMaxCount(), 1);
}

TEST(CKvHartIndexedArrayVariableTest, ElementKOfEveryMember) {
    // Index 2 picks the third element of each member, so 10 11 12 13 contributes 12 and the result
    // is 12 22 32.
    Arrays<CKvHartIndexedArrayVariable> a(H_UCHAR, 4, "2");
    a.members[0]->Update("10 11 12 13");
    a.members[1]->Update("20 21 22 23");
    a.members[2]->Update("30 31 32 33");
    // The members keep their counts: they are what the index selects from.
    EXPECT_EQ(a.members[0]->MaxCount(), 4);
    EXPECT_EQ(a.array->StructMaxCount(), 4);
    CKvHartVariable target("T", H_UCHAR, 3);
    a.array->GetValue(&target);
    EXPECT_EQ(target.AsString(nullptr), "12 22 32");
    EXPECT_TRUE(a.log.HasLine("INFO3: ", "CKvHartIndexedArrayVariable::GetValue('T')"));
    EXPECT_TRUE(a.log.HasLine("INFO3: ", "T = 12 22 32"));

    CKvHartVariable source("S", H_UCHAR, 3);
    source.Update("7 8 9");
    // The index is looked up on each call, so a change made after the names were resolved takes
    // effect. SetValue now writes 7 8 9 into element 0 of the three members and leaves elements 1
    // to 3 as they were.
    a.SetIndex("0");
    a.array->SetValue(&source);
    EXPECT_EQ(a.members[0]->AsString(nullptr), "7 11 12 13");
    EXPECT_EQ(a.members[2]->AsString(nullptr), "9 31 32 33");
}

TEST(CKvHartIndexedArrayVariableTest, IndexesOutsideAreRefused) {
    struct Case {
        const char* name;
        const char* index;
        std::int32_t targetCount;
    };
    // Indexes count from 0, so with 4 elements per member index 4 is one past the last. In the
    // second row the index is fine and the target lacks a third element.
    const Case cases[] = {
        {"index beyond the members", "4", 3},
        {"target too short", "1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arrays<CKvHartIndexedArrayVariable> a(H_UCHAR, 4, c.index);
        for (auto* m : a.members) {
            m->Update("1 2 3 4");
        }
        CKvHartVariable target("T", H_UCHAR, c.targetCount);
        EXPECT_THROW(a.array->GetValue(&target), CKvHartRspOvrException);
        CKvHartVariable source("S", H_UCHAR, 3);
        source.Update("5 6 7");
        // The source has three elements in both rows, so SetValue can fail only on the bad index.
        // The members must then be unchanged, which means the check comes before the first write.
        if (c.targetCount == 3) {
            EXPECT_THROW(a.array->SetValue(&source), CKvHartRspOvrException);
            EXPECT_EQ(a.members[0]->AsString(nullptr), "1 2 3 4");
        }
    }
}

TEST(CKvHartIndexedArrayVariableTest, AMissingIndexVariableIsAnError) {
    // Resolving works without the index variable. Its absence shows up only when a value is read
    // or written.
    Arrays<CKvHartIndexedArrayVariable> a(H_UCHAR, 4, nullptr);
    CKvHartVariable target("T", H_UCHAR, 3);
    try {
        a.array->GetValue(&target);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10003);
        EXPECT_EQ(error.GetErrorMessage(), "Could not find variable \"VarArrayIndex\"");
    }
    // The lookup fails before anything reaches the target.
    EXPECT_FALSE(target.IsInitialized());
    CKvHartVariable source("S", H_UCHAR, 3);
    EXPECT_THROW(a.array->SetValue(&source), CKvHartException);
}

}  // namespace
