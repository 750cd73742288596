#pragma once
// The Calibration page of Orlent GLMX: the calibration gravities of level service, interface
// service and the gravity meter with their ZERO, SPAN, Record and Reset to Factory buttons, over
// GlmxCalibrationModel, which does all the device work. UI thread only.

#include <memory>

#include "calibrate/GlmxCalPageBase.h"
#include "calibrate/GlmxCalibrationModel.h"
#include "sheet/GlmxPageHooks.h"

class QLineEdit;
class QPushButton;

namespace kv::glmx {

class GlmxCalParametersModel;

class GlmxCalibrationPage final : public GlmxCalPageBase,
                                  public GlmxCalibrationView,
                                  public GlmxPageOps {
    Q_OBJECT

public:
    GlmxCalibrationPage(GlmxPages& pages, GlmxCalParametersModel& parameters);
    ~GlmxCalibrationPage() override;

    GlmxCalibrationModel& Model() { return *m_model; }

    // GlmxPageOps: reading the device reads the range data of the calibration set; writing
    // writes it (the leave of Calibration mode, its replies checked).
    void EnableControls(bool enable) override;
    void ReadDeviceValues() override;
    void LoadDeviceValues() override;
    void ReadInfoFields() override;
    bool ValidateEntries() override;
    bool IsModified() const override { return false; }
    void StoreVariables() override;
    bool WriteToDevice() override;
    void BuildToolsMenu(QMenu& tools) override;

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    // GlmxCalibrationView
    bool TakeEntries(GlmxCalibrationEntries& entries) override;
    void ShowEntries(const GlmxCalibrationEntries& entries) override;
    void ShowEnables(const GlmxCalibrationEnables& enables) override;
    void ShowTagData(const GlmxTagData& data) override;

    QPushButton* Button(const char* text, const char* name, void (GlmxCalibrationModel::*run)());

    std::unique_ptr<GlmxCalibrationModel> m_model;
    QLineEdit* m_sgCal;
    QLineEdit* m_sgLowerCal;
    QLineEdit* m_sgUpperCal;
    QLineEdit* m_sgMeterCal;
    QPushButton* m_levelZero;
    QPushButton* m_levelSpan;
    QPushButton* m_recordSg;
    QPushButton* m_interfaceZero;
    QPushButton* m_interfaceSpan;
    QPushButton* m_recordSgLowHigh;
    QPushButton* m_meterZero;
    QPushButton* m_meterSpan;
    QPushButton* m_resetToFactory;
};

}  // namespace kv::glmx
