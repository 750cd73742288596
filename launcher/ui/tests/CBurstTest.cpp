/*
 * Checks the burst dialog through its widgets, without executing it: which choice starts checked,
 * which ones the revision enables, and what Choice() returns before and after a click.
 */
#include "ui/CBurst.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "core/BurstModeControl.h"
#include "dialogs/DialogBase.h"

namespace kv::launcher {
namespace {

// The radio buttons are numbered from kFirstChoiceControl in the order of BurstChoice, so the enum
// value serves as the offset.
QRadioButton* Choice(CBurst& dialog, BurstChoice choice) {
    return dialog.findChild<QRadioButton*>(
        kv::dialogs::ControlName(CBurst::kFirstChoiceControl + static_cast<int>(choice)));
}

TEST(CBurstTest, PreselectionTagAndRevisionRules) {
    struct Case {
        const char* name;
        int revision;
        bool newerCommands;
    };
    // Revision 5 must leave Cmd9 and Cmd33 disabled, while 6 and 7 enable them; Cmd3 stays enabled
    // in all three cases.
    for (const Case c : {Case{"Revision5", 5, false}, {"Revision6", 6, true}, {"Revision7", 7, true}}) {
        SCOPED_TRACE(c.name);
        CBurst dialog("FT-101", static_cast<int>(BurstChoice::Cmd1), c.revision);
        auto* tag = dialog.findChild<QLabel*>(kv::dialogs::ControlName(CBurst::kTagControl));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->text(), QStringLiteral("FT-101"));
        ASSERT_NE(Choice(dialog, BurstChoice::Cmd1), nullptr);
        EXPECT_TRUE(Choice(dialog, BurstChoice::Cmd1)->isChecked());
        EXPECT_EQ(dialog.Choice(), static_cast<int>(BurstChoice::Cmd1));
        EXPECT_EQ(Choice(dialog, BurstChoice::Cmd9)->isEnabled(), c.newerCommands);
        EXPECT_EQ(Choice(dialog, BurstChoice::Cmd33)->isEnabled(), c.newerCommands);
        EXPECT_TRUE(Choice(dialog, BurstChoice::Cmd3)->isEnabled());
    }
}

TEST(CBurstTest, NoPreselectionUntilTheUserChooses) {
    // Revision 6 matters here: click() does nothing on a disabled button, and Cmd33 is disabled at
    // revision 5.
    CBurst dialog("TAG", kNoBurstChoice, 6);
    EXPECT_EQ(dialog.Choice(), kNoBurstChoice);
    Choice(dialog, BurstChoice::Cmd33)->click();
    EXPECT_EQ(dialog.Choice(), static_cast<int>(BurstChoice::Cmd33));
}

}  // namespace
}  // namespace kv::launcher
