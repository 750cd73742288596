// The Setup Wizard window as Orlent JVp4000 opens it: the step inputs start disabled and follow
// "Set Tag and Descriptor", the air action only shows the device's, "Set Air Action" and the
// unit name stay hidden, Apply closes only when the model confirms and hands back what the user
// chose, Cancel hands back nothing, F1 opens topic 29; and a picture of it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "kv/platform/Notifier.h"
#include "monitor/JvpSetupWizard.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/tests/MapSetupDevice.h"
#include "startup/JvpStartup.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000::jvp_setup_wizard_dlg_test {
namespace {

using kv::appkit::CSetupWizardDlg;

// The device as the start reads it: air to close, a default supply pressure of 35.5 psi.
struct WizardWindowDevice : kv::appkit::test::MapSetupDevice {
    // Tag and message carry trailing blanks, which the window has to cut off: "FV-101  " is shown
    // as "FV-101".
    WizardWindowDevice() {
        values = {{"Air Action", 0}, {"Default Supply Pressure", 35.5}, {"Pressure Units", 6}};
        texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED VALVE"}, {"Message", "LINE 4  "}};
    }
};

// Finds a control by its number and type. The result is null when no child has both that name and
// that type.
template <class T>
T* Control(QDialog& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// Opens the wizard through the modal seam and lets `act` work on the open window.
std::optional<kv::appkit::PositionerWizardValues> RunWizard(
    WizardWindowDevice& device, int result, const std::function<void(QDialog&)>& act,
    std::vector<int>* topics = nullptr) {
    // The runner has to exist and hold the callback before RunSetupWizard opens its window. What
    // comes back is the wizard's own result, empty when it was cancelled.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(result, act);
    return kv::appkit::RunSetupWizard(
        device, JvpWizardOptions([] { return false; }), "psi",
        [topics](int topic) {
            // Without a list the topic is dropped, so tests that do not look at help can leave the
            // argument out.
            if (topics != nullptr) {
                topics->push_back(topic);
            }
        },
        false, nullptr);
}

TEST(JvpSetupWizardDlgTest, TheStepInputsFollowTheirBoxes) {
    WizardWindowDevice device;
    RunWizard(device, IDCANCEL, [](QDialog& dialog) {
        auto* setTag = Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetTag);
        ASSERT_NE(setTag, nullptr);
        auto* tag = Control<QLineEdit>(dialog, CSetupWizardDlg::kIdTag);
        auto* descriptor = Control<QLineEdit>(dialog, CSetupWizardDlg::kIdDescriptor);
        auto* message = Control<QLineEdit>(dialog, CSetupWizardDlg::kIdMessage);
        EXPECT_EQ(tag->text(), QStringLiteral("FV-101"));
        EXPECT_EQ(message->text(), QStringLiteral("LINE 4"));
        // The checks run before a click, after it and after a second one, so both directions of
        // the box are covered.
        for (QLineEdit* edit : {tag, descriptor, message}) {
            EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
        }
        setTag->click();
        for (QLineEdit* edit : {tag, descriptor, message}) {
            EXPECT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
        }
        setTag->click();
        for (QLineEdit* edit : {tag, descriptor, message}) {
            EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
        }
        // Air action 0: air to close, shown and never changed here.
        auto* toOpen = Control<QRadioButton>(dialog, CSetupWizardDlg::kIdAirToOpen);
        auto* toClose = Control<QRadioButton>(dialog, CSetupWizardDlg::kIdAirToClose);
        EXPECT_FALSE(toOpen->isChecked());
        EXPECT_TRUE(toClose->isChecked());
        EXPECT_FALSE(toOpen->isEnabled());
        EXPECT_FALSE(toClose->isEnabled());
        // isHidden tells whether the control itself was hidden; isVisible would also be false just
        // because a parent is not shown.
        EXPECT_TRUE(Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetAirAction)->isHidden());
        EXPECT_TRUE(Control<QLabel>(dialog, CSetupWizardDlg::kIdUnit)->isHidden());
        EXPECT_TRUE(Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReset)->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(dialog, CSetupWizardDlg::kIdSupply)->text(),
                  QStringLiteral("35.5"));
        EXPECT_FALSE(Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReport)->isChecked());
        // In Qt a doubled ampersand is drawn as one, so the user reads "Report & Backup"; text()
        // returns the raw caption.
        EXPECT_EQ(Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReport)->text(),
                  QStringLiteral("Report && Backup"));
    });
}

TEST(JvpSetupWizardDlgTest, ApplyHandsBackTheConfirmedChoices) {
    WizardWindowDevice device;
    kv::platform::ScriptedNotifier notifier;
    notifier.QueueAnswer(IDOK);  // the confirmation
    int shownResult = 0;
    const auto values = RunWizard(device, IDOK, [&](QDialog& dialog) {
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetTag)->click();
        Control<QLineEdit>(dialog, CSetupWizardDlg::kIdTag)->setText(QStringLiteral("FV-202"));
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReport)->click();
        // Apply puts up the confirmation, takes the OK queued above, and ends the dialog by
        // itself.
        Control<QPushButton>(dialog, IDOK)->click();
        // Read inside the callback, because the IDOK given to RunWizard is scripted and would
        // prove nothing about the button.
        shownResult = dialog.result();
    });
    EXPECT_EQ(shownResult, IDOK) << "the dialog ended itself";
    ASSERT_TRUE(values.has_value());
    EXPECT_TRUE(values->setTag);
    EXPECT_EQ(values->tag, "FV-202");
    EXPECT_TRUE(values->reportAndBackup);
    // A step whose box was not ticked stays off.
    EXPECT_FALSE(values->calibrateTravel);
    EXPECT_EQ(values->unitName, "psi");
    EXPECT_EQ(notifier.Unexpected(), 0);
}

TEST(JvpSetupWizardDlgTest, ARefusedApplyStaysOpenWithTheChoices) {
    WizardWindowDevice device;
    kv::platform::ScriptedNotifier notifier;
    RunWizard(device, IDCANCEL, [&](QDialog& dialog) {
        // Nothing is ticked yet, so Apply answers with the first box and the dialog's result stays
        // 0, its value until it is closed.
        Control<QPushButton>(dialog, IDOK)->click();
        EXPECT_EQ(dialog.result(), 0) << "nothing chosen: still open";
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdAutoTune)->click();
        // The second character is the letter O, so the text is no number. Apply gets past the
        // confirmation and is then stopped by the range check.
        Control<QLineEdit>(dialog, CSetupWizardDlg::kIdSupply)->setText(QStringLiteral("3O"));
        notifier.QueueAnswer(IDOK);  // the confirmation; the range message follows
        Control<QPushButton>(dialog, IDOK)->click();
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(Control<QCheckBox>(dialog, CSetupWizardDlg::kIdAutoTune)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(dialog, CSetupWizardDlg::kIdSupply)->text(),
                  QStringLiteral("3O"));
    });
    // Box 0 came from the Apply with nothing chosen, box 1 is the confirmation and box 2 the range
    // message; the size is checked first because index 2 is read next.
    ASSERT_EQ(notifier.Boxes().size(), 3U);
    EXPECT_EQ(notifier.Boxes()[2].text,
              "The valid supply pressure range must be between (20, 120) psi");
}

TEST(JvpSetupWizardDlgTest, CancelHandsBackNothing) {
    WizardWindowDevice device;
    EXPECT_FALSE(RunWizard(device, IDCANCEL, [](QDialog& dialog) {
                     // A box is ticked first, so an empty result shows that Cancel drops the
                     // choice and not that there was none.
                     Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReport)->click();
                     Control<QPushButton>(dialog, IDCANCEL)->click();
                 }).has_value());
}

TEST(JvpSetupWizardDlgTest, F1OpensTopic29) {
    WizardWindowDevice device;
    std::vector<int> topics;
    RunWizard(
        device, IDCANCEL, [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_F1); }, &topics);
    EXPECT_EQ(topics, std::vector<int>{kSetupWizardHelp});
    // The line above compares with the constant alone; this one fixes its value, so a change of
    // the constant is noticed.
    EXPECT_EQ(kSetupWizardHelp, 29);
}

TEST(JvpSetupWizardDlgTest, Picture) {
    WizardWindowDevice device;
    RunWizard(device, IDCANCEL, [](QDialog& dialog) {
        // The tag inputs are enabled by this click, so the picture shows them in that state.
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetTag)->click();
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdAutoTune)->click();
        EXPECT_TRUE(kv::ui::test::SaveRendered(
            dialog, kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000")),
            QStringLiteral("setup-wizard.png")));
    });
}

}  // namespace
}  // namespace kv::jvp4000::jvp_setup_wizard_dlg_test
