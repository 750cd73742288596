#pragma once
// The Configure, Maintenance and Check pages as the sheet's setup-mode guards reach them. Each
// page answers here once the program holds it; a page the program does not hold yet has no
// pending changes, nothing to validate or write, and no controls to switch. UI thread only.

#include <functional>

#include "mode/SetupModeGuard.h"

namespace kv::pallas {

class PallasModePages final : public ModePages {
public:
    bool ValidateConfigure() override { return true; }
    bool ConfigureModified() override { return false; }
    void RestoreCurvePoints() override { Call(restoreCurvePoints); }
    void RefreshConfigureTab() override { Call(refreshConfigureTab); }
    void StoreConfigure() override {}
    bool WriteConfigure() override { return true; }
    void EnableConfigure(bool /*enable*/) override {}
    bool MaintenanceModified() override { return maintenanceModified && maintenanceModified(); }
    void StoreTuning() override { Call(storeTuning); }
    bool SendTuning() override { return !sendTuning || sendTuning(); }
    void RefreshMaintenanceInfo() override { Call(refreshMaintenanceInfo); }
    void EnableMaintenance(bool enable) override { Call(enableMaintenance, enable); }
    void UnsetIPIfSet() override { Call(unsetIP); }
    void EnableCheck(bool enable) override { Call(enableCheck, enable); }

    // The routines of the pages the program holds (unset: the page answers as absent).
    std::function<void()> restoreCurvePoints;
    std::function<void()> refreshConfigureTab;
    std::function<void()> refreshMaintenanceInfo;
    std::function<bool()> maintenanceModified;
    std::function<void()> storeTuning;
    std::function<bool()> sendTuning;
    std::function<void(bool)> enableMaintenance;
    std::function<void()> unsetIP;
    std::function<void(bool)> enableCheck;

private:
    template <class F, class... Args>
    static void Call(const F& routine, Args... args) {
        if (routine) {
            routine(args...);
        }
    }
};

}  // namespace kv::pallas
