// The Qt widgets as the value exchange sees them: what each adapter shows and reads back, and
// the edge cases of the radio group (an index without a button) and the combo box (a text
// without an entry).

#include "dialogs/HartValueControls.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace kv::appkit {
namespace hart_value_controls_test {
namespace {

TEST(HartValueControlsTest, AnEditShowsReadsAndSelectsItsText) {
    QDialog window;
    auto* edit = new QLineEdit(&window);
    // The adapter works on the widget it is given by reference. The window is the edit's parent
    // and deletes it, and being declared first it outlives the adapter.
    LineEditValue control(*edit);
    control.SetText("12.5");
    EXPECT_EQ(control.Text(), "12.5");
    EXPECT_FALSE(control.IsReadOnly());
    edit->setReadOnly(true);
    EXPECT_TRUE(control.IsReadOnly());
    // The selection is what gets checked here, since the window is never shown and focus would
    // depend on that.
    control.FocusAndSelect();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12.5"));
}

TEST(HartValueControlsTest, ARadioGroupIsTheIndexOfItsCheckedButton) {
    QDialog window;
    QButtonGroup group(&window);
    for (int i = 0; i < 3; ++i) {
        // The id given to each button is its index, which is the number the adapter is expected to
        // set and read.
        group.addButton(new QRadioButton(&window), i);
    }
    RadioGroupValue control(group);
    struct RadioCase {
        const char* name;
        double set;
        int checked;
    };
    // The cases share one group and run in order, each starting from what the last one left. Index
    // 7 therefore meets a checked button 2 and has to clear it, and "again" shows that a button
    // can still be checked after clearing.
    const RadioCase cases[] = {
        {"first", 0, 0}, {"last", 2, 2}, {"noSuchButton", 7, -1}, {"negative", -1, -1},
        {"again", 1, 1},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.name);
        control.SetNumber(c.set);
        // Qt reports -1 as the checked id when no button is checked, and Number must give the
        // same.
        EXPECT_EQ(group.checkedId(), c.checked);
        EXPECT_EQ(control.Number(), c.checked);
    }
    EXPECT_TRUE(group.exclusive()) << "clearing keeps the group exclusive";
}

TEST(HartValueControlsTest, ACheckBoxIsZeroOrOne) {
    QDialog window;
    auto* box = new QCheckBox(&window);
    CheckBoxValue control(*box);
    // Any value but zero should tick the box, so 3 goes in and 1 comes back.
    control.SetNumber(3);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(control.Number(), 1);
    control.SetNumber(0);
    EXPECT_EQ(control.Number(), 0);
}

TEST(HartValueControlsTest, AComboBoxSelectsTheEntryThatStartsWithTheText) {
    QDialog window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("Level"), QStringLiteral("Interface"), QStringLiteral("Density")});
    ComboTextValue control(*box);
    // Lower case on purpose: the match ignores case, and Text gives the entry as it is spelled in
    // the list.
    control.SetText("interface");
    EXPECT_EQ(control.Text(), "Interface");
    control.SetText("Flow");
    EXPECT_EQ(control.Text(), "Interface") << "a fixed list keeps its entry";
    // The same text is tried again with only the editable setting changed, so the different
    // outcome comes from that setting alone.
    box->setEditable(true);
    control.SetText("Flow");
    EXPECT_EQ(control.Text(), "Flow") << "an editable box shows the text";
}

TEST(HartValueControlsTest, ALabelAndANumberSetterShowTheValue) {
    QDialog window;
    auto* label = new QLabel(&window);
    LabelValue text(*label);
    text.SetText("ft");
    EXPECT_EQ(label->text(), QStringLiteral("ft"));
    double shown = -1;
    NumberSetterValue number([&shown](double value) { shown = value; });
    number.SetNumber(4.5);
    EXPECT_EQ(shown, 4.5);
}

}  // namespace
}  // namespace hart_value_controls_test
}  // namespace kv::appkit
