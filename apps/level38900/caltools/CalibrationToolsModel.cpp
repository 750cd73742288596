/*
 * Decides what the calibration controls do, from the entries and the device's state, and leaves
 * drawing and polling to the host. An action button runs inside Guard: it passes the gate, takes
 * the entries, checks the range and the running procedure, sends its request through the access
 * object, then refreshes the enables and the focus. The state is split: the access object holds
 * the procedure, the armed flags here say which trim waits for a meter reading, and the reset
 * choices are process-wide. A trim takes two steps in fixed order: its mA button fixes the output
 * and arms the entry, then Set sends the reading. OnDestroy ends the poll and returns the output
 * to normal.
 */
#include "caltools/CalibrationToolsModel.h"

#include <string>

#include "basicsetup/CL1SetupAccess.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

struct CtReadingRange {
    float low;
    float high;
};
// The same limits are spelled out in the range texts of the header, so a changed bound needs its
// text changed too.
constexpr CtReadingRange kCtFourMaReading{3.5F, 8.0F};
constexpr CtReadingRange kCtTwentyMaReading{16.0F, 22.0F};
constexpr CtReadingRange kCtPrimaryCurrent{3.6F, 23.0F};
constexpr CtReadingRange kCtSecondaryCurrent{0.0F, 22.0F};
constexpr float kCtFourMa = 4.0F;
constexpr float kCtTwentyMa = 20.0F;

// Both ends belong to the range: for the 4 mA reading 3.5 and 8.0 pass, 3.4 and 8.1 do not. A NaN
// fails both comparisons and so counts as outside.
bool CtWithin(float value, CtReadingRange range) {
    return value >= range.low && value <= range.high;
}

void CtBox(std::string_view text, unsigned type) { LevelMessageBox(std::string(text), type); }

// Looked up anew at each use; callers test the result for null before touching it.
CKvHartVariable* CouplingVariable() { return kv::pallas::DeviceValue("Coupling Value"); }

}  // namespace

// The limits themselves are red: 4.9 and -4.9 give green, 5.0 and -5.0 give red. A NaN is red as
// well, because both comparisons fail.
std::uint32_t CouplingLampColour(float value, bool valid) {
    return valid && value > -kCtCouplingLimit && value < kCtCouplingLimit ? kCtLampGreen
                                                                          : kCtLampRed;
}

// The host is only stored here, not called, so a host that is still being constructed can own the
// model as a member.
CalibrationToolsModel::CalibrationToolsModel(CalibrationToolsHost& host)
    : m_host(host), m_access(std::make_unique<CL1CalibrationAccess>()) {}

CalibrationToolsModel::~CalibrationToolsModel() {
    // The window normally ended it through OnDestroy; the host may be gone by now, so only the
    // output's return to normal (which throws nothing) is made up for here.
    if (!m_destroyed) {
        m_access->ReturnToNormal();
    }
}

template <class Action>
void CalibrationToolsModel::Guard(Action action) {
    // A failed request leaves `action` at the throwing call, so the steps before it stand and
    // those after it are skipped. If SetFixedCurrent throws in OnFourMa, the 20 mA entry is
    // already disarmed while m_fourMaArmed keeps its old value; the refresh in the handler then
    // shows that mix correctly. Exceptions of other types pass through to the caller.
    try {
        action();
    } catch (CKvHartException& error) {
        // The procedure state keeps its value: a later stop or the window's end still returns
        // the output to normal.
        ShowHartExceptionBox(error, m_access->Block());
        UpdateControls();
    }
}

CalibrationToolsEnables CalibrationToolsModel::Enables() const {
    const bool setup = m_access->IsDeviceMode(kLevelModeSetup, false);
    const bool secondary = m_access->HasSecondarySignal(false);
    const int state = m_access->ProcedureState();
    const CalibrationResetChoices& resets = CalibrationResets();
    CalibrationToolsEnables e;
    // The output can be chosen only while no procedure runs, so a trim cannot change its signal
    // between the mA button and Set.
    e.primary = setup && state == kCalProcedureIdle;
    e.secondary = e.primary && secondary;
    // A trim's button and its entry exclude each other: once m_fourMaArmed is true the button goes
    // off and edit and Set come on. After a successful Set the flag is false again, but the button
    // stays off for as long as the state is still the 4 mA procedure.
    e.fourMa = setup && state != kCalProcedureFourMa && !m_fourMaArmed;
    e.fourMaEntry = setup && m_fourMaArmed;
    e.twentyMa = setup && state != kCalProcedureTwentyMa && !m_twentyMaArmed;
    e.twentyMaEntry = setup && m_twentyMaArmed;
    e.setupControls = setup;
    // Reset All locks the single boxes. With resetAll 1 and primary 1 both boxes are disabled, yet
    // the Reset button is enabled because one choice is set.
    e.resetPrimary = setup && resets.resetAll == 0;
    e.resetSecondary = e.resetPrimary && secondary;
    e.reset = setup && (resets.primary != 0 || resets.secondary != 0);
    e.cancel = setup && state != kCalProcedureIdle;
    return e;
}

void CalibrationToolsModel::UpdateControls() { m_host.ShowEnables(Enables()); }

void CalibrationToolsModel::OnInitDialog() {
    CtBox(kCtOpeningWarning, MB_OK | MB_ICONWARNING);
    m_host.ShowLamp(false, kCtLampGreen);
    // Forgets the value of an earlier poll. Until a new one arrives, OnCouplingPollDone sees the
    // variable as uninitialized and lights the lamp red.
    if (CKvHartVariable* coupling = CouplingVariable(); coupling != nullptr) {
        coupling->SetInitialized(false);
    }
    UpdateControls();
    m_host.ShowEntries(m_entries, false);
}

bool CalibrationToolsModel::PassWriteProtection() {
    if (m_access->IsWriteProtected()) {
        CtBox(kSetupWriteProtectText, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Write protection is tested first, so a protected device outside setup mode brings up one box,
// not two.
bool CalibrationToolsModel::PassGate(bool setupBoxIcon) {
    if (!PassWriteProtection()) {
        return false;
    }
    if (!m_access->IsDeviceMode(kLevelModeSetup, false)) {
        CtBox(kCtNotInSetupText, setupBoxIcon ? MB_OK | MB_ICONERROR : MB_OK);
        return false;
    }
    return true;
}

bool CalibrationToolsModel::ProcedureKept() {
    // The short circuit matters: with an idle procedure the user is asked nothing and the result
    // is false.
    return m_access->ProcedureState() != kCalProcedureIdle && !m_access->ConfirmStopProcedure();
}

// The question about a running procedure comes last, so the user is not asked to give one up for
// an action that a bad entry or a busy device would stop anyway.
bool CalibrationToolsModel::ReadyForTrim(bool busyBoxIcon) {
    if (!m_host.TakeEntries(m_entries)) {
        return false;
    }
    if (!m_access->IsDeviceIdle()) {
        CtBox(kSetupBusyText, busyBoxIcon ? MB_OK | MB_ICONERROR : MB_OK);
        return false;
    }
    return !ProcedureKept();
}

void CalibrationToolsModel::OnFourMa() {
    Guard([this] {
        if (!PassGate(true) || !ReadyForTrim(true)) {
            return;
        }
        // Only one trim may wait for a reading, so starting this one closes the entry of the
        // other.
        m_twentyMaArmed = false;
        CtBox(kCtFourMaReadText, MB_OK | MB_ICONWARNING);
        // The reading is asked for only once the output really is fixed at 4 mA.
        m_fourMaArmed = m_access->SetFixedCurrent(m_access->Signal(), kCtFourMa);
        // The enables go before the focus: the edit is disabled until the trim is armed, and a
        // disabled Qt widget takes no focus.
        UpdateControls();
        m_host.Focus(kCtFourMaEdit);
    });
}

void CalibrationToolsModel::OnTwentyMa() {
    Guard([this] {
        if (!PassGate(false)) {
            return;
        }
        if (!ReadyForTrim(false)) {
            UpdateControls();
            return;
        }
        m_fourMaArmed = false;
        CtBox(kCtTwentyMaReadText, MB_OK | MB_ICONWARNING);
        // Set before the request on purpose of order: if SetFixedCurrent throws, the state still
        // says that the output may be fixed, so Cancel stays enabled in setup mode and the closing
        // paths still see a procedure.
        m_access->SetProcedureState(kCalProcedureTwentyMa);
        m_twentyMaArmed = m_access->SetFixedCurrent(m_access->Signal(), kCtTwentyMa);
        if (!m_twentyMaArmed) {
            // Refused without a request: no fixed output to return from.
            m_access->SetProcedureState(kCalProcedureIdle);
        }
        UpdateControls();
    });
}

void CalibrationToolsModel::OnSetFourMa() {
    Guard([this] {
        if (!PassGate(true) || !m_host.TakeEntries(m_entries)) {
            return;
        }
        if (!CtWithin(m_entries.fourMaReading, kCtFourMaReading)) {
            CtBox(kCtFourMaRangeText, MB_OK | MB_ICONWARNING);
            m_host.Focus(kCtFourMaEdit);
            return;
        }
        // A reading is accepted only while the 4 mA procedure is the running one; otherwise the
        // focus goes to the button that starts it.
        if (m_access->ProcedureState() != kCalProcedureFourMa) {
            CtBox(kCtFourMaFirstText, MB_OK | MB_ICONWARNING);
            m_host.Focus(kCtFourMaButton);
            return;
        }
        // Success closes the entry and moves on to the 20 mA trim. On a refusal the flag stays
        // set, so the reading can be corrected and sent again without a new start.
        if (m_access->Calibrate4mA(m_entries.fourMaReading)) {
            m_fourMaArmed = false;
            UpdateControls();
            m_host.Focus(kCtTwentyMaButton);
        } else {
            m_host.Focus(kCtFourMaEdit);
        }
    });
}

void CalibrationToolsModel::OnSetTwentyMa() {
    Guard([this] {
        if (!PassGate(false) || !m_host.TakeEntries(m_entries)) {
            return;
        }
        if (!CtWithin(m_entries.twentyMaReading, kCtTwentyMaReading)) {
            CtBox(kCtTwentyMaRangeText, MB_OK | MB_ICONWARNING);
            m_host.Focus(kCtTwentyMaEdit);
            return;
        }
        if (m_access->ProcedureState() != kCalProcedureTwentyMa) {
            CtBox(kCtTwentyMaFirstText, MB_OK | MB_ICONWARNING);
            m_host.Focus(kCtTwentyMaButton);
            return;
        }
        // As with 4 mA, a refusal keeps the entry armed for another try; success leads to the
        // Close button, since this is the last trim.
        if (m_access->Calibrate20mA(m_entries.twentyMaReading)) {
            m_twentyMaArmed = false;
            UpdateControls();
            m_host.Focus(kCtCloseButton);
        } else {
            m_host.Focus(kCtTwentyMaEdit);
        }
    });
}

void CalibrationToolsModel::OnSetCurrent() {
    Guard([this] {
        if (!PassGate(true) || !m_host.TakeEntries(m_entries)) {
            return;
        }
        if (ProcedureKept()) {
            UpdateControls();
            m_host.Focus(kCtCurrentEdit);
            return;
        }
        // From here no trim is running any more, so both entries close, even if the value is then
        // refused.
        m_fourMaArmed = false;
        m_twentyMaArmed = false;
        const float value = m_entries.fixedCurrent;
        const bool primary = m_entries.signal == kCalPrimarySignal;
        // The limits depend on the chosen output: 22.5 mA passes for the primary, but is too high
        // for a device's secondary output, which ends at 22.
        const bool outOfRange =
            primary ? !CtWithin(value, kCtPrimaryCurrent)
                    : m_access->HasSecondarySignal(false) && !CtWithin(value, kCtSecondaryCurrent);
        if (outOfRange) {
            CtBox(primary ? kCtPrimaryRangeText : kCtSecondaryRangeText, MB_OK | MB_ICONWARNING);
            UpdateControls();
            m_host.Focus(kCtCurrentEdit);
            return;
        }
        if (!m_access->IsDeviceIdle()) {
            CtBox(kSetupBusyText, MB_OK | MB_ICONERROR);
            UpdateControls();
            return;
        }
        if (m_access->VerifyCurrent(m_entries.signal, value)) {
            UpdateControls();
            m_host.Focus(kCtCloseButton);
        } else {
            m_host.Focus(kCtCurrentEdit);
        }
    });
}

void CalibrationToolsModel::OnResetToFactory() {
    Guard([this] {
        if (!PassWriteProtection() || !m_host.TakeEntries(m_entries)) {
            return;
        }
        // When the user keeps the running procedure, nothing is reset and the armed flags stay as
        // they were.
        if (m_access->ProcedureState() == kCalProcedureIdle || m_access->ConfirmStopProcedure()) {
            m_fourMaArmed = false;
            m_twentyMaArmed = false;
            m_access->ResetCalibration();
            m_host.ShowEntries(m_entries, false);
        }
        UpdateControls();
    });
}

void CalibrationToolsModel::OnResetAll() {
    // Must come before the copying below: it writes the boxes into the same process-wide choices
    // and would overwrite the copies.
    m_host.TakeEntries(m_entries);
    CalibrationResetChoices& resets = CalibrationResets();
    // Ticked with a secondary signal gives 1 and 1, ticked without one gives 1 and 0, and unticked
    // clears both.
    resets.primary = resets.resetAll;
    resets.secondary = m_access->HasSecondarySignal(false) ? resets.resetAll : 0;
    m_host.ShowEntries(m_entries, false);
    UpdateControls();
}

void CalibrationToolsModel::OnChoiceChanged() {
    m_host.TakeEntries(m_entries);
    // The trim buttons take the output from the access object, not from m_entries, so the choice
    // has to be passed on here.
    m_access->SetSignal(m_entries.signal);
    UpdateControls();
}

void CalibrationToolsModel::OnCouplingMethod() {
    m_host.TakeEntries(m_entries);
    // Stopped in both directions, so a start never meets a poll that is still running.
    m_host.StopCouplingPoll();
    if (m_couplingOn) {
        // The poll's end leaves the procedure state alone: a trim's fixed output that is still
        // set must be returned to normal when the window goes.
        m_couplingOn = false;
        m_host.SetCouplingButtonText(kCtCouplingStart);
        m_host.ShowLamp(false, kCtLampRed);
        if (CKvHartVariable* coupling = CouplingVariable(); coupling != nullptr) {
            coupling->SetInitialized(false);
        }
    } else {
        // Set before the poll starts, because OnCouplingPollDone drops a pass that arrives while
        // the flag is false.
        m_couplingOn = true;
        m_host.ShowLamp(true, kCtLampRed);
        m_host.StartCouplingPoll();
        m_host.SetCouplingButtonText(kCtCouplingStop);
    }
    UpdateControls();
    m_host.ShowEntries(m_entries, false);
}

void CalibrationToolsModel::OnCouplingPollDone() {
    if (!m_couplingOn) {
        return;  // a pass that ended while the poll was being stopped
    }
    m_host.ShowEntries(m_entries, true);
    const CKvHartVariable* coupling = CouplingVariable();
    const bool valid = coupling != nullptr && coupling->IsInitialized();
    // Without a valid value 0.0 is passed, which lies inside the green band; the false flag is
    // what turns the lamp red.
    m_host.ShowLamp(true, CouplingLampColour(valid ? kv::pallas::DeviceFloat("Coupling Value")
                                                   : 0.0F,
                                             valid));
}

void CalibrationToolsModel::OnTimer() {
    // Outside setup mode Enables() switches off every control it names, so this refresh greys them
    // when the device leaves that mode. During a procedure they are left alone.
    if (!m_access->IsDeviceMode(kLevelModeSetup, false) &&
        m_access->ProcedureState() == kCalProcedureIdle) {
        UpdateControls();
    }
}

bool CalibrationToolsModel::OnCloseButton() {
    try {
        if (m_access->IsDeviceMode(kLevelModeSetup, false) &&
            m_access->ProcedureState() != kCalProcedureIdle) {
            return m_access->ConfirmStopProcedure();
        }
    } catch (CKvHartException& error) {
        // Shown, and the window closes: its end tries the return to normal once more.
        ShowHartExceptionBox(error, m_access->Block());
    }
    return true;
}

bool CalibrationToolsModel::OnCloseBox() {
    bool close = m_access->ProcedureState() == kCalProcedureIdle;
    // An idle procedure closes without a question. If the request fails, `close` stays false and
    // the window stays open, unlike OnCloseButton, which closes after showing the error.
    Guard([this, &close] { close = close || m_access->ConfirmStopProcedure(); });
    UpdateControls();
    return close;
}

bool CalibrationToolsModel::OnCancel() {
    bool close = false;
    Guard([this, &close] {
        // Both questions must be answered with yes; a declined stop skips the second one, and a
        // failed request keeps the window open.
        close = m_access->ConfirmStopProcedure() &&
                LevelMessageBox(std::string(kCtCloseQuestion), MB_YESNO | MB_ICONQUESTION) ==
                    IDYES;
    });
    return close;
}

void CalibrationToolsModel::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    // Set first, so a second call does nothing and the destructor does not return the output
    // again.
    m_destroyed = true;
    // The poll ends before the last request goes out, so its thread is no longer at work by then.
    m_host.StopCouplingPoll();
    m_access->ReturnToNormal();
}

}  // namespace kv::level38900
