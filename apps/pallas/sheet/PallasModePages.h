#pragma once
// The Configure, Maintenance and Check pages as the sheet's setup-mode guards reach them. Each
// page answers here once the program holds it; a page the program does not hold yet has no
// pending changes, nothing to validate or write, and no controls to switch. UI thread only.

#include "mode/SetupModeGuard.h"

namespace kv::pallas {

class PallasModePages final : public ModePages {
public:
    bool ValidateConfigure() override { return true; }
    bool ConfigureModified() override { return false; }
    void RestoreCurvePoints() override {}
    void RefreshConfigureTab() override {}
    void StoreConfigure() override {}
    bool WriteConfigure() override { return true; }
    void EnableConfigure(bool /*enable*/) override {}
    bool MaintenanceModified() override { return false; }
    void StoreTuning() override {}
    bool SendTuning() override { return true; }
    void RefreshMaintenanceInfo() override {}
    void EnableMaintenance(bool /*enable*/) override {}
    void UnsetIPIfSet() override {}
    void EnableCheck(bool /*enable*/) override {}
};

}  // namespace kv::pallas
