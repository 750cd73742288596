#pragma once
// What joins Orlent 38900's Monitor page to its main sheet: the sheet's part of the Monitor's
// host (mode text and lamp of the status row, the setup pages, the trend's samples, the
// page-set flag), the sheet side of the modes (LevelSheetSide over the sheet and the page
// interfaces), the mode button through the Change Mode dialog and the exit through the exit
// dialogue. Pages without an interface are skipped: no changes, nothing to validate. The link
// is made before the sheet and the Monitor page, which it is then given. UI thread only.

#include <memory>
#include <optional>
#include <string>

#include "controls/WaitCursorCount.h"
#include "mode/LevelSetupMode.h"
#include "monitor/LevelMonitorModel.h"
#include "sheet/LevelPageHooks.h"

namespace kv::level38900 {

class LevelPages;
class LevelSheet;

class LevelSheetLink final : public LevelMonitorHost,
                             public LevelSheetSide,
                             public LevelSheetHooks {
public:
    explicit LevelSheetLink(LevelPages& pages);
    ~LevelSheetLink() override;
    LevelSheetLink(const LevelSheetLink&) = delete;
    LevelSheetLink& operator=(const LevelSheetLink&) = delete;

    void Attach(LevelSheet& sheet, LevelModeFunctions& monitor);
    // The sheet's Exit (button, close box): true when the sheet may end.
    bool ConfirmExit();
    LevelSetupMode* SetupMode() { return m_setupMode.get(); }

    // LevelMonitorHost: the sheet's part (the page answers its own part).
    bool SheetReady() override;
    void SetWaitCursor(bool on) override;
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override;
    void ShowStatus(const std::string&, bool) override {}
    void ShowUnits(const std::string&) override {}
    void ShowValues(bool) override {}
    void ClearValues() override {}
    void AddTrendSamples() override;
    void DeviceLeftSetup() override;
    void DeviceInFailsafe() override;
    void EnterSetupMode(bool readFromDevice) override;
    bool LeaveSetupMode() override;
    void RefreshControllerSetpoint() override;
    void RefreshControllerSetup() override;
    bool TakePageSetChanged() override;

    // LevelSheetSide
    LevelPage ActivePage() const override;
    void SetActivePage(LevelPage page) override;
    int ControllerFlag() const override;
    void RebuildPageSet(int controllerFlag) override;
    void RefreshTrendModeButtons() override;
    std::optional<std::string> AskPassword() override;
    int RunExitDialog(const std::string& text) override;
    void EndSheet() override { m_endConfirmed = true; }
    void BasicReadAllFromDevice() override;
    void BasicDiscardChanges() override;
    void BasicEnableEditing(bool on) override;
    bool BasicCollectChanges() override;
    bool BasicCheckSgConstraints() override;
    void BasicStoreTagTexts() override;
    bool BasicWriteChanges() override;
    void AdvancedReadAllFromDevice() override;
    void AdvancedShowDeviceValues() override;
    void AdvancedEnableEditing(bool on) override;
    bool AdvancedCollectChanges() override;
    bool AdvancedValidateInputs() override;
    void AdvancedStoreEditedValues() override;
    bool AdvancedWriteChanges() override;
    void ControllerShowDeviceValues() override;
    void ControllerEnableEditing(bool on) override;
    bool ControllerIsModified() override;
    void ControllerWriteChanges() override;
    void DiagnosticsEnableEditing(bool on) override;
    void FaultsEnableEditing(bool on) override;

    // LevelSheetHooks
    void ChangeMode() override;
    void Report() override;
    void ReportSetup() override;
    void DetachTrend() override;
    TrendPageHooks* DetachedTrendPage() override;
    // The detached window's trend goes back into the sheet's page first (the rebuild adds it).
    void DestroyDetachedTrend() override;

private:
    BasicSetupModeHooks* Basic() const;
    AdvancedSetupModeHooks* Advanced() const;
    ControllerSetupModeHooks* Controller() const;

    LevelPages& m_pages;
    LevelSheet* m_sheet = nullptr;
    LevelModeFunctions* m_monitor = nullptr;
    std::unique_ptr<LevelSetupMode> m_setupMode;
    WaitCursorCount m_waitCursors;
    bool m_endConfirmed = false;
};

}  // namespace kv::level38900
