#pragma once
// The Check page of Orlent JVP II XR without widgets: its read-outs as a table over the bound
// variables (141's raw counts and temperatures, the Monitor's position, signal and pressure), the
// device side of the shared Check page model (141 on the page's own quiet block, 160 with
// "IPOut", Full Open and Full Closed through the Monitor's commands), the identity texts and
// which rows the device has. The widgets are behind Jvp2xrCheckView (tests record it). UI thread
// only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calibrate/Jvp2xrCalibrateModel.h"
#include "check/CheckPageModel.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "sheet/Jvp2xrPageHooks.h"

namespace kv::jvp2xr {

inline constexpr int kCheckHelpTopic = 28;

// The read-outs of the page, in display order.
const std::vector<kv::appkit::CheckField>& Jvp2xrCheckFields();

class Jvp2xrCheckView {
public:
    virtual ~Jvp2xrCheckView() = default;
    // The read-outs in the table's order.
    virtual void ShowReadings(const std::vector<std::string>& texts) = 0;
    virtual void ShowInfo(const CalibrateInfo& info) = 0;
    // Pressure sensors fitted: the pressure read-out with its unit.
    virtual void ShowPressure(bool fitted, const std::string& unit) = 0;
    virtual void ShowLongTag(bool shown) = 0;
    virtual void ShowPicture(int bitmapId) = 0;
    virtual void EnableSetIP(bool enable) = 0;
    virtual void ClearSetIP() = 0;
    virtual void LightIPLamp(bool lit) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

struct CheckLinks {
    // Full Open (true) or Full Closed (false): 155, then 154 at once.
    std::function<void(bool open)> fullStroke;
};

class Jvp2xrCheckModel final : public CheckHooks, private kv::appkit::CheckDevice {
public:
    Jvp2xrCheckModel(Jvp2xrCheckView& view, CheckLinks links);
    ~Jvp2xrCheckModel();
    Jvp2xrCheckModel(const Jvp2xrCheckModel&) = delete;
    Jvp2xrCheckModel& operator=(const Jvp2xrCheckModel&) = delete;

    void OnInitDialog();
    void OnSetActive();
    void OnKillActive();
    void OnTimer(int id);
    // Set I/P with the entry's text; the lamp follows whether the device took it.
    void OnSetIP(const std::string& entry);
    void OnUnSetIP();
    void OnFullOpen() { m_model.FullOpen(); }
    void OnFullClosed() { m_model.FullClosed(); }
    std::vector<kv::appkit::CheckMenuItem> MenuItems(bool trendDetachable) const {
        return m_model.MenuItems(trendDetachable);
    }
    const kv::appkit::CheckPageModel& Model() const { return m_model; }

    // CheckHooks
    void UnsetIPIfSet() override;
    void EnableControls(bool enable) override;
    void LoadInfoFields() override;

private:
    // kv::appkit::CheckDevice
    double Number(const kv::appkit::CheckField& field) const override;
    void SetNumber(const kv::appkit::CheckField& field, double value) override;
    bool PressureSensorsFitted() const override;
    int DisplayCode() const override;
    int UserLevel() const override;
    bool ReadRawBusy() override;
    bool WriteIP(int value) override;
    void FullStroke(bool open) override;

    Jvp2xrCheckView& m_view;
    CheckLinks m_links;
    kv::appkit::CheckPageModel m_model;
    // The periodic read neither waits for the server's lock nor shows an error. The IO thread
    // finishes it after the send returns: a block still pending is parked, never reused or freed.
    std::unique_ptr<CmdCtrlBlock> m_readBlock;
};

}  // namespace kv::jvp2xr
