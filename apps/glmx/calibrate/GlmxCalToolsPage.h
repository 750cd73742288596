#pragma once
// The Calibration Tools page of Orlent GLMX: 4 mA and 20 mA with the meter's readings and their
// trims, Set Current, and the coupling monitor with its lamp, over GlmxCalToolsModel. Timer 6
// runs the monitor. UI thread only.

#include <memory>

#include "calibrate/GlmxCalPageBase.h"
#include "calibrate/GlmxCalToolsModel.h"
#include "sheet/GlmxPageHooks.h"

class QLineEdit;
class QPushButton;

namespace kv::ui {
class IndicatorLamp;
}  // namespace kv::ui

namespace kv::glmx {

class GlmxCalToolsPage final : public GlmxCalPageBase,
                               public GlmxCalToolsView,
                               public GlmxCalToolsHooks {
    Q_OBJECT

public:
    explicit GlmxCalToolsPage(GlmxPages& pages);
    ~GlmxCalToolsPage() override;

    GlmxCalToolsModel& Model() { return *m_model; }
    kv::ui::IndicatorLamp* CouplingLamp() const { return m_lamp; }

    // GlmxCalToolsHooks: the page has no values to read, load, store or compare.
    void ResetTools() override;
    void EndFixedCurrentAndTrim() override;
    void EnableControls(bool enable) override;
    void ReadDeviceValues() override {}
    void LoadDeviceValues() override {}
    void ReadInfoFields() override;
    bool ValidateEntries() override;
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override { return true; }
    void BuildToolsMenu(QMenu& tools) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;

private:
    // GlmxCalToolsView
    bool TakeEntries(GlmxCalToolsEntries& entries) override;
    void ShowEntries(const GlmxCalToolsEntries& entries) override;
    void ShowEnables(bool editing) override;
    void ShowTagData(const GlmxTagData& data) override;
    void ShowCoupling(const std::string& text) override;
    void ShowLamp(bool lit) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    QPushButton* Button(const char* text, const char* name, void (GlmxCalToolsModel::*run)());

    std::unique_ptr<GlmxCalToolsModel> m_model;
    QLineEdit* m_fourMaReading;
    QLineEdit* m_twentyMaReading;
    QLineEdit* m_current;
    QLineEdit* m_coupling;
    QPushButton* m_fourMa;
    QPushButton* m_setZero;
    QPushButton* m_twentyMa;
    QPushButton* m_setGain;
    QPushButton* m_setCurrent;
    QPushButton* m_couplingMethod;
    kv::ui::IndicatorLamp* m_lamp;
};

}  // namespace kv::glmx
