#pragma once
// The Monitor page of Orlent 38900: tag data, level and signal with the level scale, the
// device-status text and lamp and the product badge. Its worker polls commands 3 and 249 every
// 3000 ms from its set-up until its window goes; each pass hands the block's outcome to the
// model. The page shows what the model gives it and passes the sheet's part (mode display,
// setup pages, trend, page-set flag) to the sheet's host. UI thread only, apart from the
// worker's pass.

#include <QString>
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/WaitCursorCount.h"
#include "datafile/LevelDataFile.h"
#include "exchange/LevelValueExchange.h"
#include "monitor/LevelMonitorModel.h"
#include "sheet/LevelDataFileLink.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QLabel;
class QMenu;
class QLineEdit;
class QObject;
class QPlainTextEdit;

namespace kv::ui {
class IndicatorLamp;
class LabelControl;
class VerticalScale;
}  // namespace kv::ui

namespace kv::level38900 {

class LevelConsoleBox;

// The Monitor's own Tools entries that the shown mode greys: Reset and Save in setup mode,
// Restore in manual, failsafe and normal mode; neither with communication lost.
struct LevelMonitorMenuState {
    bool resetEnabled = true;
    bool saveEnabled = true;
    bool restoreEnabled = true;
};
LevelMonitorMenuState MonitorMenuState(int shownMode);

// The Tools and context menu of both monitor pages: Reset, Save and Restore 38900 Data (greyed by
// the shown mode), the sheet's Report Setup and Report, Update Configured Data, the sheet's
// Detach Trend and Help. Each handler runs behind the exception boundary.
struct LevelMonitorMenuHandlers {
    std::function<void()> reset;
    std::function<void()> save;
    std::function<void()> restore;
    std::function<void()> update;
};
void BuildLevelMonitorMenu(QMenu& tools, QObject* owner, int shownMode,
                           const LevelMonitorMenuHandlers& handlers);

class LevelMonitorPage : public kv::ui::PropertyPage,
                         public CHartCmdWorkerUi<LevelMonitorPage>,
                         public LevelMonitorHost,
                         public LevelPageMenu,
                         public MonitorPageHooks {
    Q_OBJECT

public:
    // `sheet` answers the sheet's part of LevelMonitorHost (its page methods are not used).
    explicit LevelMonitorPage(LevelMonitorHost& sheet, QWidget* parent = nullptr);
    ~LevelMonitorPage() override;

    LevelMonitorModel& Model() { return m_model; }
    // Save, load and restore of device data files, and Update Configured Data.
    LevelDataFile& DataFile() { return m_dataFile; }
    // The offline start's device data file.
    bool LoadDeviceData() override;

    // The worker's notice after each pass (WM_USER+5).
    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;

    // The Tools menu and the context menu: Reset, Save and Restore 38900 Data, the sheet's
    // Report Setup and Report, Update Configured Data, the sheet's Detach Trend and Help.
    void BuildPageMenu(QMenu& tools) override;

    // LevelMonitorHost: the page's own part.
    void SetWaitCursor(bool on) override;
    void ShowStatus(const std::string& text, bool lampLit) override;
    void ShowUnits(const std::string& text) override;
    void ShowValues(bool pollRefresh) override;
    void ClearValues() override;
    // The sheet's part, passed on.
    bool SheetReady() override { return m_sheet.SheetReady(); }
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override {
        m_sheet.ShowModeDisplay(text, colour, lampOff);
    }
    void AddTrendSamples() override { m_sheet.AddTrendSamples(); }
    void DeviceLeftSetup() override { m_sheet.DeviceLeftSetup(); }
    void DeviceInFailsafe() override { m_sheet.DeviceInFailsafe(); }
    void EnterSetupMode(bool read) override { m_sheet.EnterSetupMode(read); }
    bool LeaveSetupMode() override { return m_sheet.LeaveSetupMode(); }
    void RefreshControllerSetpoint() override { m_sheet.RefreshControllerSetpoint(); }
    void RefreshControllerSetup() override { m_sheet.RefreshControllerSetup(); }
    bool TakePageSetChanged() override { return m_sheet.TakePageSetChanged(); }

    // For the window tests.
    QString FieldText(int index) const;
    QString CaptionText(int index) const;
    QString StatusText() const;
    bool StatusLampLit() const;
    const kv::ui::VerticalScale& Scale() const { return *m_scale; }
    LevelConsoleBox& Console() const { return *m_console; }

protected:
    void OnInitDialog() override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();

    LevelMonitorHost& m_sheet;
    LevelMonitorModel m_model{*this};
    LevelDataFileLink m_dataFileLink;
    LevelDataFile m_dataFile;
    // Tag, Descriptor, Message, Date, AssyNumber, Level ("Position"), Signal.
    std::array<QLineEdit*, 7> m_fields{};
    // The display names of the five tag variables.
    std::array<QLabel*, 5> m_captions{};
    // The fields, captions and the scale's pointer as the value exchange sees them.
    std::vector<std::unique_ptr<kv::appkit::HartValueControl>> m_controls;
    std::vector<LevelValueBinding> m_bindings;
    LevelValueExchange m_exchange{ExchangeOwner::Monitor};
    QLabel* m_units = nullptr;
    kv::ui::VerticalScale* m_scale = nullptr;
    QPlainTextEdit* m_status = nullptr;
    kv::ui::IndicatorLamp* m_lamp = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
    LevelConsoleBox* m_console = nullptr;
    WaitCursorCount m_waitCursors;
};

}  // namespace kv::level38900
