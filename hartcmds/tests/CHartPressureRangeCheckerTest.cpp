/*
 * Checks a range checker that refuses to judge a value until it finds the variable PresUnits in
 * the map of its parent. One test leaves that variable out and expects an exception; the other
 * supplies it and expects the plain bounds test, also from a clone.
 */
#include "kv/hartcmds/variables/CHartPressureRangeChecker.h"

#include <gtest/gtest.h>

#include <memory>

#include "LibraryLog.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

using kv::hartcmds::test::LibraryLog;

std::unique_ptr<CHartPressureRangeChecker> ZeroToTen() {
    auto checker = std::make_unique<CHartPressureRangeChecker>(H_FLOAT, 1);
    checker->UpdateMinValue("0");
    checker->UpdateMaxValue("10");
    return checker;
}

TEST(CHartPressureRangeCheckerTest, NeedsThePressureUnitsOfTheMap) {
    struct Case {
        const char* name;
        bool inMap;
        bool withUnits;
    };
    const Case cases[] = {
        {"no map", false, false},
        {"map without units", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLog log;
        CHartVariableMap map;
        // Without a map, owned keeps the variable alive for this pass; otherwise the map takes it
        // over. The raw pointer works in both cases.
        auto owned = std::make_unique<CKvHartVariable>("Pressure", H_FLOAT, 1);
        auto* pressure = owned.get();
        if (c.inMap) {
            map.AddVariable(std::move(owned), true);
        }
        auto checker = ZeroToTen();
        // The parent is the checker's way to the map, so it is set before the test.
        checker->Parent(pressure);
        try {
            checker->IsValueOutOfRange("5");
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10003);
            EXPECT_EQ(error.GetErrorMessage(), "Could not find variable PresUnits");
        }
        EXPECT_TRUE(log.HasLine("ERROR: ", "Could not find variable PresUnits"));
    }
}

TEST(CHartPressureRangeCheckerTest, WithPressureUnitsTheStandardTestApplies) {
    CHartVariableMap map;
    // PresUnits gets no value here; being in the map is enough.
    map.AddVariable(std::make_unique<CKvHartVariable>("PresUnits", H_UCHAR, 1), true);
    auto owned = std::make_unique<CKvHartVariable>("Pressure", H_FLOAT, 1);
    auto* pressure = owned.get();
    map.AddVariable(std::move(owned), true);
    pressure->SetRangeChecker(ZeroToTen());
    pressure->EnableRangeCheck(true);
    EXPECT_FALSE(pressure->IsValueOutOfRange("5"));
    EXPECT_TRUE(pressure->IsValueOutOfRange("11"));
    EXPECT_EQ(pressure->RangeStr(), "must be between 0.00 and 10.00.");
    // The clone gets the same parent and so finds the same map, and -1 fails against the copied
    // minimum of 0.
    auto clone = pressure->GetRangeChecker()->Clone(pressure);
    EXPECT_NE(dynamic_cast<CHartPressureRangeChecker*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsValueOutOfRange("-1"));
}

}  // namespace
