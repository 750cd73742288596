// The Configure pages' fixed-width identity fields, flag bits and the check of the entries before
// a store, as the three table-driven positioners share them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "positioner/ConfigurePageState.h"
#include "positioner/PositionerConfigure.h"

namespace kv::appkit::positioner_fields_test {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

struct FieldCase {
    const char* name;
    std::string stored;  // the bound bytes, exactly the field's width
    const char* shown;
};

const FieldCase kFieldCases[] = {
    {"NeverSent", std::string(8, '\0'), ""},
    {"Blanks", "        ", ""},
    {"TrailingBlanks", "PV-101  ", "PV-101"},
    {"InnerBlankKept", "A B     ", "A B"},
    {"LeadingBlankKept", "  FV7   ", "  FV7"},
    {"CutAtFirstZero", std::string("TAG\0XYZW", 8), "TAG"},
    {"Full", "ABCDEFGH", "ABCDEFGH"},
};

TEST(PositionerFieldsTest, BoundFieldShowsWithoutZerosAndTrailingBlanks) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = Bytes(c.stored);
        EXPECT_EQ(FieldText(bytes.data(), bytes.size()), c.shown);
        // The raw field is every byte, zeros too.
        EXPECT_EQ(RawField(bytes.data(), bytes.size()), c.stored);
        // A typed text is compared with the shown text as a store would write it back.
        EXPECT_EQ(ShownField(bytes.data(), bytes.size()), PaddedUpper(c.shown, bytes.size()));
    }
}

TEST(PositionerFieldsTest, FieldReadsOnlyItsWidth) {
    const std::vector<std::uint8_t> bytes = Bytes("VALVE 12XXXXXX");
    EXPECT_EQ(FieldText(bytes.data(), 8), "VALVE 12");
    EXPECT_EQ(RawField(bytes.data(), 3), "VAL");
}

TEST(PositionerFieldsTest, TypedTextIsStoredUpperAndPadded) {
    EXPECT_EQ(PaddedUpper("pv-101", 8), "PV-101  ");
    EXPECT_EQ(PaddedUpper("", 4), "    ");
    EXPECT_EQ(PaddedUpper("abcdefghij", 8), "ABCDEFGH");
    // What the page shows of a field the device never sent stores as blanks, so the two match.
    const std::vector<std::uint8_t> unsent(8, 0);
    EXPECT_EQ(PaddedUpper(FieldText(unsent.data(), 8), 8), std::string(8, ' '));
}

TEST(PositionerFieldsTest, FlagBits) {
    EXPECT_TRUE(HasBit(0x42, 0x40));
    EXPECT_FALSE(HasBit(0x42, 0x01));
    EXPECT_TRUE(HasBit(0x80, 0xC0));  // any bit of the mask
    EXPECT_EQ(WithBit(HasBit(0x10, 0x10) ? 0x10 : 0x00, 0x01, true), 0x11);
}

// The check before a store: what it consults and says, in order.
struct EntriesRun {
    std::vector<std::string> steps;
    bool Run(bool checked, bool reads, std::optional<int> failure) {
        return EntriesPass(
            checked,
            [&] {
                steps.emplace_back("read");
                return reads;
            },
            [&] {
                steps.emplace_back("check");
                return failure;
            },
            [&](int refused) { steps.push_back("tell " + std::to_string(refused)); });
    }
};

TEST(PositionerFieldsTest, EntriesPassOnlyWhenReadAndChecked) {
    struct Case {
        const char* name;
        bool checked;
        bool reads;
        std::optional<int> failure;
        bool passes;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"NotShownOrNotEditable", false, false, 3, true, {}},
        {"EntryDoesNotRead", true, false, std::nullopt, false, {"read"}},
        {"CheckRefused", true, true, 7, false, {"read", "check", "tell 7"}},
        {"CheckRefusedFirstOne", true, true, 0, false, {"read", "check", "tell 0"}},
        {"AllPass", true, true, std::nullopt, true, {"read", "check"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntriesRun run;
        EXPECT_EQ(run.Run(c.checked, c.reads, c.failure), c.passes);
        EXPECT_EQ(run.steps, c.steps);
    }
}

}  // namespace
}  // namespace kv::appkit::positioner_fields_test
