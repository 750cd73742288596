#pragma once
// Orlent 38900's Basic Setup page: the identification edits, the four lists, the SG and output
// range edits and the buttons over BasicSetupModel, which holds the entries and does every check
// and device sequence. The page shows the model's entries, hands the user's edits to it and
// answers the sheet's setup-mode, refresh and restore calls by passing them on. UI thread only.

#include <array>
#include <memory>
#include <vector>

#include "basicsetup/BasicSetupModel.h"
#include "controls/WaitCursorCount.h"
#include "exchange/LevelValueExchange.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class LabelControl;
}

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
    kv::ui::LabelControl* Badge() const { return m_badge; }
    QLabel* Label(SetupEntry entry) const { return m_labels[static_cast<std::size_t>(entry)]; }
    // The units labels of the output range (1590, 1591).
    QLabel* UnitsLabel(bool upper) const { return m_units[upper ? 1 : 0]; }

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
    bool CheckEntryRanges() override;
    bool PageHasWindow() const override { return HasWindow(); }
    void ShowEntries() override;
    void SetWaitCursor(bool on) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FillLists();
    void BindControls();
    void AddHiddenTemplateControls();
    // A save of the entries through the value exchange (the precision notice) and the change
    // collection, as the edits' focus loss asks for it.
    void SaveEntries();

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
    QPushButton* m_cancel = nullptr;  // hidden: the entries back from the variables
    std::array<QLabel*, 2> m_units{};
    kv::ui::LabelControl* m_badge = nullptr;
    LevelValueExchange m_exchange{ExchangeOwner::BasicSetup};
    std::vector<std::unique_ptr<kv::appkit::HartValueControl>> m_controls;
    // Labels (display names and units) and entries in the exchange's order.
    std::vector<LevelValueBinding> m_labelBindings;
    std::vector<LevelValueBinding> m_entryBindings;
    bool m_showing = false;  // the page writes the model's entries into the controls
    bool m_saving = false;   // a save or range check runs (a focus loss must not start another)
    WaitCursorCount m_waitCursors;
};

// The Basic Setup page in the sheet's pages, telling `sheet` what it wrote.
CBasicSetup* InstallLevelBasicSetupPage(LevelPages& pages, LevelSheet& sheet);

}  // namespace kv::level38900
