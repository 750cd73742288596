#pragma once
// The Advanced Setup page without its widgets: the entries as the page's controls hold them (the
// edits' texts, the alarm and DO tables, the UI lock level, the unit list, the SIL item and the
// three check boxes), the page's flags, what its controls show and enable, and every device
// sequence of the page: the full read, the SG meter's ZERO, SPAN and Reset to Factory, and the
// write pipeline (change collection, validation, storing, the writes in an order the
// transmitter takes, per firmware number), the restore's writes. Requests run synchronously
// with a block of the operation (throw and wait set); a failure is shown with
// ShowHartExceptionBox and ends the sequence. The page hands the user's edits in and shows the
// entries and enables back. UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advsetup/AdvancedSetupTables.h"
#include "advsetup/PendingWrite.h"

class CmdCtrlBlock;
class CKvHartException;

namespace kv::level38900 {

// The edits, in the order Apply checks them for an empty text (the process temperature last:
// Apply does not check it).
enum class AdvEntry : std::size_t {
    FaultTimeout,  // 1327
    Sg,            // 5051
    Lower,         // 1323
    Upper,         // 1324
    ZeroShift,     // 1646
    ReducedSpan,   // 1332
    Threshold0,    // 5410
    Time0,         // 5130
    Threshold1,    // 5411
    Time1,         // 5131
    Threshold2,    // 5412
    Time2,         // 5132
    Threshold3,    // 7413
    Time3,         // 5133
    Hysteresis,    // 6413
    ProcessTemperature,  // 1395
    Count
};
inline constexpr std::size_t kAdvEntryCount = static_cast<std::size_t>(AdvEntry::Count);
inline constexpr std::size_t kAdvNullCheckedEntries = static_cast<std::size_t>(AdvEntry::Hysteresis) + 1;
AdvEntry ThresholdEntry(std::size_t alarm);
AdvEntry TimeEntry(std::size_t alarm);

inline constexpr std::string_view kAdvBusyText = "Device busy!";
inline constexpr std::string_view kAdvNullText = "Input can't be null.";
inline constexpr std::string_view kAdvNotANumberText = "Please enter a number.";
inline constexpr std::string_view kAdvFaultTimeoutEntryText =
    "Please enter an integer between 1 and 100.";
inline constexpr std::string_view kAdvSilNoticeText =
    "Only the Transmitter function is SIL certified. Activating the Controller function will "
    "automatically change the configuration to a Non-SIL Device.";
inline constexpr std::string_view kAdvCommunicationErrorText = "Communication error!";
inline constexpr std::string_view kAdvNotCalibratedText = "SG Meter has not been calibrated.";
inline constexpr std::string_view kAdvNoFactoryDataText = "The Factory Data Is not Available";
inline constexpr std::string_view kAdvSnappedText =
    "The entered value was snapped to nearest firmware allowed value";
inline constexpr std::string_view kAdvUiPasswordCaption = "Input Password  (-32767, 32767)";
inline constexpr std::string_view kAdvUiPasswordPrompt = "UI lock Password: ";

// What the page's controls enable (the Database and Filters and Tuning buttons always are).
struct AdvancedSetupEnables {
    bool controller = false;  // 1279
    std::array<bool, kLevelAlarmCount> alarmCheck{};
    std::array<bool, kLevelAlarmCount> alarmValues{};  // threshold and time edits
    bool hysteresis = false;
    bool doSwitches = false;
    // The UI lock radios, ZERO, the SG edit, Reset to Factory, SPAN, the range edits, the unit
    // list and Calibration Tools.
    bool editing = false;
    bool apply = false;
    bool sil = false;
    bool faultTimeout = false;
    bool ttActivation = false;
    bool processTemperatureCheck = false;
    bool processTemperature = false;
};

// Which blocks the firmware number and the options show.
struct AdvancedSetupBlocks {
    bool sil = false;
    bool controller = false;
    bool torqueTube = false;
};

// What the model asks of its page and the sheet.
class AdvancedSetupHost {
public:
    virtual ~AdvancedSetupHost() = default;
    // The entries, enables and blocks changed in the model: the page shows them again.
    virtual void ShowEntries() = 0;
    virtual void FocusEntry(AdvEntry entry) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Timer 1: OnReadyTimer 500 ms later.
    virtual void StartReadyTimer() = 0;
    // The current trend page rescales its level axis.
    virtual void RescaleTrend() = 0;
    virtual int ControllerFlag() = 0;
    // The sheet's page set for `controllerFlag`, rebuilt at once.
    virtual void ChangePageSet(int controllerFlag) = 0;
    // The controller pages show the alarms and values the writes left.
    virtual void RefreshControllerPages() = 0;
    // The user fault dialog; the fault timeout it took, nothing on Cancel.
    virtual std::optional<int> RunUserFaultDialog() = 0;
    // The UI lock password entry preset with `current`; nothing on Cancel.
    virtual std::optional<int> AskUiPassword(int current) = 0;
    // The mode the Monitor page shows.
    virtual int ShownMode() = 0;
    // The Database dialog follows the page's editing and forgets its changes when the page shows
    // the device values.
    virtual void SetDatabaseEditable(bool /*editable*/) {}
    virtual void ClearDatabaseChanged() {}
};

class AdvancedSetupModel {
public:
    explicit AdvancedSetupModel(AdvancedSetupHost& host);

    // --- Entries, as the controls hold them ----------------------------------------------
    const std::string& Text(AdvEntry entry) const { return m_texts[Index(entry)]; }
    void SetText(AdvEntry entry, const std::string& text) { m_texts[Index(entry)] = text; }
    bool AlarmEnabled(std::size_t alarm) const { return m_alarms[alarm].enabled; }
    int DoNormalState(std::size_t output) const { return m_doNormal[output]; }
    void SetDoNormalState(std::size_t output, int index) { m_doNormal[output] = index; }
    int DoFunctionIndex(std::size_t output) const { return m_doFunction[output]; }
    void SetDoFunctionIndex(std::size_t output, int index) { m_doFunction[output] = index; }
    int UiLockLevel() const { return m_uiLockLevel; }
    void SetUiLockLevel(int level) { m_uiLockLevel = level; }
    const LevelUnitList& Units() const { return m_units; }
    int UnitIndex() const { return m_units.selected; }
    void SetUnitIndex(int index) { m_units.selected = index; }
    int SilIndex() const { return m_silIndex; }
    void SetSilIndex(int index) { m_silIndex = index; }
    bool ControllerChecked() const { return m_controllerChecked; }
    void SetControllerChecked(bool on) { m_controllerChecked = on; }
    bool TtChecked() const { return m_ttChecked; }
    void SetTtChecked(bool on) { m_ttChecked = on; }
    bool PtChecked() const { return m_ptChecked; }
    void SetPtChecked(bool on) { m_ptChecked = on; }
    // Static 1008: "(" + unit name + ")".
    const std::string& RangeUnitLabel() const { return m_rangeUnitLabel; }

    const AdvancedSetupEnables& Enables() const { return m_enables; }
    const AdvancedSetupBlocks& Blocks() const { return m_blocks; }
    bool Initialized() const { return m_initialized; }
    bool Editing() const { return m_editing; }
    bool Modified() const { return m_modified; }
    bool Ready() const { return m_ready; }
    bool ControllerOption() const { return m_controllerOption; }
    bool SnappedNoticeShown() const { return m_snappedNotice; }
    const std::vector<const PendingWrite*>& PendingWrites() const { return m_pending; }

    // --- The page's life -----------------------------------------------------------------
    // `offlineLoadFailed`: the offline start found no data file; the page stays empty.
    void OnInitDialog(bool offlineLoadFailed);
    void OnSetActive();
    bool ReadAllFromDevice();
    void ShowDeviceValues();
    bool EnableEditing(bool enable);
    void OnReadyTimer() { m_ready = true; }
    // An edit or choice of the user: the modified flag and Apply.
    void MarkModified();

    // --- Handlers ------------------------------------------------------------------------
    void OnAlarmCheck(std::size_t alarm);
    void OnUiLockLevel(int level);
    void OnControllerActivation();
    void OnTtActivation();
    void OnProcessTemperature();
    void OnProcessTemperatureChange();
    void OnSgMeterZero();
    void OnSgMeterSpan();
    void OnSgMeterReset();
    void ShowSgMeterValue();
    void ShowZeroShiftSpan();

    // --- The write pipeline --------------------------------------------------------------
    void OnApply();
    bool IsDeviceIdle();
    bool CollectChanges();
    bool ValidateInputs();
    void StoreEditedValues();
    bool WriteChanges();
    bool IsHysteresisCompatible() const;
    bool HasSnappedThresholds() const;
    // After a device data file was loaded into the variables. Throws CKvHartException.
    void WriteRestoredConfig();
    void ApplyRestoredControllerStatus();

private:
    static std::size_t Index(AdvEntry entry) { return static_cast<std::size_t>(entry); }
    // The edits' texts into the numbers (the page's exchange into its members); false after a
    // text that is no number or a fault timeout out of range was refused with the focus on it.
    bool ReadEntries();
    bool Refuse(std::string_view text, std::optional<AdvEntry> focus, unsigned icon);
    float Number(AdvEntry entry) const { return m_numbers[Index(entry)]; }
    void Queue(const PendingWrite& write);
    // The alarm writes and 171/5 in the order the transmitter takes them. With `report`, a
    // failed request is shown and the result is false; without, it passes to the caller.
    bool WriteLevelAlarms(bool report);
    void RunPending(CmdCtrlBlock& block);
    void WriteOptionSteps(CmdCtrlBlock& block);
    void ShowTexts();
    void UpdateBlocks();
    std::uint8_t EditedGeneralOptions() const;
    bool WriteProtected(CmdCtrlBlock& block);

    AdvancedSetupHost& m_host;
    std::array<std::string, kAdvEntryCount> m_texts{};
    std::array<float, kAdvEntryCount> m_numbers{};
    LevelAlarmTable m_alarms{};
    std::array<int, kDoSwitchCount> m_doNormal{};
    std::array<int, kDoSwitchCount> m_doFunction{};
    int m_uiLockLevel = 0;
    int m_faultTimeout = 0;
    int m_silIndex = 0;
    bool m_controllerChecked = false;
    bool m_ttChecked = false;
    bool m_ptChecked = false;
    LevelUnitList m_units;
    std::string m_rangeUnitLabel;
    AdvancedSetupEnables m_enables;
    AdvancedSetupBlocks m_blocks;
    bool m_initialized = false;
    bool m_editing = false;
    bool m_modified = false;
    bool m_ready = false;
    bool m_controllerOption = false;
    bool m_change = false;
    bool m_rangeWritten = false;
    bool m_snappedNotice = false;
    // A variable refused a value while storing: nothing is written.
    bool m_storeFailed = false;
    std::vector<const PendingWrite*> m_pending;
    // The entries a failed write did not get through; queued again by the next collection,
    // since the variables already hold the entered values and compare equal to them.
    std::vector<const PendingWrite*> m_unwritten;
};

}  // namespace kv::level38900
