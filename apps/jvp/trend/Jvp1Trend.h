#pragma once
// Orlent JVP's trend: the shared trend page with the positioner's and its process controller's
// curves (position, position setpoint, the controller's setpoint and PV, and a fifth list that
// stays empty but goes into trend files), all drawn on the percent axis; the right axis carries
// the controller's PV range while the controller pages are on the sheet. The sheet's page hands
// the Monitor and the sheet's routines the link (Jvp1TrendLink) through which they reach the
// trend page in use: the detached window's while it exists, else the sheet's. UI thread only.

#include "sheet/Jvp1PageHooks.h"
#include "trend/CTrendPage.h"
#include "trend/TrendSetup.h"

namespace kv::appkit {
class MainSheet;
}

namespace kv::jvp {

class Jvp1Pages;
class Jvp1TrendPage;

// The curves by their list numbers.
inline constexpr int kTrendPosition = 0;
inline constexpr int kTrendPositionSetpoint = 1;
inline constexpr int kTrendControllerSetpoint = 2;
inline constexpr int kTrendControllerPv = 3;
inline constexpr int kTrendUnused = 4;

// The trend page's commands.
inline constexpr int kTrendRefresh = 32786;
inline constexpr int kTrendStop = 32787;
inline constexpr int kTrendHelpCommand = 32789;
inline constexpr int kTrendOpen = 32951;
inline constexpr int kTrendSave = 32952;

// The trend's set-up; the report commands of its menus run the sheet's commands of `pages`.
kv::appkit::TrendSetup Jvp1TrendSetup(Jvp1Pages& pages);

// What the Monitor and the sheet's routines call on the trend, on the trend page in use. A page
// whose window does not exist yet (the Trend tab never shown) does nothing.
class Jvp1TrendLink final : public TrendHooks {
public:
    // `home` is the sheet's own trend page.
    explicit Jvp1TrendLink(Jvp1TrendPage& home) : m_home(home) {}

    void RefreshTag() override;
    void ShowControllerAxis() override;
    void HideControllerAxis() override;
    void AddSamples() override;
    void UpdateTagAndMode() override;
    // The axis keeps whether it is shown; it is only rounded again.
    void RescaleControllerAxis(bool controllerOn) override;

    // The detached window's page while it exists, else the sheet's page; a current page without
    // a window gives way to the sheet's page.
    Jvp1TrendPage& PageInUse();

private:
    Jvp1TrendPage& m_home;
};

class Jvp1TrendPage final : public kv::appkit::CTrendPage {
    Q_OBJECT

public:
    Jvp1TrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                  QWidget* parent = nullptr);

    // The right axis on the nice scale of the controller's PV range (LowPV..HighPV), labels
    // shown; hidden; or rounded again from its own ends. Nothing while the page has no window.
    void ShowControllerAxis();
    void HideControllerAxis();
    void RescaleControllerAxis();

    // The link of the sheet's page, for the Monitor and the sheet's routines.
    Jvp1TrendLink& Link() { return m_link; }

private:
    Jvp1TrendLink m_link{*this};
};

// Makes the sheet's trend page the Trend tab of `pages` and its link their trend hooks (before
// the sheet's routines take the hooks).
void InstallJvp1TrendPage(Jvp1Pages& pages, kv::appkit::MainSheet& sheet);

}  // namespace kv::jvp
