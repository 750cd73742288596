#pragma once
// The positioner programs' Setup Wizard window (dialog 179): a frame of five steps in the order
// of the commissioning (tag, descriptor and message; air action and the reset to factory
// defaults; travel calibration; autotune with the supply pressure and its unit; report and
// backup), Apply and Cancel. A thin view over PositionerWizardModel: the data exchange reads the
// controls with their length limits (a longer text is refused with the framework's message and
// the step that asked does nothing more), the step boxes enable their inputs, and Apply ends the
// dialog only when the model confirms. F1 opens the program's help topic. UI thread only.

#include <functional>
#include <optional>

#include "dialogs/DialogBase.h"
#include "setup/PositionerWizardModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kv::appkit {

class CSetupWizardDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 179;
    static constexpr int kIdTag = 1009;
    static constexpr int kIdDescriptor = 1076;
    static constexpr int kIdMessage = 1077;
    static constexpr int kIdAirToOpen = 1054;
    static constexpr int kIdAirToClose = 1055;
    static constexpr int kIdSetTag = 1170;
    static constexpr int kIdSetAirAction = 1171;
    static constexpr int kIdCalibrateTravel = 1172;
    static constexpr int kIdAutoTune = 1173;
    static constexpr int kIdReset = 1174;
    static constexpr int kIdReport = 1175;
    static constexpr int kIdSupply = 1255;
    static constexpr int kIdUnit = 1123;

    // `showHelp` opens a help topic (F1); `unitShown` shows the unit name beside the supply
    // pressure.
    CSetupWizardDlg(PositionerWizardModel& model, std::function<void(int topic)> showHelp,
                    bool unitShown, QWidget* parent = nullptr);

    PositionerWizardModel& Model() { return m_model; }
    // The data exchange: true reads the controls into the model (false after the length
    // message), false shows the model's values and enables.
    bool UpdateData(bool save);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnStepBox(void (PositionerWizardModel::*handler)());
    void ShowEnables();

    PositionerWizardModel& m_model;
    QCheckBox* m_setTag;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QCheckBox* m_setAirAction;
    QRadioButton* m_airToOpen;
    QRadioButton* m_airToClose;
    QCheckBox* m_reset;
    QCheckBox* m_calibrate;
    QCheckBox* m_autoTune;
    QLineEdit* m_supply;
    QLabel* m_unit;
    QCheckBox* m_report;
};

// Runs the wizard modally over `model` (its unit name set): true on Apply, with the choices in
// the model's values.
bool ShowSetupWizard(PositionerWizardModel& model, std::function<void(int topic)> showHelp,
                     bool unitShown, QWidget* parent);

// Runs the wizard modally over `device` with the unit name set: the values on Apply, none on
// Cancel.
std::optional<PositionerWizardValues> RunSetupWizard(SetupDevice& device,
                                                     PositionerWizardOptions options,
                                                     const std::string& unitName,
                                                     std::function<void(int topic)> showHelp,
                                                     bool unitShown, QWidget* parent);

}  // namespace kv::appkit
