#pragma once
// For the tests of the setup-mode guards and the mode change: the pages the guards reach, as a
// fake that records every call.

#include <string>
#include <vector>

#include "kv/hartcmds/support/CKvDbException.h"
#include "mode/SetupModeGuard.h"

namespace kv::pallas::test {

// Records every call as its name (with the argument for the Enable calls).
class FakeModePages final : public ModePages {
public:
    bool ValidateConfigure() override { return Call("ValidateConfigure", valid); }
    bool ConfigureModified() override { return configureModified; }
    void RestoreCurvePoints() override {
        calls.push_back("RestoreCurvePoints");
        if (shortCurve) {
            throw CKvDbException(1, "Too few curve points");
        }
    }
    void RefreshConfigureTab() override { calls.push_back("RefreshConfigureTab"); }
    void StoreConfigure() override { calls.push_back("StoreConfigure"); }
    bool WriteConfigure() override { return Call("WriteConfigure", writeOk); }
    void EnableConfigure(bool e) override { calls.push_back(Enable("Configure", e)); }
    bool MaintenanceModified() override { return maintenanceModified; }
    void StoreTuning() override { calls.push_back("StoreTuning"); }
    bool SendTuning() override { return Call("SendTuning", true); }
    void RefreshMaintenanceInfo() override { calls.push_back("RefreshMaintenanceInfo"); }
    void EnableMaintenance(bool e) override { calls.push_back(Enable("Maintenance", e)); }
    void UnsetIPIfSet() override { calls.push_back("UnsetIPIfSet"); }
    void EnableCheck(bool e) override { calls.push_back(Enable("Check", e)); }

    bool Call(const char* name, bool result) {
        calls.push_back(name);
        return result;
    }
    static std::string Enable(const char* page, bool e) {
        return std::string("Enable") + page + (e ? "(1)" : "(0)");
    }

    std::vector<std::string> calls;
    bool valid = true;
    bool configureModified = false;
    bool maintenanceModified = false;
    bool shortCurve = false;
    bool writeOk = true;
};

}  // namespace kv::pallas::test
