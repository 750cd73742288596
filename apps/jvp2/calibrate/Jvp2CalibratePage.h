#pragma once
// The Calibrate page of Orlent JVP2 (dialog 153): the identity texts, the tuning set with its
// damping direction and Apply, the input signal range, the open stop adjustment, the current
// signal and pressure with their calibrations, and the page's Tools and context menus, over
// Jvp2CalibrateModel and Jvp2CalibrateCommands. The sheet reaches the page protocol through
// Model() (EditPageHooks). UI thread only.

#include <array>
#include <memory>

#include "calibrate/Jvp2CalibrateCommands.h"
#include "calibrate/Jvp2CalibrateModel.h"
#include "positioner/CalibratePageFrame.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv::jvp2 {

class Jvp2CalibratePage final : public kv::appkit::CalibratePageFrame, public Jvp2CalibrateView {
    Q_OBJECT

public:
    explicit Jvp2CalibratePage(QWidget* parent = nullptr);
    ~Jvp2CalibratePage() override;

    Jvp2CalibrateModel& Model() { return *m_model; }
    Jvp2CalibrateCommands& Commands() { return *m_commands; }
    // Runs a command of the Tools menu or the context menu (Jvp2CalibrateCommand ids).
    void OnCommand(int id);
    // The Tools menu's entries, for the sheet's menu bar and the context menu.
    void BuildToolsMenu(QMenu& menu);

private:
    Jvp2CalibrateDialogs Dialogs();
    QWidget* IdentityBox();
    QWidget* TuningBox();
    QWidget* SignalBox();
    QLineEdit* FieldEdit(Jvp2CalibrateField field) const;
    // Jvp2CalibrateView
    Jvp2TuningTexts Texts() override;
    void ShowTexts(const Jvp2TuningTexts& texts) override;
    void FocusField(Jvp2CalibrateField field) override;
    void ShowInfo(const Jvp2CalibrateInfo& info) override;
    void EnableControls(const Jvp2CalibrateEnabling& enabling) override;
    void EnableApply(bool enable) override;
    void ShowSignal(const std::string& text) override;
    void ShowPressure(const std::string& text) override;
    void ShowPressureControls(bool shown) override;
    void SetPressureUnit(const std::string& unit) override;
    void ShowDirections(bool shown) override;
    void SetSignalLabels(const std::string& low, const std::string& high) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    std::unique_ptr<Jvp2CalibrateModel> m_model;
    std::unique_ptr<Jvp2CalibrateCommands> m_commands;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    // In Jvp2CalibrateField order.
    std::array<QLineEdit*, 11> m_fields{};
    std::array<QRadioButton*, 3> m_directions{};
    QWidget* m_directionBox = nullptr;
    QLabel* m_lowLabel;
    QLabel* m_highLabel;
    QLabel* m_signal;
    QLabel* m_pressure;
    QLabel* m_pressureLabel;
    QLabel* m_unit;
    QPushButton* m_apply;
    QPushButton* m_calibSignal;
    QPushButton* m_calibPressure;
};

}  // namespace kv::jvp2
