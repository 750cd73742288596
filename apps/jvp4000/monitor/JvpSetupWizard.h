#pragma once
// Orlent JVp4000's Setup Wizard: the shared positioner wizard (dialog 179) with the program's
// part (the air action shown from "Air Action" and never set here, the reset to factory
// defaults as a step of its own, the supply pressure from command 170/189 and editable unless
// "AutoTuneFlag" takes the device's default, Calibrate Travel refused in marginal power, and
// autotune refused for a PID slot other than 0, protected position limits or a supply pressure
// outside the Calibrate page's range), help topic 29, and its results as the Monitor's run
// request of the set-up task runner. UI thread only.

#include <functional>

#include "monitor/MonitorModel.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/JvpSetupRun.h"
#include "setup/PositionerWizardModel.h"

class QWidget;

namespace kv::jvp4000 {

inline constexpr int kSetupWizardHelp = 29;
inline constexpr char kWizardPidSlot[] =
    "Auto tune is disabled when the selected PID slot is other than 0.";
inline constexpr char kWizardLimitStops[] =
    "You must turn off or override software limit stops\r\nbefore running Autotune";

// The program's options of the shared wizard; `marginalPower` is the Monitor's flag.
kv::appkit::PositionerWizardOptions JvpWizardOptions(std::function<bool()> marginalPower);

// The wizard's results as the task runner's request (the positioner programs' shared one), the
// typed supply pressure converted as atof does.
WizardRequest WizardRunRequest(const kv::appkit::PositionerWizardValues& values);

// The Monitor's run request as the set-up task runner takes it: the wizard's texts, the reset
// as both the reset and its defaults, find stops, auto tune with the supply pressure, report and
// backup.
JvpSetupRequest WizardSetupRequest(const WizardRequest& wizard);

// The set-up task runner as the Monitor's Setup Wizard drives it.
struct WizardRunnerHooks {
    std::function<void(const WizardRequest&)> run;
    std::function<bool()> open;
    std::function<void()> cancelAll;
};

// The Monitor's Setup Wizard: the dialog over the program's device object, then the runner.
class JvpSetupWizard final : public SetupWizard {
public:
    JvpSetupWizard(QWidget* parent, std::function<bool()> marginalPower, WizardRunnerHooks runner);

    std::optional<WizardRequest> Ask(const std::string& pressureUnit) override;
    void Run(const WizardRequest& request) override;
    bool RunnerOpen() override;
    void CancelAll() override;

private:
    QWidget* m_parent;
    std::function<bool()> m_marginalPower;
    WizardRunnerHooks m_runner;
};

}  // namespace kv::jvp4000
