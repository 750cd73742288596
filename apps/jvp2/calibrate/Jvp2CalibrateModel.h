#pragma once
// The Calibrate page of Orlent JVP2 without widgets: the tuning set (P, I, D, Padj, dead zone,
// Beta, position compensation, damping with its direction packed into "Damping" from firmware
// 1.2.2), the input signal range and the open stop text between the page and the bound
// variables; their checks in the page's order, the modified state behind Apply, the write of
// 181 and 173, the identity texts, which controls may be used and the greying of the page's
// menus. The commands are Jvp2CalibrateCommands. The widgets are behind Jvp2CalibrateView (tests
// record it); a model over WindowlessCalibrateView is the page the data file's restore writes
// through. UI thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "positioner/CalibratePageSteps.h"
#include "positioner/DampingDirection.h"
#include "positioner/PositionerMonitor.h"
#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

inline constexpr int kCalibrateTimer = 3;
inline constexpr std::chrono::milliseconds kCalibrateTimerPeriod{3000};
// Firmware from which "Damping" carries a direction, and from which the fixed signal range
// skips 181 and the option bits name a pressure sensor.
inline constexpr unsigned kFirmwareWithDampingDirection = 10202;
inline constexpr unsigned kFirmwareWithFixedRange = 10201;

inline constexpr std::uint8_t kPressureSensorBits = 0x03;  // "OptionConfig" bits 0 and 1
inline constexpr std::uint8_t kFixedSignalRangeBit = 0x80;  // "OptionConfig" bit 7
inline constexpr std::uint8_t kAirToOpenBit = 0x02;         // "ConfigFlags1" bit 1

// The page's entries as values.
struct Jvp2TuningEntries {
    int p = 0, i = 0, d = 0, padj = 0;
    float deadZone = 0.0F;  // percent
    int beta = 0, positionCompensation = 0;
    // The magnitude from firmware 1.2.2 on, else "Damping" as it stands.
    int damping = 0;
    int direction = kv::appkit::kDampingBoth;
    float lowSignal = 0.0F, highSignal = 0.0F;  // mA
    std::string openStop;
    friend bool operator==(const Jvp2TuningEntries&, const Jvp2TuningEntries&) = default;
};

// The entries as the page's edits hold them; the direction is the chosen radio.
struct Jvp2TuningTexts {
    std::string p, i, d, padj, deadZone, beta, positionCompensation, damping, lowSignal,
        highSignal, openStop;
    int direction = kv::appkit::kDampingBoth;
    friend bool operator==(const Jvp2TuningTexts&, const Jvp2TuningTexts&) = default;
};

enum class Jvp2CalibrateField {
    P,
    I,
    D,
    Padj,
    DeadZone,
    Beta,
    PositionCompensation,
    Damping,
    LowSignal,
    HighSignal,
    OpenStop
};

// The identity texts the Calibrate and Check pages show.
struct Jvp2CalibrateInfo {
    std::string tag, descriptor, message, date, assembly;
    friend bool operator==(const Jvp2CalibrateInfo&, const Jvp2CalibrateInfo&) = default;
};
// Tag, descriptor, message, the date as text and the assembly number from the bound values.
Jvp2CalibrateInfo BoundIdentityTexts();

struct Jvp2CalibrateEnabling {
    bool signalRange = false;  // low and high signal
    bool tuning = false;       // open stop, the eight tuning edits, the directions
    bool apply = false;
    bool calibrationButtons = false;  // Calib. Signal and Calib. Pressure
    friend bool operator==(const Jvp2CalibrateEnabling&, const Jvp2CalibrateEnabling&) = default;
};

// The page's menu commands.
enum Jvp2CalibrateCommand : int {
    kCalRunFindStops = 32801,
    kCalManualFindStops = 32833,
    kCalOpenStopAdjustment = 32823,
    kCalRunAutoTune = 32802,
    kCalFullOpen = 32803,
    kCalFullClosed = 32804,
    kCalSetMidScale = 32821,
    kCalResetToFactory = 32809,
    kCalHotSwap = 32832,
    kCalDetachTrend = 32824,
    kCalHelp = 32812,
};

class Jvp2CalibrateView {
public:
    virtual ~Jvp2CalibrateView() = default;
    virtual Jvp2TuningTexts Texts() = 0;
    // Puts only the texts that differ into the edits (an edit's text change marks the page
    // modified, as the user's own does).
    virtual void ShowTexts(const Jvp2TuningTexts& texts) = 0;
    // After a refused entry: the focus on it, its text selected.
    virtual void FocusField(Jvp2CalibrateField field) = 0;
    virtual void ShowInfo(const Jvp2CalibrateInfo& info) = 0;
    virtual void EnableControls(const Jvp2CalibrateEnabling& enabling) = 0;
    virtual void EnableApply(bool enable) = 0;
    virtual void ShowSignal(const std::string& text) = 0;
    virtual void ShowPressure(const std::string& text) = 0;
    virtual void ShowPressureControls(bool shown) = 0;
    virtual void SetPressureUnit(const std::string& unit) = 0;
    virtual void ShowDirections(bool shown) = 0;
    virtual void SetSignalLabels(const std::string& low, const std::string& high) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

// No window at all: the page the data file's restore loads and writes the tuning through.
class WindowlessCalibrateView final : public Jvp2CalibrateView {
public:
    Jvp2TuningTexts Texts() override { return {}; }
    void ShowTexts(const Jvp2TuningTexts&) override {}
    void FocusField(Jvp2CalibrateField) override {}
    void ShowInfo(const Jvp2CalibrateInfo&) override {}
    void EnableControls(const Jvp2CalibrateEnabling&) override {}
    void EnableApply(bool) override {}
    void ShowSignal(const std::string&) override {}
    void ShowPressure(const std::string&) override {}
    void ShowPressureControls(bool) override {}
    void SetPressureUnit(const std::string&) override {}
    void ShowDirections(bool) override {}
    void SetSignalLabels(const std::string&, const std::string&) override {}
    void SetTimer(int, std::chrono::milliseconds) override {}
    void KillTimer(int) override {}
};

// The entries of `texts`; a float entry whose text is still the one `current` shows keeps
// `current`'s full value (the dead zone is shown with two decimals only). None, with the
// refused field, when one is not a number.
struct ParsedTuning {
    std::optional<Jvp2TuningEntries> entries;
    Jvp2CalibrateField refused = Jvp2CalibrateField::P;
    const char* message = nullptr;
};
ParsedTuning ParseTuningTexts(const Jvp2TuningTexts& texts, const Jvp2TuningEntries& current);
Jvp2TuningTexts TuningTexts(const Jvp2TuningEntries& entries);

class Jvp2CalibrateModel : public EditPageHooks, public kv::appkit::CalibratePageSteps {
public:
    explicit Jvp2CalibrateModel(Jvp2CalibrateView& view);

    void OnInitDialog();
    void OnSetActive() override;
    // False (the page stays) when the page is in setup and its entries do not validate.
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    // Timer 3 again after a procedure that drove the valve (also outside setup).
    void OnTimerRestart();

    // The page protocol.
    void LoadTuningValues();
    void StoreTuningValues();
    bool ValidateTuning();
    bool IsTuningModified() const;
    // 181 (unless the range is fixed) and 173, each followed by 500 ms. False, the page still
    // modified, when the device did not take one of them.
    bool WriteTuningValues();

    // EditPageHooks (the main sheet and the data file's restore).
    bool ValidateEntries() override { return ValidateTuning(); }
    bool IsModified() const override { return IsTuningModified(); }
    void StoreVariables() override { StoreTuningValues(); }
    bool WriteToDevice() override { return WriteTuningValues(); }
    void LoadDeviceValues() override { LoadTuningValues(); }
    void EnableControls(bool enable) override;
    void ReadInfoFields() override;

    // A text change of an edit or a direction chosen.
    void OnEntryChanged() { SetModified(true); }
    // UpdateData(TRUE): false (the refused entry told and focused) when one is not a number.
    bool ReadEntries();
    // UpdateData(FALSE).
    void ShowEntries();
    // Replaces the entries and shows them.
    void TakeEntries(const Jvp2TuningEntries& entries);
    // After auto tune: the tuning values (not the signal range or open stop) from the bound
    // variables, shown.
    void TakeTunedValues();
    // The page's tuning is what the device holds (written outside Apply, or read back from it):
    // its direction is the saved one.
    void TuningWritten();

    bool Initialised() const { return m_initialised; }
    bool Setup() const { return m_setup; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified);
    const Jvp2TuningEntries& Entries() const { return m_entries; }
    int SavedDirection() const { return m_savedDirection; }

    std::vector<kv::appkit::MonitorMenuItem> MenuItems(bool trendDetached) const;
    bool IsCommandEnabled(int id, bool trendDetached) const;
    bool PressureSensorFitted() const;

private:
    Jvp2CalibrateEnabling Enabling() const;
    // The current signal and pressure as the Monitor's poll left them.
    void ShowReadings();
    // "Damping" as StoreTuningValues would write the entries.
    std::int16_t EncodedDamping(const Jvp2TuningEntries& entries) const;
    // The view's texts as entries, without telling a refusal.
    ParsedTuning ParseView() const;

    Jvp2CalibrateView& m_view;
    Jvp2TuningEntries m_entries;
    int m_savedDirection = -1;
    bool m_initialised = false;
    bool m_setup = false;
    bool m_modified = false;
    // The last write was not taken: the bound values hold what the device does not.
    bool m_unwritten = false;
};

// A Calibrate page without a window over the bound variables (the data file's restore loads
// and writes the tuning through it).
std::unique_ptr<EditPageHooks> MakeWindowlessCalibratePage();

}  // namespace kv::jvp2
