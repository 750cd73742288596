/*
 * Switches the shared help instance from a program's book to the launcher's and checks the folder
 * after each switch.
 */
#include "ui/DesktopHelp.h"

#include <gtest/gtest.h>

#include "settings/CKvHelp.h"
#include "settings/DesktopOpen.h"

namespace kv::ui {
namespace {

TEST(DesktopHelpTest, AProgramsHelpComesFromItsOwnBook) {
    UseProgramHelp("orlent-jvp2xr");
    EXPECT_EQ(CKvHelp::Instance()->HelpFolder(), CKvHelp::ProgramHelpFolder("orlent-jvp2xr"));
    // Acts on the same instance, so it must replace the folder chosen above.
    UseProgramHelp(CKvHelp::kLauncherHelpBook);
    EXPECT_EQ(CKvHelp::Instance()->HelpFolder(), CKvHelp::DefaultHelpFolder());
    // No browser from the tests that follow.
    CKvHelp::Instance()->SetOpenFunction(kv::devframework::OpenWithDesktop);
}

}  // namespace
}  // namespace kv::ui
