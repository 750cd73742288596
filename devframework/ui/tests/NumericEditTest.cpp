/*
 * Checks the functions that read a number from a line edit. RunCases puts each text into a fresh
 * edit and reads it: an accepted entry gives the value and no message, a refused one leaves the
 * caller's variable alone, shows one message box owned by the edit and selects the whole text for
 * retyping.
 */
#include "ui/NumericEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <optional>

#include "kv/platform/Notifier.h"
#include "ui/QtNotifier.h"

namespace kv::ui {
namespace {

struct Case {
    const char* name;
    const char* text;
    std::optional<double> want;  // nullopt: refused
};

template <class T, class Read>
void RunCases(const std::vector<Case>& cases, Read read, const char* message) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the read, so that the message box is recorded here instead of being
        // shown.
        platform::ScriptedNotifier notifier;
        QLineEdit edit(QString::fromLatin1(c.text));
        // A start value that none of the cases expects, so that any write on refusal shows.
        T value = 77;
        const bool ok = read(edit, value);
        EXPECT_EQ(ok, c.want.has_value());
        if (c.want) {
            // Compared as float because the number reader fills a float, which cannot hold 1.2 as
            // exactly as the table's double does.
            EXPECT_FLOAT_EQ(static_cast<float>(value), static_cast<float>(*c.want));
            EXPECT_TRUE(notifier.Boxes().empty());
            continue;
        }
        EXPECT_EQ(value, 77) << "a refused entry leaves the value alone";
        const auto boxes = notifier.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_EQ(boxes[0].type, MB_OK);
        EXPECT_EQ(boxes[0].owner, QtNotifier::WindowToken(&edit));
        EXPECT_EQ(edit.selectedText(), edit.text()) << "the whole entry is selected again";
    }
}

TEST(NumericEditTest, IntegerEntries) {
    RunCases<std::int32_t>(
        {
            {"blanks and sign", "  -12", -12},
            {"trailing blanks", "12   ", 12},
            {"blank inside", "1 2", std::nullopt},
            {"lone minus", "-", std::nullopt},
            {"plus sign", "+12", std::nullopt},
            {"blank after the sign", "- 12", std::nullopt},
            {"empty", "", std::nullopt},
            {"decimal point", "1.5", std::nullopt},
        },
        GetIntegerFromEdit, "Please enter an integer");
}

TEST(NumericEditTest, NumberEntries) {
    RunCases<float>(
        {
            {"sign and point", "-.5", -0.5},
            {"second point ends the number", "1.2.3", 1.2},
            {"exponent", "1e5", std::nullopt},
            {"lone point", ".", std::nullopt},
        },
        GetNumberFromEdit, "Please enter a number");
}

}  // namespace
}  // namespace kv::ui
