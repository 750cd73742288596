// The program's text library carries the framework's month codes and HART unit names beside the
// program's own texts.
#include <gtest/gtest.h>

#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2::jvp2_texts_test {
namespace {

TEST(Jvp2TextsTest, TheLibraryHoldsMonthCodesUnitsAndTheModelText) {
    EXPECT_EQ(kv::rc::ProgramMonthCodes().substr(0, 8), "JAN FEB ");
    EXPECT_EQ(kv::rc::ProgramText("sJVP2_MODEL"), "JVP II");
    ASSERT_NE(kv::rc::ProgramUnitNames().NameOf(7), nullptr) << "bar";
    EXPECT_EQ(kv::rc::ProgramUnitNames().NameOf(255), nullptr);
}

}  // namespace
}  // namespace kv::jvp2::jvp2_texts_test
