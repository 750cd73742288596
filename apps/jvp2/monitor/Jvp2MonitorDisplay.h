#pragma once
// What Orlent JVP2's Monitor page shows, as pure functions: the look of each display state (the
// sheet's mode text and lamp, the scale's setpoint drag, the Setup Wizard button, the other
// pages' controls), the Change Mode dialog's choices, the Tools menu with its greying, the
// expected position of a signal and the texts of a poll reply.

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/ChangeModeModel.h"
#include "positioner/Characterization.h"
#include "positioner/PositionerMonitor.h"
#include "sheet/Jvp2SheetRoutines.h"

namespace kv::jvp2 {

// The access levels that allow manual mode and the valve commands, setup mode and the Setup
// Wizard, and the device data file.
inline constexpr int kManualLevel = 1;
inline constexpr int kSetupLevel = 2;
inline constexpr int kDataFileLevel = 9;

// A text of the program's library by its symbol; empty when it has none.
std::string Jvp2Text(const char* symbol);

// Display states besides the device modes of Jvp2SheetRoutines.h (3, 4, 5, 8 and 56).
inline constexpr int kNoCommState = 100;

// Lamp colours as 0xRRGGBB.
inline constexpr std::uint32_t kLampGreen = 0x00FF00;
inline constexpr std::uint32_t kLampYellow = 0xFFFF00;
inline constexpr std::uint32_t kLampRed = 0xFF0000;

struct Jvp2ModeLook {
    enum class Drag : std::uint8_t { On, Off, Unchanged };
    std::string text;
    std::uint32_t colour = kLampRed;
    Drag drag = Drag::Off;
    // The failure display is up (1), down (0), or left as it is (-1).
    int failureShown = -1;
    bool wizardEnabled = false;
    // The controls of Configure, Calibrate, Check and Diagnostics go off.
    bool disablePages = false;
    // A state of the table; any other shows nothing.
    bool known = false;
    friend bool operator==(const Jvp2ModeLook&, const Jvp2ModeLook&) = default;
};

// The look of `state` for the user's access level (texts from the program's library).
Jvp2ModeLook DescribeDisplayState(int state, int accessLevel);

// The Change Mode dialog's radios: "Operating ", "Manual", "Setup" for the modes 3, 4, 5.
const kv::appkit::ModeRadioSet& Jvp2ModeRadios();
// In a failure or a bumpless transfer only "Manual" can be chosen (whatever the level) and none
// is selected; otherwise the device's mode is selected, Setup needs level 2 and Manual level 1
// (a mode the user may not choose is not selected).
kv::appkit::ModeChoices Jvp2ModeChoices(int displayState, int mode, int accessLevel);

// Command ids of the Monitor's Tools menu and context menu; 0 is a separator.
// The ids every Monitor shares (Full Open, Reset, Report, Help and the others).
using namespace kv::appkit::monitor_ids;
inline constexpr int kMenuSeparator = kv::appkit::kMonitorMenuSeparator;
inline constexpr int kIdSetToFailPosition = 32831;
inline constexpr int kIdReportSetup = 65535;
inline constexpr int kIdRestoreJvpData = 32825;
inline constexpr int kIdBackupNvm = 32839;
// The mode commands the sheet and the page's own start post.
inline constexpr int kIdOperatingMode = 32771;
inline constexpr int kIdManualMode = 32772;
inline constexpr int kIdSetupMode = 32784;

struct Jvp2MenuState {
    int displayState = 0;
    int accessLevel = 0;
    bool offline = false;
    bool trendDetached = false;
};

using Jvp2MenuItem = kv::appkit::MonitorMenuItem;

// The menu's entries in order with their greying.
std::vector<Jvp2MenuItem> Jvp2MonitorMenu(const Jvp2MenuState& state);

// What the signal setpoint reads of the device's configuration.
struct Jvp2SignalRange {
    float lowSignal = 4.0F;
    float highSignal = 20.0F;
    std::uint8_t configFlags1 = 0x02;   // bit 1 air to open; clear inverts the signal
    std::int16_t characterization = 0;  // bits 4..6 of "ConfigFlags2"
    kv::appkit::CustomCurve custom{};
};
// The position (%) the signal asks for through the characterization; outside 0..100 % when the
// signal lies outside its range; 0 when the range has no span (a file without the range).
float ComputeSignalSetpoint(float signalMa, const Jvp2SignalRange& range);

// The texts of a good poll reply (its values already clamped).
struct Jvp2Readouts {
    std::string position;       // "%0.1f"
    std::string signalPercent;  // the signal setpoint, "%0.1f"
    std::string signalMa;       // "%.2f"
    std::string pressure;       // "%.3f" in bar, else "%.1f"
    std::string setpoint;       // the manual setpoint, "%0.1f"
    float positionValue = 0.0F;
    float setpointValue = 0.0F;
    float signalSetpointValue = 0.0F;
    friend bool operator==(const Jvp2Readouts&, const Jvp2Readouts&) = default;
};
Jvp2Readouts FormatJvp2Readouts(const kv::appkit::PositionerReading& reading, int presUnits,
                                float signalSetpoint, float manualSetpoint);

}  // namespace kv::jvp2
