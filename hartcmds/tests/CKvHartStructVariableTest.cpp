/*
 * Tests variables that group other variables by name into a struct, optionally repeated as an
 * array. A test puts the variables in a map, lists the member names, sets the array size and calls
 * GetVariables, which turns the names into pointers. Sizes, counts and member access then work
 * through those pointers. Replacing a variable in the map makes the groups that were already
 * resolved look up their members again. Further tests cover failed lookups, structs that contain
 * themselves and copies that share members.
 */
#include "kv/hartcmds/variables/CKvHartStructVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartArrayVariable.h"
#include "kv/hartcmds/variables/CKvHartBitVariable.h"

namespace {

using kv::hartcmds::test::LibraryLog;

// A map that is cleared before it goes, as the command map's owner does.
struct Map {
    ~Map() { map.ClearMap(); }
    // The map takes ownership. The returned pointer is for checks only and ends with the variable,
    // when the map is cleared.
    CKvHartVariable* Add(const char* name, std::int32_t type, std::int32_t count) {
        auto v = std::make_unique<CKvHartVariable>(name, type, count);
        auto* raw = v.get();
        map.AddVariable(std::move(v), true);
        return raw;
    }
    template <class Struct, class... Args>
    Struct* AddStruct(std::vector<std::string> members, Args&&... args) {
        auto s = std::make_unique<Struct>(std::forward<Args>(args)...);
        // Only the names are stored here. The caller still has to set the array size and call
        // GetVariables, which lets a test add members later or leave the struct unresolved.
        s->GetVariableNameVec() = std::move(members);
        auto* raw = s.get();
        map.AddVariable(std::move(s), true);
        return raw;
    }
    CHartVariableMap map;
};

TEST(CKvHartStructVariableTest, SizesCountOneElementAndTheWholeArray) {
    LibraryLog log;
    Map m;
    m.Add("Two", H_UINT, 10);
    m.Add("Four", H_FLOAT, 10);
    auto* s = m.AddStruct<CKvHartStructVariable>({"Two", "Four"}, "S", 1);
    // Set before resolving, because GetVariables brings the member counts in line with this size.
    s->SetMaxStructArraySize(10);
    s->GetVariables();
    // One element takes 2 + 4 = 6 bytes, and ten of them take 60.
    EXPECT_EQ(s->GetStructSize(), 6);
    EXPECT_EQ(s->GetHartTypeSize(), 60);
    // Converts a byte length to whole elements, rounding down: 25 / 6 gives 4, and 5 bytes do not
    // hold even one.
    EXPECT_EQ(s->GetLengthFrom(25), 4);
    EXPECT_EQ(s->GetLengthFrom(5), 0);
    EXPECT_EQ(s->GetNumOfMembers(), 2);
    EXPECT_EQ(s->GetSpecialArkVarLength(), 10);
    EXPECT_EQ(s->StructMaxCount(), 10);

    // Without members the element size is 0, so GetLengthFrom has to return 0 and not divide by
    // it.
    CKvHartStructVariable empty("E", 1);
    EXPECT_EQ(empty.GetStructSize(), 0);
    EXPECT_EQ(empty.GetLengthFrom(25), 0);
}

TEST(CKvHartStructVariableTest, TypeTextsShowTheCountsOfEachSide) {
    struct Case {
        const char* name;
        std::int32_t minimumRsp;
        const char* rspSize;
        const char* rqstSize;
        bool variableRsp;
    };
    // A response minimum equal to the maximum of 10 shows as a fixed count. A minimum of 1 shows
    // as a range and marks responses as variable, while the request side stays at [10].
    const Case cases[] = {
        {"fixed", 10, "[10]", "[10]", false},
        {"variable responses", 1, "[1-10]", "[10]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKvHartStructVariable s("S", 1);
        s.SetMaxStructArraySize(10);
        s.SetMinCountRsp(c.minimumRsp);
        EXPECT_EQ(s.GetHartMaxSizeStr(kResponseSide), c.rspSize);
        EXPECT_EQ(s.GetHartMaxSizeStr(kRequestSide), c.rqstSize);
        EXPECT_EQ(s.GetHartTypeStr(kResponseSide), std::string("Struct") + c.rspSize);
        // Without a side argument the count is left out.
        EXPECT_EQ(s.GetHartTypeStr(), "Struct");
        EXPECT_EQ(s.IsVariableCountRsp(), c.variableRsp);
        EXPECT_EQ(s.IsVariableCountRspFirmware(), c.variableRsp);
        EXPECT_FALSE(s.IsVariableCountReq());
        EXPECT_STREQ(s.GetHartRawTypeStr(), "");
        EXPECT_EQ(s.AsString(nullptr), "Struct");
        EXPECT_FALSE(s.IsValueOutOfRange("anything"));
    }
    CKvHartStructVariable firmware("F", 1);
    firmware.SetMaxStructArraySize(4);
    // A minimum of 2 below the size of 4 makes the count variable, but only the firmware query for
    // requests reports it. The ordinary one keeps its own minimum.
    firmware.SetMinCountReqFirmware(2);
    EXPECT_FALSE(firmware.IsVariableCountReq());
    EXPECT_TRUE(firmware.IsVariableCountReqFirmware());
}

TEST(CKvHartStructVariableTest, ResolutionResizesMembersAndWarnsAboutOddCounts) {
    LibraryLog log;
    Map m;
    auto* five = m.Add("Five", H_UCHAR, 5);
    auto* one = m.Add("One", H_UCHAR, 1);
    auto* s = m.AddStruct<CKvHartStructVariable>({"Five", "One"}, "S", 1);
    s->SetMaxStructArraySize(10);
    // Only responses get a smaller minimum, so the checks below can tell the two directions apart.
    s->SetMinCountRsp(2);
    EXPECT_FALSE(s->IsAlreadyResolved());
    s->GetVariables();
    EXPECT_TRUE(s->IsAlreadyResolved());
    EXPECT_EQ(s->GetVariableAt(0), five);
    EXPECT_EQ(s->GetVariableAt(1), one);
    // Two members means valid positions 0 and 1; position 2 throws.
    EXPECT_THROW(s->GetVariableAt(2), CKvHartRspOvrException);
    EXPECT_EQ(five->MaxCount(), 10);
    EXPECT_EQ(one->MaxCount(), 10);
    // The variable-count side passes its minimum on.
    EXPECT_EQ(five->GetMinCountRsp(), 2);
    // Requests have a fixed count here, so the member's request minimum is the full new count of
    // 10, not its former 5.
    EXPECT_EQ(five->GetMinCountReq(), 10);
    EXPECT_TRUE(log.HasLine("WARN: ",
                            "Struct Array S is changing maxcount for variable Five from 5 to 10."));
    // Growing a member from count 1 is the normal case and stays silent. Only a count that is
    // neither 1 nor the struct size, such as 5, draws the warning.
    EXPECT_EQ(log.Text().find("for variable One"), std::string::npos);

    std::vector<const char*> names;
    s->GetMemberNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[1], "One");
}

TEST(CKvHartStructVariableTest, AMissingMemberLeavesNoMembers) {
    LibraryLog log;
    Map m;
    m.Add("A", H_UCHAR, 1);
    // A can be found and Missing cannot. The failure must also discard A, so that the struct never
    // looks partly resolved.
    auto* s = m.AddStruct<CKvHartStructVariable>({"A", "Missing"}, "S", 1);
    try {
        s->GetVariables();
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10003);
        EXPECT_EQ(error.GetErrorMessage(), "Could not find variable \"Missing\"");
    }
    EXPECT_EQ(s->GetNumOfMembers(), 0);
    EXPECT_FALSE(s->IsAlreadyResolved());

    // This struct was never added to a map, so it has nowhere to look its members up, even though
    // an A exists in m.
    CKvHartStructVariable outside("O", 1);
    outside.GetVariableNameVec() = {"A"};
    EXPECT_THROW(outside.GetVariables(), CKvHartException);
}

TEST(CKvHartStructVariableTest, AStructCannotContainItself) {
    LibraryLog log;
    Map m;
    m.Add("A", H_UCHAR, 1);
    // The direct case: the struct lists its own name among its members.
    auto* self = m.AddStruct<CKvHartStructVariable>({"A", "Self"}, "Self", 1);
    EXPECT_THROW(self->GetVariables(), CKvHartException);
    EXPECT_EQ(self->GetNumOfMembers(), 0);

    auto* outer = m.AddStruct<CKvHartStructVariable>({"Inner"}, "Outer", 1);
    auto* inner = m.AddStruct<CKvHartStructVariable>({"Outer"}, "Inner", 1);
    // Outer resolves without trouble, because Inner has no resolved members yet. The loop would
    // only close when Inner takes in Outer, so the error comes from that second call.
    outer->GetVariables();
    try {
        inner->GetVariables();
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10002);
        EXPECT_EQ(error.GetErrorMessage(),
                  "Struct Inner cannot contain itself through its member Outer");
    }
    // Every walk ends.
    EXPECT_EQ(outer->GetStructSize(), 0);
    EXPECT_EQ(outer->ActualCount(), 0);
}

TEST(CKvHartStructVariableTest, CountsGoToAndComeFromTheMembers) {
    LibraryLog log;
    Map m;
    auto* a = m.Add("A", H_UCHAR, 4);
    auto* b = m.Add("B", H_UCHAR, 4);
    auto* s = m.AddStruct<CKvHartStructVariable>({"A", "B"}, "S", 1);
    s->SetMaxStructArraySize(4);
    s->GetVariables();
    // Setting the count on the struct passes it on to both members.
    s->SetActualCount(3);
    EXPECT_EQ(a->ActualCount(), 3);
    EXPECT_EQ(b->ActualCount(), 3);
    // The struct asks its members for the count instead of storing its own: with A at 2 and B
    // still at 3 it reports 2.
    a->SetActualCount(2);
    EXPECT_EQ(s->ActualCount(), 2);
}

TEST(CKvHartStructVariableTest, CopiesReferToTheSameMembers) {
    LibraryLog log;
    Map m;
    auto* a = m.Add("A", H_UCHAR, 1);
    auto* s = m.AddStruct<CKvHartStructVariable>({"A"}, "S", 1);
    s->SetMaxStructArraySize(3);
    s->GetVariables();
    // The copy points at the same members without owning them, so it must not be used after the
    // map has been cleared.
    CKvHartStructVariable copy(*s);
    EXPECT_EQ(copy.GetVariableAt(0), a);
    EXPECT_EQ(copy.GetMaxStructArraySize(), 3);
    CKvHartStructVariable assigned("X", 1);
    assigned = *s;
    EXPECT_EQ(assigned.GetVariableAt(0), a);
    EXPECT_EQ(assigned.GetVariableNameVec(), std::vector<std::string>{"A"});
    // The members are shared, but each struct keeps its own value storage.
    EXPECT_NE(assigned.GetVarValue(), s->GetVarValue());
    // A clone is a plain variable copy of the base part.
    auto clone = s->Clone();
    EXPECT_EQ(dynamic_cast<CKvHartStructVariable*>(clone.get()), nullptr);
}

// Replacing a member under its name re-resolves every grouping kind that held it.
TEST(CKvHartStructVariableTest, AReplacedMemberIsResolvedAgain) {
    struct Case {
        const char* name;
        // Each factory returns its own derived type as a CKvHartStructVariable pointer, so one
        // loop body can check all three kinds.
        std::function<CKvHartStructVariable*(Map&)> make;
    };
    const Case cases[] = {
        {"struct",
         [](Map& m) {
             return m.AddStruct<CKvHartStructVariable>({"A", "B"}, "G", 1);
         }},
        {"array",
         [](Map& m) {
             return m.AddStruct<CKvHartArrayVariable>({"A", "B"}, "G");
         }},
        {"bit array",
         [](Map& m) {
             return m.AddStruct<CKvBitArrayVariable>({"A", "B"}, "G", H_UCHAR, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        Map m;
        // Bit variables serve as members throughout, so the same pair can go into all three
        // groupings.
        m.map.AddVariable(std::make_unique<CKvHartBitVariable>("A", H_UCHAR, 1), true);
        m.map.AddVariable(std::make_unique<CKvHartBitVariable>("B", H_UCHAR, 1), true);
        auto* grouped = c.make(m);
        grouped->GetVariables();
        auto replacement = std::make_unique<CKvHartBitVariable>("A", H_UCHAR, 1);
        // Remembered before the move so the checks can tell the new A from the old one by address.
        auto* fresh = replacement.get();
        // Adds a second variable under a name the map already holds. The group keeps raw pointers,
        // so it has to be pointed at the new A, while B must still be the one in the map.
        m.map.AddVariable(std::move(replacement), false);
        EXPECT_EQ(grouped->GetVariableAt(0), fresh);
        EXPECT_EQ(grouped->GetVariableAt(1), m.map.FindVariableByName("B", true));
        EXPECT_TRUE(grouped->HasMember(fresh));
    }
}

TEST(CKvHartStructVariableTest, AStructThatIsNotResolvedStaysSo) {
    LibraryLog log;
    Map m;
    m.Add("A", H_UCHAR, 1);
    auto* s = m.AddStruct<CKvHartStructVariable>({"A"}, "S", 1);
    // The struct has not called GetVariables yet, so replacing A must not resolve it early, before
    // the caller has finished setting it up.
    m.map.AddVariable(std::make_unique<CKvHartVariable>("A", H_UCHAR, 1), false);
    EXPECT_FALSE(s->IsAlreadyResolved());
}

}  // namespace
