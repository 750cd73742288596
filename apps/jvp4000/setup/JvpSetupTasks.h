#pragma once
// Orlent JVp4000's tasks of the set-up runner on Orlent Pallas's: the same tag, find stops,
// AutoTune, signature and test tasks, with the positioner's differences. Before each task the
// device's running process is stopped (253, then idle polls); the watch's status read copies six
// current and six history status bytes for the Status page; the reset writes the slot-0 PID
// defaults through the canned slot commands; report and backup (code 12) saves the backup first;
// and the run ends by returning the device to the mode it had when the run opened, through the
// Monitor's mode routines and the sheet's save question. UI thread only.

#include <array>
#include <cstdint>
#include <functional>

#include "setup/JvpSetupRun.h"
#include "setup/PallasSetupTasks.h"

namespace kv::jvp4000 {

inline constexpr std::size_t kRunnerStatusBytes = 6;
using RunnerStatus = std::array<std::uint8_t, kRunnerStatusBytes>;

using kv::appkit::kCannotStopProcess;
using kv::appkit::kReturningToStart;
using kv::appkit::kStopProcessorFailed;
inline constexpr char kJvpOpenStopMessage[] =
    "The current setting of Open Stop Adjustment is 100%.";
inline constexpr char kJvpBackupFailed[] = "Failure during save glmx data:\n%s";

// What the JVp4000 tasks need of the program beyond Orlent Pallas's hooks.
struct JvpSetupHooks {
    // The Monitor page's normal-mode and manual-mode commands.
    std::function<void()> goNormal;
    std::function<void()> goManual;
    // The sheet's save question before the device leaves setup mode: 1 to go on, 0 to stay.
    std::function<int()> saveChanges;
    // The Monitor page shows its bumpless transfer.
    std::function<bool()> transferRunning;
    // The sheet's editing controls on again.
    std::function<void()> enablePageControls;
    // The sheet skips its next save question (the reset wrote what the pages would ask about);
    // armed just before the return to the starting mode.
    std::function<void()> skipNextSavePrompt;
    // Bytes 0 to 5 of "CurrentStatus" and "HistoryStatus" for the Status page.
    std::function<void(const RunnerStatus& current, const RunnerStatus& history)> keepStatus;
};

// Orlent Pallas's request for the tasks the two programs share.
kv::pallas::PallasSetupRequest SharedRequest(const JvpSetupRequest& request);

class JvpSetupTasks final : public kv::pallas::PallasSetupTasks {
public:
    // Reads "Device Mode" as the mode the run returns to.
    JvpSetupTasks(kv::appkit::SetupDevice& device, kv::pallas::PallasSetupHooks hooks,
                  JvpSetupHooks jvpHooks, const JvpSetupRequest& request);

    void StartTask(kv::appkit::SetupRunner& runner, int row, int code) override;
    bool FinishesAtStart(int code) const override;
    bool ReadResultStatus() override;
    bool BeforeTask(kv::appkit::SetupRunner& runner, int row) override;
    void BeforeResult(kv::appkit::SetupRunner& runner, int resultRow) override;

    int StartingMode() const { return m_startingMode; }

private:
    // 253, then up to 11 idle polls a second apart; false when the process did not stop.
    bool StopProcess();
    void ResetToDefaults(kv::appkit::SetupRunner& runner, int row);
    void CreateReportAndBackup(kv::appkit::SetupRunner& runner, int row);
    void RestoreStartingMode();
    int DeviceMode();

    JvpSetupHooks m_jvp;
    bool m_resetToDefaults;
    int m_startingMode;
    // The reset reloaded the pages: the save question of the mode return is skipped.
    bool m_pagesReloaded = false;
};

}  // namespace kv::jvp4000
