#pragma once
// The positioner as the shared Live Tuning Wizard sees it: the wizard's variable names mapped to
// Orlent JVP II XR's bound variables ("PIDData P" is "P", "Bumpless Required" is bit 6 of
// "ConfigFlags1"), its commands through the HART I/O server, and the Monitor's mode changes
// without questions. UI thread only.

#include <functional>

#include "positioner/LiveTuningModel.h"

namespace kv::jvp2xr {

class Jvp2xrLiveTuningDevice final : public kv::appkit::LiveTuningDevice {
public:
    // `setupMode` and `normalMode` are the Monitor's SetSetupMode and SetNormalMode (true when
    // the device is in the mode afterwards).
    Jvp2xrLiveTuningDevice(std::function<bool()> setupMode, std::function<bool()> normalMode);

    double Get(const char* name) override;
    void Set(const char* name, double value) override;
    bool SendCommand(int command) override;
    void PostProcess(int command) override;
    void Pause(std::chrono::milliseconds pause) override;
    bool EnsureSetupMode() override { return m_setupMode(); }
    bool EnsureNormalMode() override { return m_normalMode(); }

private:
    std::function<bool()> m_setupMode;
    std::function<bool()> m_normalMode;
};

}  // namespace kv::jvp2xr
