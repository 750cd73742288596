#include "dialogs/PackedAsciiEntry.h"

#include <gtest/gtest.h>

namespace kv::dialogs {
namespace {

TEST(PackedAsciiEntryTest, RefusesTheFiveCharactersAboveTheLetters) {
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"", false},      {"PT-4711", false}, {"lower case", false}, {"@[\\]^_", false},
        {"a`b", true},    {"{", true},        {"x|y", true},         {"}", true},
        {"TILDE~", true}, {"Ab c!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HoldsRefusedPackedChar(c.text), c.refused);
    }
}

}  // namespace
}  // namespace kv::dialogs
