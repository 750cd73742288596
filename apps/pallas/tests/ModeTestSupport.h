#pragma once
// For the tests of the setup-mode guards and the mode change: the pages the guards reach and
// the first page's mode routines, as fakes that record every call.

#include <string>
#include <vector>

#include "kv/hartcmds/support/CKvDbException.h"
#include "mode/ModeChange.h"
#include "mode/SetupModeGuard.h"

namespace kv::pallas::test {

// Records every call as its name (with the argument for the Enable calls). `Pages` is ModePages
// or a program's interface derived from it.
template <class Pages = ModePages>
class RecordingModePages : public Pages {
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
    bool ValidateMaintenance() override {
        if (recordMaintenanceCheck) {
            calls.push_back("ValidateMaintenance");
        }
        return maintenanceValid;
    }
    bool MaintenanceModified() override { return maintenanceModified; }
    void StoreTuning() override { calls.push_back("StoreTuning"); }
    bool SendTuning() override { return Call("SendTuning", sendOk); }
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
    bool maintenanceValid = true;
    // Orlent Pallas's Maintenance check always passes: left out of its call lists.
    bool recordMaintenanceCheck = false;
    bool configureModified = false;
    bool maintenanceModified = false;
    bool shortCurve = false;
    bool writeOk = true;
    bool sendOk = true;
};

using FakeModePages = RecordingModePages<>;

// The first page's mode routines: each records its call and leaves "Device Mode" at `after`.
class FakeModeRoutines final : public ModeRoutines {
public:
    int ModeState() override { return modeState; }
    void GoManual() override { Run("GoManual"); }
    void OnGoNormal() override { Run("OnGoNormal"); }
    void OnGoSetup() override { Run("OnGoSetup"); }

    void Run(const char* name) {
        calls.push_back(name);
        deviceMode = after;
    }

    int modeState = 0;
    int deviceMode = 3;  // Normal
    int after = 3;
    std::vector<std::string> calls;
};

}  // namespace kv::pallas::test
