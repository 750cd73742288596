#pragma once
// What the Monitor page of Orlent JVP II XR shows, as pure functions of the bound values: the
// display code of a device mode, the look of each display code (sheet text, lamp colour, the
// slider, the editing rule), the expected position of a signal, and the poll's read-out texts.

#include <cstdint>
#include <string>

#include "dialogs/ChangeModeModel.h"
#include "positioner/Characterization.h"
#include "positioner/PositionerMonitor.h"

namespace kv::jvp2xr {

// Display codes of the Monitor ("MonitorDisplayMode"); the bound "Mode" values 0, 1 and 3 are
// their own codes.
inline constexpr int kDisplaySetup = 0;
inline constexpr int kDisplayManual = 1;
inline constexpr int kDisplayNormal = 3;
inline constexpr int kDisplayFailsafe = 8;
inline constexpr int kDisplayLowPower = 9;
inline constexpr int kDisplayFailure = 10;
inline constexpr int kDisplayTransfer = 56;
inline constexpr int kDisplayNoComm = 100;

// Lamp colours as 0xRRGGBB.
inline constexpr std::uint32_t kLampYellow = 0xFFFF00;
inline constexpr std::uint32_t kLampGreen = 0x00FF00;
inline constexpr std::uint32_t kLampRed = 0xFF0000;

// "SubMode" bits: low power, failsafe, device failure, a further failure bit, marginal power.
inline constexpr std::uint8_t kSubLowPower = 0x01;
inline constexpr std::uint8_t kSubFailsafe = 0x02;
inline constexpr std::uint8_t kSubFailure = 0x04;
inline constexpr std::uint8_t kSubFailure3 = 0x08;
inline constexpr int kMarginalPowerShift = 7;

struct MonitorModeLook {
    enum class Slider : std::uint8_t { Enabled, Disabled, Unchanged };
    // RuleA: the editing the mode allows; RuleB: the pages go read-only and the Setup Wizard
    // off; Transfer: the Setup Wizard off only; None: a code outside the table.
    enum class Editing : std::uint8_t { RuleA, RuleB, Transfer, None };
    std::string text;
    std::uint32_t colour = kLampRed;
    Slider slider = Slider::Disabled;
    Editing editing = Editing::None;
    // The Failsafe display is up (1), down (0), or left as it is.
    int failsafeShown = -1;
    bool known = false;
    friend bool operator==(const MonitorModeLook&, const MonitorModeLook&) = default;
};

MonitorModeLook DescribeMonitorMode(int code, int subMode, int accessLevel, bool marginalPower);

// The first display code at start: manual and normal as they are; setup mode by its failure
// bits (bit 2 Failure, bit 1 Failsafe, bit 0 Low Power), plain setup shows Manual until the
// first mode check.
int StartDisplayCode(int mode, int subMode);
// The display code a mode check finds: the mode when nonzero; in setup Failure when bits 1 and
// 3 are both set, Failsafe for bit 1, Low Power for bit 0, else Setup.
int CheckedDisplayCode(int mode, int subMode);

// The Change Mode dialog's choices by the Monitor's display code: Failsafe and Transfer offer
// Manual only, Low Power and Failure nothing; otherwise the device mode is preselected, Setup
// needs access level 2 and Manual level 1 (a mode the user may not choose is not preselected).
kv::appkit::ModeChoices ChangeModeChoices(int displayCode, int mode, int accessLevel);
inline constexpr int kChangeModeHelp = 23;

using kv::appkit::LimitReading;

// What the expected position reads of the device's configuration.
struct SignalRange {
    float lowSignal = 4.0F;
    float highSignal = 20.0F;
    bool airToOpen = true;  // "ConfigFlags1" bit 1; clear inverts the signal
    std::int16_t characterization = 0;
    kv::appkit::CustomCurve custom{};
};
// The position (%) the signal asks for, through the characterization, within -200..200; 0 when
// the range has no span (a data file without the signal range).
float ExpectedPositionFor(float signalMa, const SignalRange& range);

// One poll reply's values, after the display's own clamps.
struct PollReading {
    float pos = 0.0F;
    float sig = 0.0F;
    float pres = 0.0F;
    float qv = 0.0F;
    float tv = 0.0F;
    std::uint8_t presUnits = 0;
    std::uint8_t option0 = 0;  // "OptionConfig" byte 0: bits 0..2 the pressure sensors
};

struct MonitorReadouts {
    std::string position;
    std::string signalPercent;
    std::string signalMa;
    std::string pressure;
    std::string pressure2;
    std::string supply;
    float positionValue = 0.0F;
    float expectedValue = 0.0F;
};

// Clears the pressures the options lack and clamps the values as the display does.
PollReading ClampReading(PollReading reading);
// The texts of a good reply whose expected position is `expected`.
MonitorReadouts FormatReadouts(const PollReading& reading, float expected);

}  // namespace kv::jvp2xr
