#pragma once
// The access object of the Calibration Tools dialog: drives the transmitter's output current for
// the 4 mA and 20 mA trims and the loop check, sends the trim values, resets the output
// calibrations, and keeps track of the procedure it started in the device (the procedure state)
// so that the dialog can ask before abandoning it and return the output to normal when it goes.
// Every request passes the object's own block (throw and wait set, no box of the server's), so a
// failed request throws CKvHartException out of the operation and the state keeps its value; the
// caller shows the failure with ShowHartExceptionBox and Block(). The command-worker base only
// gives the object the shape of the program's access objects: no job or thread is ever started.
// UI thread only.

#include <string>
#include <string_view>

#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/CHartCmdWorker.h"

namespace kv::level38900 {

// The procedure the object started in the device.
enum CalibrationProcedure : int {
    kCalProcedureFourMa = 0,    // the fixed 4 mA output of the 4 mA trim
    kCalProcedureTwentyMa = 1,  // the fixed 20 mA output of the 20 mA trim
    kCalProcedureFixed = 2,     // the fixed current of the loop check
    kCalProcedureCoupling = 3,  // named only
    kCalProcedureIdle = 4,
};

// The output signal the operations act on.
inline constexpr int kCalPrimarySignal = 0;
inline constexpr int kCalSecondarySignal = 1;

// The Calibration Ids command 230 resets.
inline constexpr int kCalResetPrimaryId = 229;
inline constexpr int kCalResetSecondaryId = 230;

inline constexpr std::string_view kCalFourMaConfirm = "Please confirm to set 4 mA calibration";
inline constexpr std::string_view kCalTwentyMaConfirm = "Please confirm to set 20 mA calibration";
inline constexpr std::string_view kCalReturnNotice =
    "Press OK to return to the value representing the Primary or (Secondary) Variable.";
inline constexpr const char* kCalVerifyFormat =
    "Please verify the current is %.3f mA with a milliammeter in series\nwith the output of "
    "Primary (or Secondary) signal.\n";
inline constexpr const char* kCalZeroReturnFormat =
    "The fixed output on %s return to the value representing the Primary or (Secondary) "
    "Variable.";
inline constexpr std::string_view kCalResetConfirm = "Please confirm to do selected resetting";
inline constexpr std::string_view kCalResetSucceeded = "Succeeded";
inline constexpr const char* kCalStopQuestionFormat =
    "The procedure(%s) is going on, Please confirm to stop this procedure(Y/N)?";
inline constexpr const char* kCalStoppedFormat = "The procedure of the %s has been ended.";
inline constexpr std::string_view kCalResumeFailedText =
    "The device fails to resume to normal status";

// The name of a procedure state in the texts ("" for idle and unknown states).
std::string_view CalibrationProcedureName(int state);
// "Primary Signal " or "Secondary Signal ".
std::string_view CalibrationSignalName(int signal);

// The three reset choices of the dialog, process-wide: they keep their state between two runs
// of the dialog for the life of the program.
struct CalibrationResetChoices {
    int primary = 0;
    int secondary = 0;
    int resetAll = 0;
};
CalibrationResetChoices& CalibrationResets();

class CL1CalibrationAccess : public CHartCmdWorker<CL1CalibrationAccess> {
public:
    CL1CalibrationAccess();
    // Sends nothing: the return to normal is ReturnToNormal's, run when the dialog's window
    // goes, so that no request (and no throw) happens in a destructor.
    ~CL1CalibrationAccess() override = default;

    CmdCtrlBlock* Block() { return &m_block; }
    int ProcedureState() const { return m_state; }
    void SetProcedureState(int state) { m_state = state; }
    int Signal() const { return m_signal; }
    void SetSignal(int signal) { m_signal = signal; }

    bool IsDeviceMode(int mode, bool read);
    // "Write Protect Code" read with command 15; true when it is not 0.
    bool IsWriteProtected();
    bool IsDeviceIdle();
    bool HasSecondarySignal(bool read);

    bool SetFixedCurrent(int signal, float mA);
    bool ExitFixedCurrent(int signal);
    bool Calibrate4mA(float reading);
    bool Calibrate20mA(float reading);
    bool VerifyCurrent(int signal, float mA);
    bool ResetCalibration();
    bool ConfirmStopProcedure();

    // A procedure still running goes back to normal output: 15, then the fixed current 0 on
    // the object's signal. A failed request, a refusal and a write-protected device are shown
    // as "The device fails to resume to normal status". Throws nothing.
    void ReturnToNormal();

private:
    bool CalibratePoint(int requiredState, std::string_view question, int calType, int command,
                        float reading);
    void Send(int command, int sub = -1);

    int m_state = kCalProcedureIdle;
    int m_signal = kCalPrimarySignal;
    CmdCtrlBlock m_block{true, 1, 0};
};

}  // namespace kv::level38900
