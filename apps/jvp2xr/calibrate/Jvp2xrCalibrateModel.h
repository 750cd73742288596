#pragma once
// The Calibrate page of Orlent JVP II XR without widgets: the tuning values between the page and
// the bound variables (216/173, the stroke time and its direction packed into "Damping"), their
// checks and the Apply state, the identity texts, which controls may be used (access level,
// editable flag, pressure sensors, the Monitor's mode) and the greying of the page's menus. It
// sends only in WriteTuning; the commands are Jvp2xrCalibrateCommands. The widgets are behind
// Jvp2xrCalibrateView (tests record it). UI thread only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "positioner/CalibratePageSteps.h"
#include "positioner/DampingDirection.h"
#include "positioner/TuningValues.h"
#include "sheet/Jvp2xrPageHooks.h"

namespace kv::jvp2xr {

inline constexpr int kCalibrateTimer = 3;
inline constexpr std::chrono::milliseconds kCalibrateTimerPeriod{3000};
inline constexpr std::chrono::milliseconds kTuningWriteSettle{500};
inline constexpr int kCalibrateHelpTopic = 15;

// Stroke-time directions (the radio index), as the shared "Damping" encoding numbers them.
inline constexpr int kStrokeBoth = kv::appkit::kDampingBoth;
inline constexpr int kStrokeOpen = kv::appkit::kDampingOpen;
inline constexpr int kStrokeClosed = kv::appkit::kDampingClosed;

// The four gains and the open stop adjustment as typed on the page.
struct CalibrateEntries {
    int p = 0, i = 0, d = 0, padj = 0;
    std::string openStop;
};

struct CalibrateInfo {
    std::string date, tag, longTag, descriptor, message, assembly;
};

// The identity texts as the bound variables hold them (the Calibrate and Check pages show them).
CalibrateInfo BoundIdentity();

struct CalibrateEnabling {
    bool edits = false;          // open stop, its button, Calib. Signal, the four gains
    bool calibPressure = false;  // pressure sensors fitted and editable
    bool apply = false;
};

// The page's menu commands (menu 188 and the buttons that share their handlers).
enum CalibrateCommand : int {
    kCmdRunFindStops = 32801,
    kCmdManualFindStops = 32833,
    kCmdOpenStopAdjustment = 32823,
    kCmdRunAutoTune = 32802,
    kCmdFullOpen = 32803,
    kCmdFullClosed = 32804,
    kCmdSetMidScale = 32821,
    kCmdResetToFactory = 32809,
    kCmdHotSwap = 32832,
    kCmdUpdateConfiguredData = 32839,
    kCmdLiveTuningSetup = 32843,
    kCmdDetachTrend = 32824,
    kCmdHelp = 32812,
};

class Jvp2xrCalibrateView {
public:
    virtual ~Jvp2xrCalibrateView() = default;
    // UpdateData(TRUE): the entries, none after the conversion message of a bad number.
    virtual std::optional<CalibrateEntries> ReadEntries() = 0;
    // The entries as they stand, without a message: none while one is not a number (a user in
    // the middle of typing).
    virtual std::optional<CalibrateEntries> PeekEntries() { return ReadEntries(); }
    // UpdateData(FALSE) of the gains and the open stop adjustment.
    virtual void ShowEntries(const CalibrateEntries& entries) = 0;
    virtual void ShowInfo(const CalibrateInfo& info) = 0;
    virtual void EnableControls(const CalibrateEnabling& enabling) = 0;
    virtual void EnableApply(bool enable) = 0;
    virtual void ShowLiveTuning(bool visible, bool enabled) = 0;
    virtual void ShowReadings(const std::string& signal, const std::string& pressure) = 0;
    virtual void SetUnitLabel(const std::string& unit) = 0;
    // Pressure sensors fitted: the pressure read-out, its label and unit usable.
    virtual void ShowPressureControls(bool fitted) = 0;
    virtual void ShowLongTag(bool shown) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

// No window at all: a fresh model over it is the page the data-file restore writes the tuning
// through (the model never initialised, so nothing is shown or read from it).
class WindowlessCalibrateView final : public Jvp2xrCalibrateView {
public:
    std::optional<CalibrateEntries> ReadEntries() override { return std::nullopt; }
    void ShowEntries(const CalibrateEntries&) override {}
    void ShowInfo(const CalibrateInfo&) override {}
    void EnableControls(const CalibrateEnabling&) override {}
    void EnableApply(bool) override {}
    void ShowLiveTuning(bool, bool) override {}
    void ShowReadings(const std::string&, const std::string&) override {}
    void SetUnitLabel(const std::string&) override {}
    void ShowPressureControls(bool) override {}
    void ShowLongTag(bool) override {}
    void SetTimer(int, std::chrono::milliseconds) override {}
    void KillTimer(int) override {}
};

class Jvp2xrCalibrateModel final : public CalibrateHooks, public kv::appkit::CalibratePageSteps {
public:
    explicit Jvp2xrCalibrateModel(Jvp2xrCalibrateView& view);

    void OnInitDialog();
    void OnSetActive() override;
    // False (the page stays) when the editable values do not pass ValidateTuning.
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;

    // 216, 169 and 210 with their fix-ups: the tuning values, the open stop and the
    // configuration flags as the device holds them. Online only; false when a read was not
    // answered. The Configure page reads them in the finished program; until it exists the page
    // reads them itself, so Apply and the live tuning's 165 never write values nobody read.
    bool ReadDeviceTuning();

    // CalibrateHooks
    bool ValidateTuning() override;
    bool IsTuningChanged() const override;
    void StoreTuningValues() override;
    bool WriteTuning() override;
    void LoadTuningValues() override;
    void EnableControls(bool enable) override;
    void LoadInfoFields() override;
    void SetModeState(int displayCode) override;

    void UpdateApplyButton();
    // EN_CHANGE of Padj: only a text that can become a number re-evaluates Apply.
    void OnPadjChanged(const std::string& text);
    // The entries read back after a command changed them (auto tune, live tuning).
    void TakeEntries(const CalibrateEntries& entries);

    bool Initialised() const { return m_initialised; }
    bool Editable() const { return m_editable; }
    bool Changed() const { return m_changed; }
    void SetChanged(bool changed);
    // The last tuning write was not taken: the bound values hold what the device does not.
    bool Unwritten() const { return m_unwritten; }
    int ModeState() const { return m_modeState; }
    const kv::appkit::TuningValues& Values() const { return m_values; }
    kv::appkit::TuningValues& Values() { return m_values; }
    const CalibrateEntries& Entries() const { return m_entries; }
    // The entries from the view while the window exists; false on a conversion error.
    bool ReadEntries();
    // The entries into the view while the window exists.
    void ShowEntries();

    // Whether a menu entry is usable (`toolsMenu` false: the right-click pop-up).
    bool IsCommandEnabled(int id, bool toolsMenu, bool trendDetachable) const;
    bool PressureSensorsFitted() const;

private:
    void ShowLiveTuningButton();
    CalibrateEnabling Enabling() const;

    Jvp2xrCalibrateView& m_view;
    kv::appkit::TuningValues m_values;
    CalibrateEntries m_entries;
    bool m_initialised = false;
    bool m_editable = false;
    bool m_changed = false;
    bool m_unwritten = false;
    int m_modeState = 0;
};

// The rc text of a check's failure, or its fixed text.
std::string TuningFailureText(const char* symbol, const char* fixedText);

}  // namespace kv::jvp2xr
