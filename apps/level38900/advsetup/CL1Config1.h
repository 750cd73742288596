#pragma once
// Orlent 38900's Advanced Setup page (dialog 23): the tag block, the four level alarms and the
// hysteresis, the DO switches, the UI lock, SIL 2, the level range, the SG meter calibration,
// controller activation and torque tube compensation over AdvancedSetupModel, which holds the
// entries and does every check and device sequence. The page shows the model's entries and
// enables, hands the user's edits to it and answers the sheet's setup-mode, notice and restore
// calls by passing them on. UI thread only.

#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "advsetup/AdvancedSetupModel.h"
#include "controls/WaitCursorCount.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kv::ui {
class LabelControl;
}

namespace kv::level38900 {

class AdvancedSetupDialogs;
class CRangeEdit;
class LevelPages;
class LevelSheet;

// The Tools menu of the setup pages without items of their own: Report Setup, Report, a
// separator, Detach Trend and Help, as the sheet gives them.
void BuildSetupPageMenu(QMenu& tools);

class CL1Config1 final : public kv::ui::PropertyPage,
                         public AdvancedSetupHost,
                         public AdvancedSetupHooks,
                         public AdvancedSetupModeHooks,
                         public AdvancedSetupRestoreHooks,
                         public LevelPageMenu {
    Q_OBJECT

public:
    static constexpr int IDD = 23;
    static constexpr auto kReadyDelay = std::chrono::milliseconds{500};

    // `shownMode`: the mode the Monitor page shows.
    CL1Config1(LevelSheet* sheet, std::function<int()> shownMode, QWidget* parent = nullptr);
    ~CL1Config1() override;

    AdvancedSetupModel& Model() { return m_model; }
    // The dialogs behind the Database, Filters and Tuning and Calibration Tools buttons; the
    // caller keeps ownership.
    void SetDialogs(AdvancedSetupDialogs& dialogs) { m_dialogs = &dialogs; }
    QLineEdit* Edit(AdvEntry entry) const { return m_edits[static_cast<std::size_t>(entry)]; }
    QPushButton* ApplyButton() const { return m_apply; }

    // AdvancedSetupHooks
    void ShowSgMeterValue() override { m_model.ShowSgMeterValue(); }
    void ShowZeroShiftSpan() override { m_model.ShowZeroShiftSpan(); }
    // AdvancedSetupModeHooks
    void ReadAllFromDevice() override { m_model.ReadAllFromDevice(); }
    void ShowDeviceValues() override { m_model.ShowDeviceValues(); }
    void EnableEditing(bool on) override { m_model.EnableEditing(on); }
    bool CollectChanges() override { return m_model.CollectChanges(); }
    bool ValidateInputs() override { return m_model.ValidateInputs(); }
    void StoreEditedValues() override { m_model.StoreEditedValues(); }
    bool WriteChanges() override { return m_model.WriteChanges(); }
    // AdvancedSetupRestoreHooks
    void WriteRestoredConfig() override { m_model.WriteRestoredConfig(); }
    void ApplyRestoredControllerStatus() override { m_model.ApplyRestoredControllerStatus(); }
    // LevelPageMenu
    void BuildPageMenu(QMenu& tools) override { BuildSetupPageMenu(tools); }

    // AdvancedSetupHost
    void ShowEntries() override;
    void FocusEntry(AdvEntry entry) override;
    void SetWaitCursor(bool on) override { m_waitCursors.Set(on); }
    void StartReadyTimer() override { m_readyTimer.start(); }
    void RescaleTrend() override;
    int ControllerFlag() override;
    void ChangePageSet(int controllerFlag) override;
    void RefreshControllerPages() override;
    std::optional<int> RunUserFaultDialog() override;
    std::optional<int> AskUiPassword(int current) override;
    int ShownMode() override { return m_shownMode ? m_shownMode() : kLevelModeSetupShown; }
    void SetDatabaseEditable(bool editable) override;
    void ClearDatabaseChanged() override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static constexpr int kLevelModeSetupShown = 0;

    QWidget* BuildTagBlock();
    QWidget* BuildButtons();
    QWidget* BuildSilGroup();
    QWidget* BuildUiLockGroup();
    QWidget* BuildSgGroup();
    QWidget* BuildAlarmGroup();
    QWidget* BuildDoGroup();
    QWidget* BuildRangeGroup();
    QWidget* BuildTorqueTubeGroup();
    QWidget* BuildControllerGroup();
    QLineEdit* MakeEdit(AdvEntry entry, int id, QWidget* parent);
    // A user's action: the model's handler, then the controls again.
    void Run(const char* what, const std::function<void()>& action);
    void ShowTagData();
    void ShowControls();
    void ShowEnables();

    LevelSheet* m_sheet;
    std::function<int()> m_shownMode;
    std::unique_ptr<AdvancedSetupDialogs> m_ownDialogs;
    AdvancedSetupDialogs* m_dialogs;
    AdvancedSetupModel m_model{*this};
    std::array<QLineEdit*, kAdvEntryCount> m_edits{};
    std::array<QLineEdit*, 5> m_tagEdits{};
    std::array<QCheckBox*, kLevelAlarmCount> m_alarmChecks{};
    std::array<QRadioButton*, 2 * kDoSwitchCount> m_doRadios{};
    std::array<QComboBox*, kDoSwitchCount> m_doLists{};
    std::array<QRadioButton*, kUiLockRadioCount> m_uiLockRadios{};
    std::vector<QWidget*> m_silBlock;
    std::vector<QWidget*> m_torqueTubeBlock;
    QGroupBox* m_controllerGroup = nullptr;
    QCheckBox* m_controller = nullptr;
    QCheckBox* m_ttActivation = nullptr;
    QCheckBox* m_processTemperature = nullptr;
    QComboBox* m_units = nullptr;
    QComboBox* m_sil = nullptr;
    QLabel* m_rangeUnit = nullptr;
    kv::ui::LabelControl* m_snapped = nullptr;
    QPushButton* m_zero = nullptr;
    QPushButton* m_span = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_database = nullptr;
    QPushButton* m_filters = nullptr;
    QPushButton* m_calibrationTools = nullptr;
    QPushButton* m_apply = nullptr;
    QTimer m_readyTimer;
    bool m_showing = false;  // the page writes the model's entries into the controls
    WaitCursorCount m_waitCursors;
};

// The Advanced Setup page in the sheet's pages, telling `sheet` what it changed.
CL1Config1* InstallLevelAdvancedSetupPage(LevelPages& pages, LevelSheet& sheet,
                                          std::function<int()> shownMode);

}  // namespace kv::level38900
