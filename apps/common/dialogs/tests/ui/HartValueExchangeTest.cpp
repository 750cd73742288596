// The value exchange over a recording control and a few variables of their own: every kind in
// both directions under the owner's flags, the failure box, and the precision notice that comes
// once per save until its check box is ticked.

#include "dialogs/HartValueExchange.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <memory>
#include <string>

#include "dialogs/DialogBase.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace hart_value_exchange_test {

// Stands in for a widget with plain fields that a test can preset and read back. The defaults
// double as marks for "nothing written": a number of -1 and an empty text are what the load cases
// expect when the exchange leaves that side alone.
class RecordingControl final : public HartValueControl {
public:
    bool IsReadOnly() const override { return readOnly; }
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    double Number() const override { return number; }
    void SetNumber(double value) override { number = value; }
    std::string Caption() const override { return caption; }
    // Only notes the call; the tests use it to see that a refused entry gets the focus back.
    void FocusAndSelect() override { focused = true; }

    bool readOnly = false;
    std::string text;
    double number = -1;
    std::string caption;
    bool focused = false;
};

// A variable of 0..100 that holds 10.
std::unique_ptr<CKvHartVariable> MakeExchangeVariable(const char* name, std::int32_t type) {
    auto variable = std::make_unique<CKvHartVariable>(name, type, 1);
    auto checker = std::make_unique<CHartRangeChecker>(type, 1);
    // With these limits 42 and 50 pass and 150 is refused, which is what the out-of-range cases
    // below rely on.
    checker->UpdateMinValue("0");
    checker->UpdateMaxValue("100");
    // The variable takes over the checker here, so the limits have to be set before this line
    // while the local pointer still holds it.
    variable->SetRangeChecker(std::move(checker));
    variable->EnableRangeCheck(true);
    variable->UpdateAt(0, "10");
    // Comes after the value has been put in, so the variable holds 10 and still counts as
    // uninitialised. The table test sets this flag again from kInit.
    variable->SetInitialized(false);
    // Differs from the name "Flow" used for the exchange, so the displayName case can tell which
    // of the two is shown.
    variable->SetDisplayName("Flow rate");
    variable->SetUnitsStr("gal/min");
    return variable;
}

// Bits to be combined in one case. They end up in different places: kWrite, kValidate and kPolled
// in the context, kOwn as an argument of the exchange, kReadOnly in the control and kInit in the
// variable.
enum Flag : unsigned { kNone = 0, kWrite = 1, kValidate = 2, kOwn = 4, kReadOnly = 8, kPolled = 16, kInit = 32 };

// One call of the exchange: what goes in, the result it returns, and the state of variable,
// control and message box afterwards. The shown fields are compared for loads only.
struct ExchangeCase {
    const char* name;
    HartValueKind kind;
    ExchangeDirection direction;
    unsigned flags;
    std::string entryText;  // the control's text (save) or caption
    double entryNumber;     // the control's number (save)
    int result;
    // The variable starts at 10, so 10 after a save of another value means that nothing was
    // stored.
    double stored;          // the variable afterwards
    std::string shownText;  // the control's text after a load ("" none)
    double shownNumber;     // the control's number after a load (-1 none)
    bool box;
};

constexpr auto kLoad = ExchangeDirection::Load;
constexpr auto kSave = ExchangeDirection::Save;
using K = HartValueKind;

// A result of 1 does not mean stored: editSaveNoFlag returns 1 and leaves 10, while editSaveWrite
// stores 42. A result of 0 comes with a box: 150 is above the limit of 100, so the entry is
// refused and 10 stays, whether writing or only validating. The owner's own flag stores for Edit
// and ComboText but not for ListText. An uninitialised variable loads as an empty edit or a 0
// check, yet a radio still shows its 10. CaptionCheck compares the caption with the value on load,
// and on save stores the caption only if ticked.
const ExchangeCase kExchangeCases[] = {
    {"editLoad", K::Edit, kLoad, kInit, "", 0, 1, 10, "10.00", -1, false},
    {"editLoadUninitialised", K::Edit, kLoad, kNone, "", 0, 1, 10, "", -1, false},
    {"editSaveWrite", K::Edit, kSave, kWrite, "42", 0, 1, 42, "", -1, false},
    {"editSaveNoFlag", K::Edit, kSave, kNone, "42", 0, 1, 10, "", -1, false},
    {"editSaveOwnStores", K::Edit, kSave, kOwn, "42", 0, 1, 42, "", -1, false},
    {"editReadOnlyNeverStores", K::Edit, kSave, kWrite | kReadOnly, "42", 0, 1, 10, "", -1, false},
    {"editValidateOutOfRange", K::Edit, kSave, kValidate, "150", 0, 0, 10, "", -1, true},
    {"editWriteOutOfRange", K::Edit, kSave, kWrite, "150", 0, 0, 10, "", -1, true},
    {"editValidateInRange", K::Edit, kSave, kValidate, "50", 0, 1, 10, "", -1, false},
    {"radioLoad", K::Radio, kLoad, kNone, "", 0, 1, 10, "", 10, false},
    {"radioSaveWrite", K::Radio, kSave, kWrite, "", 3, 1, 3, "", -1, false},
    {"radioSaveNoFlag", K::Radio, kSave, kNone, "", 3, 1, 10, "", -1, false},
    {"checkLoadUninitialised", K::Check, kLoad, kNone, "", 0, 1, 10, "", 0, false},
    {"checkLoadInitialised", K::Check, kLoad, kInit, "", 0, 1, 10, "", 10, false},
    {"checkSaveWrite", K::Check, kSave, kWrite, "", 1, 1, 1, "", -1, false},
    {"comboSaveOwn", K::ComboText, kSave, kOwn, "42", 0, 1, 42, "", -1, false},
    {"comboValidateOutOfRange", K::ComboText, kSave, kValidate, "150", 0, 0, 10, "", -1, true},
    {"listSaveOwnStoresNothing", K::ListText, kSave, kOwn, "42", 0, 1, 10, "", -1, false},
    {"listSaveWrite", K::ListText, kSave, kWrite, "42", 0, 1, 42, "", -1, false},
    {"comboExactSaveWrite", K::ComboExact, kSave, kWrite, "43", 0, 1, 43, "", -1, false},
    {"listExactValidate", K::ListExact, kSave, kValidate, "150", 0, 0, 10, "", -1, true},
    {"displayName", K::DisplayName, kLoad, kNone, "", 0, 1, 10, "Flow rate", -1, false},
    {"displayNameSave", K::DisplayName, kSave, kWrite, "x", 0, 1, 10, "", -1, false},
    {"propertyNumberLoad", K::PropertyNumber, kLoad, kNone, "", 0, 1, 10, "", 10, false},
    {"propertyNumberSaveWrite", K::PropertyNumber, kSave, kWrite, "", 55.5, 1, 55.5, "", -1, false},
    {"units", K::Units, kLoad, kNone, "", 0, 1, 10, "gal/min", -1, false},
    {"captionCheckLoadEqual", K::CaptionCheck, kLoad, kNone, "10", 0, 1, 10, "", 1, false},
    {"captionCheckLoadOther", K::CaptionCheck, kLoad, kNone, "11", 0, 1, 10, "", 0, false},
    {"captionCheckSaveSet", K::CaptionCheck, kSave, kWrite, "77", 1, 1, 77, "", -1, false},
    {"captionCheckSaveClear", K::CaptionCheck, kSave, kWrite, "77", 0, 1, 10, "", -1, false},
    {"propertyTextSaveWrite", K::PropertyText, kSave, kWrite, "33", 0, 1, 33, "", -1, false},
    {"propertyTextSaveNoFlag", K::PropertyText, kSave, kNone, "33", 0, 1, 10, "", -1, false},
    {"propertyIntegerLoad", K::PropertyInteger, kLoad, kNone, "", 0, 1, 10, "", 10, false},
    {"propertyIntegerSaveWrite", K::PropertyInteger, kSave, kWrite, "", 7, 1, 7, "", -1, false},
    {"polledOnlySkipsAnUnpolledVariable", K::Edit, kSave, kWrite | kPolled, "42", 0, 1, 10, "",
     -1, false},
};

class HartValueExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

// Builds a fresh variable, context and control from the case, makes one exchange, then checks the
// result, the variable, the control and the boxes in turn.
TEST_P(HartValueExchangeTest, ExchangesByKindDirectionAndFlags) {
    const ExchangeCase& c = GetParam();
    // Has to be alive before the exchange runs, because it collects the failure box that is
    // counted at the end.
    kv::platform::ScriptedNotifier notifier;
    auto variable = MakeExchangeVariable("Flow", H_FLOAT);
    variable->SetInitialized((c.flags & kInit) != 0);
    HartExchangeContext context;
    context.write = (c.flags & kWrite) != 0;
    context.validateOnly = (c.flags & kValidate) != 0;
    // The variable is never marked as polled here, so with this set the save is skipped: 42 is
    // typed, the result is 1 and 10 stays.
    context.polledOnly = (c.flags & kPolled) != 0;
    context.caption = "Orlent JVp4000";
    RecordingControl control;
    control.readOnly = (c.flags & kReadOnly) != 0;
    // For CaptionCheck the case's text is the button's caption, for the other kinds the control's
    // text. Keeping the text empty in the first case lets the load check show that only the number
    // is written.
    const bool captioned = c.kind == K::CaptionCheck;
    control.caption = captioned ? c.entryText : "";
    control.text = captioned ? "" : c.entryText;
    // A load starts from -1, so a number that was not written can be told from a written 0.
    control.number = c.direction == kSave ? c.entryNumber : -1;

    // The exchange gets a bare pointer; the test keeps the variable and reads it afterwards.
    EXPECT_EQ(DDX_HartValue(context, c.direction, (c.flags & kOwn) != 0, &control, "Flow", c.kind,
                            variable.get()),
              c.result);

    EXPECT_FLOAT_EQ(static_cast<float>(*variable), static_cast<float>(c.stored));
    if (c.direction == kLoad) {
        EXPECT_EQ(control.text, c.shownText);
        EXPECT_EQ(control.number, c.shownNumber);
    }
    const auto boxes = notifier.Boxes();
    // An assert, because boxes[0] is read next and does not exist if the box is missing.
    ASSERT_EQ(boxes.size(), c.box ? 1U : 0U);
    if (c.box) {
        EXPECT_EQ(boxes[0].caption, "Orlent JVp4000");
        EXPECT_TRUE(control.focused) << "the focus goes back to the entry";
    }
}

// The case's name becomes part of the test's name. GoogleTest needs such names to be unique and
// without spaces or punctuation, so new table entries must keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, HartValueExchangeTest, ::testing::ValuesIn(kExchangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// First both pointers are null, then only the variable. Each returns 1, the same as a successful
// exchange, so a missing part does not count as a refused entry.
TEST(HartValueExchangeMissingTest, AControlOrVariableThatIsNotThereIsSkipped) {
    HartExchangeContext context;
    context.write = 1;
    RecordingControl control;
    control.text = "42";
    EXPECT_EQ(DDX_HartValue(context, kSave, false, nullptr, "Flow", K::Edit, nullptr), 1);
    EXPECT_EQ(DDX_HartValue(context, kSave, false, &control, "No such variable", K::Edit, nullptr),
              1);
}

// The notice comes with every save of a too precise entry until its box is ticked; then this
// owner sees it no more while another owner still does.
TEST(HartValuePrecisionTest, TheNoticeComesUntilDontShowAgain) {
    auto variable = MakeExchangeVariable("Flow", H_FLOAT);
    HartExchangeContext owner;
    owner.write = 1;
    RecordingControl control;
    control.text = "1.234";
    kv::ui::ScriptedModalRunner runner;
    std::vector<std::string> notices;
    // Makes the callback that answers one notice: it keeps the message, sets the check box and
    // accepts. The tick is captured by value because the outer call has ended when the dialog
    // comes up; the list is captured by reference and outlives the runner's use of it.
    const auto answer = [&notices](bool tick) {
        return [&notices, tick](QDialog& dialog) {
            const auto* message = dialog.findChild<QLabel*>(kv::dialogs::ControlName(1664));
            if (message != nullptr) {
                notices.push_back(message->text().toStdString());
            }
            // Set in both directions, so the answer does not depend on how the box starts out.
            dialog.findChild<QCheckBox*>(kv::dialogs::ControlName(1667))->setChecked(tick);
            dialog.accept();
        };
    };
    runner.QueueResult(IDOK, answer(false));
    runner.QueueResult(IDOK, answer(true));
    // Not used by the three saves: the first takes the unticked answer, the second the ticked one,
    // and the third shows nothing. This answer is left for the other owner further down.
    runner.QueueResult(IDOK, answer(false));

    for (int save = 0; save < 3; ++save) {
        // The notice informs without refusing, so each save returns 1, with or without it.
        EXPECT_EQ(DDX_HartValue(owner, kSave, false, &control, "Flow", K::Edit, variable.get()), 1);
    }
    EXPECT_EQ(runner.Records().size(), 2U) << "shown twice, then switched off";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0],
              "The value exceeds the precision for Flow rate.\nThe value will get rounded to 2 "
              "decimal places");

    // Same variable and same control, only a new context: the choice not to be shown the notice
    // again must stay with the context it was made in.
    HartExchangeContext another;
    another.write = 1;
    // Two decimals fit the precision, so the count stays at 2. The 1.235 below has three and
    // raises it to 3.
    control.text = "1.23";
    EXPECT_EQ(DDX_HartValue(another, kSave, false, &control, "Flow", K::Edit, variable.get()), 1);
    EXPECT_EQ(runner.Records().size(), 2U) << "1.23 keeps the precision";
    control.text = "1.235";
    EXPECT_EQ(DDX_HartValue(another, kSave, false, &control, "Flow", K::Edit, variable.get()), 1);
    EXPECT_EQ(runner.Records().size(), 3U) << "another owner still asks";
}

}  // namespace hart_value_exchange_test
}  // namespace kv::appkit
