/*
 * Builds the mode-change hooks over a widget for a level 1 user and an offline device, then uses
 * them as a caller would. The user level is a stored value, while the device mode is read at each
 * call, so one hooks object first gives manual and then no mode once the device instance is gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRadioButton>
#include <QWidget>

#include "PallasUiSupport.h"
#include "dialogs/CChangeModeDlg.h"
#include "mode/ModeChange.h"
#include "startup/PallasGlobals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas::mode_change_hooks_test {
namespace {

namespace ak = kv::appkit;

TEST(ModeChangeHooksTest, TheDialogOverTheOverviewTheDeviceModeAndTheUsersLevel) {
    ResetPallas();
    Pallas().launch.userLevel = 1;
    test::LoadOfflinePallasDevice();
    test::SetDeviceByte("Device Mode", ak::kModeManual);
    QWidget overview;
    overview.setObjectName(QStringLiteral("overviewPage"));

    const ModeChangeHooks hooks = PallasModeChangeHooks(&overview);
    EXPECT_EQ(hooks.userLevel, 1);
    EXPECT_EQ(hooks.deviceMode(), ak::kModeManual);

    kv::ui::ScriptedModalRunner runner;
    bool setupOffered = true;
    // Queued before chooseMode(), which runs the dialog modally and returns after this step. Since
    // setupOffered starts as true, the later check passes only if the step ran and found the
    // button disabled.
    runner.QueueResult(QDialog::Accepted, [&](QDialog& shown) {
        auto& dialog = static_cast<ak::CChangeModeDlg&>(shown);
        setupOffered = dialog.Radio(2)->isEnabled();
        dialog.Radio(0)->setChecked(true);
        dialog.accept();
    });
    EXPECT_EQ(hooks.chooseMode(ak::InitialModeChoices(0, hooks.deviceMode(), hooks.userLevel)),
              ak::kModeNormal);
    EXPECT_FALSE(setupOffered);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].parentWindow, "overviewPage");

    CHartDevice::DestroyInstance();
    EXPECT_EQ(hooks.deviceMode(), ak::kNoMode) << "without a command map there is no mode";
    CHartDevice::DestroyInstance();
}

}  // namespace
}  // namespace kv::pallas::mode_change_hooks_test
