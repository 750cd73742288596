#pragma once
// The Controller Config page of Orlent JVP without widgets: the configuration of the process
// controller built into the positioner (direct or reverse action, initial setpoint, controller
// period, PV and remote setpoint units, ratio control, start-up mode, controller on or off) and
// its encodings in the bound variables (ConfigFlags4 bits 3 to 7, ConfigFlags1 bit 5, PCount in
// 0.05 s steps, the unit codes), the three checks in order, the change test, the store, the
// write (179, 165, a pause) and Apply over this page and the Configure page. The widgets are
// behind Jvp1ControllerConfigView (tests record it). UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "controller/ControllerDevice.h"
#include "positioner/ConfigurePageState.h"
#include "server/BoundSnapshot.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

inline constexpr int kCmdControllerConfigHelp = 32813;
inline constexpr int kCmdControllerConfigManualMode = 32797;

// Start-up modes in the order of the page's radios (1122 to 1125).
enum Jvp1StartupMode : int {
    kStartLocal = 0,
    kStartRemote = 1,
    kStartLastMode = 2,
    kStartLocalOnly = 3
};

// The names of the PV and remote setpoint lists; each names a unit of the program's texts.
inline constexpr std::array<const char*, 51> kJvp1ControllerUnitNames = {
    "degC",         "degF",    "psi",      "bar",    "mbar",  "kPa",    "CuFt/min",
    "gal/min",      "l/min",   "Cu m/hr",  "gal/s",  "l/s",   "CuFt/s", "Cu m/s",
    "Std CuFt/min", "CuFt/hr", "Cu m/min", "gal/hr", "l/hr",  "gal",    "liter",
    "Cu m",         "bbl",     "CuFt",     "CuIn",   "ft",    "meter",  "in",
    "cm",           "mm",      "min",      "sec",    "hr",    "day",    "g/s",
    "g/min",        "g/hr",    "kg/s",     "kg/min", "kg/hr", "kg/day", "lb/s",
    "lb/min",       "lb/hr",   "lb/day",   "mv",     "v",     "mA",     "Ohm",
    "hz",           "%",
};

// The page's values, as its controls hold them.
struct Jvp1ControllerConfigValues {
    kv::appkit::ControllerIdentity identity;
    int action = 0;  // 0 direct, 1 reverse
    float initialSetpoint = 0.0F;
    std::string period;  // seconds, as typed or shown ("%.2f")
    std::string pvUnits;
    std::string spUnits;
    bool ratio = false;
    int startup = kStartRemote;  // Jvp1StartupMode
    bool controllerOn = false;

    friend bool operator==(const Jvp1ControllerConfigValues&,
                           const Jvp1ControllerConfigValues&) = default;
};

// The period shown for a count of 0.05 s steps: "%.2f" of count x 0.05 + 0.004.
std::string PeriodText(std::int16_t count);
// The whole 0.05 s steps in a typed period (its decimal digits counted exactly, so that "0.35"
// gives 7), cut toward zero; none for a text that holds no number.
std::optional<std::int64_t> PeriodCount(std::string_view text);

// ConfigFlags4 with the page's bits 3 to 7 from `values`, the other bits of `device` kept.
std::uint8_t Flags4Of(const Jvp1ControllerConfigValues& values, std::uint8_t device);
// ConfigFlags1 with bit 5 (controller on) from `values`.
std::uint8_t Flags1Of(const Jvp1ControllerConfigValues& values, std::uint8_t device);
// The page's values of ConfigFlags4's bits.
void LoadFlags4(std::uint8_t flags4, Jvp1ControllerConfigValues& values);

class Jvp1ControllerConfigView {
public:
    virtual ~Jvp1ControllerConfigView() = default;
    // The controls over `values`: none after the message about a bad number.
    virtual std::optional<Jvp1ControllerConfigValues> ReadValues(
        const Jvp1ControllerConfigValues& values) = 0;
    // The same without a message (the change test).
    virtual std::optional<Jvp1ControllerConfigValues> PeekValues(
        const Jvp1ControllerConfigValues& values) = 0;
    virtual void ShowValues(const Jvp1ControllerConfigValues& values) = 0;
    virtual void EnableControls(bool editing, bool apply) = 0;
    virtual void EnableApply(bool enable) = 0;
};

struct Jvp1ControllerConfigLinks {
    // The Configure page, whose entries Apply checks, stores and writes with this page's.
    std::function<EditPageHooks*()> configure;
    // Posts Set Manual Mode to the Monitor page.
    std::function<void()> manualMode;
};

class Jvp1ControllerConfigModel final
    : public EditPageHooks,
      public kv::appkit::ConfigurePageState<Jvp1ControllerConfigValues, Jvp1ControllerConfigView> {
public:
    explicit Jvp1ControllerConfigModel(Jvp1ControllerConfigView* view,
                                       Jvp1ControllerConfigLinks links = {});

    void OnInitDialog();
    // The identity refreshed; the entries being edited stay.
    void OnSetActive();
    // The entries must pass the checks, unless the page is left for Manual mode.
    bool OnKillActive() { return m_leavingForManual || ValidateEntries(); }
    // Manual Mode: asks the Monitor page for Manual mode; the page may then be left with
    // entries the checks refuse (leaving Configure mode asks about them).
    void OnManualMode();
    // Apply over the Configure page and this page: nothing without a change in either; this
    // page's checks, then the Configure page's; store both, write both, this page only after a
    // taken Configure write (else its entries stay a change). False when something was refused
    // or not taken.
    bool OnApply();
    void OnFieldChanged() { SetModified(true); }
    // "Process Controller On" as the page holds it (the Configure page's check reads it).
    bool ProcessControllerOn() const;

    // EditPageHooks
    bool ValidateEntries() override;
    bool IsModified() const override;
    void StoreVariables() override;
    // 179, 165 and a pause of 500 ms; false when a command was not taken (told, the page stays
    // changed).
    bool WriteToDevice() override;
    void LoadDeviceValues() override;
    // 221, then 218 with its conversion, so that the output rate limit follows a new PCount.
    void ReadDeviceValues() override;
    void EnableControls(bool enable) override;
    // The identity texts from the bound variables (ReadInfoFields).
    void RefreshValues() override;
    void MarkUnwritten() override { ConfigurePageState::MarkUnwritten(); }
    // The controller configuration and g_ControllerOn as they were before a store not written.
    bool DropUnwrittenStore() override;

private:
    void ShowValues();
    void ReadInfoFields();
    EditPageHooks* Configure() const;

    Jvp1ControllerConfigLinks m_links;
    bool m_leavingForManual = false;
    // The bound values a store replaced, until its write is taken or the device's are loaded.
    kv::appkit::BoundSnapshot m_beforeStore;
};

}  // namespace kv::jvp
