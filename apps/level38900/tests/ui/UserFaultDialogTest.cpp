// The user fault dialog against the simulated transmitter's variable map: the timeout's bounds
// and entry shape, the fail directions it shows and stores, and the Fail High warning.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include "LevelLineFixture.h"
#include "Screenshots.h"
#include "advsetup/CL1UserFaultDlg.h"
#include "controls/CRangeEdit.h"

namespace kv::level38900::user_fault_dialog_test {
namespace {

// Each test starts from a running level with a timeout of 12, fault 1 at Fail Low and fault 2 at
// Fail High. The dialogs are built inside the tests, after this seeding, so they open on these
// values unless a test overwrites them first.
class UserFaultDialogTest : public test::LevelLineTest {
protected:
    void SetUp() override {
        test::LevelLineTest::SetUp();
        // A fatal failure inside StartLevel ends only that function, so the macro is needed to end
        // SetUp as well. Without it the seeding below would run on a level that did not start.
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // 12 lies within the bounds and differs from every timeout typed in these tests, so a
        // stored 12 shows that nothing was written.
        SetLevelByte("ErrorCounterLimit", 12);
        SetLevelByte("User Fault 1 FailLowHigh", kUserFaultFailLow);
        SetLevelByte("User Fault 2 FailLowHigh", kUserFaultFailHigh);
    }
};

TEST_F(UserFaultDialogTest, TimeoutOutsideOneToHundredIsRefusedAndNothingIsSet) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Both bounds are paired with their nearest refused neighbours, 0 and 101. The empty entry has
    // no number at all and must be refused with the same message.
    for (const Case& c : {Case{"1", true}, Case{"100", true}, Case{"0", false},
                          Case{"101", false}, Case{"", false}}) {
        SCOPED_TRACE(c.typed);
        // An accepted case leaves 1 or 100 in the variable, so it is set back before the next
        // dialog, which is expected to open with 12.
        SetLevelByte("ErrorCounterLimit", 12);
        CL1UserFaultDlg dialog;
        EXPECT_EQ(dialog.TimeoutEdit()->text(), QStringLiteral("12"));
        dialog.TimeoutEdit()->SetNumericText(QString::fromLatin1(c.typed));
        // The notifier keeps its boxes across the passes of the loop, so the checks compare
        // against the count just before OK instead of against zero.
        const std::size_t boxes = m_notifier.Boxes().size();
        dialog.OnOkButton();
        // A QDialog that has not finished has the result 0, the same as Rejected, so this does not
        // tell a refused dialog that stayed open from one that closed.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.FaultTimeout(), std::stoi(c.typed));
            EXPECT_EQ(kv::pallas::DeviceByte("ErrorCounterLimit"), std::stoi(c.typed));
            EXPECT_EQ(m_notifier.Boxes().size(), boxes);
        } else {
            // This has to be an ASSERT, because back() on an empty list is undefined.
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text, "Input out of Range:\n1 <= timeout <= 100\n");
            EXPECT_EQ(m_notifier.Boxes().back().type & MB_ICONMASK, 0U);
            EXPECT_EQ(kv::pallas::DeviceByte("ErrorCounterLimit"), 12);
        }
    }
}

TEST_F(UserFaultDialogTest, TimeoutEditTakesThreeDigitsAndNoSign) {
    CL1UserFaultDlg dialog;
    dialog.TimeoutEdit()->SetNumericText(QStringLiteral("1234"));
    // The check is an upper bound, so it holds whether the field cuts the text to three digits or
    // refuses it whole.
    EXPECT_LE(dialog.TimeoutEdit()->text().size(), 3);
    dialog.TimeoutEdit()->SetNumericText(QStringLiteral("-5"));
    EXPECT_FALSE(dialog.TimeoutEdit()->text().contains(QLatin1Char('-')));
}

TEST_F(UserFaultDialogTest, OnlyThreeShowsFailLow) {
    for (const int value : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(value);
        SetLevelByte("User Fault 1 FailLowHigh", static_cast<std::uint8_t>(value));
        SetLevelByte("User Fault 2 FailLowHigh", static_cast<std::uint8_t>(value));
        CL1UserFaultDlg dialog;
        for (std::size_t fault = 0; fault < 2; ++fault) {
            // Every value other than kUserFaultFailLow must show as Fail High, including those
            // that are neither of the two named directions. Both faults get the same value, so one
            // pass checks both pairs of buttons.
            EXPECT_EQ(dialog.FailLow(fault)->isChecked(), value == kUserFaultFailLow);
            EXPECT_EQ(dialog.FailHigh(fault)->isChecked(), value != kUserFaultFailLow);
        }
    }
}

TEST_F(UserFaultDialogTest, FailHighNeedsYesElseFailLowIsStored) {
    struct Case {
        const char* name;
        int answer;
        std::uint8_t stored;
    };
    for (const Case& c : {Case{"No", IDNO, kUserFaultFailLow}, Case{"Yes", IDYES, kUserFaultFailHigh}}) {
        SCOPED_TRACE(c.name);
        SetLevelByte("User Fault 1 FailLowHigh", kUserFaultFailLow);
        CL1UserFaultDlg dialog;
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        m_notifier.QueueAnswer(c.answer);
        dialog.FailHigh(0)->click();
        ASSERT_FALSE(m_notifier.Boxes().empty());
        const auto box = m_notifier.Boxes().back();
        EXPECT_EQ(box.text, std::string(kUserFaultFailHighQuestion));
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONQUESTION);
        // The bits under 0x300 choose the default button, and 0x100 is the second one, which is No
        // in a Yes/No box.
        EXPECT_EQ(box.type & 0x300U, 0x100U) << "No is the default answer";
        EXPECT_EQ(dialog.FailLow(0)->isChecked(), c.stored == kUserFaultFailLow);
        dialog.OnOkButton();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(kv::pallas::DeviceByte("User Fault 1 FailLowHigh"), c.stored);
        // Fault 2 is not touched here, so OK must leave the Fail High seeded by SetUp as it was,
        // whatever was answered for fault 1.
        EXPECT_EQ(kv::pallas::DeviceByte("User Fault 2 FailLowHigh"), kUserFaultFailHigh);
    }
}

TEST_F(UserFaultDialogTest, CancelSetsNothing) {
    CL1UserFaultDlg dialog;
    dialog.TimeoutEdit()->SetNumericText(QStringLiteral("50"));
    // setChecked selects the button without the clicked signal that click() sends, and no answer
    // is queued in this test.
    dialog.FailHigh(0)->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("button2"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(kv::pallas::DeviceByte("ErrorCounterLimit"), 12);
    EXPECT_EQ(kv::pallas::DeviceByte("User Fault 1 FailLowHigh"), kUserFaultFailLow);
}

TEST_F(UserFaultDialogTest, Picture) {
    CL1UserFaultDlg dialog;
    dialog.adjustSize();
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    // QImage and QPixmap do not create folders when saving, so the folder has to exist first;
    // mkpath also succeeds when it already does.
    QDir().mkpath(folder);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(folder + QStringLiteral("/p64-user-fault-dialog.png")));
}

}  // namespace
}  // namespace kv::level38900::user_fault_dialog_test
