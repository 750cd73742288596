#include "sheet/ModeNames.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {
namespace {

// A mode name is read only inside the table the library exports: past its end, at a null entry,
// for a negative mode and from a table the library does not have there is nothing.
TEST(ModeNamesTest, ANameIsReadOnlyInsideTheTable) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
    const struct {
        const char* table;
        int mode;
        const char* name;
    } cases[] = {
        {"sRcTestTable", 0, "zero"}, {"sRcTestTable", 1, ""},    {"sRcTestTable", 2, "two"},
        {"sRcTestTable", 3, ""},     {"sRcTestTable", 1000, ""}, {"sRcTestTable", -1, ""},
        {"sNoSuchTable", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.mode));
        EXPECT_EQ(ModeNameOf(c.table, c.mode), c.name);
    }
}

}  // namespace
}  // namespace kv::appkit
