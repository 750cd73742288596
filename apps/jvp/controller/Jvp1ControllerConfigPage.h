#pragma once
// The Controller Config page of Orlent JVP: the identity, direct or reverse action, initial
// setpoint and controller period, PV and remote setpoint units, ratio control, the start-up mode
// and "Process Controller On", with Apply and the page's Tools and context menus, over
// Jvp1ControllerConfigModel. The sheet reaches the page through the model's EditPageHooks. UI
// thread only.

#include <array>
#include <functional>
#include <memory>

#include "controller/Jvp1ControllerConfigModel.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::jvp {

struct Jvp1ControllerConfigPageLinks {
    Jvp1ControllerConfigLinks model;
    // The sheet's items of the page's menus: Report Setup, Report, Detach Trend and Help.
    std::function<void(QMenu& menu)> sheetItems;
};

class Jvp1ControllerConfigPage final : public kv::ui::PropertyPage,
                                       public Jvp1ControllerConfigView {
    Q_OBJECT

public:
    explicit Jvp1ControllerConfigPage(Jvp1ControllerConfigPageLinks links,
                                      QWidget* parent = nullptr);
    ~Jvp1ControllerConfigPage() override;

    Jvp1ControllerConfigModel& Model() { return *m_model; }
    // The Tools menu and the right-click pop-up (the same items).
    void BuildToolsMenu(QMenu& menu);
    void OnApplyButton();
    // The page's own commands (Manual Mode); false for another.
    bool OnCommand(int id);

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ConnectChanges();
    std::optional<Jvp1ControllerConfigValues> Parse(const Jvp1ControllerConfigValues& values,
                                                    bool report);

    // Jvp1ControllerConfigView
    std::optional<Jvp1ControllerConfigValues> ReadValues(
        const Jvp1ControllerConfigValues& values) override;
    std::optional<Jvp1ControllerConfigValues> PeekValues(
        const Jvp1ControllerConfigValues& values) override;
    void ShowValues(const Jvp1ControllerConfigValues& values) override;
    void EnableControls(bool editing, bool apply) override;
    void EnableApply(bool enable) override;

    std::function<void(QMenu& menu)> m_sheetItems;
    std::unique_ptr<Jvp1ControllerConfigModel> m_model;
    // The page's own ShowValues changes the fields: no change is counted for those.
    bool m_showing = false;
    std::array<QLineEdit*, 5> m_identity{};
    QButtonGroup* m_action = nullptr;
    QButtonGroup* m_startup = nullptr;
    QLineEdit* m_initialSetpoint;
    QLineEdit* m_period;
    QComboBox* m_pvUnits;
    QComboBox* m_spUnits;
    QCheckBox* m_ratio;
    QCheckBox* m_controllerOn;
    QPushButton* m_apply;
};

}  // namespace kv::jvp
