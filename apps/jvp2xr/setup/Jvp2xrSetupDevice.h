#pragma once
// Orlent JVP II XR's bound variables and table-driven commands as the procedure runner's tasks
// use them: each command through the process's HART I/O server with a control block that waits
// and shows its errors (the quiet sends show none), the variables by parameter name with the
// width the server's table gives them (one byte unsigned, two bytes signed, four bytes a float;
// "Damping" and "DeadZone" are the framework's fields), texts cut to their fields. A name the
// program does not bind reads as 0 and takes nothing. UI thread only; a failed server call
// throws KvComError.

#include "setup/SetupMeasurements.h"

namespace kv::jvp2xr {

class Jvp2xrSetupDevice final : public kv::appkit::SetupDevice {
public:
    int Send(int command, int subCommand = -1) override;
    int SendQuiet(int command, int subCommand = -1) override;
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

}  // namespace kv::jvp2xr
