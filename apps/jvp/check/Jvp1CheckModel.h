#pragma once
// The Check page of Orlent JVP without widgets: its read-outs as a table over the bound
// variables (141's raw counts, board temperature, I/P and controller output; the Monitor's
// position, signal and pressure), the device side of the shared Check page model (141 without
// wait on one block for the program's run, 160 with "IPOut", 158 and 157 alone), the identity
// texts, and the page's menus, on the shared Check page controller. The device is read only
// while it is in Calibrate mode (the sheet enables the page then). The widgets are behind
// Jvp1CheckView (tests record it). UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/CheckController.h"
#include "check/Jvp1InfoTexts.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

inline constexpr int kCheckTimer = 3;
inline constexpr int kCheckManualMode = 32814;
inline constexpr int kCheckPicture = 134;

// The read-outs of the page, in display order.
const std::vector<kv::appkit::CheckField>& Jvp1CheckFields();

class Jvp1CheckView : public virtual kv::appkit::CheckView {
public:
    virtual void ShowInfo(const Jvp1CheckInfo& info) = 0;
};

struct Jvp1CheckLinks {
    // The Monitor's displayed mode (100: no answer).
    std::function<int()> displayedMode;
    // Posts Set Manual Mode to the Monitor page.
    std::function<void()> manualMode;
};

class Jvp1CheckModel final : public PageHooks, private kv::appkit::CheckDevice {
public:
    Jvp1CheckModel(Jvp1CheckView& view, Jvp1CheckLinks links);
    Jvp1CheckModel(const Jvp1CheckModel&) = delete;
    Jvp1CheckModel& operator=(const Jvp1CheckModel&) = delete;

    // `startAborted`: the program's start was given up; only the picture is shown.
    void OnInitDialog(bool startAborted);
    void OnSetActive();
    void OnKillActive();
    void OnTimer(int id);
    void OnSetIP(const std::string& entry) { m_page.OnSetIP(entry); }
    void OnUnSetIP() { m_page.OnUnSetIP(); }
    void OnFullOpen() { m_page.OnFullOpen(); }
    void OnFullClosed() { m_page.OnFullClosed(); }
    void OnManualMode();
    // The page's Tools and pop-up menu.
    std::vector<kv::appkit::CheckMenuItem> MenuItems(bool trendDetached) const {
        return m_page.MenuItems(!trendDetached);
    }
    bool Enabled() const { return m_page.Enabled(); }
    kv::appkit::CheckController& Controller() { return m_page; }
    const kv::appkit::CheckPageModel& Model() const { return m_page.Model(); }

    // PageHooks
    void EnableControls(bool enable) override { m_page.EnableControls(enable); }
    void RefreshValues() override;

private:
    // kv::appkit::CheckDevice
    std::uint8_t* BoundBytes(std::string_view name) const override;
    double Number(const kv::appkit::CheckField& field) const override;
    bool PressureSensorsFitted() const override { return true; }
    int Decimals(const kv::appkit::CheckField& field) const override;
    int DisplayCode() const override;
    int UserLevel() const override;
    void Send(int command, CmdCtrlBlock& block) override;
    void FullStroke(bool open) override;

    Jvp1CheckView& m_view;
    Jvp1CheckLinks m_links;
    kv::appkit::CheckController m_page;
};

}  // namespace kv::jvp
