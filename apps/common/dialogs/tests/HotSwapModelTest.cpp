#include "dialogs/HotSwapModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/NumericEntry.h"

namespace kv::appkit::hot_swap_model_test {
namespace {

struct HotSwapCase {
    const char* name;
    HotSwapEntries entries;
    bool taken;
    HotSwapValues values;  // when taken
};

TEST(HotSwapModelTest, OkTakesNumbersWithTheRotationInItsRange) {
    const HotSwapCase cases[] = {
        {"360 accepted", {"360", "12.5", "95", "10000", false}, true, {360.0F, 0, 12.5F, 95.0F, 10000}},
        {"0 accepted", {"0", "0", "100", "10000", true}, true, {0.0F, 1, 0.0F, 100.0F, 10000}},
        {"360.1 refused", {"360.1", "0", "100", "10000", false}, false, {}},
        {"-0.1 refused", {"-0.1", "0", "100", "10000", false}, false, {}},
        {"position not a number", {"10", "x", "100", "10000", false}, false, {}},
        {"empty rotation", {"", "0", "100", "10000", false}, false, {}},
    };
    for (const HotSwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        HotSwapModel model;
        const HotSwapValues before = model.Values();
        const std::optional<std::string> refused = model.Take(c.entries);
        EXPECT_EQ(!refused.has_value(), c.taken);
        EXPECT_EQ(model.Values(), c.taken ? c.values : before) << "a refusal keeps the values";
    }
}

TEST(HotSwapModelTest, StartsClockwiseAtTheDefaults) {
    const HotSwapModel model;
    EXPECT_EQ(model.Values(), (HotSwapValues{0.0F, 0, 0.0F, 100.0F, 10000}));
    const HotSwapEntries entries = model.Entries();
    EXPECT_EQ(entries.rotation, "0");
    EXPECT_EQ(entries.openStop, "100");
    EXPECT_FALSE(entries.counterClockwise);
}

}  // namespace
}  // namespace kv::appkit::hot_swap_model_test
