#pragma once
// The decisions of the Calibration Tools dialog, without a window: the common gate of its action
// buttons (write protection, setup mode), the 4 mA and 20 mA trims with their armed flags, the
// loop check, the resets, the coupling poll's lamp, the enabling of the controls and the closing
// rules. Requests run synchronously through the model's CL1CalibrationAccess; a failed request
// is shown with the access object's block and never counts as done. The window behind the host
// reads and shows the entries, moves the focus, runs the coupling poll and closes.
// UI thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "caltools/CL1CalibrationAccess.h"

namespace kv::level38900 {

// Controls of dialog 69 by number.
enum CalibrationToolsControl : int {
    kCtPrimaryRadio = 1300,
    kCtSecondaryRadio = 1303,
    kCtFourMaButton = 1114,
    kCtFourMaEdit = 1599,
    kCtFourMaSet = 1310,
    kCtTwentyMaButton = 1118,
    kCtTwentyMaEdit = 1600,
    kCtTwentyMaSet = 1597,
    kCtSetCurrentButton = 1598,
    kCtCurrentEdit = 1055,
    kCtCurrentUnits = 1605,
    kCtCouplingButton = 1328,
    kCtCouplingEdit = 1330,
    kCtCouplingUnits = 1606,
    kCtLamp = 1484,
    kCtResetAllCheck = 1280,
    kCtResetPrimaryCheck = 1648,
    kCtResetSecondaryCheck = 1285,
    kCtResetButton = 1089,
    kCtCloseButton = 1603,
    kCtCancelButton = 1325,
};

inline constexpr std::string_view kCtNotInSetupText =
    "The device is not in setup mode, this function does not work!";
inline constexpr std::string_view kCtFourMaReadText =
    "Please read the current of the milliameter and then enter the value in the next edit box. ";
inline constexpr std::string_view kCtTwentyMaReadText =
    "Please read the current of the milliameter and then enter the value in the next edit box.";
inline constexpr std::string_view kCtFourMaRangeText =
    "The scope of current for 4mA calibration is [3.5, 8] mA";
inline constexpr std::string_view kCtTwentyMaRangeText =
    "The scope for 20mA calibration current is [ 16.0, 22.0 ] mA";
inline constexpr std::string_view kCtFourMaFirstText =
    "Please first use 4mA button to initial calibration";
inline constexpr std::string_view kCtTwentyMaFirstText =
    "Please first set 20mA button to initial calibration";
inline constexpr std::string_view kCtPrimaryRangeText =
    "The range for the Primary Signal current is [3.6, 23]mA";
inline constexpr std::string_view kCtSecondaryRangeText =
    "The range for the Secondary Signal current is [0, 22] mA";
inline constexpr std::string_view kCtOpeningWarning =
    "Warning: This procedure will cause the output current of the transmitter to change.  Always "
    "put the control system in manual before performing this operation. ";
inline constexpr std::string_view kCtCloseQuestion = "Please confirm to close this window!";
inline constexpr std::string_view kCtCouplingStart = "Coupling Method";
inline constexpr std::string_view kCtCouplingStop = "Stop Coupling";

// The lamp's colours (0x00BBGGRR) and the coupling band that lights it green.
inline constexpr std::uint32_t kCtLampRed = 0x0000FF;
inline constexpr std::uint32_t kCtLampGreen = 0x00FF00;
inline constexpr std::uint32_t kCtLampGrey = 0x808080;
inline constexpr float kCtCouplingLimit = 5.0F;

// The lamp colour of a coupling value: green only strictly inside (-5, 5); red otherwise and
// when the poll brought no value.
std::uint32_t CouplingLampColour(float value, bool valid);

// What the dialog's entries hold after UpdateData(TRUE).
struct CalibrationToolsEntries {
    int signal = kCalPrimarySignal;
    float fixedCurrent = 0.0F;
    float twentyMaReading = 0.0F;
    float fourMaReading = 0.0F;
};

// Which controls are enabled.
struct CalibrationToolsEnables {
    bool primary = false;
    bool secondary = false;
    bool fourMa = false;
    bool fourMaEntry = false;  // edit 1599 and Set 1310
    bool twentyMa = false;
    bool twentyMaEntry = false;  // edit 1600 and Set 1597
    bool setupControls = false;  // 1328, 1598, 1055, 1330 and Reset All
    bool resetPrimary = false;
    bool resetSecondary = false;
    bool reset = false;
    bool cancel = false;
};

class CalibrationToolsHost {
public:
    virtual ~CalibrationToolsHost() = default;
    // UpdateData(TRUE): the entries into `entries` and the reset boxes into the process-wide
    // choices; false after a bad entry was reported (the focus is then on it).
    virtual bool TakeEntries(CalibrationToolsEntries& entries) = 0;
    // UpdateData(FALSE); `polledOnly`: only the coupling value, the entries stay as typed.
    virtual void ShowEntries(const CalibrationToolsEntries& entries, bool polledOnly) = 0;
    virtual void ShowEnables(const CalibrationToolsEnables& enables) = 0;
    virtual void Focus(int control) = 0;
    virtual void ShowLamp(bool lit, std::uint32_t colour) = 0;
    virtual void SetCouplingButtonText(std::string_view text) = 0;
    // The coupling poll (199 every 1000 ms) on the window's worker; a stop waits for the thread.
    virtual void StartCouplingPoll() = 0;
    virtual void StopCouplingPoll() = 0;
};

class CalibrationToolsModel {
public:
    explicit CalibrationToolsModel(CalibrationToolsHost& host);
    ~CalibrationToolsModel();
    CalibrationToolsModel(const CalibrationToolsModel&) = delete;
    CalibrationToolsModel& operator=(const CalibrationToolsModel&) = delete;

    CL1CalibrationAccess& Access() { return *m_access; }
    const CalibrationToolsEntries& Entries() const { return m_entries; }
    bool FourMaArmed() const { return m_fourMaArmed; }
    bool TwentyMaArmed() const { return m_twentyMaArmed; }
    bool CouplingOn() const { return m_couplingOn; }
    CalibrationToolsEnables Enables() const;

    // The opening: the warning, the lamp grey and off, the coupling value forgotten.
    void OnInitDialog();
    void OnFourMa();
    void OnSetFourMa();
    void OnTwentyMa();
    void OnSetTwentyMa();
    void OnSetCurrent();
    void OnResetToFactory();
    void OnResetAll();
    // A signal radio button or a reset box: the entries taken, the controls updated.
    void OnChoiceChanged();
    void OnCouplingMethod();
    void OnCouplingPollDone();
    void OnTimer();
    // Whether the window closes: the Close button, the close box, Esc.
    bool OnCloseButton();
    bool OnCloseBox();
    bool OnCancel();
    // The window goes: the coupling poll stops and a running procedure returns to normal.
    void OnDestroy();

    void UpdateControls();

private:
    // The gate of the action buttons: write protection, then setup mode (its box with or
    // without the error icon). True when the action may go on.
    bool PassGate(bool setupBoxIcon);
    bool PassWriteProtection();
    // The trim buttons' shared steps after the gate; false when the action stops.
    bool ReadyForTrim(bool busyBoxIcon);
    // A running procedure that the user declines to stop: true.
    bool ProcedureKept();
    // Runs `action`; a failed request is shown with the access object's block.
    template <class Action>
    void Guard(Action action);

    CalibrationToolsHost& m_host;
    std::unique_ptr<CL1CalibrationAccess> m_access;
    CalibrationToolsEntries m_entries;
    bool m_fourMaArmed = false;
    bool m_twentyMaArmed = false;
    bool m_couplingOn = false;
    bool m_destroyed = false;
};

}  // namespace kv::level38900
