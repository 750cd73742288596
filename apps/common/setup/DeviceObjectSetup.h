#pragma once
// The program's device object as the set-up runner's tasks use it: each command under the
// application's HART lock with a control block that waits and shows its errors (or, for the
// quiet sends, neither), the variables of the current map by name (a missing one reads as 0 and
// takes nothing). UI thread only.

#include "setup/SetupMeasurements.h"

namespace kv::appkit {

class DeviceObjectSetup final : public SetupDevice {
public:
    int Send(int command, int subCommand = -1) override;
    int SendQuiet(int command, int subCommand = -1) override;
    int SendSecret(int command, int subCommand) override;
    int SendCanned(const char* name) override;
    double Get(const char* name) override;
    void Set(const char* name, double value) override;
    void Forget(const char* name) override;
    std::string GetText(const char* name) override;
    void SetText(const char* name, const std::string& text) override;
    std::optional<double> GetAt(const char* name, int index) override;
    void PostProcess(int command) override;
    void Pause(std::chrono::milliseconds pause) override;
};

}  // namespace kv::appkit
