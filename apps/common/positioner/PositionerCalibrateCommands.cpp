/*
 * Runs the Calibrate page's procedures as fixed sequences of questions and device steps, with the
 * device's part done through hooks. A declined question, a cancelled dialog or a refused entry
 * ends a sequence early. The runner procedures pause the page's updates around the run, and
 * RunPaused starts them again if the run throws. Auto tune is the longest path: checks and
 * questions come first, then the run, and AfterAutoTune then decides from the run's end and result
 * which tuning values stay.
 */
#include "positioner/PositionerCalibrateCommands.h"

#include <cmath>
#include <utility>
#include <variant>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/OpenStopEntry.h"
#include "setup/SetupMeasurements.h"
#include "sheet/PlaceholderPage.h"

namespace kv::appkit {

namespace positioner_calibrate_commands {

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

}  // namespace positioner_calibrate_commands

namespace pcc = positioner_calibrate_commands;

// The base is initialised before m_options, so the title is read before the options are moved
// from.
PositionerCalibrateCommands::PositionerCalibrateCommands(Options options)
    : CalibrateProcedures(options.title), m_options(std::move(options)) {}

int PositionerCalibrateCommands::Tell(const std::string& text, unsigned type) const {
    return kv::platform::GetNotifier().MessageBox(text, Title(), type);
}

bool PositionerCalibrateCommands::RunnerReady(const char* procedure) const {
    if (m_hooks.hasRunner()) {
        return true;
    }
    (void)Tell(std::string(procedure) + " is " + kNotAvailableYet, MB_OK | MB_ICONINFORMATION);
    return false;
}

bool PositionerCalibrateCommands::StopFindingAllowed() const {
    return !m_hooks.stopFindingAllowed || m_hooks.stopFindingAllowed();
}

// Resumes the updates on the throwing path alone; after a normal return the caller must resume
// them itself, once it has done what still needs the page paused.
TaskRun PositionerCalibrateCommands::RunPaused(const std::function<TaskRun()>& run) {
    try {
        return run();
    } catch (...) {
        m_hooks.resumeUpdates();
        throw;
    }
}

void PositionerCalibrateCommands::OnRunFindStops() {
    // Evaluated left to right up to the first no, so the user is asked to confirm only when the
    // run could really start.
    if (!RunnerReady("Run Find Stops") || !StopFindingAllowed() ||
        Tell(pcc::Rc("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return;
    }
    m_hooks.pauseUpdates();
    (void)RunPaused(m_hooks.runFindStops);
    // Done whatever the run's result was, and before the updates start again.
    m_hooks.showOpenStop();
    m_hooks.resumeUpdates();
}

void PositionerCalibrateCommands::OnManualFindStops() {
    if (!StopFindingAllowed() || !m_hooks.prompt(kStrokeQuestion)) {
        return;
    }
    // A cancelled prompt leaves the valve where the last command put it; a command the device
    // did not take ends the procedure as failed.
    for (const bool open : {false, true}) {
        // The first pass (open is false) takes the closed stop, the second the open one. The move
        // comes before the prompt, so the user confirms a position the valve has been sent to.
        if (!m_hooks.moveToStop(open)) {
            (void)Tell(kManualFindStopsFailed);
            return;
        }
        // A cancel in the second pass comes after the closed stop has already been accepted.
        if (!m_hooks.prompt(open ? kOpenPrompt : kClosedPrompt)) {
            return;
        }
        if (!m_hooks.acceptStop(open)) {
            (void)Tell(kManualFindStopsFailed);
            return;
        }
    }
    if (m_hooks.afterManualFindStops) {
        m_hooks.afterManualFindStops();
    }
}

void PositionerCalibrateCommands::OnOpenStopAdjustment() {
    if (!m_hooks.readEntries()) {
        return;
    }
    const auto entry = ParseOpenStopEntry(m_hooks.openStopEntry());
    if (const auto* refusal = std::get_if<OpenStopRefusal>(&entry)) {
        (void)Tell(refusal->message);
        return;
    }
    // A blank entry arrives here as 0 and is sent like any other value.
    m_hooks.sendOpenStop(std::get<float>(entry));
}

void PositionerCalibrateCommands::OnRunAutoTune() {
    if (!RunnerReady("Run Auto Tune") || !m_hooks.readEntries()) {
        return;
    }
    if (const std::string refusal = m_hooks.limitStopsRefusal(); !refusal.empty()) {
        (void)Tell(refusal);
        return;
    }
    // An integral term of 4 brings the extra question, 5 skips it.
    if (m_hooks.integralTerm() < kSlowIntegralTerm &&
        kv::platform::GetNotifier().MessageBox(pcc::Rc("sCL2_19"), "", MB_OKCANCEL) != IDOK) {
        return;
    }
    if (Tell(pcc::Rc("sCMON1b"), MB_OKCANCEL) != IDOK) {
        return;
    }
    const std::optional<double> supply = m_hooks.tuningSupply();
    // This tests whether there is a value, not whether it is zero: a supply of 0.0 goes on to the
    // tuning.
    if (!supply || !m_hooks.prepareTuning(*supply)) {
        return;
    }
    m_hooks.pauseUpdates();
    // Must be taken before the valve is held and the runner starts, because putBackPageTuning
    // needs the values from before the tuning.
    const PageTuningBefore before = m_hooks.pageTuning();
    // Outside RunPaused, so a refused hold has to resume the updates here.
    if (!m_hooks.holdValveAt(kTuningMidTravel)) {
        m_hooks.resumeUpdates();
        return;
    }
    const TaskRun run = RunPaused([this, &supply] { return m_hooks.runAutoTune(*supply); });
    m_hooks.resumeUpdates();
    AfterAutoTune(run, before);
}

void PositionerCalibrateCommands::AfterAutoTune(const TaskRun& run,
                                                const PageTuningBefore& before) {
    // After such an end not even the read-back is tried, and the page's values stay untouched.
    if (LeavesDeviceAlone(run.end)) {
        return;
    }
    // Without the server's box: a line lost after the run is told once, below.
    if (!m_hooks.readTunedValues()) {
        // Nothing read back: writing the bound values would put stale ones over the tuning.
        (void)Tell(kTunedValuesNotRead, MB_OK | MB_ICONWARNING);
        return;
    }
    if (run.result != IDOK) {
        // A failed run has written what the device should keep, a stopped tuning the values
        // from before it: the page's values would undo it, so the page shows what the device
        // holds instead.
        m_hooks.keepDeviceTuning();
        return;
    }
    // The put-back comes before the values are shown and written, so that both steps follow the
    // page's own beta and damping being in place again.
    if (m_hooks.tuningLeftPageValues()) {
        m_hooks.putBackPageTuning(before);
    }
    m_hooks.showTunedValues();
    if (!m_hooks.writeTunedValues()) {
        (void)Tell(kTunedValuesNotWritten, MB_OK | MB_ICONWARNING);
    }
}

void PositionerCalibrateCommands::OnSetMidScale() {
    const std::optional<double> value = m_hooks.enterSetpoint();
    if (!value) {
        return;
    }
    // NaN makes both comparisons false and needs its own test. The bounds themselves are accepted:
    // with the default limits 100 is sent and 100.1 is refused.
    if (std::isnan(*value) || *value < m_options.setpointLow || *value > m_options.setpointHigh) {
        (void)Tell(pcc::Rc("sQ2MON8"));
        return;
    }
    m_hooks.sendSetpoint(*value);
}

void PositionerCalibrateCommands::OnHotSwap() {
    const std::optional<HotSwapValues> values = m_hooks.hotSwapDialog();
    if (!values) {
        return;
    }
    // The values must be set before the command goes out, since that command hands the device its
    // new stops.
    m_hooks.takeHotSwapValues(*values);
    (void)SendCommand(kReplaceStopsCommand);
}

}  // namespace kv::appkit
