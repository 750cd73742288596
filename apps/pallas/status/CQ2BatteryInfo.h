#pragma once
// The Battery page: the battery settings (capacity, the two voltage thresholds, the change date)
// and the battery status, over BatteryModel. "Apply" is enabled once an editable field changes
// and writes the settings; the sheet's Update Configured Data re-reads the device through
// ReadBatteryInfo. No periodic refresh. UI thread only.

#include <array>
#include <memory>

#include "status/BatteryModel.h"
#include "ui/PropertyPage.h"

class QLineEdit;
class QPushButton;

namespace kv::pallas {

class CQ2BatteryInfo final : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    CQ2BatteryInfo();
    ~CQ2BatteryInfo() override;

    BatteryModel& Model() { return m_model; }
    // Update Configured Data: command 165, then the display again.
    void ReadBatteryInfo();

protected:
    void OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum Field {
        kCapacity,
        kLowVoltage,
        kCriticalVoltage,
        kChangedDate,
        kPowerStatus,
        kLifeRemaining,
        kConsumptionRate,
        kCapacityUsed,
        kCapacityRemaining,
        kLastChanged,
        kFieldCount
    };
    static constexpr int kEditableFields = 4;

    void OnApplyButton();
    void RefreshDisplay();

    BatteryModel m_model;
    std::array<QLineEdit*, kFieldCount> m_fields{};
    QPushButton* m_apply;
};

}  // namespace kv::pallas
