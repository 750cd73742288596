#pragma once
// The Controller Settings page of Orlent JVP: the identity, the PID, the setpoint and alarm
// limits, ratio gain and bias, manual reset bias, output rate limit and dead zone, derivative
// source, alarm type, setpoint tracking and freeze on bad value, with Apply Settings and the
// page's Tools and context menus, over Jvp1ControllerSettingsModel. The sheet reaches the page
// through the model's PageHooks. UI thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "controller/Jvp1ControllerSettingsModel.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QContextMenuEvent;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::ui {
class WaitCursor;
}

namespace kv::jvp {

class Jvp1ControllerSettingsPage final : public kv::ui::PropertyPage,
                                         public Jvp1ControllerSettingsView {
    Q_OBJECT

public:
    // `sheetItems`: the sheet's items of the page's menus (Report Setup, Report, Detach Trend,
    // Help).
    explicit Jvp1ControllerSettingsPage(std::function<void(QMenu& menu)> sheetItems,
                                        QWidget* parent = nullptr);
    ~Jvp1ControllerSettingsPage() override;

    Jvp1ControllerSettingsModel& Model() { return *m_model; }
    void BuildToolsMenu(QMenu& menu);
    void OnApplySettingsButton();

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QGroupBox* FieldBox(const char* title, std::initializer_list<int> ints,
                        std::initializer_list<int> floats);
    void ConnectChanges();
    std::optional<Jvp1ControllerSettingsValues> Parse(const Jvp1ControllerSettingsValues& values,
                                                      bool report);

    // Jvp1ControllerSettingsView
    std::optional<Jvp1ControllerSettingsValues> ReadValues(
        const Jvp1ControllerSettingsValues& values) override;
    std::optional<Jvp1ControllerSettingsValues> PeekValues(
        const Jvp1ControllerSettingsValues& values) override;
    void ShowValues(const Jvp1ControllerSettingsValues& values) override;
    void ShowIdentity(const kv::appkit::ControllerIdentity& identity) override;
    void EnableControls(bool editing, bool apply) override;
    void EnableApply(bool enable) override;
    void SetWaitCursor(bool on) override;

    std::function<void(QMenu& menu)> m_sheetItems;
    std::unique_ptr<Jvp1ControllerSettingsModel> m_model;
    bool m_showing = false;
    std::unique_ptr<kv::ui::WaitCursor> m_waitCursor;
    std::array<QLineEdit*, 5> m_identity{};
    std::array<QLineEdit*, 7> m_ints{};
    std::array<QLineEdit*, 7> m_floats{};
    QButtonGroup* m_derivativeSource = nullptr;
    QButtonGroup* m_alarmType = nullptr;
    QCheckBox* m_tracking;
    QCheckBox* m_freeze;
    QPushButton* m_apply;
};

}  // namespace kv::jvp
