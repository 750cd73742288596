// The I/O Configure dialog offscreen: it opens with the caller's values and the option bits'
// enabling, a refused OK keeps it open with the check's text and the typed values, a corrected
// OK hands the values back, a field without a number is refused instead of silently keeping the
// old value, Cancel gives nothing back, and F1 opens the program's context. The picture is kept
// for people to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "Screenshots.h"
#include "dialogs/CIOConfigDlg.h"
#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/tests/IOConfigTestValues.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace io_config_dialog_test {

// A missing control is reported with its id, so a failure tells which one was looked for; the
// pointer returned is null in that case.
template <class T>
T* IOControl(QDialog& dialog, int id) {
    T* control = dialog.findChild<T*>(kv::dialogs::ControlName(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// click runs the connected handlers before it returns, so the dialog's result can be read on the
// next line.
void ClickIOButton(QDialog& dialog, int id) {
    IOControl<QPushButton>(dialog, id)->click();
}

using test::GoodIOConfigValues;

// With these bits the tests expect the switch fields to follow their functions and the group 1232
// to stay hidden.
constexpr IOOptionBits kSwitchesFitted{0x08, 0, 0, 0};

TEST(IOConfigDialogTest, OpensWithTheValuesAndTakesThemBackOnlyWhenTheChecksPass) {
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    // Filled while the dialog is open and checked after it has closed. The start values are the
    // opposite of what is expected, or impossible such as -1, so a reading that was not taken
    // shows up as a failure.
    struct Seen {
        QString value1, low, high, lowLabel, highLabel;
        int function1 = -1, function2 = -1;
        bool open1 = false, closed2 = false;
        bool value1Enabled = false, value2Enabled = true, combosEnabled = false;
        bool extrasShown = true, stayedOpen = false;
        QString lowAfterRefusal;
    } seen;
    runner.QueueResult(IDOK, [&](QDialog& d) {
        seen.value1 = IOControl<QLineEdit>(d, 1059)->text();
        seen.low = IOControl<QLineEdit>(d, 1075)->text();
        seen.high = IOControl<QLineEdit>(d, 1076)->text();
        seen.lowLabel = IOControl<QLabel>(d, 1078)->text();
        seen.highLabel = IOControl<QLabel>(d, 1079)->text();
        seen.function1 = IOControl<QComboBox>(d, 1060)->currentIndex();
        seen.function2 = IOControl<QComboBox>(d, 1062)->currentIndex();
        seen.open1 = IOControl<QRadioButton>(d, 1224)->isChecked();
        seen.closed2 = IOControl<QRadioButton>(d, 1225)->isChecked();
        seen.value1Enabled = IOControl<QLineEdit>(d, 1059)->isEnabled();
        seen.value2Enabled = IOControl<QLineEdit>(d, 1061)->isEnabled();
        seen.combosEnabled = IOControl<QComboBox>(d, 1062)->isEnabled();
        // Asks whether the group would show if the dialog did. Plain isVisible would also be false
        // just because the dialog itself is not on screen.
        seen.extrasShown = IOControl<QGroupBox>(d, 1232)->isVisibleTo(&d);
        // Gives the dialog the size its layout asks for before it is painted.
        d.adjustSize();
        kv::ui::test::Render(d, 1.0).save(kv::ui::test::ShotsDir() +
                                          QStringLiteral("/m52a-io-configure.png"));
        // With the low signal at 4 this leaves a span of 4.9 and is refused; the 9.0 typed later
        // leaves 5.0 and passes.
        IOControl<QLineEdit>(d, 1076)->setText(QStringLiteral("8.9"));
        // Chosen before the refused OK and not touched again, so finding normal state 1 for the
        // second switch at the end shows that a refusal does not reset the controls.
        IOControl<QRadioButton>(d, 1226)->setChecked(true);
        ClickIOButton(d, IDOK);
        seen.stayedOpen = d.result() == 0;
        // The low field was not edited; it must still read 4 after the refusal.
        seen.lowAfterRefusal = IOControl<QLineEdit>(d, 1075)->text();
        IOControl<QLineEdit>(d, 1076)->setText(QStringLiteral("9.0"));
        ClickIOButton(d, IDOK);
    });
    CIOConfigDlg dialog(kSwitchesFitted, {});
    // Set before DoModal, since the dialog fills its controls from these values when it opens.
    dialog.values = GoodIOConfigValues();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.value1, QStringLiteral("12.5"));
    EXPECT_EQ(seen.low, QStringLiteral("4"));
    EXPECT_EQ(seen.high, QStringLiteral("20"));
    // Air to close: the low signal opens the valve.
    EXPECT_EQ(seen.lowLabel.toStdString(), kv::rc::ProgramText("sCL1_2"));
    EXPECT_EQ(seen.highLabel.toStdString(), kv::rc::ProgramText("sCL1_1"));
    EXPECT_EQ(seen.function1, 5);
    EXPECT_EQ(seen.function2, 2);
    EXPECT_TRUE(seen.open1);
    EXPECT_TRUE(seen.closed2);
    EXPECT_TRUE(seen.value1Enabled) << "switch 1 on function 5";
    EXPECT_FALSE(seen.value2Enabled) << "switch 2 on function 2";
    EXPECT_TRUE(seen.combosEnabled);
    EXPECT_FALSE(seen.extrasShown) << "the digital input and retransmit stay hidden";
    EXPECT_TRUE(seen.stayedOpen);
    EXPECT_EQ(seen.lowAfterRefusal, QStringLiteral("4"));
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    // The expected text is built by the same function from the check's key, so the test depends on
    // which check failed and not on the wording.
    EXPECT_EQ(notifier.Boxes()[0].text, IOCheckMessage({"sCL1_5", 0, {}}));
    // The value of the second attempt, not the refused 8.9.
    EXPECT_FLOAT_EQ(dialog.values.highSignal, 9.0F);
    EXPECT_FLOAT_EQ(dialog.values.lowSignal, 4.0F);
    EXPECT_EQ(dialog.values.switches[1].normalState, 1);
    EXPECT_FLOAT_EQ(dialog.values.switches[0].value, 12.5F);
}

TEST(IOConfigDialogTest, CancelAndRefusedEntriesChangeNothing) {
    struct Case {
        const char* name;
        int field;
        const char* typed;
        int button;              // the second press, after a refused OK where there is one
        std::size_t boxes;
        const char* boxText;     // nullptr: no box
    };
    // The first case only cancels. The other two press OK first, get one box each and then cancel:
    // "abc" is not a number, and 200 is not accepted for the first switch, which is on function 5.
    const Case cases[] = {
        {"cancel after edits", 1075, "5", IDCANCEL, 0, nullptr},
        {"no number in the high signal", 1076, "abc", IDCANCEL, 1,
         kv::devframework::kNumberEntryMessage},
        {"switch value 200 on function 5", 1059, "200", IDCANCEL, 1, "sCF3_15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        bool stayedOpen = false;
        runner.QueueResult(IDCANCEL, [&](QDialog& d) {
            // Made in every case, so there is always an edit for Cancel to throw away: the second
            // switch goes from function 2 to 6, and the values must still say 2 at the end.
            IOControl<QComboBox>(d, 1062)->setCurrentIndex(6);
            IOControl<QLineEdit>(d, c.field)->setText(QString::fromLatin1(c.typed));
            // Cases without a box skip the OK, which would otherwise close the dialog with the
            // edit accepted.
            if (c.boxes > 0) {
                ClickIOButton(d, IDOK);
                stayedOpen = d.result() == 0;
            }
            ClickIOButton(d, c.button);
        });
        CIOConfigDlg dialog(kSwitchesFitted, {});
        dialog.values = GoodIOConfigValues();
        // A copy taken before the dialog opens, to compare with whatever it leaves behind.
        const IOConfigValues before = dialog.values;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(stayedOpen, c.boxes > 0);
        ASSERT_EQ(notifier.Boxes().size(), c.boxes);
        if (c.boxText != nullptr) {
            // A text that starts with "sCF3" is a key and is turned into the message for index 1;
            // the number entry message is already the full text and is compared as it stands.
            const std::string want = std::string(c.boxText).starts_with("sCF3")
                                         ? IOCheckMessage({c.boxText, 1, {}})
                                         : std::string(c.boxText);
            EXPECT_EQ(notifier.Boxes()[0].text, want);
        }
        EXPECT_FLOAT_EQ(dialog.values.lowSignal, before.lowSignal);
        EXPECT_FLOAT_EQ(dialog.values.highSignal, before.highSignal);
        EXPECT_FLOAT_EQ(dialog.values.switches[0].value, before.switches[0].value);
        EXPECT_EQ(dialog.values.switches[1].function, before.switches[1].function);
    }
}

TEST(IOConfigDialogTest, ChoosingAFunctionEnablesItsValueAndNoEditingDisablesAll) {
    kv::ui::ScriptedModalRunner runner;
    std::vector<bool> value2;
    runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        auto& dialog = static_cast<CIOConfigDlg&>(d);
        // The order switches the field on and off by turns: 6 enables it, 7 disables it, 5 enables
        // it, 0 disables it. Each step has to change the state, so a handler that did nothing
        // would be noticed.
        for (const int function : {6, 7, 5, 0}) {
            IOControl<QComboBox>(d, 1062)->setCurrentIndex(function);
            // The handler is called directly with index 1, the second switch. Setting the index in
            // code does not send Qt's activated signal, which is kept for a user's choice.
            dialog.OnSelChangeFunction(1);
            value2.push_back(IOControl<QLineEdit>(d, 1061)->isEnabled());
        }
    });
    CIOConfigDlg editing(kSwitchesFitted, {});
    editing.values = GoodIOConfigValues();
    // The callback presses no button; the runner's queued IDCANCEL ends the call.
    editing.DoModal();
    EXPECT_EQ(value2, (std::vector<bool>{true, false, true, false}));

    std::vector<bool> enabled;
    runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        // The line edits here are both signals, both switch values and two further fields; a combo
        // box, a radio button and a check box follow, so each kind of control is covered.
        for (const int id : {1075, 1076, 1059, 1061, 1094, 1095}) {
            enabled.push_back(IOControl<QLineEdit>(d, id)->isEnabled());
        }
        enabled.push_back(IOControl<QComboBox>(d, 1060)->isEnabled());
        enabled.push_back(IOControl<QRadioButton>(d, 1223)->isEnabled());
        enabled.push_back(IOControl<QCheckBox>(d, 1081)->isEnabled());
    });
    // The first three option bytes have all their bits set, so a disabled control here cannot be
    // put down to an option that is not fitted, only to editing being false.
    CIOConfigDlg viewing({0xFF, 0xFF, 0xFF, 0}, {});
    viewing.values = GoodIOConfigValues();
    viewing.values.editing = false;
    viewing.DoModal();
    // The 9 is the six line edits plus the three other controls; it has to change along with the
    // ids read above.
    EXPECT_EQ(enabled, std::vector<bool>(9, false));
}

TEST(IOConfigDialogTest, F1OpensTheProgramsHelpContext) {
    // Context 0 means there is no help to open, so F1 must not call the callback at all; with 4 it
    // must be called once, with 4.
    for (const int context : {0, 4}) {
        SCOPED_TRACE(context);
        kv::ui::ScriptedModalRunner runner;
        std::vector<int> opened;
        runner.QueueResult(IDCANCEL, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_F1); });
        IOConfigOptions options;
        options.helpContext = context;
        CIOConfigDlg dialog(kSwitchesFitted, options);
        // Installed before DoModal, because the key is pressed while that call is running.
        dialog.SetShowHelp([&opened](int topic) { opened.push_back(topic); });
        dialog.values = GoodIOConfigValues();
        dialog.DoModal();
        EXPECT_EQ(opened, context == 0 ? std::vector<int>{} : std::vector<int>{context});
    }
}

}  // namespace io_config_dialog_test
}  // namespace kv::appkit
