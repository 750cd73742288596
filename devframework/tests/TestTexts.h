#pragma once
// Loads the test text library (librc_rctest.so beside the test binary) as the program's text
// library for a test, and unloads it afterwards.

#include <gtest/gtest.h>

#include <string>

#include "kv/rc/ProgramTexts.h"

namespace kv::devframework::test {

class WithProgramTexts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
    }
    void TearDown() override { kv::rc::SetProgramTexts(nullptr); }
};

}  // namespace kv::devframework::test
