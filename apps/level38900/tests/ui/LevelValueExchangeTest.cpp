// Orlent 38900's value exchange over real widgets and a small variable map: the program's kinds
// in both directions under the owner's flags, the range box titled "Orlent 38900" that stops the
// exchange with the entry selected, and the precision notice switched off per page or dialog.

#include "exchange/LevelValueExchange.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "LevelNoticeAnswer.h"
#include "dialogs/DialogBase.h"
#include "dialogs/HartValueControls.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "startup/LevelStartup.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::level_value_exchange_test {
namespace {

using kv::appkit::ExchangeDirection;
using K = LevelValueKind;
// Puts real Qt widgets and a small range-checked variable on either side of LevelValueExchange and
// checks what crosses. A table runs one exchange per row for the kinds, directions and flags; a
// second test saves three bindings in order with a bad one in the middle; a third follows the
// precision notice over several saves. The scripted notifier and modal runner take the boxes and
// dialogs, so nothing waits for a user. The notice switches and the registered application outlive
// a single exchange, so the tests reset or restore them.
constexpr auto kLoad = ExchangeDirection::Load;
constexpr auto kSave = ExchangeDirection::Save;

// A float of 0..20 that holds 2 ("Level", in ft).
std::unique_ptr<CKvHartVariable> MakeLevelVariable() {
    auto variable = std::make_unique<CKvHartVariable>("Level", H_FLOAT, 1);
    auto checker = std::make_unique<CHartRangeChecker>(H_FLOAT, 1);
    checker->UpdateMinValue("0");
    checker->UpdateMaxValue("20");
    // The variable takes over the checker here, so its limits have to be set before this line.
    variable->SetRangeChecker(std::move(checker));
    variable->EnableRangeCheck(true);
    variable->UpdateAt(0, "2");
    variable->SetDisplayName("Level");
    variable->SetUnitsStr("ft");
    return variable;
}

// The widgets of one owner, each bound to "Level".
struct LevelWidgets {
    // The button ids 0 to 3 are the values they stand for, so loading 2 must check button 2. The
    // combo is editable because the rows also enter texts that are not in its list, such as 30.
    LevelWidgets() {
        for (int i = 0; i < 4; ++i) {
            auto* button = new QRadioButton(&window);
            group.addButton(button, i);
        }
        combo.addItems({QStringLiteral("1"), QStringLiteral("2.00"), QStringLiteral("7")});
        combo.setEditable(true);
    }

    // Must stay the first member. The others use it as parent, and group and combo are not on the
    // heap: being destroyed before the window, they detach from it, whereas a window destroyed
    // first would delete them as its children. The widgets made with new are deleted by the
    // window.
    QDialog window;
    QLineEdit* edit = new QLineEdit(&window);
    QButtonGroup group{&window};
    QCheckBox* check = new QCheckBox(&window);
    QComboBox combo{&window};
    QLabel* label = new QLabel(&window);
    // Stays at -1 until the number setter is called, a value that no load in the table gives.
    double shownNumber = -1;
};

// Single bits that a row can combine. The first three become switches of the exchange, while
// kReadOnly is applied to the line edit itself.
enum ExchangeFlag : unsigned { kNone = 0, kStore = 1, kRange = 2, kPolled = 4, kReadOnly = 8 };

// One row of the table. The entry goes into both the edit and the combo, and entryIndex into both
// the radio group and the check box, whatever the kind. So entryIndex must be a valid button id, 0
// to 3, in every row.
struct LevelExchangeCase {
    const char* name;
    LevelValueKind kind;
    ExchangeDirection direction;
    unsigned flags;
    const char* entry;  // what the control holds before a save ("" none)
    int entryIndex;     // radio index or check state before a save
    bool result;
    float stored;       // "Level" afterwards
    const char* shown;  // a load's text (edit, combo, label); "" not checked
    double shownNumber; // a load's number (radio, check, setter); -1 not checked
    bool box;
};

// The variable starts at 2 in each row, so a stored 2 after a save means nothing was written.
// rangeCheck alone tests 12.5 and keeps 2; store tests the range as well, so -1 fails. A read-only
// edit is passed over entirely: its 25 gives neither a box nor a failure. The check box reduces
// the value to on or off: 2 loads as checked, and a save stores 1.
const LevelExchangeCase kLevelExchangeCases[] = {
    {"editLoad", K::Edit, kLoad, kNone, "", 0, true, 2, "2.00", -1, false},
    {"editSaveStores", K::Edit, kSave, kStore, "12.5", 0, true, 12.5F, "", -1, false},
    {"editSaveWithoutFlagKeeps", K::Edit, kSave, kNone, "12.5", 0, true, 2, "", -1, false},
    {"editRangeCheckKeeps", K::Edit, kSave, kRange, "12.5", 0, true, 2, "", -1, false},
    {"editRangeCheckOutOfRange", K::Edit, kSave, kRange, "25", 0, false, 2, "", -1, true},
    {"editStoreOutOfRange", K::Edit, kSave, kStore, "-1", 0, false, 2, "", -1, true},
    {"editReadOnlyNeverStored", K::Edit, kSave, kStore | kReadOnly, "25", 0, true, 2, "", -1,
     false},
    {"polledOnlySkipsUnpolled", K::Edit, kSave, kStore | kPolled, "12.5", 0, true, 2, "", -1,
     false},
    {"radioLoad", K::Radio, kLoad, kNone, "", 0, true, 2, "", 2, false},
    {"radioSaveStores", K::Radio, kSave, kStore, "", 3, true, 3, "", -1, false},
    {"radioSaveWithoutFlagKeeps", K::Radio, kSave, kNone, "", 3, true, 2, "", -1, false},
    {"checkLoad", K::Check, kLoad, kNone, "", 0, true, 2, "", 1, false},
    {"checkSaveStores", K::Check, kSave, kStore, "", 1, true, 1, "", -1, false},
    {"comboLoadSelectsEntry", K::ComboText, kLoad, kNone, "", 0, true, 2, "2.00", -1, false},
    {"comboSaveStores", K::ComboText, kSave, kStore, "7", 0, true, 7, "", -1, false},
    {"comboRangeCheckOutOfRange", K::ComboText, kSave, kRange, "30", 0, false, 2, "", -1, true},
    {"displayName", K::DisplayName, kLoad, kNone, "", 0, true, 2, "Level", -1, false},
    {"units", K::Units, kLoad, kNone, "", 0, true, 2, "ft", -1, false},
    {"unitsSaveNothing", K::Units, kSave, kStore, "", 0, true, 2, "", -1, false},
    {"propertyNumberLoad", K::PropertyNumber, kLoad, kNone, "", 0, true, 2, "", 2, false},
};

class LevelExchangeKindTest : public ::testing::TestWithParam<LevelExchangeCase> {};

// The controls refer to the widgets in w, so w has to outlive the result. PropertyNumber has no
// widget; its setter writes to w.shownNumber instead.
std::unique_ptr<kv::appkit::HartValueControl> ControlFor(LevelWidgets& w, LevelValueKind kind) {
    switch (kind) {
        case K::Edit:
            return std::make_unique<kv::appkit::LineEditValue>(*w.edit);
        case K::Radio:
            return std::make_unique<kv::appkit::RadioGroupValue>(w.group);
        case K::Check:
            return std::make_unique<kv::appkit::CheckBoxValue>(*w.check);
        case K::ComboText:
            return std::make_unique<kv::appkit::ComboTextValue>(w.combo);
        case K::DisplayName:
        case K::Units:
            return std::make_unique<kv::appkit::LabelValue>(*w.label);
        case K::PropertyNumber:
            return std::make_unique<kv::appkit::NumberSetterValue>(
                [&w](double value) { w.shownNumber = value; });
    }
    return nullptr;
}

TEST_P(LevelExchangeKindTest, ExchangesByKindDirectionAndFlags) {
    const LevelExchangeCase& c = GetParam();
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    // The switches last beyond a test, so a notice ticked off elsewhere must not affect the check
    // for notices at the end.
    ResetPrecisionNoticeSwitches();
    auto variable = MakeLevelVariable();
    // Initialized does not count as polled: the polledOnly row still keeps 2 after this call.
    variable->SetInitialized(true);
    LevelWidgets w;
    w.edit->setText(QString::fromUtf8(c.entry));
    w.edit->setReadOnly((c.flags & kReadOnly) != 0);
    w.combo.setEditText(QString::fromUtf8(c.entry));
    // For the loads this sets button 0 and an unchecked box, so the expected 2 and 1 can only come
    // from the exchange.
    w.group.button(c.entryIndex)->setChecked(true);
    w.check->setChecked(c.entryIndex != 0);
    const auto control = ControlFor(w, c.kind);
    LevelValueExchange exchange(ExchangeOwner::BasicSetup);
    exchange.store = (c.flags & kStore) != 0;
    exchange.rangeCheck = (c.flags & kRange) != 0;
    exchange.polledOnly = (c.flags & kPolled) != 0;

    EXPECT_EQ(exchange.Exchange(c.direction, {control.get(), "Level", c.kind, variable.get()}),
              c.result);

    // Checked after loads too: showing a value must leave the variable as it was.
    EXPECT_FLOAT_EQ(static_cast<float>(*variable), c.stored);
    if (c.direction == kLoad) {
        // Kinds without a text of their own fall through to the label here; their rows have an
        // empty text, so the comparison is skipped.
        const QString shown = c.kind == K::Edit        ? w.edit->text()
                              : c.kind == K::ComboText ? w.combo.currentText()
                                                       : w.label->text();
        if (*c.shown != '\0') {
            EXPECT_EQ(shown.toStdString(), c.shown);
        }
        const double number = c.kind == K::Radio   ? w.group.checkedId()
                              : c.kind == K::Check ? (w.check->isChecked() ? 1 : 0)
                                                   : w.shownNumber;
        if (c.shownNumber >= 0) {
            EXPECT_EQ(number, c.shownNumber);
        }
    }
    const auto boxes = notifier.Boxes();
    // An ASSERT because boxes[0] is read next, which needs at least one box.
    ASSERT_EQ(boxes.size(), c.box ? 1U : 0U);
    if (c.box) {
        EXPECT_EQ(boxes[0].caption, "Orlent 38900");
    }
    // The entries in the table have at most one decimal, within the two that are kept, so nothing
    // would be rounded.
    EXPECT_EQ(runner.Records().size(), 0U) << "no precision notice";
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, LevelExchangeKindTest, ::testing::ValuesIn(kLevelExchangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelExchangeFailureTest, ARangeFailureStopsTheExchangeWithTheEntrySelected) {
    kv::platform::ScriptedNotifier notifier;
    auto first = MakeLevelVariable();
    auto second = MakeLevelVariable();
    auto third = MakeLevelVariable();
    QDialog window;
    QLineEdit* edits[] = {new QLineEdit(QStringLiteral("5"), &window),
                          new QLineEdit(QStringLiteral("99"), &window),
                          new QLineEdit(QStringLiteral("6"), &window)};
    kv::appkit::LineEditValue c0(*edits[0]);
    kv::appkit::LineEditValue c1(*edits[1]);
    kv::appkit::LineEditValue c2(*edits[2]);
    // Handled in this order, each with its own variable holding 2, so it shows which of them were
    // written.
    const LevelValueBinding bindings[] = {
        {&c0, "Level", K::Edit, first.get()},
        {&c1, "Level", K::Edit, second.get()},
        {&c2, "Level", K::Edit, third.get()},
    };
    LevelValueExchange exchange(ExchangeOwner::AdvancedSetup);
    exchange.store = 1;

    EXPECT_FALSE(exchange.Exchange(kSave, bindings));

    // Entries are stored one at a time: the 5 written before the failure stays and is not taken
    // back.
    EXPECT_FLOAT_EQ(static_cast<float>(*first), 5.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(*second), 2.0F) << "the failed entry is not stored";
    EXPECT_FLOAT_EQ(static_cast<float>(*third), 2.0F) << "nothing after the failure";
    // The refused text is selected, ready to be typed over.
    EXPECT_EQ(edits[1]->selectedText(), QStringLiteral("99"));
    EXPECT_FALSE(edits[2]->hasSelectedText());
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].caption, "Orlent 38900");
}

TEST(LevelExchangeNoticeTest, TheNoticeStopsOnlyOnThePageWhereItWasTicked) {
    ResetPrecisionNoticeSwitches();
    // The program's title captions the notice, as the start-up registers it.
    const kv::devframework::ApplicationInfo before = kv::devframework::RegisteredApplication();
    kv::devframework::ApplicationInfo level = before;
    level.productTitle = kLevelTitle;
    kv::devframework::RegisterApplication(level);
    kv::ui::ScriptedModalRunner runner;
    std::vector<std::string> texts;
    // One answer for each notice expected over the five steps; the second is the one that ticks
    // the box.
    runner.QueueResult(IDOK, test::AnswerLevelNotice(texts, false));
    runner.QueueResult(IDOK, test::AnswerLevelNotice(texts, true));
    runner.QueueResult(IDOK, test::AnswerLevelNotice(texts, false));
    auto variable = MakeLevelVariable();
    QLineEdit edit;
    kv::appkit::LineEditValue control(edit);
    const LevelValueBinding binding{&control, "Level", K::Edit, variable.get()};

    struct NoticeStep {
        const char* name;
        ExchangeOwner owner;
        const char* entry;
        std::size_t noticesAfter;
    };
    // The last column is a running total. 1.234 would lose a digit at two decimals and asks; 1.230
    // loses nothing and does not. The tick in the second step silences the third, but Check has
    // its own switch and asks again, which makes three.
    const NoticeStep steps[] = {
        {"basicFirst", ExchangeOwner::BasicSetup, "1.234", 1},
        {"basicTicked", ExchangeOwner::BasicSetup, "1.234", 2},
        {"basicSilenced", ExchangeOwner::BasicSetup, "1.234", 2},
        {"trailingZero", ExchangeOwner::Check, "1.230", 2},
        {"checkStillAsks", ExchangeOwner::Check, "1.234", 3},
    };
    for (const NoticeStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Each save as a dialog opened again: a new exchange object of the same owner.
        LevelValueExchange exchange(step.owner);
        exchange.store = 1;
        edit.setText(QString::fromUtf8(step.entry));
        // The notice does not stop the save: the exchange succeeds with and without it.
        EXPECT_TRUE(exchange.Exchange(kSave, binding));
        EXPECT_EQ(runner.Records().size(), step.noticesAfter);
    }
    EXPECT_NE(PrecisionNoticeSwitch(ExchangeOwner::BasicSetup), 0);
    EXPECT_EQ(PrecisionNoticeSwitch(ExchangeOwner::Check), 0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0],
              "The value exceeds the precision for Level.\nThe value will get rounded to 2 "
              "decimal places");
    EXPECT_EQ(runner.Records()[0].title, QStringLiteral("Orlent 38900"));
    // Puts back the registration found at the start, so that later tests do not see this title.
    kv::devframework::RegisterApplication(before);
}

}  // namespace
}  // namespace kv::level38900::level_value_exchange_test
