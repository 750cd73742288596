// The Setup Wizard's dialog with Orlent Pallas's power modes: the start read shown in the fields,
// the steps enabling their fields, Apply refused (nothing chosen) and confirmed, rendered for
// people to look at.

#include "setup/SetupWizardDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <map>

#include "MapSetupDevice.h"
#include "Screenshots.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/PallasSetupRun.h"
#include "setup/SetupMeasurements.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas {
namespace setup_wizard_dialog_test {

// The adapter as the wizard reads it at its start, with a record of what it sends.
struct WizardDialogDevice : kv::appkit::test::MapSetupDevice {
    WizardDialogDevice() {
        values = {{"adapter_power", 5}, {"network_id", 1229}};
        texts = {{"Tag", "PALLAS01"},
                 {"longTag", "Tank farm outlet valve   "},
                 {"Descriptor", "OUTLET V-101    "},
                 {"Message", "CHECKED 2026   "}};
    }
};

template <class T>
T* Child(QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

TEST(SetupWizardDialogTest, ShowsTheDeviceAndConfirmsTheChosenSteps) {
    WizardDialogDevice device;
    kv::appkit::SetupWizardModel model(device, "Orlent PALLAS");
    kv::appkit::SetupWizardDialog dialog(model, kPallasPowerModes);
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner modal;
    modal.QueueResult(QDialog::Accepted, [&](QDialog& shown) {
        EXPECT_EQ(Child<QLineEdit>(shown, "tagEdit")->text(), QStringLiteral("PALLAS01"));
        EXPECT_EQ(Child<QLineEdit>(shown, "longTagEdit")->text(),
                  QStringLiteral("Tank farm outlet valve"));
        EXPECT_EQ(Child<QComboBox>(shown, "powerMode")->currentText(),
                  QStringLiteral("Direct Powered - Power Saving"));
        EXPECT_FALSE(Child<QLineEdit>(shown, "tagEdit")->isEnabled());
        // Nothing chosen: the wizard says so and stays open.
        dialog.accept();
        EXPECT_EQ(notifier.Boxes().back().text, std::string(kv::rc::ProgramText("sWiz2")));
        EXPECT_EQ(shown.result(), 0);
        Child<QCheckBox>(shown, "tagStep")->setChecked(true);
        Child<QCheckBox>(shown, "joinStep")->setChecked(true);
        EXPECT_TRUE(Child<QLineEdit>(shown, "tagEdit")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(shown, "keyHigh1")->isEnabled());
        Child<QLineEdit>(shown, "keyHigh1")->setText(QStringLiteral("FFFF"));
        EXPECT_TRUE(kv::ui::test::SaveRendered(dialog,
                                               kv::ui::test::ArtifactsDir(QStringLiteral("setup")),
                                               QStringLiteral("k51-wizard.png")));
        notifier.QueueAnswer(IDOK);
        dialog.accept();
        EXPECT_EQ(shown.result(), QDialog::Accepted);
    });
    const std::optional<kv::appkit::WizardEntries> entries = dialog.DoModal();
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(device.sent, (std::vector<std::string>{"31/774"}));
    EXPECT_TRUE(entries->setTag);
    EXPECT_TRUE(entries->join);
    EXPECT_EQ(entries->keys[0], 0xFFFF0000U);
    EXPECT_EQ(entries->tag, "PALLAS01");
}

}  // namespace setup_wizard_dialog_test
}  // namespace kv::pallas
