// The Setup Wizard window as Orlent JVP II XR opens it: "Set Air Action" shown and enabling the
// radios and the reset box, the device's air action, the measured supply pressure with its unit
// and no edit, Apply handing back the confirmed choices with "SupplyPres" set, F1 topic 116; and a
// picture of it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "MapSetupDevice.h"
#include "Screenshots.h"
#include "kv/platform/Notifier.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "setup/CSetupWizardDlg.h"
#include "setup/Jvp2xrSetupWizard.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::setup_wizard_dlg_test {
namespace {

using kv::appkit::CSetupWizardDlg;
using kv::appkit::PositionerWizardModel;

// Air to open, psi, the supply sensor measuring 36.4 psi (201 reads 36.4 too).
struct WizardWindowDevice final : kv::appkit::test::MapSetupDevice {
    // The two option values differ only in bit 2 (87 - 83 = 4), so a test with a sensor and one
    // without see the same device otherwise. ConfigFlags1 0x02 is bit 1, which the wizard shows as
    // air to open.
    explicit WizardWindowDevice(bool sensor) {
        values = {{"ConfigFlags1", 0x02}, {"ConfigFlags2", 0}, {"PresUnits", 6}, {"TV", 36.4}};
        arrays["OptionConfig"] = {sensor ? 87.0 : 83.0};  // 0x57 or 0x53: bit 2 the supply sensor
        texts = {{"Tag", "FV-101  "}, {"Descriptor", "FEED VALVE"}, {"Message", "LINE 4  "}};
    }

protected:
    // "Pres3" does not exist until 201 is sent; other commands change nothing and still return 1.
    int Answer(int command) override {
        if (command == 201) {
            values["Pres3"] = 36.4;
        }
        return 1;
    }
};

// Gives null when no control has that id or when it is of another type. Most callers use the
// result directly, so a wrong id or type ends in a crash rather than a failed check.
template <class T>
T* Control(QDialog& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// Opens the wizard through the modal seam and lets `act` work on the open window; true when it
// ended with Apply.
bool RunWizard(PositionerWizardModel& model, int result, const std::function<void(QDialog&)>& act,
               std::vector<int>* topics = nullptr) {
    // The monitor state is shared by the whole process, so each wizard starts from a clean one.
    ResetMonitorState();
    kv::ui::ScriptedModalRunner runner;
    // Queued before the wizard opens, because ShowSetupWizard does not return until its modal run
    // has ended; `act` is the only chance to work on the open window.
    runner.QueueResult(result, act);
    // Set before opening, since the unit label beside the supply pressure shows it.
    model.Values().unitName = "psi";
    return kv::appkit::ShowSetupWizard(
        model,
        [topics](int topic) {
            // Only the help test passes a list; for the others a help request is dropped.
            if (topics != nullptr) {
                topics->push_back(topic);
            }
        },
        true, nullptr);
}

TEST(Jvp2xrSetupWizardDlgTest, SetAirActionEnablesTheRadiosAndTheReset) {
    WizardWindowDevice device(true);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    RunWizard(model, IDCANCEL, [](QDialog& dialog) {
        auto* setAirAction = Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetAirAction);
        // Inside a lambda a failed ASSERT leaves just the lambda, so the wizard still ends with
        // the queued result.
        ASSERT_NE(setAirAction, nullptr);
        // isHidden asks about the widget's own state, so the answer does not depend on whether the
        // window around it is on screen.
        EXPECT_FALSE(setAirAction->isHidden());
        auto* toOpen = Control<QRadioButton>(dialog, CSetupWizardDlg::kIdAirToOpen);
        auto* toClose = Control<QRadioButton>(dialog, CSetupWizardDlg::kIdAirToClose);
        auto* reset = Control<QCheckBox>(dialog, CSetupWizardDlg::kIdReset);
        EXPECT_TRUE(toOpen->isChecked()) << "ConfigFlags1 bit 1: air to open";
        // The casts give the three controls one common pointer type, which the braced list needs.
        for (QWidget* input : {static_cast<QWidget*>(toOpen), static_cast<QWidget*>(toClose),
                               static_cast<QWidget*>(reset)}) {
            EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
        }
        setAirAction->click();
        for (QWidget* input : {static_cast<QWidget*>(toOpen), static_cast<QWidget*>(toClose),
                               static_cast<QWidget*>(reset)}) {
            EXPECT_TRUE(input->isEnabled()) << input->objectName().toStdString();
        }
        // Picking the other radio must not untick the box. Unticking it then disables the radios,
        // but the choice of air to close remains.
        toClose->click();
        EXPECT_TRUE(setAirAction->isChecked());
        setAirAction->click();
        EXPECT_FALSE(toOpen->isEnabled());
        EXPECT_TRUE(toClose->isChecked()) << "a disabled radio keeps its choice";
        // The measured supply pressure with its unit, not to be edited.
        auto* supply = Control<QLineEdit>(dialog, CSetupWizardDlg::kIdSupply);
        EXPECT_EQ(supply->text(), QStringLiteral("36.4"));
        EXPECT_FALSE(supply->isEnabled());
        auto* unit = Control<QLabel>(dialog, CSetupWizardDlg::kIdUnit);
        EXPECT_FALSE(unit->isHidden());
        EXPECT_EQ(unit->text(), QStringLiteral("psi"));
    });
}

// Without the supply sensor the pressure is the user's entry. The first Apply, with "20.", is
// refused and leaves the dialog open; the second, with "45.5", goes through, and the value reaches
// the device as "SupplyPres".
TEST(Jvp2xrSetupWizardDlgTest, ApplyHandsBackTheChoicesWithTheSupplySet) {
    WizardWindowDevice device(false);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    kv::platform::ScriptedNotifier notifier;
    int shownResult = 0;
    const bool applied = RunWizard(model, IDOK, [&](QDialog& dialog) {
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetAirAction)->click();
        Control<QRadioButton>(dialog, CSetupWizardDlg::kIdAirToClose)->click();
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdAutoTune)->click();
        auto* supply = Control<QLineEdit>(dialog, CSetupWizardDlg::kIdSupply);
        EXPECT_TRUE(supply->isEnabled()) << "no sensor: the user's entry";
        EXPECT_EQ(supply->text(), QStringLiteral("30.0"));
        // Refused by the text rule: the dialog stays with the entry.
        supply->setText(QStringLiteral("20."));
        // Two answers for each press of Apply, queued ahead because the boxes come up while the
        // click is still being handled. The two presses together make the four boxes counted at
        // the end.
        notifier.QueueAnswer(IDOK);
        notifier.QueueAnswer(IDOK);
        // The Apply button carries the id IDOK.
        Control<QPushButton>(dialog, IDOK)->click();
        // The result is still 0 and not IDOK, so the refused entry has not ended the dialog.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(supply->text(), QStringLiteral("20."));
        supply->setText(QStringLiteral("45.5"));
        notifier.QueueAnswer(IDOK);
        notifier.QueueAnswer(IDOK);
        Control<QPushButton>(dialog, IDOK)->click();
        // Read while the window is open to the script, because the test has no hold on the dialog
        // once RunWizard returns.
        shownResult = dialog.result();
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(shownResult, IDOK);
    EXPECT_TRUE(model.Values().setAirAction);
    EXPECT_EQ(model.Values().airAction, kWizardAirToClose);
    EXPECT_TRUE(model.Values().autoTune);
    EXPECT_DOUBLE_EQ(device.values["SupplyPres"], 45.5);
    // An ASSERT, because the next check indexes the list. Box 1 is the second one of the refused
    // Apply and carries the range message.
    ASSERT_EQ(notifier.Boxes().size(), 4U);
    EXPECT_EQ(notifier.Boxes()[1].text,
              "The valid supply pressure range must be between (20, 120) psi");
    EXPECT_EQ(notifier.Unexpected(), 0);
}

// The key goes to the dialog itself, and the topic comes back through the help callback that
// RunWizard passes on.
TEST(Jvp2xrSetupWizardDlgTest, F1OpensTopic116) {
    WizardWindowDevice device(true);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    std::vector<int> topics;
    RunWizard(
        model, IDCANCEL, [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_F1); }, &topics);
    EXPECT_EQ(topics, std::vector<int>{kSetupWizardHelp});
    // Pins the number itself; the check above would still pass if the constant changed.
    EXPECT_EQ(kSetupWizardHelp, 116);
}

// The boxes are ticked so that the picture shows the controls they enable, not a mostly greyed
// window.
TEST(Jvp2xrSetupWizardDlgTest, Picture) {
    WizardWindowDevice device(true);
    PositionerWizardModel model(device, Jvp2xrWizardOptions());
    RunWizard(model, IDCANCEL, [](QDialog& dialog) {
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetTag)->click();
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdSetAirAction)->click();
        Control<QCheckBox>(dialog, CSetupWizardDlg::kIdAutoTune)->click();
        // Fits the window to its contents after the clicks, so that nothing is cut off in the
        // picture.
        dialog.adjustSize();
        const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
        QDir().mkpath(dir);
        EXPECT_TRUE(
            kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/setup-wizard.png")));
    });
}

}  // namespace
}  // namespace kv::jvp2xr::setup_wizard_dlg_test
