/*
 * Drives the exit, mode-change and value-entry dialogs through their buttons, keys and fields, and
 * checks what they return, what they report and whether they stay open. The exit dialog gives a
 * number for the way it was left. The mode dialog asks a callback before it closes, and a refusal
 * leaves it open for another choice. The entry dialog must be configured for its kind before it is
 * opened: that decides which characters get through while typing and which texts OK refuses with a
 * message box. Pictures of the dialogs are saved along the way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "Screenshots.h"
#include "dialogs/CChangeModeDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CL1ExitDlg.h"
#include "dialogs/LevelChangeMode.h"
#include "controls/CRangeEdit.h"
#include "dialogs/LevelInputValue.h"
#include "kv/platform/Notifier.h"
#include "mode/LevelSetupMode.h"
#include "monitor/LevelModeCheck.h"

namespace kv::level38900::level_mode_dialogs_test {
namespace {

using kv::dialogs::test::Click;
using kv::dialogs::test::Control;
using kv::dialogs::test::Open;
using kv::dialogs::test::Type;

// Renders the widget at the size it already has, so callers show it first. The folder is made here
// because saving an image does not create it.
void SaveModeDialogShot(QWidget& widget, const char* name) {
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(folder);
    kv::ui::test::Render(widget, 1.0).save(folder + QStringLiteral("/") + name);
}

TEST(LevelExitDialog, GivesOneForOkTwoForExitAndZeroForCancelOrTheCloseBox) {
    struct {
        const char* button;  // null: the close box
        int result;
    } const cases[] = {{"okButton", 1}, {"exitButton", 2}, {"cancelButton", 0}, {nullptr, 0}};
    // A new dialog for each case, so a result left by an earlier button cannot pass for the
    // current one. Cancel and the close box both give 0, so a caller cannot tell them apart.
    for (const auto& c : cases) {
        CL1ExitDlg dialog(kExitSetupText);
        dialog.show();
        QApplication::processEvents();
        if (c.button == nullptr) {
            dialog.close();
        } else {
            dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(dialog.Result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orlent 38900"));
    }
    CL1ExitDlg shown(kExitSetupText);
    shown.show();
    QApplication::processEvents();
    SaveModeDialogShot(shown, "level-exit.png");
}

// Setup and Failsafe share choice 1. Manual and a lost connection match neither radio button, so
// nothing is preselected and the user has to choose.
TEST(LevelChangeModeChoices, PreselectByTheReportedModeWithFailsafeOnSetup) {
    struct {
        int mode;
        int selection;
    } const cases[] = {{kLevelModeNormal, 0},
                       {kLevelModeManual, kv::appkit::kNoSelection},
                       {kLevelModeSetup, 1},
                       {kLevelModeFailsafe, 1},
                       {kModeCommLost, kv::appkit::kNoSelection}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(LevelModeSelection(c.mode), c.selection);
    }
}

TEST(LevelChangeModeDialog, ShowsNormalAboveSetupAsksAtOkAndOpensHelp21) {
    std::vector<int> confirmed;
    std::vector<int> topics;
    // The confirmation callback holds this by reference, so changing it later changes the answer
    // of the dialog that is already open.
    bool allow = false;
    kv::appkit::CChangeModeDlg dialog(LevelModeRadios(), LevelModeSelection(kLevelModeFailsafe),
                                      LevelChangeModeOptions(
                                          [&](int mode) {
                                              confirmed.push_back(mode);
                                              return allow;
                                          },
                                          [&](int topic) { topics.push_back(topic); }));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.Radio(0)->text(), QStringLiteral("Normal"));
    EXPECT_EQ(dialog.Radio(1)->text(), QStringLiteral("Setup"));
    // Positions mean something only once the layout has run, which is why the dialog is shown and
    // the events are processed first.
    EXPECT_LT(dialog.Radio(0)->y(), dialog.Radio(1)->y());
    EXPECT_TRUE(dialog.Radio(1)->isChecked());
    SaveModeDialogShot(dialog, "level-change-mode.png");
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, std::vector<int>{kChangeModeHelp});
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a refused confirmation keeps the dialog open";
    allow = true;
    dialog.Radio(0)->setChecked(true);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // Both attempts reached the callback, each with the mode of the radio button checked at that
    // moment: first Setup, which was refused, then Normal, which was allowed and became the chosen
    // mode.
    EXPECT_EQ(confirmed, (std::vector<int>{kLevelModeSetup, kLevelModeNormal}));
    EXPECT_EQ(dialog.ChosenMode(), kLevelModeNormal);
}

// An empty `box` means the entry is accepted without a message. `text` is expected in both
// outcomes, because m_Text takes over the field's content even when OK refuses it, as with 24856
// minutes.
struct LevelEntryCase {
    const char* name;
    LevelInputKind kind;
    const char* typed;
    std::optional<const char*> box;  // the message that keeps the dialog open
    std::string text;                // m_Text after OK
};

class LevelInputValueTest : public ::testing::TestWithParam<LevelEntryCase> {
protected:
    kv::platform::ScriptedNotifier m_notifier;
};

TEST_P(LevelInputValueTest, TakesOrRefusesTheEntryOfItsKind) {
    const LevelEntryCase& c = GetParam();
    CInputValueDlg dialog;
    ConfigureLevelInputValue(dialog, c.kind);
    Open(dialog);
    // The text goes in as typing, so the field's filter acts on it and m_Text may be shorter than
    // what was typed.
    Type(Control<QLineEdit>(dialog, CInputValueDlg::kIdValue), QString::fromLatin1(c.typed));
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_Text, c.text);
    const auto boxes = m_notifier.Boxes();
    if (c.box) {
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, *c.box);
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Filtering examples: "-12a345678901" loses the minus, the letter and the digits after the eighth,
// while "-1234567.891x" keeps its minus but loses the seventh whole digit and the third decimal. A
// password is cut from 18 to 17 characters, just enough for 16 hexadecimal digits with one space
// between them, and that space is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelInputValueTest,
    ::testing::Values(
        // Integers: at most 8 digits and no minus; numbers: 6 whole digits and 2 decimals.
        LevelEntryCase{"IntegerFiltered", LevelInputKind::Integer, "-12a345678901", {},
                       "12345678"},
        LevelEntryCase{"NumberFiltered", LevelInputKind::Number, "-1234567.891x", {},
                       "-123456.89"},
        LevelEntryCase{"SignedAbove", LevelInputKind::Signed, "32767", "invalid input", "32767"},
        LevelEntryCase{"SignedLowest", LevelInputKind::Signed, "-32766", {}, "-32766"},
        LevelEntryCase{"MinutesAbove", LevelInputKind::Minutes, "24856",
                       "Please enter an integer between 0 and 24855.", "24856"},
        LevelEntryCase{"MinutesTop", LevelInputKind::Minutes, "24855", {}, "24855"},
        LevelEntryCase{
            "PasswordCut", LevelInputKind::Password, "0123456789abcdef01", {}, "0123456789abcdef0"},
        LevelEntryCase{"PasswordSpace",
                       LevelInputKind::Password,
                       "01234567 89abcdef",
                       {},
                       "01234567 89abcdef"},
        LevelEntryCase{"PasswordNotHex", LevelInputKind::Password, "12g4",
                       "Non-hexadecimal characters found.", "12g4"},
        LevelEntryCase{"PasswordEmpty", LevelInputKind::Password, "", "Please enter the password.",
                       ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller's limits replace the kind's, and a dialog opened again keeps one filter on its field.
TEST(LevelInputValueLimits, TheCallersShapeAndOneFilterPerField) {
    CInputValueDlg dialog;
    // With these limits "-1234.56" becomes "123.5": the minus is dropped, three whole digits stay
    // and one decimal stays. The Number kind by itself would keep the minus and allow six digits
    // and two decimals.
    ConfigureLevelInputValue(dialog, LevelInputKind::Number, LevelNumericLimits{-3, 1});
    // The second round opens the same dialog object again. If opening added a filter without
    // looking for the existing one, the count below would be 2.
    for (int opening = 0; opening < 2; ++opening) {
        Open(dialog);
        QLineEdit& edit = Control<QLineEdit>(dialog, CInputValueDlg::kIdValue);
        Type(edit, QStringLiteral("-1234.56"));
        EXPECT_EQ(edit.text(), QStringLiteral("123.5"));
        EXPECT_EQ(edit.findChildren<NumericEditFilter*>().size(), 1);
        dialog.reject();
    }
}

TEST(LevelInputValueShot, PasswordPrompt) {
    CInputValueDlg dialog;
    ConfigureLevelInputValue(dialog, LevelInputKind::Password);
    // Title and prompt are set after the kind is configured, so they stay in force whatever the
    // configuration put there, and before the dialog opens, so they are in place when it is shown.
    dialog.setWindowTitle(QStringLiteral("Input Password"));
    dialog.m_Prompt = "Device Password: ";
    Open(dialog);
    SaveModeDialogShot(dialog, "level-password.png");
    EXPECT_EQ(Control<QLineEdit>(dialog, CInputValueDlg::kIdValue).maxLength(), kPasswordMaxChars);
}

}  // namespace
}  // namespace kv::level38900::level_mode_dialogs_test
