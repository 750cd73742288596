#pragma once
// The positioner programs' Setup Wizard (dialog 179, "Setup Wizard") without widgets: the five
// steps a positioner's commissioning may run (tag, descriptor and message; air action or the
// reset to factory defaults; travel calibration; autotune with the supply pressure; report and
// backup), their start from the device, which controls each choice enables, and Apply's checks
// in order: marginal power, nothing chosen, the confirmation of the chosen steps, the program's
// autotune checks and the question before the valve moves. What differs between the programs
// (the air-action step, the start's device reads, the marginal-power and autotune checks, help)
// comes in as options. Every message goes through the platform notifier with the program's
// caption; a refusal keeps the dialog open with the choices as they were. UI thread only.

#include <functional>
#include <string>

namespace kv::appkit {

class SetupDevice;

// The choices and texts the dialog exchanges with its controls.
struct PositionerWizardValues {
    bool setTag = false;
    std::string tag, descriptor, message;
    bool setAirAction = false;
    int airAction = -1;  // radio index: 0 "Air-to-Open", 1 "Air-to-Close", -1 neither
    bool resetToDefaults = false;
    bool calibrateTravel = false;
    bool autoTune = false;
    std::string supplyPressure;
    std::string unitName;  // the pressure unit's name, set by the caller before the start
    bool reportAndBackup = false;
};

// Which of the step inputs are enabled.
struct PositionerWizardEnables {
    bool texts = false;   // tag, descriptor, message
    bool radios = false;  // air action
    bool reset = true;
    bool supply = true;
};

struct PositionerWizardOptions {
    std::string caption;  // message boxes (the program's name)
    int helpTopic = 0;
    // "Set Air Action" is a step of its own that enables the radios and the reset box, and
    // the reset box alone is no step. Without it the box stays hidden, the radios only show
    // the device's air action and the reset box is a step of its own.
    bool airActionStep = false;
    // A click on an air-action radio ticks "Set Air Action".
    bool radioTicksAirAction = false;
    // The confirmation line of the air action (with the step) or of the reset (without it).
    const char* airActionLine = "sWiz5";
    const char* resetLine = "sWiz51";
    // The autotune step has the supply pressure with its unit.
    bool supplyShown = true;
    // The start's program part after the texts: the air action and the supply pressure text;
    // returns whether the supply pressure may be edited.
    std::function<bool(SetupDevice& device, PositionerWizardValues& values)> open;
    // Travel calibration is refused first while this holds.
    std::function<bool()> marginalPower;
    // Autotune's checks once the confirmation was accepted (`supplyEditable`: the supply
    // pressure is the user's); false, after its message, keeps the dialog open.
    std::function<bool(SetupDevice& device, PositionerWizardValues& values, bool supplyEditable)>
        checkAutoTune;
};

inline constexpr char kWizardMarginalPower[] =
    "Perform Find Stops is  not allowed when device is in marginal power";
inline constexpr char kWizardReportLine[] = " - Create report & backup\r\n";

class PositionerWizardModel {
public:
    PositionerWizardModel(SetupDevice& device, PositionerWizardOptions options);

    const PositionerWizardOptions& Options() const { return m_options; }
    // What the controls show, and what the data exchange writes back.
    PositionerWizardValues& Values() { return m_values; }
    const PositionerWizardValues& Values() const { return m_values; }
    const PositionerWizardEnables& Enables() const { return m_enables; }

    // The start: the device's tag, descriptor and message without trailing blanks, then the
    // program's part; the step inputs start disabled.
    void OnInitDialog();
    // After the controls were read: the step boxes' inputs follow them.
    void OnSetTagAndDescriptor();
    void OnSetAirAction();
    // An air-action radio was clicked (after the controls were read).
    void OnAirActionRadio();
    // "Apply", after the controls were read: true when the dialog ends with IDOK.
    bool OnOK();

    // The confirmation of the chosen steps.
    std::string Confirmation() const;
    // Whether any step that counts is chosen.
    bool AnyStep() const;

private:
    int Say(const std::string& text, unsigned type);

    SetupDevice& m_device;
    PositionerWizardOptions m_options;
    PositionerWizardValues m_values;
    PositionerWizardEnables m_enables;
};

}  // namespace kv::appkit
