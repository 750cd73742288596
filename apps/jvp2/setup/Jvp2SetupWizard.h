#pragma once
// Orlent JVP2's Setup Wizard: the shared positioner wizard (dialog 179) with the program's part,
// and the Monitor's run of its choices in the Setup Progress dialog. The program's part: "Set Air
// Action" is a step of its own that enables the radios and the reset box; the radios start at the
// device's air action ("ConfigFlags1" bit 1); the supply pressure text is always the unit's
// default ("2.0" bar, "200.0" kPa, else "30.0") and stays editable; the wizard only asks and
// confirms (no marginal-power or limit-stop check, no range check, no HART command); Calibrate
// Travel or Autotune adds the question before the valve moves; help topic 85. The supply pressure
// is handed on as atof reads the text (0 for a text that is no number; the runner then tunes
// with 30). UI thread only.

#include <optional>
#include <string>

#include "setup/BoundProcedureTasks.h"
#include "setup/PositionerWizardModel.h"

class QWidget;

namespace kv::jvp2 {

struct Jvp2ProcedureLinks;

inline constexpr int kJvp2WizardHelp = 85;

kv::appkit::PositionerWizardOptions Jvp2WizardOptions();

// The runner's request of the wizard's values: air to open is 1 - the radio index, the supply
// pressure the text as atof reads it into a float.
kv::appkit::ProcedureRequest Jvp2WizardRequest(const kv::appkit::PositionerWizardValues& values);
// The Setup Progress texts of the wizard's run.
kv::appkit::SetupTexts Jvp2WizardRunTexts();

// The wizard's window over `parent` with the pressure unit's name: the request of the confirmed
// choices, none on Cancel.
std::optional<kv::appkit::ProcedureRequest> RunJvp2SetupWizard(QWidget* parent,
                                                               const std::string& unitName);
// The run of the wizard's request; the dialog's result.
int RunJvp2WizardProgress(QWidget* parent, const Jvp2ProcedureLinks& links,
                          const kv::appkit::ProcedureRequest& request);

}  // namespace kv::jvp2
