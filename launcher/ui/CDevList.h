#pragma once
// The device list page ("Connected Devices"). This build carries what the main sheet needs of
// it: the Re-Scan command the sheet forwards once the line is open, and the greying of the Tools
// items by user level and line mode. The device grid, scans and starting a device application
// come with the device list itself. UI thread only.

#include "ui/PropertyPage.h"

class CMainSheet;
class QLabel;
class QMenu;

namespace kv::launcher {
struct LauncherSettings;
}

class CDevList : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kBurstModeCommand = 32773;
    static constexpr int kMuxSetupCommand = 32776;
    static constexpr int kMuxResetCommand = 32777;

    CDevList(kv::launcher::LauncherSettings& settings, CMainSheet* sheet);

    // Command 1021.
    void OnReScan();
    int ReScanCount() const { return m_reScans; }
    // Greys or enables the Tools items (their data is the command number) for the user's level
    // and the line.
    void UpdateMenuState(QMenu& tools) const;

protected:
    // The sheet's Tools menu serves this page only: on while it is showing.
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void ShowLineState();
    void EnableToolsMenu(bool enable);

    kv::launcher::LauncherSettings& m_settings;
    CMainSheet* m_mainSheet;
    QLabel* m_state;
    int m_reScans = 0;
};
