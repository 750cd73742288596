#pragma once
// What Orlent JVP's Monitor page shows, apart from its widgets and the device: the clamps of the
// polled values, their texts, the setpoint and signal conversions through the valve's signal
// range, air action and characterization, and the look of each displayed mode. Pure functions
// over the bound variables and Jvp1Globals; UI thread.

#include <chrono>
#include <cstdint>
#include <string>

namespace kv::jvp {

inline constexpr int kPollTimer = 1;
inline constexpr std::chrono::milliseconds kPollPeriod{250};
// Two accepted live reads are never closer than this.
inline constexpr std::chrono::milliseconds kReadSpacing{750};

// COLORREF values (0x00BBGGRR) of the mode lamp and the scale's markers.
inline constexpr std::uint32_t kLampGreen = 0x00FF00;
inline constexpr std::uint32_t kLampYellow = 0x00FFFF;
inline constexpr std::uint32_t kLampRed = 0x0000FF;
inline constexpr std::uint32_t kMarkerBlue = 0xFF0000;
inline constexpr std::uint32_t kMarkerRed = 0x0000FF;
inline constexpr std::uint32_t kScaleGreen = 0x00CC00;
inline constexpr std::uint32_t kProductBlue = 0xFF0000;

// Access levels: dragging the manual setpoint, the Setup Wizard.
inline constexpr int kDragAccessLevel = 1;
inline constexpr int kWizardAccessLevel = 2;

// The polled values held to what the page can show.
struct Jvp1LiveValues {
    float pos = 0.0F;
    float sig = 0.0F;
    float pres = 0.0F;
};
Jvp1LiveValues ClampLiveValues(Jvp1LiveValues values);

// "%7.2f" for unit 6, "%7.3f" for unit 7, "%7.0f" for any other unit.
std::string PressureText(float pressure, std::uint8_t unit);
// "(" + the unit's name + ")".
std::string PressureUnitLabel(std::uint8_t unit);

// The setpoint in percent that a loop signal (mA) asks for.
float SignalToSetpointPercent(float signalMa);
// The loop signal (in percent of 4..20 mA) that holds the valve at `positionPercent`.
float PositionToSignalPercent(float positionPercent);
// The setpoint in percent of a controller output (a fraction).
float OutputToSetpointPercent(float fraction);

// How a displayed mode looks and what it switches.
struct Jvp1ModeLook {
    enum class Drag { Unchanged, Off, On };
    bool known = false;
    std::string text;
    std::uint32_t colour = 0;
    bool setsLastMode = false;  // the last mode shown as a device mode follows
    Drag drag = Drag::Unchanged;
    bool wizardEnabled = false;
    bool editingOff = false;  // the setup pages stop editing
};
Jvp1ModeLook DescribeMode(int mode, int accessLevel);

// The sheet's caption: the program's caption followed by the tag.
std::string SheetCaptionWithTag();

}  // namespace kv::jvp
