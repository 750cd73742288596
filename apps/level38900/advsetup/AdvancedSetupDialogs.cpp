#include "advsetup/AdvancedSetupDialogs.h"

#include <string>

#include "caltools/CL1CalibrationToolsDlg.h"
#include "kv/platform/Notifier.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {

namespace {

class UnavailableDialogs final : public AdvancedSetupDialogs {
public:
    bool RunDatabase(QWidget*) override {
        Tell("The Database dialog");
        return false;
    }
    void RunFiltersAndTuning(QWidget*) override { Tell("The Filters and Tuning dialog"); }
    void RunCalibrationTools(QWidget* parent) override { RunCalibrationToolsDialog(parent); }

private:
    static void Tell(const std::string& what) {
        LevelMessageBox(what + " is not available yet", MB_OK | MB_ICONINFORMATION);
    }
};

}  // namespace

AdvancedSetupDialogs& UnavailableAdvancedSetupDialogs() {
    static UnavailableDialogs dialogs;
    return dialogs;
}

}  // namespace kv::level38900
