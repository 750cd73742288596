#pragma once
// Orlent JVP's Setup Wizard: the shared positioner wizard (dialog 179) with the program's part,
// and the Monitor's run of its choices in the Setup Progress dialog. The program's part: "Set Air
// Action" is a step of its own that enables the radios and the reset box, and a click on a radio
// ticks it; the radios start at the device's air action (bit 1 of "ConfigFlags1" set is air to
// close); there is no supply pressure; the wizard only asks and confirms (nothing chosen but the
// reset box is nothing; Calibrate Travel or Autotune adds the question before the valve moves);
// help topic 417. UI thread only.

#include <optional>

#include "setup/BoundProcedureTasks.h"
#include "setup/PositionerWizardModel.h"

class QWidget;

namespace kv::jvp {

struct Jvp1ProcedureLinks;

inline constexpr int kJvp1WizardHelp = 417;
inline constexpr char kWizardCaption[] = "Setup Wizard";
inline constexpr char kWizardProgressTitle[] = "Setup Wizard Progress";
inline constexpr char kWizardCompletion[] = "Setup Wizard Complete";

kv::appkit::PositionerWizardOptions Jvp1WizardOptions();
// The runner's request of the wizard's values: air to open is 1 - the radio index.
kv::appkit::ProcedureRequest Jvp1WizardRequest(const kv::appkit::PositionerWizardValues& values);
// The Setup Progress texts of the wizard's run.
kv::appkit::SetupTexts Jvp1WizardRunTexts();

// The wizard's window over `parent`; the request of the confirmed choices, none on Cancel.
std::optional<kv::appkit::ProcedureRequest> RunJvp1SetupWizard(QWidget* parent);

}  // namespace kv::jvp
