/*
 * Checks which typed texts HoldsRefusedPackedChar turns down; one bad character anywhere is
 * enough, and an empty text passes.
 */
#include "dialogs/PackedAsciiEntry.h"

#include <gtest/gtest.h>

namespace kv::dialogs {
namespace {

TEST(PackedAsciiEntryTest, RefusesWhatPackedAsciiCannotCarry) {
    struct Case {
        const char* text;
        bool refused;
    };
    // The last case holds the neighbours of the refused characters: the backtick lies between _
    // and a, and the brace follows z. Lower-case letters pass although they lie above the
    // backtick.
    const Case cases[] = {
        {"", false},
        {"PT-4711", false},
        {"lower case", false},
        {"@[\\]^_", false},
        {"a`b", true},
        {"{", true},
        {"x|y", true},
        {"}", true},
        {"TILDE~", true},
        {"Ab c!", false},
        // Nothing beyond printable ASCII: a UTF-8 letter, a Latin-1 byte, DEL, a tab.
        {"CAF\xC3\x89", true},
        {"\xE9", true},
        {"A\x7F", true},
        {"A\tB", true},
        {" ~", true},
        {"~", true},
        {" !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_az", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HoldsRefusedPackedChar(c.text), c.refused);
    }
}

}  // namespace
}  // namespace kv::dialogs
