#include "monitor/MonitorModeHooks.h"

#include "monitor/MonitorModel.h"
#include "sheet/JvpSheetRoutines.h"
#include "sheet/ShellState.h"

namespace kv::jvp4000 {

kv::pallas::ModeHooks MonitorModeHooks(MonitorModel& model, MonitorView& view,
                                       std::function<JvpSheetRoutines*()> routines) {
    const auto sheetRoutines = [routines = std::move(routines)]() -> JvpSheetRoutines* {
        return routines ? routines() : nullptr;
    };
    kv::pallas::ModeHooks hooks;
    hooks.offline = [] { return kv::appkit::Shell().offlineMode != 0; };
    hooks.startBumplessRefresh = [&model] { model.StartTransferPoll(); };
    hooks.startRefresh = [&view] { view.SetTimer(kPollTimer, kPollTick); };
    hooks.updateTrendUnits = [&view] { view.UpdateTrendUnits(); };
    // Until the sheet has its routines nothing is pending on leaving setup mode and there are
    // no page controls to switch.
    hooks.leaveSetupMode = [sheetRoutines] {
        JvpSheetRoutines* r = sheetRoutines();
        return r != nullptr ? r->SaveChanges() : 1;
    };
    hooks.disablePageControls = [sheetRoutines] {
        JvpSheetRoutines* r = sheetRoutines();
        return r != nullptr ? r->DisablePageControls() : 1;
    };
    // A change from setup that did not take puts the editing controls back.
    hooks.readWriteProtect = [sheetRoutines] {
        if (JvpSheetRoutines* r = sheetRoutines(); r != nullptr) {
            r->EnablePageControls();
        }
    };
    hooks.showMode = [&model](int mode) { model.ShowModeAfterChange(mode); };
    hooks.modeState = [&model] { return model.DisplayMode(); };
    hooks.setupAgainInSetup = true;
    hooks.transferNote = "sS2MON7";
    return hooks;
}

}  // namespace kv::jvp4000
