/*
 * Checks that TableLine picks a line of a newline-separated text by its zero-based number.
 */
#include "helpers/TextTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv::devframework {
namespace {

TEST(TextTableTest, PicksTheLineByItsNumber) {
    struct Case {
        const char* table;
        int line;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"Off\nOn", 0, "Off"},         {"Off\nOn", 1, "On"}, {"Off\nOn", 2, std::nullopt},
        {"Off\nOn", -1, std::nullopt}, {"Off\n\nOn", 1, ""}, {"Single", 0, "Single"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "/" + std::to_string(c.line));
        EXPECT_EQ(TableLine(c.table, c.line), c.want);
    }
}

}  // namespace
}  // namespace kv::devframework
