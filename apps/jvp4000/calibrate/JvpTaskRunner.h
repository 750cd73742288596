#pragma once
// The set-up task runner as the Calibrate page starts it: one task (find stops or auto tune)
// with its window caption, the closing texts of success and failure, and for auto tune the
// supply pressure and slot 0's set as the page read it from the device just before. The
// program's runner dialog implements it; tests fake it. UI thread only.

#include <optional>
#include <string>

#include "maintenance/PositionerProcedures.h"

namespace kv::jvp4000 {

struct SetupTaskRequest {
    int task = 0;  // 4 find stops, 5 auto tune
    std::string caption;
    std::string done;
    std::string failed;
    double supplyPressure = 0.0;
    std::optional<kv::pallas::TuningSnapshot> deviceTuning;  // none: the read was lost
    friend bool operator==(const SetupTaskRequest&, const SetupTaskRequest&) = default;
};

class JvpTaskRunner {
public:
    virtual ~JvpTaskRunner() = default;
    // Runs the task modally: IDOK when it finished, else IDCANCEL, and how the run ended.
    virtual kv::pallas::TaskRun RunSetupTask(const SetupTaskRequest& request) = 0;
};

}  // namespace kv::jvp4000
