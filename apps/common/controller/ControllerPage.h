#pragma once
// The thin window of ControllerModel ("Controller"): identity, mode lamp and text, the level
// scale with its setpoint pointer, the output bar with its manual marker, the alarm lamps and
// read-outs; timer 2 drives the model's refresh. UI thread only.

#include <array>
#include <memory>
#include <optional>

#include "controller/ControllerModel.h"
#include "ui/PropertyPage.h"
#include "ui/WaitCursor.h"

class QLabel;
class QLineEdit;
class QMenu;

namespace kv::ui {
class IndicatorLamp;
class OutputBar;
class VerticalScale;
}  // namespace kv::ui

namespace kv::appkit {

class ControllerPage final : public kv::ui::PropertyPage, private ControllerView {
    Q_OBJECT

public:
    // `device` (and the options' pointer) outlive the page.
    ControllerPage(ControllerDevice& device, ControllerPageHooks hooks,
                   ControllerOptions options = {}, QWidget* parent = nullptr);
    ~ControllerPage() override;

    ControllerModel& Model() { return *m_model; }
    void SetStartAborted(bool aborted) { m_startAborted = aborted; }
    void BuildToolsMenu(QMenu& tools);
    kv::ui::VerticalScale* Scale() const { return m_scale; }
    kv::ui::OutputBar* Output() const { return m_output; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void OnHelp() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Show(const ControllerDisplay& display) override;
    std::string SetpointEntry() override;
    void StartTimer() override;
    void StopTimer() override;
    void SetWaitCursor(bool on) override;
    void BuildLayout();
    QLineEdit* AddReadout(QWidget* owner, const char* name);

    ControllerPageHooks m_hooks;
    std::unique_ptr<ControllerModel> m_model;
    bool m_startAborted = false;
    std::optional<kv::ui::WaitCursor> m_waitCursor;
    std::array<QLineEdit*, 5> m_identity{};
    QLineEdit* m_modeText = nullptr;
    kv::ui::IndicatorLamp* m_modeLamp = nullptr;
    kv::ui::VerticalScale* m_scale = nullptr;
    kv::ui::OutputBar* m_output = nullptr;
    kv::ui::IndicatorLamp* m_highLamp = nullptr;
    kv::ui::IndicatorLamp* m_lowLamp = nullptr;
    QLabel* m_alarmText = nullptr;
    QLineEdit* m_setpoint = nullptr;
    QLineEdit* m_setpointLevel = nullptr;
    QLineEdit* m_level = nullptr;
    QLineEdit* m_outputPercent = nullptr;
    QLabel* m_setpointUnits = nullptr;
    QLabel* m_levelHeader = nullptr;
    QLabel* m_levelUnits = nullptr;
};

}  // namespace kv::appkit
