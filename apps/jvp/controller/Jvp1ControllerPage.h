#pragma once
// The Controller page of Orlent JVP (dialog 174): identity, controller mode and alarm with its
// lamp, setpoint, PV, output and remote (and ratio) setpoints, the PV scale with the draggable
// local setpoint, the output bar with the draggable manual output, and the Simulate button with
// its lamp; over Jvp1ControllerModel. The Monitor's live reads refresh it. UI thread only.

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "controller/Jvp1ControllerModel.h"
#include "ui/PropertyPage.h"

class QLabel;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::ui {
class HorizontalScale;
class IndicatorLamp;
class VerticalScale;
}  // namespace kv::ui

namespace kv::jvp {

// The identity group of the three controller pages (tag, descriptor, message, date, assembly
// number; no badge) on `page`, its fields in `fields`.
QGroupBox* AddJvp1ControllerIdentity(QWidget& page, std::array<QLineEdit*, 5>& fields);

struct Jvp1ControllerPageLinks {
    Jvp1ControllerLinks model;
    // The detached trend window exists.
    std::function<bool()> trendDetached;
};

class Jvp1ControllerPage final : public kv::ui::PropertyPage, private Jvp1ControllerView {
    Q_OBJECT

public:
    explicit Jvp1ControllerPage(Jvp1ControllerPageLinks links, QWidget* parent = nullptr);
    ~Jvp1ControllerPage() override;

    Jvp1ControllerModel& Model() { return *m_model; }
    void BuildToolsMenu(QMenu& menu);
    kv::ui::VerticalScale* Scale() const { return m_scale; }
    kv::ui::HorizontalScale* OutputBar() const { return m_output; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void OnDestroy() override;
    void OnHelp() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Jvp1ControllerView
    void Show(const Jvp1ControllerDisplay& display) override;
    std::optional<float> AskOutput(const std::string& prompt) override;

    void BuildLayout();
    QWidget* BuildReadouts();
    QLineEdit* AddReadout(const char* name);

    Jvp1ControllerPageLinks m_links;
    std::unique_ptr<Jvp1ControllerModel> m_model;
    std::array<QLineEdit*, 5> m_identity{};
    QLineEdit* m_modeText = nullptr;
    QLineEdit* m_status = nullptr;
    kv::ui::IndicatorLamp* m_alarmLamp = nullptr;
    QLineEdit* m_setpoint = nullptr;
    QLineEdit* m_pv = nullptr;
    QLineEdit* m_outputText = nullptr;
    QLineEdit* m_remote = nullptr;
    QLabel* m_remoteUnits = nullptr;
    QLabel* m_ratioMark = nullptr;
    QLineEdit* m_ratio = nullptr;
    QLabel* m_ratioUnits = nullptr;
    kv::ui::VerticalScale* m_scale = nullptr;
    kv::ui::HorizontalScale* m_output = nullptr;
    QPushButton* m_simulate = nullptr;
    kv::ui::IndicatorLamp* m_simulatedLamp = nullptr;
    QLabel* m_simulatedLabel = nullptr;
};

}  // namespace kv::jvp
