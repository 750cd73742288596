#pragma once
// The Sensor Calibration dialog: a prompt, the value entry with its units, "Set as Low Value"
// and "Set as High Value" (each closes with IDOK when the entry is a number) and Cancel, over
// SensorCalModel. The caller sets the model's texts, runs DoModal and reads the model after
// IDOK. UI thread only.

#include "dialogs/DialogBase.h"
#include "dialogs/SensorCalModel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::appkit {

class CSensorCalDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 183;
    static constexpr int kIdPrompt = 1216;
    static constexpr int kIdValue = 1218;
    static constexpr int kIdUnits = 1123;
    static constexpr int kIdSetLow = 1220;
    static constexpr int kIdSetHigh = 1221;

    explicit CSensorCalDlg(QWidget* parent = nullptr);

    SensorCalModel& Model() { return m_model; }
    void OnSetAsLowValue() { Choose(SensorCalModel::kLow); }
    void OnSetAsHighValue() { Choose(SensorCalModel::kHigh); }

protected:
    void OnInitDialog() override;
    // Enter does not calibrate: the user picks the end.
    void OnOK() override {}

private:
    void Choose(SensorCalModel::Result end);

    SensorCalModel m_model;
    QLabel* m_prompt;
    QLineEdit* m_value;
    QLabel* m_units;
    QPushButton* m_setHigh;
};

}  // namespace kv::appkit
