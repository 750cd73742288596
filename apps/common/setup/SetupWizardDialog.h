#pragma once
// The Setup Wizard's dialog ("Setup Wizard"): four steps, each a check box that enables its
// fields (tag, long tag, descriptor and message; the power mode; the network id and the eight
// key halves; report and backup), Apply and Cancel. A thin view over SetupWizardModel: Apply
// passes the fields to the model and closes only when it confirms. UI thread only.

#include <QDialog>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "setup/SetupWizardModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kv::appkit {

inline constexpr int kWizardLongTagChars = 32;
inline constexpr int kWizardKeyHalfChars = 4;
inline constexpr int kWizardMaxNetworkId = 0x8FFF;

class SetupWizardDialog final : public QDialog {
    Q_OBJECT

public:
    // `powerModes` are the entries of the power mode list, by "adapter_power".
    SetupWizardDialog(SetupWizardModel& model, std::vector<std::string> powerModes,
                      QWidget* parent = nullptr);

    // Reads the device, then runs the dialog; the confirmed entries, none on Cancel.
    std::optional<WizardEntries> DoModal();
    // The fields as the user left them.
    WizardEntries Entries() const;
    void Show(const WizardEntries& entries);
    // "Apply": the model's checks; closes only when the user confirmed.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EnableSteps();

    SetupWizardModel& m_model;
    WizardEntries m_confirmed;
    QCheckBox* m_tagStep;
    QLineEdit* m_tag;
    QLineEdit* m_longTag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QCheckBox* m_powerStep;
    QComboBox* m_power;
    QCheckBox* m_joinStep;
    QSpinBox* m_networkId;
    std::array<QLineEdit*, kWizardKeys> m_keyHigh{};
    std::array<QLineEdit*, kWizardKeys> m_keyLow{};
    QCheckBox* m_reportStep;
};

}  // namespace kv::appkit
