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

class QLabel;
class QLineEdit;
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

class GlmxPages;
class GlmxSheet;

class GlmxMonitorPage final : public kv::ui::PropertyPage, public GlmxMonitorView {
    Q_OBJECT

public:
    explicit GlmxMonitorPage(GlmxPages& pages);
    ~GlmxMonitorPage() override;

    GlmxMonitorModel& Model() { return *m_model; }
    kv::ui::VerticalScale* Scale() const { return m_scale; }

signals:
    // A menu command the page posted to itself (the start of a device in a page-set mode).
    void CommandPosted(int id);

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;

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
    void ShowDevicePicture(int bitmapId) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    void AddTrendSample() override;
    void ShowMode(const GlmxModeLook& look) override;
    void DropModePages(int lastMode) override;
    void EnterModePages(int mode) override;

    GlmxPages& m_pages;
    std::unique_ptr<GlmxMonitorModel> m_model;
    bool m_started = false;
    std::vector<std::unique_ptr<kv::ui::WaitCursor>> m_waitCursors;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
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
