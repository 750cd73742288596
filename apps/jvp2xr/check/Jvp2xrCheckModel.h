#pragma once
// The Check page of Orlent JVP II XR without widgets: its read-outs as a table over the bound
// variables (141's raw counts and temperatures, the Monitor's position, signal and pressure), the
// device side of the shared Check page controller (141 on the page's own quiet block, 160 with
// "IPOut", Full Open and Full Closed through the Monitor's commands), the identity texts and
// which rows the device has. The widgets are behind Jvp2xrCheckView (tests record it). UI thread
// only.

#include <functional>
#include <string>
#include <vector>

#include "calibrate/Jvp2xrCalibrateModel.h"
#include "check/CheckPageDriver.h"
#include "sheet/Jvp2xrPageHooks.h"

namespace kv::jvp2xr {

inline constexpr int kCheckHelpTopic = 28;

// The read-outs of the page, in display order.
const std::vector<kv::appkit::CheckField>& Jvp2xrCheckFields();

class Jvp2xrCheckView : public virtual kv::appkit::CheckView {
public:
    virtual void ShowInfo(const CalibrateInfo& info) = 0;
    // Pressure sensors fitted: the pressure read-out with its unit.
    virtual void ShowPressure(bool fitted, const std::string& unit) = 0;
    virtual void ShowLongTag(bool shown) = 0;
};

struct CheckLinks {
    // Full Open (true) or Full Closed (false): 155, then 154 at once.
    std::function<void(bool open)> fullStroke;
};

class Jvp2xrCheckModel final : public CheckHooks, public kv::appkit::CheckPageDriver {
public:
    Jvp2xrCheckModel(Jvp2xrCheckView& view, CheckLinks links);

    void OnInitDialog();
    void OnSetActive();

    // CheckHooks
    void UnsetIPIfSet() override { m_page.UnsetIPIfSet(); }
    void EnableControls(bool enable) override { m_page.EnableControls(enable); }
    void LoadInfoFields() override;

private:
    Jvp2xrCheckView& m_view;
};

}  // namespace kv::jvp2xr
