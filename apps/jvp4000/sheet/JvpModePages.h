#pragma once
// The Configure, Calibrate and Check pages as the sheet's setup-mode guards and Update
// Configured Data reach them. The Configure page answers through its fields; the Calibrate and
// Check pages through the routines their builders set (HookedModePages; unset: the page has no
// pending changes, nothing to validate or write, and no controls to switch). UI thread only.

#include <functional>

#include "sheet/JvpSheetRoutines.h"

namespace kv::jvp4000 {

class CQ2Config;

class JvpModePages final : public JvpEditPages {
public:
    // `configure` gives the program's Configure page (null while there is none).
    explicit JvpModePages(std::function<CQ2Config*()> configure);

    bool ValidateConfigure() override;
    bool ConfigureModified() override;
    // Offline the points of before the curve edit go back into the variables; online 211 reads
    // the device's again.
    void RestoreCurvePoints() override;
    // The Configure page's fields reloaded from the variables.
    void RefreshConfigureTab() override;
    void StoreConfigure() override;
    bool WriteConfigure() override;
    void EnableConfigure(bool enable) override;
    void ReadAllConfigure() override;
    void FocusConfigure() override;

private:
    std::function<CQ2Config*()> m_configure;
};

}  // namespace kv::jvp4000
