#pragma once
// One burst message of the Burst Settings tab: its record of the burst settings table in
// editable controls (mode, sub-device, burst command, trigger mode and level, the two periods
// in seconds, the eight device variable codes) and the last burst the adapter sent for it.
// Talks to no device: the Auto Burst panel reads and writes. UI thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv::pallas {

struct BurstMessageSettings;

class CBurstMessagePanel final : public QGroupBox {
    Q_OBJECT

public:
    // `changed` reports an edit to the Auto Burst panel.
    CBurstMessagePanel(int messageNumber, std::function<void()> changed, QWidget* parent);

    void SetRecord(BurstMessageSettings* record) { m_record = record; }
    void SetSubDeviceNames(const std::vector<std::string>& names);
    // The record into the controls, then its last burst.
    void Refresh();
    void ShowRecord();
    void ShowLastBurst();
    // The controls into the record.
    void StoreRecord();
    bool IsSubDeviceUnassigned() const;

    QComboBox* SubDevice() const { return m_subDevice; }
    QComboBox* Command() const { return m_command; }
    QLineEdit* UpdatePeriod() const { return m_updatePeriod; }
    QLabel* ValueLabel() const { return m_value; }
    QLabel* QualityLabel() const { return m_quality; }

private:
    BurstMessageSettings* m_record = nullptr;
    std::function<void()> m_changed;
    QComboBox* m_triggerMode;
    QComboBox* m_mode;
    QComboBox* m_command;
    QComboBox* m_subDevice;
    QLineEdit* m_triggerLevel;
    QLineEdit* m_maxPeriod;
    QLineEdit* m_updatePeriod;
    std::array<QLineEdit*, 8> m_codes{};
    QLabel* m_lastCommand;
    QLabel* m_value;
    QLabel* m_quality;
    QLabel* m_date;
    QLabel* m_time;
    bool m_showing = false;
};

}  // namespace kv::pallas
