/*
 * Runs HotSwapModel through accepted and refused entry sets in both layouts, then checks its
 * starting values. Each table row gets a fresh model, so the outcome depends on that row's entries
 * and the defaults alone. A refusal has to name the right field, carry the expected words and
 * leave the values as they were.
 */
#include "dialogs/HotSwapModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/NumericEntry.h"

namespace kv::appkit::hot_swap_model_test {
namespace {

// One OK press: the layout, the typed texts and the expected outcome. A taken row leaves the
// refusal members empty; a refused row leaves values at its defaults, which the loop does not
// compare against.
struct HotSwapCase {
    const char* name;
    HotSwapLayout layout;
    HotSwapEntries entries;
    bool taken;
    HotSwapValues values;        // when taken
    HotSwapField refusedField;   // when refused
    const char* message;         // when refused: part of the message
};

constexpr auto kRotation = HotSwapLayout::Rotation;
constexpr auto kRange = HotSwapLayout::Range;

// The rows sit on and just past each limit: rotation 0 and 360 pass while -0.1 and 360.1 fail;
// range -32768 and 32767 pass while 32768 fails. In the range layout the rotation text is empty in
// each row, which would be refused if it were read.
TEST(HotSwapModelTest, OkTakesTheLayoutsNumbersWithinTheirRanges) {
    const HotSwapCase cases[] = {
        {"360 accepted", kRotation, {"360", "12.5", "95", "10000", false}, true,
         {360.0F, 0, 12.5F, 95.0F, 10000}, {}, ""},
        {"0 accepted", kRotation, {"0", "0", "100", "10000", true}, true,
         {0.0F, 1, 0.0F, 100.0F, 10000}, {}, ""},
        {"360.1 refused", kRotation, {"360.1", "0", "100", "10000", false}, false, {},
         HotSwapField::Rotation, "between 0 and 360"},
        {"-0.1 refused", kRotation, {"-0.1", "0", "100", "10000", false}, false, {},
         HotSwapField::Rotation, "between 0 and 360"},
        {"position not a number", kRotation, {"10", "x", "100", "10000", false}, false, {},
         HotSwapField::Position, "Please enter a number"},
        {"empty rotation", kRotation, {"", "0", "100", "10000", false}, false, {},
         HotSwapField::Rotation, "Please enter a number"},
        {"open stop not a number", kRotation, {"10", "0", "1x", "10000", false}, false, {},
         HotSwapField::OpenStop, "Please enter a number"},
        // The range layout: position and range typed, the open stop stays at its preset, the
        // rotation field is not there (whatever it holds is not read).
        {"range layout taken", kRange, {"", "35.5", "100", "12000", false}, true,
         {0.0F, 0, 35.5F, 100.0F, 12000}, {}, ""},
        {"range at 16-bit top", kRange, {"", "0", "100", "32767", false}, true,
         {0.0F, 0, 0.0F, 100.0F, 32767}, {}, ""},
        {"range at 16-bit bottom", kRange, {"", "0", "100", "-32768", false}, true,
         {0.0F, 0, 0.0F, 100.0F, -32768}, {}, ""},
        {"range over 16 bits", kRange, {"", "0", "100", "32768", false}, false, {},
         HotSwapField::Range, "between -32768 and 32767"},
        {"range 70000 would reach the device as 4464", kRange, {"", "0", "100", "70000", false},
         false, {}, HotSwapField::Range, "between -32768 and 32767"},
        {"range not an integer", kRange, {"", "0", "100", "12.5", false}, false, {},
         HotSwapField::Range, "Please enter an integer"},
        {"range position not a number", kRange, {"", "abc", "100", "10000", false}, false, {},
         HotSwapField::Position, "Please enter a number"},
    };
    for (const HotSwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        HotSwapModel model(c.layout);
        // Taken before the entries go in, so a refusal can be compared with the state it must
        // preserve: 0, clockwise, 0, 100 and 10000.
        const HotSwapValues before = model.Values();
        const std::optional<HotSwapRefusal> refused = model.Take(c.entries);
        EXPECT_EQ(!refused.has_value(), c.taken);
        // Compares all five members, so a refusal that had already stored an earlier valid field
        // would fail here.
        EXPECT_EQ(model.Values(), c.taken ? c.values : before) << "a refusal keeps the values";
        // The guard keeps a row that was wrongly accepted from reading an empty optional; the
        // check on taken has already reported it.
        if (refused) {
            EXPECT_EQ(refused->field, c.refusedField);
            EXPECT_NE(refused->message.find(c.message), std::string::npos) << refused->message;
        }
    }
}

// Also pins the text form: the float 100.0F must show as "100", without a decimal point, since
// Entries is what the dialog puts in its fields.
TEST(HotSwapModelTest, StartsClockwiseAtTheDefaults) {
    const HotSwapModel model;
    EXPECT_EQ(model.Values(), (HotSwapValues{0.0F, 0, 0.0F, 100.0F, 10000}));
    const HotSwapEntries entries = model.Entries();
    EXPECT_EQ(entries.rotation, "0");
    EXPECT_EQ(entries.position, "0");
    EXPECT_EQ(entries.openStop, "100");
    EXPECT_EQ(entries.range, "10000");
    EXPECT_FALSE(entries.counterClockwise);
}

}  // namespace
}  // namespace kv::appkit::hot_swap_model_test
