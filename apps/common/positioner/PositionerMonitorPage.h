#pragma once
// The page the table-driven positioners' Monitor pages are built on (dialog 102): the identity
// box with the device status and its lamp, the live values, the product label beside the
// picture's place, the position scale with its setpoint pointer and markers, the button row with
// Setup Wizard and the console below. The model's start is queued at the first initialisation so
// that the sheet has finished its own first; the poll's values and the identity go into their
// fields. What differs between the programs comes through the hooks: further identity and value
// rows, further buttons, the console, the model behind the page. UI thread only.

#include <QColor>
#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

#include "positioner/MonitorPageParts.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kv::ui {
class HorizontalScale;
class IndicatorLamp;
class LabelControl;
}  // namespace kv::ui

namespace kv::appkit {

// The scale's range, its caption and its decimals (negative: the scale's own).
struct PositionerScaleLook {
    double low = -20.0;
    double high = 180.0;
    int decimals = -1;
    QString caption;
};

// The texts of the identity box.
struct MonitorIdentityTexts {
    std::string tag;
    std::string descriptor;
    std::string message;
    std::string date;
    std::string assembly;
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

class PositionerMonitorPage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    ~PositionerMonitorPage() override;

    kv::ui::HorizontalScale* Scale() const { return m_scale; }

protected:
    explicit PositionerMonitorPage(const PositionerScaleLook& scale);

    // Lays the page out once the program's own widgets exist: `buttons` go before Setup Wizard,
    // `console` below the scale.
    void LayOutPage(QWidget* console, const std::vector<QPushButton*>& buttons = {});

    // The rows after Tag in the identity box.
    virtual void AddIdentityRows(QFormLayout& /*form*/) {}
    // The value rows after Signal (%): the signal in mA and the pressures with their units.
    virtual void AddValueRows(QFormLayout& form) = 0;
    // The model's start, queued after the first initialisation.
    virtual void StartModel() = 0;
    virtual void OnSetupWizardClicked() = 0;
    // The setpoint pointer was dropped at `value`.
    virtual void OnScaleSetpoint(double value) = 0;
    // The context menu's items (the Tools menu's).
    virtual void BuildPageMenu(QMenu& menu) = 0;

    void OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // True once the queued start has begun.
    bool Started() const { return m_started; }
    void ShowIdentityTexts(const MonitorIdentityTexts& identity);
    void ShowLiveValues(const MonitorLiveValues& values);
    // Nothing of the device is live any more (the line is lost): the value fields and the status
    // text are emptied, the status lamp goes out, the scale shows no value ("---") and no signal
    // setpoint marker. `extraFields` are the program's own value fields.
    void ClearLiveValues(std::initializer_list<QLineEdit*> extraFields = {});
    void ShowDeviceStatus(const std::string& text, bool moreStatus);
    // One of the scale's limit markers (0 to 2); the signal's setpoint marker is 3.
    void ShowScaleMarker(int index, bool enabled, double value, const QColor& colour);
    void SetPageWaitCursor(bool on) { m_waitCursor.Set(on); }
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

    bool m_started = false;
    WaitCursorCount m_waitCursor;
};

}  // namespace kv::appkit
