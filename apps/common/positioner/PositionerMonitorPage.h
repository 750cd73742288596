#pragma once
// The page the table-driven positioners' Monitor pages are built on (dialog 102): the identity
// box with the device status and its lamp, the live values, the product label beside the
// picture's place, the position scale with its setpoint pointer and markers, the button row with
// Setup Wizard and the console below. The model's start is queued at the first initialisation so
// that the sheet has finished its own first; the poll's values and the identity go into their
// fields. What differs between the programs comes through the hooks: further identity and value
// rows, further buttons, the console, the model behind the page. The page serves the models'
// common view (PositionerMonitorView): the wait cursor, the status, the Setup Wizard's button,
// the sheet's end and readiness, the picture window and the lost line's empty fields. UI thread
// only.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "positioner/MonitorPageParts.h"
#include "positioner/PositionerMonitorView.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class CBitmapWnd;

namespace kv::ui {
class HorizontalScale;
class IndicatorLamp;
class LabelControl;
}  // namespace kv::ui

namespace kv::appkit {

class CPictureDlg;
class SheetHost;

// The scale's range, its decimals (negative: the scale's own) and its caption: the program's
// texts `<captionTexts>1` to `<captionTexts>3` (see MonitorScaleCaption).
struct PositionerScaleLook {
    double low = -20.0;
    double high = 180.0;
    int decimals = -1;
    const char* captionTexts = "";
};

// What a program's page gives the shared one beside its rows.
struct PositionerMonitorOptions {
    PositionerScaleLook scale;
    // The least width and height of the picture's place.
    int picturePlaceSize = 0;
};

// One display of the poll: the fields' texts, and the scale's value, setpoint pointer and the
// signal's setpoint marker.
struct MonitorLiveValues {
    std::string position;
    std::string setpoint;
    std::string signalPercent;
    std::string signalMa;
    std::string pressure;
    double positionValue = 0.0;
    double setpointValue = 0.0;
    double signalSetpointValue = 0.0;
};

// The program's model behind the page. The page runs each inside its event guard.
struct PositionerMonitorHooks {
    // The start, queued after the first initialisation.
    std::function<void()> start;
    std::function<void()> setActive;
    std::function<void(int id)> timer;
    // The page goes: the poll stops.
    std::function<void()> stop;
    std::function<void()> setupWizard;
    // The setpoint pointer was dropped at the value.
    std::function<void(double value)> scaleSetpoint;
    // The context menu's items (the Tools menu's).
    std::function<void(QMenu& menu)> menu;
};

// The hooks of a Monitor whose model starts, shows, polls and stops by the common steps
// (OnInitDialog, OnSetActive, OnTimer, StopPollTimer) and whose commands run the Setup Wizard;
// the program adds the setpoint's and the menu's. Both must outlive the page's hooks.
template <class Model, class Commands>
PositionerMonitorHooks PollingMonitorHooks(Model& model, Commands& commands) {
    PositionerMonitorHooks hooks;
    hooks.start = [&model] { (void)model.OnInitDialog(); };
    hooks.setActive = [&model] { model.OnSetActive(); };
    hooks.timer = [&model](int id) { model.OnTimer(id); };
    hooks.stop = [&model] { model.StopPollTimer(); };
    hooks.setupWizard = [&commands] { commands.OnSetupWizard(); };
    return hooks;
}

class MonitorMenuCommands;

class PositionerMonitorPage : public kv::ui::PropertyPage, public virtual PositionerMonitorView {
    Q_OBJECT

public:
    ~PositionerMonitorPage() override;

    kv::ui::HorizontalScale* Scale() const { return m_scale; }

    // PositionerMonitorView
    void Pump() override;
    void SetWaitCursor(bool on) override;
    void CloseDevicePicture() override;
    void ClearReadouts() override;
    void ShowStatus(const std::string& text, bool moreStatus) override;
    void EnableSetupWizard(bool enable) override;
    bool SheetReady() override;
    void EndSheet() override;

protected:
    // `sheet` gives the program's main sheet once it exists (null before).
    PositionerMonitorPage(std::function<SheetHost*()> sheet, PositionerMonitorOptions options);
    // The sheet is the one the program's `pages` hold (their Sheet()).
    template <class Pages>
    PositionerMonitorPage(Pages& pages, PositionerMonitorOptions options)
        : PositionerMonitorPage([&pages]() -> SheetHost* { return pages.Sheet(); }, options) {}

    // Lays the page out once the program's own widgets and model exist: `buttons` go before
    // Setup Wizard, `console` below the scale.
    void LayOutPage(PositionerMonitorHooks hooks, QWidget* console,
                    const std::vector<QPushButton*>& buttons = {});

    // The rows after Tag in the identity box.
    virtual void AddIdentityRows(QFormLayout& /*form*/) {}
    // The value rows after Signal (%): the signal in mA and the pressures with their units.
    virtual void AddValueRows(QFormLayout& form) = 0;

    void OnInitDialog() override;
    void OnSetActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The program's main sheet (null before it exists).
    SheetHost* Sheet() const;
    // The sheet adds its remaining pages, or refreshes every page; nothing without a sheet.
    void AddSheetPages();
    void RefreshSheetPages();
    // The main window's owner token (server message window, close requests).
    std::uintptr_t MainWindowToken();
    // The sheet's window title.
    void SetSheetCaption(const std::string& caption);
    // The sheet's mode text and lamp (0xRRGGBB).
    void ShowModeText(const std::string& text, std::uint32_t colour);
    // The menu commands every Monitor hands to its sheet (Detach Trend, Help); false for others.
    bool RunSheetCommand(int id);
    // A command of the Monitors' shared menu items on `commands` (Restore JVP Data under the
    // program's `restoreId`), else one of the sheet's (RunSheetCommand).
    void RunMenuOrSheetCommand(MonitorMenuCommands& commands, int id, int restoreId);
    // The picture `bitmapId` in its place, which grows to hold it.
    void ShowPictureInPlace(int bitmapId);
    // The picture window while the start runs; CloseDevicePicture closes it.
    void OpenPictureWindow(std::unique_ptr<CPictureDlg> window);
    // The program's own value fields, emptied with the others when the line is lost.
    void AddOwnValueFields(std::initializer_list<QLineEdit*> fields);

    // True once the queued start has begun.
    bool Started() const { return m_started; }
    void ShowIdentityTexts(const MonitorIdentityTexts& identity);
    void ShowLiveValues(const MonitorLiveValues& values);
    // One of the scale's limit markers (0 to 2); the signal's setpoint marker is 3.
    void ShowScaleMarker(int index, bool enabled, double value, const QColor& colour);
    // The three limit markers (tight shutoff, high and low position limit).
    void ShowLimitMarkers(std::span<const MonitorMarker, 3> markers);
    void SetScaleDragging(bool on);

    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QLineEdit* m_position;
    QLineEdit* m_setpoint;
    QLineEdit* m_signalPercent;
    QLineEdit* m_signalMa;
    QLineEdit* m_pressure;
    QPlainTextEdit* m_status;
    kv::ui::IndicatorLamp* m_statusLamp;
    kv::ui::LabelControl* m_product;
    kv::ui::HorizontalScale* m_scale;
    QWidget* m_picturePlace;
    QPushButton* m_setupWizard;

private:
    QWidget* IdentityBox();
    QWidget* ValuesBox();

    std::function<SheetHost*()> m_sheet;
    PositionerMonitorHooks m_hooks;
    int m_picturePlaceSize;
    std::vector<QLineEdit*> m_ownValueFields;
    std::unique_ptr<CBitmapWnd> m_picture;
    std::unique_ptr<CPictureDlg> m_pictureWindow;
    bool m_started = false;
    WaitCursorCount m_waitCursor;
};

}  // namespace kv::appkit
