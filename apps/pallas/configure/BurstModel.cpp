/*
 * Reads, applies and restores the adapter's burst messages, with one record of the burst table for
 * each message. Values pass through configuration variables: unnumbered ones serve the plain
 * commands, and numbered "_clone" ones keep a copy per message, which lets a record be rebuilt
 * without asking the adapter. "burst_message_number" is set before a message's commands. Applying
 * and restoring both write the messages first, pause, and then write the triggers. The HART lock
 * is mostly held for single commands or short groups, while free functions at the top do the
 * conversions for display and scrolling.
 */
#include "configure/BurstModel.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "configure/ConfigureValues.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "overview/BurstTable.h"
#include "report/UnitCodeTable.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

using kv::hartcmds::StringPrintf;
// The position is the index used by both conversions below and by BurstValueText. The commands
// that carry a value must stay in front, since kValueLabelCommands tests only the index; inserting
// one among them means raising that count.
constexpr std::array<int, 7> kBurstCommands = {1, 2, 3, 9, 33, 48, 778};
// Indexed by the top two bits of a status byte, so it needs exactly four texts in this order.
constexpr std::array<const char*, 4> kQualityTexts = {"Bad", "Poor Accuracy", "Manual / Fixed",
                                                      "Good"};
constexpr int kValueLabelCommands = 5;  // 1, 2, 3, 9 and 33 carry a value
constexpr int kWheelStep = 120;
// Bounds the loops over a record's deviceVariableCodes and over the slot variables, numbered 0 to
// 7.
constexpr std::size_t kSlots = 8;
constexpr auto kRefreshPollWait = std::chrono::milliseconds{1000};
constexpr auto kTriggerWait = std::chrono::milliseconds{3000};
constexpr auto kRestoreTriggerWait = std::chrono::milliseconds{1500};
constexpr auto kRestorePerMessageWait = std::chrono::milliseconds{200};
constexpr std::uint8_t kDisconnectedMode = 0;
constexpr std::uint32_t kJoinedBit = 0x400;
constexpr std::uint32_t kNegotiatingBit = 0x40;

std::string SlotName(std::size_t slot) {
    return StringPrintf("device_var_slot%d", static_cast<int>(slot));
}

// Capacity counts a closing zero, so 64 gives at most 63 characters; it must be at least 1. The
// text is first cut at an embedded zero, because a variable of fixed length may carry leftover
// bytes behind it.
std::string ClippedText(const std::string& name, std::size_t capacity) {
    std::string text = ConfigText(name);
    const auto end = text.find('\0');
    if (end != std::string::npos) {
        text.resize(end);
    }
    return text.substr(0, capacity - 1);
}

}  // namespace

// The loop starts at 1 because command 1 sits at index 0, which is also the answer for a command
// not in the table. So 9 gives 3, while 1 and 50 both give 0.
int BurstCommandToIndex(int command) {
    for (std::size_t i = 1; i < kBurstCommands.size(); ++i) {
        if (kBurstCommands[i] == command) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// An index outside the table, such as the -1 of an empty selection, gives 0, which is not one of
// the listed commands.
int BurstIndexToCommand(int index) {
    return index >= 0 && index < static_cast<int>(kBurstCommands.size())
               ? kBurstCommands[static_cast<std::size_t>(index)]
               : 0;
}

// Shifting an eight-bit status by six leaves 0 to 3, so the index cannot leave the table. 0xC0
// gives 3, "Good"; 0x80 gives 2, "Manual / Fixed"; the lower six bits have no effect.
std::string BurstQualityText(std::uint8_t status) {
    return kQualityTexts[static_cast<std::size_t>(status >> 6)];
}

// Empty text means there is no label to show: the command carries no value, or the unit code has
// no name. Unit code 0 is not such a case and keeps the number with the unit left blank, as in
// "Value: 1.50  Units:".
std::string BurstValueText(int commandIndex, float value, std::uint8_t units) {
    if (commandIndex < 0 || commandIndex >= kValueLabelCommands) {
        return "";
    }
    // NaN is spelled out here, by sign, since printf's own text for it differs between C
    // libraries.
    const std::string number =
        std::isnan(value) ? (std::signbit(value) ? "-1.#QNAN0" : "1.#QNAN0")
                          : StringPrintf("%.2f", static_cast<double>(value));
    if (units == 0) {
        return "Value: " + number + "  Units:";
    }
    const char* name = UnitNameOf(units);
    return name != nullptr ? "Value: " + number + "  Units: " + name : "";
}

// The joined test is a comparison, not a bit test, so a higher bit also passes. For a mode that is
// neither of the two idle ones, 0x400 and 0x800 warn, 0x440 does not because the negotiating bit
// is set, and 0x3FF is too low.
bool BurstChangeNeedsWarning(std::uint8_t wirelessMode, std::uint32_t joinStatus) {
    return wirelessMode != kDisconnectedMode && wirelessMode != kWirelessIdleToo &&
           joinStatus >= kJoinedBit && (joinStatus & kNegotiatingBit) == 0;
}

// Returns the distance to move, not the new position. A step that would go past the limit is
// refused whole rather than shortened: with height 100, LineUp at position 30 gives 0, not -30.
// Downwards, three rows make 300, so LineDown gives 50 at position 250 and 0 at 260.
int BurstScrollDelta(BurstScroll code, int thumb, int height, int count, int position) {
    const int half = height / 2;
    switch (code) {
        case BurstScroll::LineUp:
            return position - half >= 0 ? -half : 0;
        case BurstScroll::LineDown:
            return height * count >= position + half ? half : 0;
        case BurstScroll::PageUp:
            return position - height >= 0 ? -height : 0;
        case BurstScroll::PageDown:
            return height * count >= position + height ? height : 0;
        // The thumb reports an absolute position, so the difference is returned; it is negative
        // when dragging up.
        case BurstScroll::ThumbTrack:
            return thumb - position;
        case BurstScroll::Other:
            return 0;
    }
    return 0;
}

// Only whole wheel steps count and the rest is dropped: -300 gives two LineDown steps, and a delta
// of less than 120 either way gives an empty list.
std::vector<BurstScroll> BurstWheelSteps(int wheelDelta) {
    return std::vector<BurstScroll>(static_cast<std::size_t>(std::abs(wheelDelta) / kWheelStep),
                                    wheelDelta < 0 ? BurstScroll::LineDown : BurstScroll::LineUp);
}

BurstModel::BurstModel(ConfigureFrame frame) : m_frame(std::move(frame)) {}

std::size_t BurstModel::MessageCount() const {
    return BurstTable().size();
}

void BurstModel::Lamp(bool lit) {
    LampStep(m_frame, lit);
}

// Pauses go through the `wait` member, which is also what the sub-device refresh polls with.
void BurstModel::Wait(std::chrono::milliseconds duration) {
    WaitThrough(wait, duration);
}

// The list is rebuilt from nothing. Entry 0 is the adapter's own long tag, present even when the
// refresh fails, and sub-device i stands at entry i, so the order must match the sub-device index.
// The lock is held across the whole refresh and the reading of the identities, which keeps other
// commands from coming between them.
void BurstModel::ReadSubDeviceList() {
    m_subDevices.clear();
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 0, 0);
    const bool listed = RefreshSubDeviceList(block, m_frame, wait, kRefreshPollWait);
    m_subDevices.push_back(ClippedText("longTag", 64));
    if (!listed) {
        // The adapter may be halfway through its list: none of it is read, the failure is told.
        lock.Unlock();
        // The lock is given up before the failure is shown, so that an open message does not hold
        // up other users of the HART line.
        ShowCommandFailure(block);
        return;
    }
    // The count is taken after the refresh. With a count of 2, tags 1 and 2 are added behind the
    // adapter's own and the list has three entries; with 0 it keeps one.
    const std::uint32_t k = ConfigInteger("sub_device_count");
    ReadSubDeviceIdentities(block, k, [this](bool identity) { Lamp(identity); });
    for (std::uint32_t i = 1; i <= k; ++i) {
        m_subDevices.push_back(ClippedText(NumberedName("subdev_id1_long_tag", i), 64));
    }
}

// Without `read` nothing is sent and the pair is what the variables hold now, mode first and type
// second.
std::pair<int, int> BurstModel::ReadAutoBurst(bool read) {
    if (read) {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(144, &block, kNoSubCommand);
    }
    return {static_cast<int>(ConfigInteger("auto_burst_mode")),
            static_cast<int>(ConfigInteger("auto_burst_type"))};
}

// The sub-device list is fetched from the adapter even when `read` is false; the flag governs only
// the messages and their last burst data.
void BurstModel::ReadBurstMessages(bool read) {
    ReadSubDeviceList();
    for (std::size_t i = 0; i < MessageCount(); ++i) {
        ReadBurstMessage(i, read);
        ReadLastBurstData(i, read);
    }
}

// Refreshes the settings alone: the sub-device list and the last burst data stay as they were.
void BurstModel::ReadMessagesFromAdapter() {
    for (std::size_t i = 0; i < MessageCount(); ++i) {
        ReadBurstMessage(i, true);
    }
}

// With `read` the adapter is asked and the answers are copied to the clones of message n; without
// it the record is rebuilt from those clones. Both ways must therefore cover the same fields. A
// message without a record returns before anything is sent.
void BurstModel::ReadBurstMessage(std::size_t n, bool read) {
    BurstMessageSettings* r = BurstRecord(n);
    if (r == nullptr) {
        return;
    }
    CmdCtrlBlock block(false, 1, 0);
    CHartDevice* device = CHartDevice::GetInstance(true);
    // Set ahead of the commands, and also without `read`, so the variable then names this message.
    SetConfigNumber("burst_message_number", static_cast<double>(n));
    if (read) {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        device->SendCannedCmd(
            NumberedName("Read sub_device to Burst message Map for burst setting", n).c_str(),
            &block);
        Lamp(false);
    }
    r->subDeviceIndex = static_cast<std::int32_t>(
        ConfigInteger(NumberedName("burst_setting_sub_dev_index_map", n)));
    if (read) {
        {
            // The configuration and command 105 share one hold of the lock, because the unnumbered
            // variables read next belong to whichever message was asked last.
            kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
            device->SendCannedCmd(NumberedName("zRead Burst Mode Configuration", n).c_str(),
                                  &block);
            Lamp(true);
            device->SendHartCmd(105, &block, kNoSubCommand);
            Lamp(false);
        }
        for (std::size_t s = 0; s < kSlots; ++s) {
            // Copies the unnumbered slot into the record and into the clone of message n, before
            // the next message's answer replaces the slot.
            r->deviceVariableCodes[s] = static_cast<std::uint8_t>(ConfigInteger(SlotName(s)));
            SetConfigNumber(NumberedName((SlotName(s) + "_clone").c_str(), n),
                            r->deviceVariableCodes[s]);
        }
        r->triggerMode = static_cast<std::int32_t>(ConfigInteger("burst_trigger_mode_code"));
        r->triggerLevel = static_cast<float>(ConfigNumber("trigger_value"));
        // Counts become whole seconds in the record. The clone below is computed back from those
        // seconds, so it keeps no fraction of a second.
        r->maximumUpdatePeriod =
            static_cast<std::int32_t>(CountsToSeconds(ConfigInteger("burst_max_update_time")));
        SetConfigNumber(NumberedName("burst_trigger_mode_code_clone", n), r->triggerMode);
        SetConfigNumber(NumberedName("trigger_value_clone", n),
                        static_cast<double>(r->triggerLevel));
        SetConfigNumber(NumberedName("burst_max_update_time_clone", n),
                        static_cast<double>(r->maximumUpdatePeriod) * kCountsPerSecond);
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        device->SendCannedCmd(NumberedName("zRead Burst Mode Configuration-fast", n).c_str(),
                              &block);
    } else {
        for (std::size_t s = 0; s < kSlots; ++s) {
            r->deviceVariableCodes[s] = static_cast<std::uint8_t>(
                ConfigInteger(NumberedName((SlotName(s) + "_clone").c_str(), n)));
        }
        r->triggerMode = static_cast<std::int32_t>(
            ConfigInteger(NumberedName("burst_trigger_mode_code_clone", n)));
        r->triggerLevel = static_cast<float>(ConfigNumber(NumberedName("trigger_value_clone", n)));
        r->maximumUpdatePeriod = static_cast<std::int32_t>(
            CountsToSeconds(ConfigInteger(NumberedName("burst_max_update_time_clone", n))));
    }
    // Update period, mode control and command are taken from the clones in both cases, so this has
    // to follow the reads above.
    r->updatePeriod = static_cast<std::int32_t>(
        CountsToSeconds(ConfigInteger(NumberedName("burst_update_time_clone", n))));
    r->burstModeControl =
        static_cast<std::uint8_t>(ConfigInteger(NumberedName("burst_mode_control_clone", n)));
    r->burstCommand =
        static_cast<std::int32_t>(ConfigInteger(NumberedName("burst_mode_command_clone", n)));
}

// Fills only the last burst fields of the record. The command comes from the same clone as the
// configured burst command, so the two agree when read together.
void BurstModel::ReadLastBurstData(std::size_t n, bool read) {
    BurstMessageSettings* r = BurstRecord(n);
    if (r == nullptr) {
        return;
    }
    SetConfigNumber("dummy_variable", 1);
    SetConfigNumber("burst_message_number", static_cast<double>(n));
    if (read) {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 0);
        CHartDevice::GetInstance(true)->SendCannedCmd(
            NumberedName("zRead Last Burst message Details", n).c_str(), &block);
    }
    r->lastBurstCommand =
        static_cast<std::int32_t>(ConfigInteger(NumberedName("burst_mode_command_clone", n)));
    r->lastBurstValue = static_cast<float>(
        ConfigNumber(NumberedName("burst_message_slot_device_variable_clone", n)));
    r->lastBurstUnits = static_cast<std::uint8_t>(
        ConfigInteger(NumberedName("burst_message_slot_dev_var_units_code_clone", n)));
    r->lastBurstStatus = static_cast<std::uint8_t>(
        ConfigInteger(NumberedName("burst_message_slot_dev_var_status_clone", n)));
    // Clipped to the size of the record's array, which keeps one place for the closing zero.
    const std::string date =
        ClippedText(NumberedName("burst_message_slot_date_clone", n), r->lastBurstDate.size());
    const std::string time =
        ClippedText(NumberedName("burst_message_slot_time_clone", n), r->lastBurstTime.size());
    // Clearing first removes the tail of a longer earlier text, and since at most size - 1
    // characters are copied, the last byte stays zero.
    r->lastBurstDate.fill('\0');
    r->lastBurstTime.fill('\0');
    date.copy(r->lastBurstDate.data(), r->lastBurstDate.size() - 1);
    time.copy(r->lastBurstTime.data(), r->lastBurstTime.size() - 1);
}

bool BurstModel::ConfirmBurstChange() {
    const auto mode = static_cast<std::uint8_t>(ConfigInteger("wireless_mode"));
    const std::uint32_t join = ConfigInteger("join_status");
    if (!BurstChangeNeedsWarning(mode, join)) {
        return true;
    }
    return kv::platform::GetNotifier().MessageBox(
               kBurstOperationalWarning, kv::devframework::RegisteredApplication().productTitle,
               MB_YESNO | MB_ICONWARNING) != IDYES;
}

// The confirmation comes before the variables are touched, so a declined change leaves them alone.
// After a failed write they already hold the new rate and type, and only the result tells the
// caller.
bool BurstModel::ApplyAutoBurst(int rate, int type) {
    if (!ConfirmBurstChange()) {
        return false;
    }
    SetConfigNumber("auto_burst_mode", rate);
    SetConfigNumber("auto_burst_type", type);
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 1, 0);
    // A refused or unanswered write (its box shown by the device object) is not applied.
    return CHartDevice::GetInstance(true)->SendHartCmd(145, &block, kNoSubCommand);
}

// Sends one message in five steps: sub-device map, periods, device variables, command, control.
// The variables are set before the step that sends them, and the control goes last so that the
// rest of the message is written by then. The lamp alternates between steps to show progress.
void BurstModel::WriteMessage(std::size_t i, const BurstMessageSettings& r,
                              bool controlFromVariable) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    // A failed write is shown by the device object and the sequence goes on.
    CmdCtrlBlock block(false, 1, 1);
    // The lock is taken anew for each step and released in between, so the lamp is updated without
    // holding it.
    const auto send = [&](const std::string& name) {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        device->SendCannedCmd(name.c_str(), &block);
    };
    SetConfigNumber("burst_message_number", static_cast<double>(i));
    SetConfigNumber(NumberedName("burst_setting_sub_dev_index_map", i), r.subDeviceIndex);
    send(NumberedName("Write sub_device to Burst message Map for burst setting", i));
    Lamp(false);
    // The record holds seconds and the variable holds counts, the reverse of the conversion in
    // ReadBurstMessage.
    SetConfigNumber(NumberedName("burst_update_time_clone", i),
                    static_cast<double>(r.updatePeriod) * kCountsPerSecond);
    SetConfigNumber(NumberedName("burst_max_update_time_clone", i),
                    static_cast<double>(r.maximumUpdatePeriod) * kCountsPerSecond);
    send(NumberedName("zWrite Burst Period", i));
    Lamp(true);
    for (std::size_t s = 0; s < kSlots; ++s) {
        SetConfigNumber(NumberedName((SlotName(s) + "_clone").c_str(), i),
                        r.deviceVariableCodes[s]);
    }
    send(NumberedName("zWrite Burst Device Variables", i));
    Lamp(false);
    SetConfigNumber(NumberedName("burst_mode_command_clone", i), r.burstCommand);
    send(NumberedName("zWrite Burst Mode Command Number", i));
    Lamp(true);
    const std::string control = NumberedName("burst_mode_control_clone", i);
    // A restore passes true and keeps the control already in the variable; an apply passes false
    // and takes it from the record.
    SetConfigNumber(control, controlFromVariable ? ConfigInteger(control) : r.burstModeControl);
    send(NumberedName("zWrite Burst Mode Control", i));
    Lamp(false);
}

// Command 104 works from unnumbered variables, so they are filled for message i right before it.
// The clones are updated as well, because ReadBurstMessage without `read` takes mode and level
// from there.
void BurstModel::WriteTrigger(std::size_t i, const BurstMessageSettings& r) {
    SetConfigNumber("burst_message_number", static_cast<double>(i));
    SetConfigNumber("burst_trigger_mode_code", r.triggerMode);
    SetConfigNumber("trigger_value", static_cast<double>(r.triggerLevel));
    // Trigger class and unit are always written as 0, whatever was set before.
    SetConfigNumber("dev_var_class_for_trigger_value", 0);
    SetConfigNumber("units_code", 0);
    {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 1);
        CHartDevice::GetInstance(true)->SendHartCmd(104, &block, kNoSubCommand);
    }
    Lamp(false);
    SetConfigNumber(NumberedName("burst_trigger_mode_code_clone", i), r.triggerMode);
    SetConfigNumber(NumberedName("trigger_value_clone", i), static_cast<double>(r.triggerLevel));
    SetConfigNumber(NumberedName("dev_var_class_for_trigger_value_clone", i), 0);
    SetConfigNumber(NumberedName("units_code_clone", i), 0);
}

// `unassigned` tells whether message i needs the question and `store` runs just before its record
// is written, so `store` must have the user's entries in the record when it returns.
bool BurstModel::ApplyBurstMessage(const std::function<bool(std::size_t)>& unassigned,
                                   const std::function<void(std::size_t)>& store) {
    if (!ConfirmBurstChange()) {
        return false;
    }
    const std::size_t count = MessageCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (unassigned(i) &&
            kv::platform::GetNotifier().MessageBox(
                StringPrintf(kInvalidSubDevice, static_cast<int>(i)),
                kv::devframework::RegisteredApplication().productTitle,
                MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Ends the loop, not just this message. With three messages and a refusal at 1,
            // message 0 is written, 1 and 2 are neither stored nor written, yet all three triggers
            // follow and the result is true.
            break;
        }
        store(i);
        WriteMessage(i, *BurstRecord(i), false);
    }
    // Every message's trigger, also of those the user stopped before.
    Wait(kTriggerWait);
    Lamp(true);
    for (std::size_t i = 0; i < count; ++i) {
        WriteTrigger(i, *BurstRecord(i));
    }
    return true;
}

// Writes without a confirmation and without reading the adapter. The smaller count wins: a table
// of 3 with a loaded count of 5 writes three messages, with a count of 2 only two, so no index
// passes the end of the table.
void BurstModel::WriteBurstSettings() {
    // The table was sized at synchronisation; a count a loaded file sets does not resize it.
    const std::size_t count = std::min<std::size_t>(
        MessageCount(), ConfigInteger("number_of_burst_message_supported"));
    for (std::size_t i = 0; i < count; ++i) {
        // The records take the loaded file's messages first: the table still shows what the
        // adapter held before the load.
        ReadBurstMessage(i, false);
        WriteMessage(i, *BurstRecord(i), true);
    }
    // The pause separates the messages from their triggers, and a shorter one follows each
    // trigger. Three messages ask for 1500 + 3 x 200 = 2100 ms of waiting in all.
    Wait(kRestoreTriggerWait);
    Lamp(true);
    for (std::size_t i = 0; i < count; ++i) {
        WriteTrigger(i, *BurstRecord(i));
        Wait(kRestorePerMessageWait);
        Lamp(true);
    }
}

}  // namespace kv::pallas
