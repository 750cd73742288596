// The open stop adjustment typed on a positioner Calibrate page: blank is no adjustment, 0 or
// 60..100 % is taken, anything else is refused with the text that says why.

#include "positioner/OpenStopEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "helpers/NumericEntry.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit::open_stop_entry_test {
namespace {

// One typed text and its outcome: either a value or a refusal text, never both.
struct EntryCase {
    const char* name;
    const char* text;
    std::optional<float> value;  // none: refused
    const char* refusal;
};

constexpr char kNotANumber[] = "Please enter a number";
// The range message comes from the loaded "rctest" texts, so this copy has to match the one there.
constexpr char kOutOfRange[] = "test: open stop range";

// 0 is taken although it lies below 60, and 59.9 and 100.1 are refused just outside the bounds.
// The text "7O" ends in a letter, so it is no number, not 7 or 70.
const EntryCase kCases[] = {
    {"Blank", "", 0.0F, nullptr},
    {"Spaces", "  \t", 0.0F, nullptr},
    {"Zero", "0", 0.0F, nullptr},
    {"Lowest", "60", 60.0F, nullptr},
    {"Highest", "100", 100.0F, nullptr},
    {"Between", "82.5", 82.5F, nullptr},
    {"BelowTheRange", "59.9", std::nullopt, kOutOfRange},
    {"AboveTheRange", "100.1", std::nullopt, kOutOfRange},
    {"Negative", "-70", std::nullopt, kOutOfRange},
    {"NotANumber", "7O", std::nullopt, kNotANumber},
};

// The texts are loaded first because the range refusal takes its message from them.
TEST(OpenStopEntryTest, BlankOrZeroOrWithinTheRangeElseTheReason) {
    std::string error;
    ASSERT_TRUE(kv::rc::LoadProgramTexts("rctest", error)) << error;
    // Stops here if the shared message has changed, before each row that expects it fails
    // separately.
    ASSERT_STREQ(kv::devframework::kNumberEntryMessage, kNotANumber);
    for (const EntryCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::variant<float, OpenStopRefusal> entry = ParseOpenStopEntry(c.text);
        if (c.value) {
            ASSERT_TRUE(std::holds_alternative<float>(entry));
            EXPECT_EQ(std::get<float>(entry), *c.value);
        } else {
            ASSERT_TRUE(std::holds_alternative<OpenStopRefusal>(entry));
            EXPECT_EQ(std::get<OpenStopRefusal>(entry).message, c.refusal);
        }
    }
    // The loaded texts belong to the whole process, so they are taken away again for later tests.
    kv::rc::SetProgramTexts(nullptr);
}

}  // namespace
}  // namespace kv::appkit::open_stop_entry_test
