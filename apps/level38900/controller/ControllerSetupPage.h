#pragma once
// The Controller Setup page of Orlent 38900 (dialog 137), third page of the controller page set:
// the setpoint range, limits, initial setpoint and units, tracking and ratio control, the
// controller action and derivative source, the PID gains, dead zone, output rate limit, reset
// bias and controller rate, and the two controller alarms, written by its Apply. The page binds
// its controls to ControllerSetupModel through ControllerSetupForm. UI thread only.

#include <array>
#include <map>

#include "controller/ControllerSetupModel.h"
#include "controls/WaitCursorCount.h"
#include "dialogs/LevelControllerWrites.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv::ui {
class LabelControl;
}

namespace kv::level38900 {

class CRangeEdit;

class ControllerSetupPage : public kv::ui::PropertyPage,
                            public ControllerSetupHost,
                            public ControllerSetupModeHooks,
                            public ControllerSetupRestoreHooks,
                            public ControllerAlarmRefreshHooks,
                            public LevelControllerPages,
                            public ControllerPidTextHooks {
    Q_OBJECT

public:
    explicit ControllerSetupPage(QWidget* parent = nullptr);
    ~ControllerSetupPage() override;

    ControllerSetupModel& Model() { return m_model; }

    // ControllerSetupHost
    bool HasWindow() const override { return PropertyPage::HasWindow(); }
    void PushForm(const ControllerSetupForm& form) override;
    void PullForm(ControllerSetupForm& form) override;
    void FocusEdit(SetupEdit edit) override;
    void SetWaitCursor(bool on) override;
    void StartReadyTimer(std::chrono::milliseconds delay) override;
    std::array<std::string, 5> MonitorPidTexts() override;
    void ShowMonitorAlarmIndicators() override;

    // ControllerSetupModeHooks
    void ShowDeviceValues() override;
    void EnableEditing(bool on) override;
    bool IsModified() override { return m_model.IsModified(); }
    bool WriteChanges() override;
    // ControllerSetupRestoreHooks: a failed write throws the CKvHartException to the restore.
    void WriteRestoredValues(std::uint8_t localSpUnits) override {
        m_model.WriteRestoredValues(localSpUnits);
    }
    // ControllerAlarmRefreshHooks
    void ShowAlarmValues() override;
    // LevelControllerPages: only the PID texts are this page's.
    void ShowControllerValues() override {}
    void CancelPid() override {}
    void ShowPidTexts() override;
    void MarkOutputFirstShow() override {}
    // ControllerPidTextHooks
    std::array<std::string, 5> PidEditTexts() const override;
    void TakePidEditTexts(const std::array<std::string, 5>& texts) override;

    // For the window tests.
    QLineEdit& Edit(SetupEdit edit) const;
    QPushButton& ApplyButton() const { return *m_apply; }
    QCheckBox& RatioBox() const { return *m_ratio; }
    QComboBox& UnitList() const { return *m_units; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildSetpointGroup();
    QWidget* BuildPidGroup();
    QWidget* BuildParameterGroup();
    QWidget* BuildAlarmGroup();
    CRangeEdit* AddEdit(SetupEdit edit, int id, int whole, int decimals);
    void Run(const char* where, void (ControllerSetupModel::*handler)());

    ControllerSetupModel m_model{*this};
    std::map<SetupEdit, CRangeEdit*> m_edits;
    QComboBox* m_units = nullptr;
    QCheckBox* m_tracking = nullptr;
    QCheckBox* m_ratio = nullptr;
    QCheckBox* m_lowAlarm = nullptr;
    QCheckBox* m_highAlarm = nullptr;
    QRadioButton* m_direct = nullptr;
    QRadioButton* m_reverse = nullptr;
    QRadioButton* m_pv = nullptr;
    QRadioButton* m_error = nullptr;
    QRadioButton* m_absolute = nullptr;
    QRadioButton* m_deviation = nullptr;
    std::array<QLabel*, 3> m_unitsLabels{};
    std::array<QWidget*, 4> m_ratioControls{};  // the gain and bias labels and edits
    QPushButton* m_apply = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
    WaitCursorCount m_waitCursors;
    // The form goes into the controls: their change signals are not the user's.
    bool m_pushing = false;
};

}  // namespace kv::level38900
