#pragma once
// The Check page of Orlent JVP2 without widgets: its read-outs as a table over the bound
// variables (141's raw counts, stops, temperatures and I/P; the Monitor's position, signal and
// pressure), the device side of the shared Check page controller (141 on the page's own quiet
// block every 3000 ms, 500 ms after a busy server, nothing while the Monitor shows the lost
// communication; 160 with "IPOut" between 500 and 65000; 158 or 157, then 154), the identity
// texts, and the pressure row only for a device that measures it (its "Pres" zeroed on each tick
// otherwise). The widgets are behind Jvp2CheckView (tests record it). UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "calibrate/Jvp2CalibrateModel.h"
#include "check/CheckPageDriver.h"
#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

inline constexpr int kCheckPicture = 134;

// The read-outs of the page, in display order.
const std::vector<kv::appkit::CheckField>& Jvp2CheckFields();

// The shared controller's view (a virtual base, so the page draws it once) and the program's
// extras.
class Jvp2CheckView : public virtual kv::appkit::CheckView {
public:
    virtual void ShowInfo(const Jvp2CalibrateInfo& info) = 0;
    // A pressure sensor fitted: the pressure read-out with its unit.
    virtual void ShowPressure(bool fitted, const std::string& unit) = 0;
};

struct Jvp2CheckLinks {
    // The Monitor's display state (100: communication lost); absent: the bound "Mode".
    std::function<int()> displayState;
};

class Jvp2CheckModel final : public CheckHooks, public kv::appkit::CheckPageDriver {
public:
    Jvp2CheckModel(Jvp2CheckView& view, Jvp2CheckLinks links);

    void OnInitDialog();
    void OnSetActive();

    // CheckHooks
    void EnableControls(bool enable) override { m_page.EnableControls(enable); }
    void ReadInfoFields() override;
    void UnsetIPIfSet() override { m_page.UnsetIPIfSet(); }

private:
    Jvp2CheckView& m_view;
};

}  // namespace kv::jvp2
