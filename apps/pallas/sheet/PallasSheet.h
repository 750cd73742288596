#pragma once
// Orlent Pallas's main sheet: the shared sheet shell over the program's pages, named by the
// connected device ("MfgID" 101: PALLAS, otherwise LANCET). The pages are filled by their own
// parts of the program; here they are the tabs with their help topics and Tools menus.
// UI thread only.

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "mode/SetupModeGuard.h"
#include "sheet/PallasModePages.h"
#include "sheet/SheetPages.h"
#include "ui/PropertyPage.h"

class QString;

namespace kv::appkit {
class MainSheet;
struct SheetOptions;
}  // namespace kv::appkit

namespace kv::pallas {

class CheckPage;
class CQ2Config;
class MaintenancePage;
class OverviewPage;

// The names the device gives the program's windows.
struct DeviceNames {
    std::string deviceName;    // "PALLAS" or "LANCET"
    std::string productTitle;  // "Orlent PALLAS"
    std::string trendTitle;    // "PALLAS Trend"
};
DeviceNames NamesForManufacturer(int mfgId);
// The value of the device variable "MfgID" (0 when there is none).
int DeviceMfgId();

// The program's help pages: bin/Help/orlent-pallas.
inline constexpr char kPallasHelpBook[] = "orlent-pallas";

// Help topics of the pages.
inline constexpr int kOverviewHelp = 22;
// The trend page and its detached window.
inline constexpr int kPallasTrendHelp = 27;
inline constexpr int kMaintenanceHelp = 20;
inline constexpr int kStatusHelp = 24;
inline constexpr int kCommunicationHelp = 6;
inline constexpr int kAlertsHelp = 2;
inline constexpr int kBatteryHelp = 4;

class PallasPages : public kv::appkit::SheetPages {
public:
    PallasPages();
    ~PallasPages() override;

    void AttachSheet(kv::appkit::SheetHost& sheet) override { m_sheet = &sheet; }
    kv::ui::PropertyPage* OverviewPage() override { return m_overview; }
    std::vector<kv::ui::PropertyPage*> RemainingPages() override;
    void BuildToolsMenu(kv::ui::PropertyPage* active, QMenu& tools) override;
    int HelpTopic(kv::ui::PropertyPage* active) override;
    void StopRefresh() override;
    void ReadConfiguredData() override;
    void AfterConfiguredData() override;
    void StartRefresh() override;
    void RefreshPages() override;

    // Built with the sheet and used by its routines, never a tab.
    kv::ui::PropertyPage* CheckPage() { return m_check.get(); }
    kv::pallas::CheckPage* Check() const;
    // The sheet the pages call into (the Overview adds the other pages through it); null until
    // the sheet is built.
    kv::appkit::SheetHost* Sheet() const { return m_sheet; }
    // The Overview while the sheet holds it (null once it is gone).
    kv::pallas::OverviewPage* Overview() const;
    MaintenancePage* Maintenance() const;
    CQ2Config* Configure() const;
    SetupModeGuard& ModeGuard() { return m_modeGuard; }

protected:
    kv::appkit::SheetHost* m_sheet = nullptr;
    // The sheet owns the pages it holds; these free those it never took.
    QPointer<kv::ui::PropertyPage> m_overview;
    QPointer<kv::ui::PropertyPage> m_configure;
    QPointer<kv::ui::PropertyPage> m_maintenance;
    QPointer<kv::ui::PropertyPage> m_status;
    QPointer<kv::ui::PropertyPage> m_communication;
    QPointer<kv::ui::PropertyPage> m_alerts;
    QPointer<kv::ui::PropertyPage> m_battery;
    std::unique_ptr<kv::ui::PropertyPage> m_check;
    PallasModePages m_modePages;
    SetupModeGuard m_modeGuard;

private:
    void ConnectSetupRuns();
};

// The sheet options the programs built on this one share: the offline switch of the server's
// abort request with its question and title, help, About and Firmware Information.
kv::appkit::SheetOptions CommonSheetOptions();

// The sheet over `pages` with the program's titles and texts; the caller runs it. Online before
// the device is connected the names are Pallas's until ApplyDeviceNames gives the device's.
std::unique_ptr<kv::appkit::MainSheet> CreatePallasSheet(PallasPages& pages);
// The names of the device with `mfgId` in the shell's titles, the framework's registration and
// `sheet` (when given): its title and its boxes' and detached trend's captions.
DeviceNames ApplyDeviceNames(int mfgId, kv::appkit::MainSheet* sheet);

}  // namespace kv::pallas
