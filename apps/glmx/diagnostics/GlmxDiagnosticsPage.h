#pragma once
// The Transmitter Diagnostics page of Orlent GLMX (help 43): the smoothing coefficients with Auto
// Tune and Save Coef., Sensor Test, the continuous diagnostic data with Reset Data, and the
// specific-gravity meter's read-out with its lamp, over GlmxDiagnosticsModel. The procedures run
// the program's Running Procedure dialog; timer 4 runs the meter. What the page needs of the
// Monitor page comes as GlmxDiagnosticsLinks. UI thread only.

#include <functional>
#include <memory>

#include "calibrate/GlmxCalPageBase.h"
#include "diagnostics/GlmxDiagnosticsModel.h"
#include "sheet/GlmxPageHooks.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::ui {
class IndicatorLamp;
}  // namespace kv::ui

namespace kv::glmx {

// The Monitor page's handling of mode 8, and its poll, which rests while the Running Procedure
// dialog is open (in connection state 1). An empty link does nothing.
struct GlmxDiagnosticsLinks {
    std::function<void()> showProcedureMode;
    std::function<void()> stopPolling;
    std::function<void()> startPolling;
};

class GlmxDiagnosticsPage final : public GlmxCalPageBase,
                                  public GlmxDiagnosticsView,
                                  public GlmxPageOps {
    Q_OBJECT

public:
    GlmxDiagnosticsPage(GlmxPages& pages, GlmxDiagnosticsLinks links);
    ~GlmxDiagnosticsPage() override;

    GlmxDiagnosticsModel& Model() { return *m_model; }
    kv::ui::IndicatorLamp* MeterLamp() const { return m_lamp; }

    // GlmxPageOps: the page reads its values when it becomes active and writes with its own
    // buttons, so the sheet's reads, checks and writes have nothing to do.
    void EnableControls(bool enable) override;
    void ReadDeviceValues() override {}
    void LoadDeviceValues() override;
    void ReadInfoFields() override;
    bool ValidateEntries() override { return true; }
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
    // GlmxDiagnosticsView
    bool TakeCoefficients(GlmxCoefficients& typed) override;
    void ShowCoefficients(const GlmxCoefficientTexts& texts) override;
    void ShowEnables(bool enabled) override;
    void ShowTagData(const GlmxTagData& data) override;
    void ShowContinuousData(const std::string& text) override;
    void ShowMeterReading(const std::string& text) override;
    void ShowMeterLamp(bool lit) override;
    void SetWaitCursor(bool on) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    void RunProcedure(const std::string& text) override;
    void ShowProcedureMode() override;

    QPushButton* Button(const char* text, const char* name, void (GlmxDiagnosticsModel::*run)());

    GlmxDiagnosticsLinks m_links;
    std::unique_ptr<GlmxDiagnosticsModel> m_model;
    QLineEdit* m_wInteg;
    QLineEdit* m_deadZone;
    QLineEdit* m_wVal;
    QPushButton* m_autoTune;
    QPushButton* m_saveCoef;
    QPushButton* m_sensorTest;
    QPlainTextEdit* m_continuousData;
    QPushButton* m_resetData;
    QPushButton* m_meterOnOff;
    QLineEdit* m_meterReading;
    kv::ui::IndicatorLamp* m_lamp;
};

}  // namespace kv::glmx
