#pragma once
// The Check page of the positioner programs between its widgets and the shared model: the
// page's life (the picture, the read-outs at start, the timer while the page is active, and with
// CheckOptions::timerWhileEnabledOnly only while it is enabled), Set I/P and UnSet I/P with the
// lamp that follows what the device took, the strokes and the menus. The program adds its own
// identity texts and read-out extras around it. The widgets are behind CheckView (tests record
// it). UI thread only.

#include <chrono>
#include <string>
#include <vector>

#include "check/CheckPageModel.h"

namespace kv::appkit {

class CheckView {
public:
    virtual ~CheckView() = default;
    // The read-outs in the table's order.
    virtual void ShowReadings(const std::vector<std::string>& texts) = 0;
    virtual void ShowPicture(int bitmapId) = 0;
    virtual void EnableSetIP(bool enable) = 0;
    virtual void ClearSetIP() = 0;
    virtual void LightIPLamp(bool lit) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

class CheckController {
public:
    // `fields`, `device` and `view` outlive the controller.
    CheckController(CheckView& view, const std::vector<CheckField>& fields, CheckDevice& device,
                    CheckOptions options);
    CheckController(const CheckController&) = delete;
    CheckController& operator=(const CheckController&) = delete;

    // Shows `pictureId`; when the program's start failed nothing more. Otherwise the page is
    // initialised: the entry enabled as the stored flag says, the lamp off, the read-outs and an
    // empty entry. True when initialised.
    bool OnInitDialog(int pictureId, bool startFailed);
    void OnSetActive();
    void OnKillActive();
    void OnTimer(int id);
    void OnSetIP(const std::string& entry);
    void OnUnSetIP();
    // Hands the I/P back when the page had set it (the sheet, before mode changes).
    void UnsetIPIfSet();
    void OnFullOpen() { m_model.FullOpen(); }
    void OnFullClosed() { m_model.FullClosed(); }
    // The sheet's switch: on while the device is in the page's mode. Switched off, a timer that
    // runs only while enabled stops.
    void EnableControls(bool enable);
    bool Enabled() const { return m_enabled; }
    std::vector<CheckMenuItem> MenuItems(bool trendDetachable) const {
        return m_model.MenuItems(trendDetachable);
    }
    const CheckPageModel& Model() const { return m_model; }

private:
    bool TimerAllowed() const { return m_enabled || !m_model.Options().timerWhileEnabledOnly; }

    CheckView& m_view;
    CheckPageModel m_model;
    bool m_enabled = false;
};

}  // namespace kv::appkit
