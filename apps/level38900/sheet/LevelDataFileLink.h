#pragma once
// The data-file commands' host: the page that runs them (its wait cursor, its values, its read
// of the configuration) and the pages of the running sheet, reached through their interfaces
// (LevelPageHooks.h); a page without one, or no sheet, is skipped. UI thread only.

#include <functional>

#include "datafile/LevelDataFile.h"

namespace kv::level38900 {

class LevelPages;

struct LevelDataFileHostPage {
    std::function<void(bool on)> setWaitCursor;
    std::function<void()> showValues;
    std::function<void()> readAllConfiguration;
};

class LevelDataFileLink final : public LevelDataFileHost {
public:
    explicit LevelDataFileLink(LevelDataFileHostPage page) : m_page(std::move(page)) {}

    void SetWaitCursor(bool on) override { m_page.setWaitCursor(on); }
    void ShowHostValues() override { m_page.showValues(); }
    void ReadAllConfiguration() override { m_page.readAllConfiguration(); }
    void BasicDiscardChanges() override;
    void BasicWriteRestoredValues() override;
    void AdvancedWriteRestoredConfig() override;
    void FaultsRewriteUserFaults() override;
    void ControllerWriteRestoredValues(std::uint8_t localSpUnits) override;
    void ShowAdvancedSetupThenFirstPage() override;
    void ApplyRestoredControllerStatus() override;
    void AdvancedShowDeviceValues() override;
    void ControllerShowDeviceValues() override;

private:
    LevelDataFileHostPage m_page;
};

}  // namespace kv::level38900
