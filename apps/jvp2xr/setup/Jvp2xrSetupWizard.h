#pragma once
// Orlent JVP II XR's Setup Wizard: the shared positioner wizard (dialog 179) with the program's
// part, and the Monitor's run of its choices in the Setup Progress dialog.
//
// The program's part: "Set Air Action" is a step of its own that enables the radios and the
// reset box; the radios start at the device's air action ("ConfigFlags1" bit 1); the supply
// pressure shows what the positioner's supply sensor measures ("TV") and is then not the user's,
// else the unit's default; Calibrate Travel is refused in marginal power; autotune is refused
// while a software limit stop is in force, and then takes its supply pressure into the bound
// "SupplyPres": with the sensor the freshly read "Pres3" (201), the unit's default when that lies
// outside the range; without it the typed text, which must be one to three digits with an
// optional fraction and lie inside the range. Help topic 116. UI thread only.

#include <functional>
#include <optional>
#include <string>

#include "monitor/Jvp2xrMonitorCommands.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/PositionerWizardModel.h"
#include "setup/SetupRunner.h"

class QWidget;

namespace kv::jvp2xr {

struct ProcedurePageLinks;

inline constexpr int kSetupWizardHelp = 116;
// The radio index of the air action.
inline constexpr int kWizardAirToOpen = 0;
inline constexpr int kWizardAirToClose = 1;

// The Setup Progress texts of the wizard's run.
kv::appkit::SetupTexts WizardRunTexts();

// The program's options of the shared wizard.
kv::appkit::PositionerWizardOptions Jvp2xrWizardOptions();

// The runner's request of the wizard's choices: air-to-open is 1 - the radio index, and the
// supply pressure the one Apply left in "SupplyPres" (`supplyPres`).
kv::appkit::ProcedureRequest WizardProcedureRequest(
    const kv::appkit::PositionerWizardValues& values, double supplyPres);

class Jvp2xrSetupWizard final : public SetupWizardActions {
public:
    // The wizard's window over `model` (its start not yet run); true when Apply ended it.
    using Ask = std::function<bool(kv::appkit::PositionerWizardModel& model)>;
    // The Setup Progress run of `request`; the dialog's result.
    using Run = std::function<int(const kv::appkit::ProcedureRequest& request)>;

    Jvp2xrSetupWizard(Ask ask, Run run) : m_ask(std::move(ask)), m_run(std::move(run)) {}

    bool AskSetupWizard(const std::string& unitName) override;
    void RunSetupWizard() override;

private:
    Ask m_ask;
    Run m_run;
    std::optional<kv::appkit::PositionerWizardValues> m_choices;
};

// The wizard as the Monitor page opens it: the window owned by `parent`, the run in the Setup
// Progress dialog over the program's pages.
Jvp2xrSetupWizard::Ask WizardWindow(QWidget* parent);
Jvp2xrSetupWizard::Run WizardRun(QWidget* parent, const ProcedurePageLinks& links);

}  // namespace kv::jvp2xr
