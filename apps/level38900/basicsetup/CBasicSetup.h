#pragma once
// Orlent 38900's Basic Setup page: the identification edits, the four lists, the SG and output
// range edits and the buttons over BasicSetupModel, which holds the entries and does every check
// and device sequence. The page shows the model's entries, hands the user's edits to it and
// answers the sheet's setup-mode, refresh and restore calls by passing them on. UI thread only.

#include <array>

#include "basicsetup/BasicSetupModel.h"
#include "controls/WaitCursorCount.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::level38900 {

class LevelPages;
class LevelSheet;

class CBasicSetup final : public kv::ui::PropertyPage,
                          public BasicSetupHost,
                          public BasicSetupHooks,
                          public BasicSetupModeHooks,
                          public BasicSetupRestoreHooks {
    Q_OBJECT

public:
    explicit CBasicSetup(LevelSheet* sheet, QWidget* parent = nullptr);
    ~CBasicSetup() override;

    BasicSetupModel& Model() { return m_model; }
    QLineEdit* Edit(SetupEntry entry) const { return m_edits[static_cast<std::size_t>(entry)]; }
    QComboBox* List(SetupEntry entry) const { return m_lists[static_cast<std::size_t>(entry)]; }
    QPushButton* ApplyButton() const { return m_apply; }
    QGroupBox* ServiceGroup() const { return m_serviceGroup; }

    // BasicSetupHooks
    void UpdateControlsGuarded() override { m_model.UpdateControlsGuarded(); }
    // BasicSetupModeHooks
    void ReadAllFromDevice() override { m_model.ReadAllFromDevice(); }
    void DiscardChanges() override { m_model.DiscardChanges(); }
    void EnableEditing(bool on) override { m_model.EnableEditing(on); }
    bool CollectChanges() override { return m_model.CollectChanges(); }
    bool CheckSgConstraints() override { return m_model.CheckSgConstraints(); }
    void StoreTagTexts() override { m_model.StoreTagTexts(); }
    bool WriteChanges() override { return m_model.WriteChanges(); }
    // BasicSetupRestoreHooks
    void WriteRestoredValues() override { m_model.WriteRestoredValues(); }

    // BasicSetupHost
    void Notify(BasicSetupNotice notice) override;
    void TagChanged() override;
    void RescaleTrend() override;
    void FocusEntry(SetupEntry entry) override;
    void ShowEntries() override;
    void SetWaitCursor(bool on) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    void FillLists();

    LevelSheet* m_sheet;
    BasicSetupModel m_model{*this};
    std::array<QLineEdit*, kSetupEntryCount> m_edits{};
    std::array<QComboBox*, kSetupEntryCount> m_lists{};
    std::array<QLabel*, kSetupEntryCount> m_labels{};
    QGroupBox* m_serviceGroup = nullptr;
    QPushButton* m_recordSg = nullptr;
    QPushButton* m_recordInterfaceSg = nullptr;
    QPushButton* m_zero = nullptr;
    QPushButton* m_span = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_showing = false;  // the page writes the model's entries into the controls
    WaitCursorCount m_waitCursors;
};

// The Basic Setup page in the sheet's pages, telling `sheet` what it wrote.
CBasicSetup* InstallLevelBasicSetupPage(LevelPages& pages, LevelSheet& sheet);

}  // namespace kv::level38900
