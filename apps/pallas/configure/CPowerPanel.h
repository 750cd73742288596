#pragma once
// The "Power" tab: the adapter's power setting (seven radio buttons) and its field device's
// power control, turn-on and idle times, estimated on percent, cutoff enable and voltage; over
// PowerModel. Every change reports whether the tab now differs from the device. UI thread only.

#include <array>
#include <functional>

#include <QWidget>

#include "configure/ConfigurePanel.h"
#include "configure/PowerModel.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kv::pallas {

class CPowerPanel final : public QWidget, public ConfigurePanel {
    Q_OBJECT

public:
    explicit CPowerPanel(std::function<void(bool)> reportChange, QWidget* parent = nullptr);

    void UpdateFromDevice(bool read) override;
    // A bad entry is told; for the cutoff voltage the focus goes back to its edit, text selected.
    bool ValidateEntries() override;
    bool CheckEntries() override;
    bool ApplyToDevice() override;
    bool IsModified() const { return PowerModel::IsModified(Entries()); }

    QRadioButton* AdapterPower(int index) const { return m_adapterPower.at(static_cast<std::size_t>(index)); }
    QLineEdit* TurnOnTime() const { return m_turnOnTime; }
    QLineEdit* CutoffVoltage() const { return m_cutoffVoltage; }

private:
    // The checks, with the focus on a cutoff voltage out of range; `store` as ValidateEntries.
    bool Check(bool store);
    PowerEntries Entries() const;
    void Changed();

    std::function<void(bool)> m_reportChange;
    QButtonGroup* m_adapterGroup;
    std::array<QRadioButton*, std::size(kAdapterPowerTexts)> m_adapterPower{};
    QComboBox* m_powerControl;
    QLineEdit* m_turnOnTime;
    QLineEdit* m_idleTime;
    QLineEdit* m_onPercent;
    QComboBox* m_cutoffEnable;
    QLineEdit* m_cutoffVoltage;
    bool m_showing = false;
};

}  // namespace kv::pallas
