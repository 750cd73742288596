#pragma once
// The Configure, Maintenance and Check pages as the sheet's setup-mode guards reach them. Each
// page answers here once the program holds it; a page the program does not hold yet has no
// pending changes, nothing to validate or write, and no controls to switch. UI thread only.

#include <functional>

#include "configure/LegacyFields.h"
#include "mode/SetupModeGuard.h"

namespace kv::pallas {

// The Maintenance and Check pages' part through the routines their builders set; a routine left
// unset answers as an absent page.
class HookedModePages : public ModePages {
public:
    bool ValidateMaintenance() override { return !validateMaintenance || validateMaintenance(); }
    bool MaintenanceModified() override { return maintenanceModified && maintenanceModified(); }
    void StoreTuning() override { Call(storeTuning); }
    bool SendTuning() override { return !sendTuning || sendTuning(); }
    void RefreshMaintenanceInfo() override { Call(refreshMaintenanceInfo); }
    void EnableMaintenance(bool enable) override { Call(enableMaintenance, enable); }
    void UnsetIPIfSet() override { Call(unsetIP); }
    void EnableCheck(bool enable) override { Call(enableCheck, enable); }

    std::function<bool()> validateMaintenance;
    std::function<bool()> maintenanceModified;
    std::function<void()> storeTuning;
    std::function<bool()> sendTuning;
    std::function<void()> refreshMaintenanceInfo;
    std::function<void(bool)> enableMaintenance;
    std::function<void()> unsetIP;
    std::function<void(bool)> enableCheck;

protected:
    template <class F, class... Args>
    static void Call(const F& routine, Args... args) {
        if (routine) {
            routine(args...);
        }
    }
};

class PallasModePages final : public HookedModePages {
public:
    // The Configure page's legacy positioner fields.
    bool ValidateConfigure() override { return Legacy() == nullptr || Legacy()->ValidateEntries(); }
    bool ConfigureModified() override { return Legacy() != nullptr && Legacy()->IsModified(); }
    void RestoreCurvePoints() override { Call(restoreCurvePoints); }
    void RefreshConfigureTab() override { Call(refreshConfigureTab); }
    void StoreConfigure() override {
        if (LegacyFields* legacy = Legacy(); legacy != nullptr) {
            legacy->StoreVariables();
        }
    }
    bool WriteConfigure() override { return Legacy() == nullptr || Legacy()->WriteToDevice() != 0; }
    void EnableConfigure(bool enable) override {
        if (LegacyFields* legacy = Legacy(); legacy != nullptr) {
            legacy->EnableControls(enable);
        }
    }

    // The Configure page's routines (unset: the page answers as absent).
    std::function<LegacyFields*()> legacyFields;
    std::function<void()> restoreCurvePoints;
    std::function<void()> refreshConfigureTab;

private:
    LegacyFields* Legacy() const { return legacyFields ? legacyFields() : nullptr; }
};

}  // namespace kv::pallas
