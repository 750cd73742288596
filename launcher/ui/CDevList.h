#pragma once
// The device list page ("Connected Devices"): the grid of the devices on the HART line and the
// offline entries, filled from the device list file or by a scan, Find by Tag, and the Tools and
// context-menu commands (Set Options, Mux Reset). The rows live in a kv::launcher::DeviceList;
// one function shows them in the grid. The page owns the connection object of the line mode,
// which its scans use. UI thread only; scans report to it by queued calls.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/DeviceList.h"
#include "core/DeviceListGuards.h"
#include "core/HartLine.h"
#include "core/StartedProcesses.h"
#include "ui/PropertyPage.h"

class CHartConnection;
class CMainSheet;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv::launcher {
struct LauncherSettings;
}
namespace kv::ui {
class LabelControl;
}

class CDevList : public kv::ui::PropertyPage, public kv::launcher::LineConnections {
    Q_OBJECT

public:
    static constexpr int kBurstModeCommand = kv::launcher::kBurstModeCommand;
    static constexpr int kMuxSetupCommand = kv::launcher::kMuxSetupCommand;
    static constexpr int kMuxResetCommand = kv::launcher::kMuxResetCommand;
    static constexpr int kSetOptionsCommand = kv::launcher::kSetOptionsCommand;
    static constexpr int kColumns = 8;
    static constexpr int kInitialGridRows = 20;  // the header row included

    CDevList(kv::launcher::LauncherSettings& settings, CMainSheet* sheet);
    ~CDevList() override;

    // Command 1021 as the sheet posts it.
    void OnReScan();
    int ReScanCount() const { return m_reScans; }
    void ScanDevices();
    void OnFindByTag();
    void OnSetOptions();
    void OnMuxReset();
    // Mux Setup: asks for the node, then runs the Multiplexor Setup on the list's multiplexer
    // connection (nothing is shown for any other connection).
    void OnMuxSetup();
    // Select (button 1019, or a double click on the grid): starts the row's device application.
    void StartDeviceApplication();
    void OnBurstModeControl();
    // A Tools or context-menu command by its number.
    void OnCommand(int command);
    // Greys or enables the Tools items (their data is the command number).
    void UpdateMenuState(QMenu& tools) const;
    // The context menu's items, greyed by the same rules; null when no listed row is selected.
    std::unique_ptr<QMenu> BuildContextMenu();

    void AddDevice(kv::launcher::RowKind kind, const kv::launcher::RowAddress& address,
                   std::string_view tag, std::string_view descriptor,
                   std::string_view manufacturer, std::string_view deviceType,
                   std::uint32_t deviceId);
    void AddDeviceRow(kv::launcher::DeviceRow row);
    // Row 1..RowCount(): also puts its tag and descriptor into the bound "Tag" and "Descriptor".
    const kv::launcher::DeviceRow* GetDeviceRow(int row) const;
    void ClearGrid();
    void SelectGridRow(int row);
    // The selected listed row (1-based), 0 for none.
    int SelectedRow() const;
    bool ReadListFile(const std::string& path);
    bool IsDeviceModuleRunning();
    void SetBurstSeen(bool burst);

    const kv::launcher::DeviceList& Rows() const { return m_rows; }
    QTableWidget* Grid() const { return m_grid; }
    CHartConnection* Connection() const { return m_connection.get(); }
    kv::launcher::StartedProcesses& Processes() { return m_processes; }

    // LineConnections.
    void CreateMuxConnection(int muxType) override;
    void CreateHartServerConnection() override;
    void ReleaseConnection() override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void ShowRows();
    void FitColumns();
    void EnableToolsMenu(bool enable);
    void OfferToSave();
    void OnGridSelChange();
    void OnGridContextMenu(const QPoint& position);
    void OnConnectionDeviceFound(int kind, int node, int subNode, int loop, int pollingAddress,
                                 const char* tag, const char* descriptor,
                                 const char* manufacturerName, const char* deviceTypeName,
                                 std::uint32_t deviceId);
    void OnOpcDeviceFound(const char* serverPath, const char* tag, const char* descriptor,
                          const char* manufacturerName, const char* deviceTypeName,
                          const char* deviceIdText);
    bool Refused(kv::launcher::GuardedCommand command);
    int Box(const std::string& text, unsigned type) const;
    // Reaps the started application `id` as soon as it ends, so no closed program lingers as a
    // zombie under the launcher.
    void ReapWhenEnded(pid_t id);

    kv::launcher::LauncherSettings& m_settings;
    CMainSheet* m_mainSheet;
    kv::ui::LabelControl* m_productLabel;
    kv::ui::LabelControl* m_trademarkLabel;
    QTableWidget* m_grid;
    QPushButton* m_findButton;
    QPushButton* m_reScanButton;
    QPushButton* m_selectButton;
    kv::launcher::DeviceList m_rows;
    kv::launcher::StartedProcesses m_processes;
    std::unique_ptr<CHartConnection> m_connection;
    bool m_inSelChange = false;
    int m_reScans = 0;
};
