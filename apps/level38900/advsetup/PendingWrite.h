#pragma once
// The writes the Advanced Setup page queues while it compares its entries with the device and
// runs in order afterwards. Each entry is a constant object that lives for the whole run of the
// program; a list holds pointers to them, never owns them and may hold one twice. Run sends the
// entry's request(s) with the caller's block (throw set), so a failed request throws
// CKvHartException. UI thread only.

#include <array>
#include <cstddef>

class CmdCtrlBlock;

namespace kv::level38900 {

// One row of the page's alarm table.
struct LevelAlarmSetting {
    bool enabled = false;
    float threshold = 0.0F;
    float time = 0.0F;
};
using LevelAlarmTable = std::array<LevelAlarmSetting, 4>;

class PendingWrite {
public:
    virtual ~PendingWrite() = default;
    // `alarms`: the page's alarm table as it is when the entry runs (the range write reads it).
    virtual void Run(CmdCtrlBlock* block, const LevelAlarmTable& alarms) const = 0;
};

// The canned write of alarm 0 to 3 (Low 1, Low 2, High 1, High 2).
const PendingWrite& AlarmWrite(std::size_t alarm);
// The canned write of DO switch 0 or 1.
const PendingWrite& DoSwitchWrite(std::size_t output);
const PendingWrite& HysteresisWrite();  // 171/5
const PendingWrite& UiAccessWrite();    // 171/2
const PendingWrite& ZeroShiftWrite();   // 203
const PendingWrite& SgMeterWrite();     // 150/10
// 35; then, online, the read of every alarm the table has disabled at that moment, so that the
// page shows the thresholds the device moved with the range.
const PendingWrite& RangeWrite();

}  // namespace kv::level38900
