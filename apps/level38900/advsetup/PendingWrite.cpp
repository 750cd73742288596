/*
 * Gives each queued write a constant object whose Run sends its request through the device
 * singleton. There are three kinds: a canned command known by name, a command number with its
 * sub-command, and the range write, which may add alarm reads. The functions at the end hand out
 * references to these objects, so a queue can keep their addresses.
 */
#include "advsetup/PendingWrite.h"

#include "advsetup/AdvancedSetupTables.h"
#include "device/CHartDevice.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace {

// Passed as the sub-command for the commands that are sent here without one.
constexpr int kPwNoSub = -1;
constexpr int kPwCmdWriteRange = 35;
constexpr int kPwCmdWriteConfig = 171;
constexpr int kPwSubHysteresis = 5;
constexpr int kPwSubUiAccess = 2;
constexpr int kPwCmdZeroShift = 203;
constexpr int kPwCmdWriteSg = 150;
constexpr int kPwSubSgMeter = 10;

class CannedWrite final : public PendingWrite {
public:
    // Keeps the pointer and not a copy of the text, so the name must outlive the object.
    explicit constexpr CannedWrite(const char* name) : m_name(name) {}
    void Run(CmdCtrlBlock* block, const LevelAlarmTable&) const override {
        CHartDevice::GetInstance(true)->SendCannedCmd(m_name, block);
    }

private:
    const char* m_name;
};

class CommandWrite final : public PendingWrite {
public:
    constexpr CommandWrite(int command, int sub) : m_command(command), m_sub(sub) {}
    void Run(CmdCtrlBlock* block, const LevelAlarmTable&) const override {
        CHartDevice::GetInstance(true)->SendHartCmd(m_command, block, m_sub);
    }

private:
    int m_command;
    int m_sub;
};

class RangeWriteEntry final : public PendingWrite {
public:
    void Run(CmdCtrlBlock* block, const LevelAlarmTable& alarms) const override {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(kPwCmdWriteRange, block, kPwNoSub);
        if (kv::appkit::Shell().offlineMode != 0) {
            return;
        }
        for (std::size_t i = 0; i < alarms.size(); ++i) {
            // With alarms 1 and 3 disabled, for example, the device gets command 35 and then the
            // read commands of rows 1 and 3, in that order. Enabled alarms are passed over.
            if (!alarms[i].enabled) {
                device->SendCannedCmd(kLevelAlarmRows[i].readCommand, block);
            }
        }
    }
};

// One initialiser per alarm is written out by hand. CannedWrite has no default constructor, so a
// larger kLevelAlarmCount stops the build until its row is added here.
const std::array<CannedWrite, kLevelAlarmCount> kPwAlarmWrites = {
    CannedWrite(kLevelAlarmRows[0].writeCommand), CannedWrite(kLevelAlarmRows[1].writeCommand),
    CannedWrite(kLevelAlarmRows[2].writeCommand), CannedWrite(kLevelAlarmRows[3].writeCommand)};
const std::array<CannedWrite, kDoSwitchCount> kPwDoWrites = {
    CannedWrite(kDoSwitchRows[0].writeCommand), CannedWrite(kDoSwitchRows[1].writeCommand)};
const CommandWrite kPwHysteresis(kPwCmdWriteConfig, kPwSubHysteresis);
const CommandWrite kPwUiAccess(kPwCmdWriteConfig, kPwSubUiAccess);
const CommandWrite kPwZeroShift(kPwCmdZeroShift, kPwNoSub);
const CommandWrite kPwSgMeter(kPwCmdWriteSg, kPwSubSgMeter);
const RangeWriteEntry kPwRange;

}  // namespace

// An index past the table throws std::out_of_range instead of giving back a wrong write.
const PendingWrite& AlarmWrite(std::size_t alarm) { return kPwAlarmWrites.at(alarm); }
const PendingWrite& DoSwitchWrite(std::size_t output) { return kPwDoWrites.at(output); }
const PendingWrite& HysteresisWrite() { return kPwHysteresis; }
const PendingWrite& UiAccessWrite() { return kPwUiAccess; }
const PendingWrite& ZeroShiftWrite() { return kPwZeroShift; }
const PendingWrite& SgMeterWrite() { return kPwSgMeter; }
const PendingWrite& RangeWrite() { return kPwRange; }

}  // namespace kv::level38900
