/*
 * Drives the transmitter's output current through fixed-current, trim and reset requests, and
 * keeps in m_state which procedure still holds the output. Values go into the device variables
 * first and Send then carries them out; since Send throws on failure, m_state moves on only after
 * a request has succeeded. SetFixedCurrent opens a trim at 4 or 20 mA, CalibratePoint demands that
 * state, and ExitFixedCurrent leads back to idle. Refusals inside SetFixedCurrent rest on the
 * stored device mode and options, so these must have been read beforehand.
 */
#include "caltools/CL1CalibrationAccess.h"

#include <cstdint>
#include <exception>

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

constexpr int kCaCmdReadDeviceInfo = 15;
constexpr int kCaCmdFixedCurrent = 40;
constexpr int kCaCmdTrimZero = 45;
constexpr int kCaCmdTrimGain = 46;
constexpr int kCaCmdReadOptions = 129;
constexpr int kCaCmdTrimSecondary = 226;
constexpr int kCaCmdResetTrim = 230;
constexpr int kCaCmdFixedSecondary = 243;
constexpr int kCaCmdReadMode = 249;
constexpr int kCaCmdReadProcedure = 251;
constexpr int kCaSubFactoryOptions = 248;

// "Factory Options": the secondary output is fitted.
constexpr unsigned kCaSecondaryOptionBit = 4;

// The fixed currents each signal accepts (0 ends the fixed output).
constexpr float kCaPrimaryMin = 3.6F;
constexpr float kCaPrimaryMax = 23.0F;
constexpr float kCaSecondaryMax = 22.0F;
constexpr float kCaFourMa = 4.0F;
constexpr float kCaTwentyMa = 20.0F;

constexpr int kCaCalTypeZero = 0;
constexpr int kCaCalTypeGain = 1;

// Stored directly, not through the variable's range: the dialog has checked the value already,
// and 0 (the end of a fixed output) lies outside the range of "Output Current"'s entry.
template <class T>
void CaSetValue(const char* name, T value) {
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(name); variable != nullptr) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

bool FixedCurrentAccepted(int signal, float mA) {
    // Zero passes before the signal is looked at, because it ends a fixed output yet lies below
    // the primary's 3.6 mA minimum. Otherwise 3.0 mA is refused on the primary signal and accepted
    // on the secondary, whose range starts at 0.
    if (mA == 0.0F) {
        return true;
    }
    return signal == kCalPrimarySignal ? mA >= kCaPrimaryMin && mA <= kCaPrimaryMax
                                       : mA >= 0.0F && mA <= kCaSecondaryMax;
}

}  // namespace

std::string_view CalibrationProcedureName(int state) {
    switch (state) {
        case kCalProcedureFourMa:
            return "4mA Calibration";
        case kCalProcedureTwentyMa:
            return "20mA Calibration";
        case kCalProcedureFixed:
            return "Fix current outputing";
        case kCalProcedureCoupling:
            return "Coupling";
        default:
            return "";
    }
}

std::string_view CalibrationSignalName(int signal) {
    return signal == kCalSecondarySignal ? "Secondary Signal " : "Primary Signal ";
}

CalibrationResetChoices& CalibrationResets() {
    // Returned by reference, so the choices the dialog writes are the ones ResetCalibration reads
    // and clears.
    static CalibrationResetChoices choices;
    return choices;
}

CL1CalibrationAccess::CL1CalibrationAccess() = default;

void CL1CalibrationAccess::Send(int command, int sub) {
    CHartDevice::GetInstance(true)->SendHartCmd(command, &m_block, sub);
}

bool CL1CalibrationAccess::IsDeviceMode(int mode, bool read) {
    if (read) {
        Send(kCaCmdReadMode);
    }
    return kv::pallas::DeviceByte("Device Mode") == mode;
}

bool CL1CalibrationAccess::IsWriteProtected() {
    Send(kCaCmdReadDeviceInfo);
    return kv::pallas::DeviceByte("Write Protect Code") != 0;
}

bool CL1CalibrationAccess::IsDeviceIdle() {
    Send(kCaCmdReadProcedure);
    return kv::pallas::DeviceByte("Percent Complete") == 0 &&
           kv::pallas::DeviceByte("Process Id") == 0;
}

bool CL1CalibrationAccess::HasSecondarySignal(bool read) {
    if (read) {
        Send(kCaCmdReadOptions, kCaSubFactoryOptions);
    }
    const CKvHartVariable* options = kv::pallas::DeviceValue("Factory Options");
    return options != nullptr && options->GetBit(kCaSecondaryOptionBit) == 1;
}

bool CL1CalibrationAccess::SetFixedCurrent(int signal, float mA) {
    if (m_state == kCalProcedureFixed && !FixedCurrentAccepted(signal, mA)) {
        return false;
    }
    if (signal == kCalPrimarySignal) {
        // The primary output can be fixed in setup and manual mode, the secondary output below in
        // setup mode only.
        if (!IsDeviceMode(kLevelModeSetup, false) && !IsDeviceMode(kLevelModeManual, false)) {
            return false;
        }
        CaSetValue("Output Current", mA);
        Send(kCaCmdFixedCurrent);
    } else {
        if (!HasSecondarySignal(false) || !IsDeviceMode(kLevelModeSetup, false)) {
            return false;
        }
        CaSetValue("Opt Output", mA);
        Send(kCaCmdFixedSecondary);
    }
    // The comparison is exact, which works because 4.0 and 20.0 have exact float forms. From idle,
    // 4.0 opens the 4 mA procedure, while 12.0 or 0 leaves the state as it was; the loop check's
    // own state is not replaced here.
    if (m_state != kCalProcedureFixed) {
        if (mA == kCaFourMa) {
            m_state = kCalProcedureFourMa;
        } else if (mA == kCaTwentyMa) {
            m_state = kCalProcedureTwentyMa;
        }
    }
    return true;
}

bool CL1CalibrationAccess::ExitFixedCurrent(int signal) {
    if (SetFixedCurrent(signal, 0.0F)) {
        m_state = kCalProcedureIdle;
    }
    // Compares the state instead of passing on the setter's answer: after a refusal the result is
    // still true when no procedure was open, and false while one is.
    return m_state == kCalProcedureIdle;
}

bool CL1CalibrationAccess::CalibratePoint(int requiredState, std::string_view question,
                                          int calType, int command, float reading) {
    // A trim needs the fixed output of its own point: Calibrate20mA is refused while the state is
    // still the 4 mA procedure.
    if ((m_signal == kCalSecondarySignal && !HasSecondarySignal(false)) ||
        m_state != requiredState) {
        return false;
    }
    if (LevelMessageBox(std::string(question), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    CaSetValue("Cal Type", static_cast<std::uint8_t>(calType));
    CaSetValue("Cal Value", reading);
    // The primary signal has one command per point, 45 for zero and 46 for gain. The secondary
    // uses 226 for both, so "Cal Type" has to tell the points apart and must be stored before the
    // send.
    Send(m_signal == kCalPrimarySignal ? command : kCaCmdTrimSecondary);
    LevelMessageBox(std::string(kCalReturnNotice), MB_OK | MB_ICONWARNING);
    // The output is released only after the user has dismissed the notice. A throw here keeps the
    // trim state, so ConfirmStopProcedure or ReturnToNormal can still end the procedure.
    return ExitFixedCurrent(m_signal);
}

bool CL1CalibrationAccess::Calibrate4mA(float reading) {
    return CalibratePoint(kCalProcedureFourMa, kCalFourMaConfirm, kCaCalTypeZero, kCaCmdTrimZero,
                          reading);
}

bool CL1CalibrationAccess::Calibrate20mA(float reading) {
    return CalibratePoint(kCalProcedureTwentyMa, kCalTwentyMaConfirm, kCaCalTypeGain,
                          kCaCmdTrimGain, reading);
}

bool CL1CalibrationAccess::VerifyCurrent(int signal, float mA) {
    if (!SetFixedCurrent(signal, mA)) {
        return false;
    }
    // Replaces the trim state SetFixedCurrent sets for 4 or 20 mA, so a loop check at 4 mA cannot
    // be taken for an open 4 mA trim.
    m_state = kCalProcedureFixed;
    if (mA != 0.0F) {
        LevelMessageBox(kv::hartcmds::StringPrintf(kCalVerifyFormat, static_cast<double>(mA)),
                        MB_OK | MB_ICONWARNING);
    } else {
        LevelMessageBox(kv::hartcmds::StringPrintf(kCalZeroReturnFormat,
                                                   CalibrationSignalName(signal).data()),
                        MB_OK | MB_ICONINFORMATION);
    }
    return ExitFixedCurrent(signal);
}

bool CL1CalibrationAccess::ResetCalibration() {
    CalibrationResetChoices& choices = CalibrationResets();
    if (m_state != kCalProcedureIdle || (choices.primary == 0 && choices.secondary == 0)) {
        return false;
    }
    if (LevelMessageBox(std::string(kCalResetConfirm), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    struct ResetStep {
        int* choice;
        int id;
        int signal;
    };
    std::string report;
    for (const ResetStep& step : {ResetStep{&choices.primary, kCalResetPrimaryId, kCalPrimarySignal},
                                  ResetStep{&choices.secondary, kCalResetSecondaryId,
                                            kCalSecondarySignal}}) {
        if (*step.choice == 0) {
            continue;
        }
        // Each choice is cleared right after its own request. If the secondary's request throws,
        // the primary's choice is already 0, so another run resets only the secondary.
        CaSetValue("Calibration Id", static_cast<std::uint8_t>(step.id));
        Send(kCaCmdResetTrim);
        report += CalibrationSignalName(step.signal);
        report += '\t';
        report += kCalResetSucceeded;
        report += '\n';
        *step.choice = 0;
    }
    choices.resetAll = 0;
    LevelMessageBox(report, MB_OK);
    return true;
}

bool CL1CalibrationAccess::ConfirmStopProcedure() {
    if (m_state == kCalProcedureIdle) {
        return false;
    }
    // Taken before ExitFixedCurrent sets the state to idle, whose name is empty. data() can serve
    // %s because the names are string literals and so end in a null.
    const char* name = CalibrationProcedureName(m_state).data();
    if (LevelMessageBox(kv::hartcmds::StringPrintf(kCalStopQuestionFormat, name),
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    if (!ExitFixedCurrent(m_signal)) {
        return false;
    }
    LevelMessageBox(kv::hartcmds::StringPrintf(kCalStoppedFormat, name),
                    MB_OK | MB_ICONINFORMATION);
    m_state = kCalProcedureIdle;
    return true;
}

void CL1CalibrationAccess::ReturnToNormal() {
    if (m_state == kCalProcedureIdle) {
        return;
    }
    // A write-protected device cannot take the end of its fixed output: that is reported too,
    // since the output stays where the procedure left it.
    bool resumed = false;
    try {
        resumed = !IsWriteProtected() && ExitFixedCurrent(m_signal);
    } catch (CKvHartException& error) {
        error.SetReported(true);
    } catch (const std::exception&) {
        resumed = false;
    }
    if (!resumed) {
        LevelMessageBox(std::string(kCalResumeFailedText), MB_OK | MB_ICONERROR);
    }
}

}  // namespace kv::level38900
