#include "startup/LevelProgram.h"

#include <utility>

#include "advsetup/CL1Config1.h"
#include "basicsetup/CBasicSetup.h"
#include "check/CL1Check.h"
#include "controller/ControllerMonitorPage.h"
#include "controller/ControllerSetupPage.h"
#include "diag/CL1Diag.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelMonitorPage.h"
#include "monitor/LevelValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "sheet/ShellState.h"
#include "startup/PallasProgram.h"
#include "status/CL1Faults.h"
#include "trend/LevelTrendPage.h"

namespace kv::level38900 {

namespace {

// The Status page's prompt is the sheet's (lock mask given by the page); lost communication is
// what the Monitor shows.
LevelFaultsSheet LevelStatusSheet(LevelSheetLink& link, LevelMonitorPage& monitor) {
    LevelFaultsSheet sheet;
    sheet.askDevicePassword = [&link](std::uint8_t lockMask) {
        LevelSetupMode* setupMode = link.SetupMode();
        return setupMode != nullptr ? setupMode->AskDevicePassword(lockMask) : 0;
    };
    sheet.communicationLost = [&monitor] {
        return monitor.Model().ShownMode() == kModeCommLost;
    };
    sheet.reset = [&monitor] { monitor.Model().OnReset(); };
    return sheet;
}

}  // namespace

void LevelProgram::RunSheet() {
    // Each start begins from the program's first state, as a new process does: the first set-up
    // of the Monitor page (its picture and the start-up's reads) included.
    ResetLevelState();
    LevelPages pages;
    LevelSheetLink link(pages);
    auto* monitor = new LevelMonitorPage(link);
    pages.Install(LevelPage::Monitor, monitor);
    pages.Install(LevelPage::Status, new CL1Faults(LevelStatusSheet(link, *monitor)));
    kv::appkit::SheetOptions options = LevelSheetOptions();
    options.confirmExit = [&link] { return link.ConfirmExit(); };
    LevelSheet sheet(kv::appkit::Shell().sheetTitle, pages, link, std::move(options));
    link.Attach(sheet, monitor->Model());
    pages.Install(LevelPage::ControllerMonitor,
                  new ControllerMonitorPage(
                      link, {[&link] {
                                 LevelSetupMode* setupMode = link.SetupMode();
                                 return setupMode != nullptr
                                            ? setupMode->AskDevicePassword(kLockModeChange)
                                            : 1;
                             },
                             [monitor] { monitor->Model().ReadAllConfiguration(); }}));
    pages.Install(LevelPage::ControllerSetup, new ControllerSetupPage());
    InstallLevelTrendPage(pages, sheet);
    InstallLevelBasicSetupPage(pages, sheet);
    InstallLevelAdvancedSetupPage(pages, sheet, [monitor] { return monitor->Model().ShownMode(); });
    InstallLevelCheckPage(pages);
    InstallLevelDiagnosticsPage(pages);
    if (sheet.OfflineLoadFailed()) {
        kv::appkit::Shell().startAbandoned = true;
        return;
    }
    // Online the device is read on the shown sheet, which learns the flag then.
    sheet.SetControllerFlag(ControllerFlag());
    m_sheet = &sheet;
    kv::pallas::RunMainSheet(sheet);
}

void LevelProgram::DeviceConnected() {
    if (m_sheet != nullptr) {
        m_sheet->SetControllerFlag(ControllerFlag());
    }
}

}  // namespace kv::level38900
