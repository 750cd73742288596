#pragma once
// The Monitor page of Orlent GLMX: tag data, level and loop current with the level scale, the
// device-status text and lamp, the device name and picture, the HART console's box, over
// GlmxMonitorModel, which does all the device work. The first initialisation queues the model's
// start, so the sheet has finished its own initialisation first; timer 1 runs the poll. The
// sheet's part (pages, mode text and lamp, page sets) goes to the GlmxSheet the page is on. UI
// thread only.

#include <memory>
#include <vector>

#include "dialogs/CBitmapWnd.h"
#include "monitor/GlmxMonitorModel.h"
#include "sheet/GlmxPageHooks.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace kv::appkit {
class CPictureDlg;
}  // namespace kv::appkit

namespace kv::ui {
class IndicatorLamp;
class LabelControl;
class VerticalScale;
class WaitCursor;
}  // namespace kv::ui

namespace kv::glmx {

struct GlmxDataFileHooks;
class GlmxPages;
class GlmxSheet;
class GlmxTagDataBox;

class GlmxMonitorPage final : public kv::ui::PropertyPage,
                              public GlmxMonitorView,
                              public GlmxMonitorHooks {
    Q_OBJECT

public:
    explicit GlmxMonitorPage(GlmxPages& pages);
    ~GlmxMonitorPage() override;

    GlmxMonitorModel& Model() { return *m_model; }
    kv::ui::VerticalScale* Scale() const { return m_scale; }

    // Runs a command of the Monitor's menus, or one the page posted to itself; exceptions end
    // here with their box.
    void RunCommand(int id);
    // The context menu's items, the same as the Tools menu's.
    void BuildContextMenu(QMenu& menu);

    // GlmxMonitorHooks
    bool SetManualMode() override;
    bool SetNormalMode() override;
    bool SetConfigureMode() override;
    bool SetCalibrateMode() override;
    bool SetDiagnosticMode() override;
    void WatchMode() override;
    // GlmxPageOps: the Monitor edits nothing; ReadInfoFields shows the identity again.
    void EnableControls(bool) override {}
    void ReadDeviceValues() override {}
    void LoadDeviceValues() override {}
    void ReadInfoFields() override;
    bool ValidateEntries() override { return true; }
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override { return true; }
    void BuildToolsMenu(QMenu& tools) override;

signals:
    // A menu command the page posted to itself (the start of a device in a page-set mode), once
    // it has run.
    void CommandPosted(int id);

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    GlmxSheet* Sheet() const;

    // GlmxMonitorView
    void ShowPictureWindow(bool show) override;
    void Pump() override;
    void SetWaitCursor(bool on) override;
    void ShowDeviceName(const std::string& name) override;
    std::uintptr_t WindowToken() override;
    void EndSheet(int result) override;
    bool SheetReady() override;
    void ShowIdentity(const GlmxMonitorIdentity& identity) override;
    void AddPages() override;
    void AddControllerPages() override;
    void PostCommand(int id) override;
    void ShowStatus(const std::string& text, bool moreStatus) override;
    void SetLevelScale(const GlmxLevelScale& scale) override;
    void ShowReadouts(float level, float signal) override;
    void ClearReadouts() override;
    void ShowDevicePicture(int bitmapId) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    void AddTrendSample() override;
    void ShowMode(const GlmxModeLook& look) override;
    void DropModePages(int lastMode, bool readDevice) override;
    void EnterModePages(int mode) override;
    int LeaveModePages(int mode) override;
    void RefreshControllerPages() override;
    void RunSheetCommand(int id) override;
    void ShowHelp(int context) override;
    bool RunMode(bool (GlmxMonitorModel::*command)());
    // The Save and Restore GLMX Data's file dialogs over this page, its wait cursor, the sheet's
    // pages and the Monitor's refresh after a restore.
    GlmxDataFileHooks DataFileHooks();

    GlmxPages& m_pages;
    std::unique_ptr<GlmxMonitorModel> m_model;
    bool m_started = false;
    std::vector<std::unique_ptr<kv::ui::WaitCursor>> m_waitCursors;
    GlmxTagDataBox* m_tagData;
    QLineEdit* m_level;
    QLineEdit* m_signal;
    QLabel* m_units;
    QPlainTextEdit* m_status;
    kv::ui::IndicatorLamp* m_statusLamp;
    kv::ui::LabelControl* m_deviceName;
    kv::ui::VerticalScale* m_scale;
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
    std::unique_ptr<kv::appkit::CPictureDlg> m_pictureWindow;
};

}  // namespace kv::glmx
