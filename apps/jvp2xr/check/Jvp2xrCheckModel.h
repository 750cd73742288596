#pragma once
// The Check page of Orlent JVP II XR without widgets: its read-outs as a table over the bound
// variables (141's raw counts and temperatures, the Monitor's position, signal and pressure), the
// device side of the shared Check page controller (141 on the page's own quiet block, 160 with
// "IPOut", Full Open and Full Closed through the Monitor's commands), the identity texts and
// which rows the device has. The widgets are behind Jvp2xrCheckView (tests record it). UI thread
// only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calibrate/Jvp2xrCalibrateModel.h"
#include "check/CheckController.h"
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

class Jvp2xrCheckModel final : public CheckHooks, private kv::appkit::CheckDevice {
public:
    Jvp2xrCheckModel(Jvp2xrCheckView& view, CheckLinks links);
    Jvp2xrCheckModel(const Jvp2xrCheckModel&) = delete;
    Jvp2xrCheckModel& operator=(const Jvp2xrCheckModel&) = delete;

    void OnInitDialog();
    void OnSetActive();
    void OnKillActive();
    void OnTimer(int id) { m_page.OnTimer(id); }
    // Set I/P with the entry's text; the lamp follows whether the device took it.
    void OnSetIP(const std::string& entry) { m_page.OnSetIP(entry); }
    void OnUnSetIP() { m_page.OnUnSetIP(); }
    void OnFullOpen() { m_page.OnFullOpen(); }
    void OnFullClosed() { m_page.OnFullClosed(); }
    std::vector<kv::appkit::CheckMenuItem> MenuItems(bool trendDetachable) const {
        return m_page.MenuItems(trendDetachable);
    }
    const kv::appkit::CheckPageModel& Model() const { return m_page.Model(); }
    kv::appkit::CheckController& Controller() { return m_page; }

    // CheckHooks
    void UnsetIPIfSet() override { m_page.UnsetIPIfSet(); }
    void EnableControls(bool enable) override { m_page.EnableControls(enable); }
    void LoadInfoFields() override;

private:
    // kv::appkit::CheckDevice
    std::uint8_t* BoundBytes(std::string_view name) const override;
    bool PressureSensorsFitted() const override;
    int DisplayCode() const override;
    int UserLevel() const override;
    void Send(int command, CmdCtrlBlock& block) override;
    void FullStroke(bool open) override;

    Jvp2xrCheckView& m_view;
    CheckLinks m_links;
    kv::appkit::CheckController m_page;
};

}  // namespace kv::jvp2xr
