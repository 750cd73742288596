#pragma once
// The Calibration Parameters page of Orlent GLMX: level range and unit, zero shift, reduced
// span, damping, output current range and the service gravities, over GlmxCalParametersModel.
// UI thread only.

#include <memory>

#include "calibrate/GlmxCalPageBase.h"
#include "calibrate/GlmxCalParametersModel.h"
#include "sheet/GlmxPageHooks.h"

class QComboBox;
class QLineEdit;

namespace kv::glmx {

class GlmxCalParametersPage final : public GlmxCalPageBase,
                                    public GlmxCalParametersView,
                                    public GlmxPageOps {
    Q_OBJECT

public:
    explicit GlmxCalParametersPage(GlmxPages& pages);
    ~GlmxCalParametersPage() override;

    GlmxCalParametersModel& Model() { return *m_model; }

    // GlmxPageOps: reading the device reads the set's gravities; writing writes those of the
    // transmitter's service (the leave of Calibration mode, its replies checked).
    void EnableControls(bool enable) override;
    void ReadDeviceValues() override;
    void LoadDeviceValues() override;
    void ReadInfoFields() override;
    bool ValidateEntries() override;
    bool IsModified() const override;
    void StoreVariables() override;
    bool WriteToDevice() override;
    void BuildToolsMenu(QMenu& tools) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    // GlmxCalParametersView
    bool TakeEntries(GlmxCalParameters& values, bool report) override;
    void ShowEntries(const GlmxCalParameters& values) override;
    void ShowEnables(const GlmxCalParametersEnables& enables) override;
    void ShowTagData(const GlmxTagData& data) override;

    std::unique_ptr<GlmxCalParametersModel> m_model;
    QLineEdit* m_lowLevel;
    QLineEdit* m_highLevel;
    QComboBox* m_levelUnit;
    QLineEdit* m_zeroShift;
    QLineEdit* m_reducedSpan;
    QLineEdit* m_damping;
    QLineEdit* m_lowCurrent;
    QLineEdit* m_highCurrent;
    QLineEdit* m_sgLowerSer;
    QLineEdit* m_sgUpperSer;
    QLineEdit* m_sgSer;
};

}  // namespace kv::glmx
