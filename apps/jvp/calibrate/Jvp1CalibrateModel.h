#pragma once
// The Calibrate page of Orlent JVP without widgets: the input-signal and supply-pressure range,
// the positioner's PID set, the process controller's PV and remote-setpoint scaling and the open
// stop adjustment between the page's edits and the bound variables; their checks in the page's
// order, the comparison behind Apply, the store, the writes 181, 173 (after the dead-zone
// conversion) and 182 and the reads 213, 214, 210, 221, 216; the identity texts, the read-outs of
// timer 3 (no command of its own: the Monitor's poll fills them), which controls may be used and
// the greying of the page's menus. The procedures are Jvp1CalibrateCommands. The widgets are behind
// Jvp1CalibrateView (tests record it). UI thread only.

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/Jvp1InfoTexts.h"
#include "positioner/CalibratePageSteps.h"
#include "positioner/PositionerMonitor.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

inline constexpr int kCalibrateTimer = 3;
inline constexpr std::chrono::milliseconds kCalibrateTimerPeriod{3000};

// The page's edits; the order of Jvp1CalibrateTexts.
enum class Jvp1CalField : std::size_t {
    LowSignal,
    HighSignal,
    OpenStop,
    HighPressure,
    P,
    I,
    D,
    Padj,
    DeadZone,
    Beta,
    PosComp,
    Damping,
    LowPV,
    HighPV,
    LowSP,
    HighSP,
};
inline constexpr std::size_t kCalFieldCount = 16;
using Jvp1CalibrateTexts = std::array<std::string, kCalFieldCount>;

// The page's entries as values (the open stop adjustment stays text: it is never loaded).
struct Jvp1CalEntries {
    float lowSignal = 0.0F, highSignal = 0.0F;  // mA
    float highPressure = 0.0F;                  // in PresUnits
    int p = 0, i = 0, d = 0, padj = 0;
    float deadZone = 0.0F;  // percent
    int beta = 0, posComp = 0, damping = 0;
    float lowPV = 0.0F, highPV = 0.0F, lowSP = 0.0F, highSP = 0.0F;
    std::string openStop;
    friend bool operator==(const Jvp1CalEntries&, const Jvp1CalEntries&) = default;
};

// The entries as the page's edits show them.
Jvp1CalibrateTexts EntryTexts(const Jvp1CalEntries& entries, int pressureUnit);

// The entries of `texts`; a field that is not a number keeps `current`'s value and is named in
// `refused` (the first such field).
struct ParsedCalEntries {
    Jvp1CalEntries entries;
    std::optional<Jvp1CalField> refused;
};
ParsedCalEntries ParseEntryTexts(const Jvp1CalibrateTexts& texts, const Jvp1CalEntries& current);

// The first rule `entries` break, in the page's order, as the message to show; none when they
// pass. `pressureUnit` is PresUnits; `unitName` its name for the pressure range's text.
struct CalRuleFailure {
    std::string text;
    bool programCaption = false;  // the span rule's box carries the program's title
};
std::optional<CalRuleFailure> FirstBrokenRule(const Jvp1CalEntries& entries, int pressureUnit,
                                              const std::string& unitName);

// Tag, descriptor, message, date, assembly number and the pressure unit's name.
using Jvp1CalibrateInfo = Jvp1CheckInfo;

struct Jvp1CalibrateEnabling {
    bool edits = false;  // the signal, pressure, open stop, tuning and scaling edits
    bool apply = false;
    bool calibSignal = false;
    bool calibSecondSignal = false;
    bool calibPressure = false;
    friend bool operator==(const Jvp1CalibrateEnabling&, const Jvp1CalibrateEnabling&) = default;
};

// The page's menu commands.
enum Jvp1CalibrateCommand : int {
    kCalRunFindStops = 32801,
    kCalManualFindStops = 32842,
    kCalRunAutoTune = 32802,
    kCalFullOpen = 32803,
    kCalFullClosed = 32804,
    kCalResetToFactory = 32809,
    kCalManualMode = 32811,
    kCalHelp = 32812,
    kCalReportSetup = 32900,
    kCalReport = 32780,
    kCalDetachTrend = 32824,
};

class Jvp1CalibrateView {
public:
    virtual ~Jvp1CalibrateView() = default;
    virtual Jvp1CalibrateTexts Texts() = 0;
    // Puts only the texts that differ into the edits (a text change marks the page modified).
    virtual void ShowTexts(const Jvp1CalibrateTexts& texts) = 0;
    // After a refused entry: the focus on it, its text selected.
    virtual void FocusField(Jvp1CalField field) = 0;
    virtual void ShowInfo(const Jvp1CalibrateInfo& info) = 0;
    virtual void EnableControls(const Jvp1CalibrateEnabling& enabling) = 0;
    virtual void EnableApply(bool enable) = 0;
    // The read-outs: the input signal, the second signal (empty: not shown), the pressure.
    virtual void ShowReadings(const std::string& signal, const std::string& secondSignal,
                              const std::string& pressure) = 0;
    virtual void SetSignalLabels(const std::string& low, const std::string& high) = 0;
    // The controller's scaling edits and second signal, or the signal rows' OPEN/CLOSED labels.
    virtual void ShowControllerRows(bool controllerOn) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

struct Jvp1CalibrateLinks {
    // Posts Set Manual Mode to the Monitor page.
    std::function<void()> manualMode;
};

class Jvp1CalibrateModel final : public EditPageHooks, public kv::appkit::CalibratePageSteps {
public:
    Jvp1CalibrateModel(Jvp1CalibrateView& view, Jvp1CalibrateLinks links = {});

    // `startAborted`: the program's start was given up; the page stays empty.
    void OnInitDialog(bool startAborted);
    void OnSetActive() override;
    // False (the page stays) when its entries do not validate.
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    void OnManualMode();
    // Timer 3 again after a procedure (the runner's dialog) returned.
    void RestartTimer();

    // The page protocol.
    void LoadTuningValues();
    // EditPageHooks
    bool ValidateEntries() override;
    bool IsModified() const override;
    void StoreVariables() override;
    // 181, 173 after the dead-zone conversion, 182; false (the user told, the page still
    // modified) at the first one the device did not take.
    bool WriteToDevice() override;
    void LoadDeviceValues() override { LoadTuningValues(); }
    // 213, 214, 210 and its conversion, 221, 216 and its conversion.
    void ReadDeviceValues() override;
    void EnableControls(bool enable) override;
    void RefreshValues() override { ReadInfoFields(); }

    void ReadInfoFields();
    // A text change of a tracked edit.
    void OnEntryChanged() { SetModified(true); }
    // UpdateData(TRUE): false (the refused entry told and focused) when one is not a number.
    bool ReadEntries();
    // UpdateData(FALSE).
    void ShowEntries();
    // After auto tune: the tuned PID values from the bound variables, Damping 0, shown.
    void TakeTunedValues();
    // The device did not take a write: the page stays modified until a write is taken or the
    // values are loaded again.
    void MarkUnwritten() override;

    bool Initialised() const { return m_initialised; }
    bool Editing() const { return m_editing; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified);
    const Jvp1CalEntries& Entries() const { return m_entries; }
    bool ControllerOn() const;

    std::vector<kv::appkit::MonitorMenuItem> MenuItems(bool trendDetached) const;

private:
    Jvp1CalibrateEnabling Enabling() const;
    void ShowReadings();

    Jvp1CalibrateView& m_view;
    Jvp1CalibrateLinks m_links;
    Jvp1CalEntries m_entries;
    bool m_initialised = false;
    bool m_editing = false;
    // Apply is enabled; cleared by a comparison that finds nothing changed.
    mutable bool m_modified = false;
    bool m_leavingForManual = false;
    // The last write was not taken: the bound values hold what the device does not.
    bool m_unwritten = false;
};

}  // namespace kv::jvp
