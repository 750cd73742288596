/*
 * Carries the event notification settings between the device variables, the adapter and the fields
 * a panel or dialog shows. ShowEvent turns the variables of one event into fields and StoreEvent
 * turns them back; the reads fill those variables first, and Apply sends them afterwards. The
 * sub-device list built by ReadSubDeviceTags is shared state: it decides which selection stands
 * for "Unassigned", so it must be read before a mapping is shown or stored. The variable
 * event_number holds the event that ReadStatus and ClearStatus act on. Offline, the summary read,
 * Apply and ReadStatus work on the variables alone.
 */
#include "configure/EventModel.h"

#include <algorithm>

#include "configure/BurstModel.h"
#include "configure/ConfigureValues.h"
#include "datafile/PallasDataFiles.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

using kv::hartcmds::StringPrintf;
constexpr auto kEventPollWait = std::chrono::milliseconds{4000};
constexpr auto kWriteWait = std::chrono::milliseconds{4000};
// Added to the event index to form the message number that command 101 is asked about, so event 0
// becomes 128.
constexpr int kEventMessageOffset = 128;
constexpr int kEnabledControl = 2;
// An event shows as enabled when any of these four bits is set, while StoreEvent writes only 2 or
// 0.
constexpr std::uint8_t kControlBits = 0x0F;
// The map value for no sub-device; on the screen it is the last list entry, "Unassigned".
constexpr std::uint32_t kUnmapped = 0xFFFF;
constexpr int kSummaryEvents = 11;

// Group g of the standard list is bit e mod 8 of mask byte kStandardGroupBytes[g].
constexpr std::array<std::size_t, 7> kStandardGroupBytes = {0, 7, 14, 11, 9, 12, 13};
// The position of a text is its meaning: entry e is bit e % 8 of group e / 8. "Simulation Active"
// is entry 32, so group 4, mask byte 9, bit 0. The "Reserved" texts hold their places and cannot
// be dropped without moving the entries after them.
constexpr std::array<const char*, kStandardEntries> kStandardStatusBits = {
    "Process applied to the primary variable is outside the operating limits of the field device",
    "Process applied to the non-primary variable is outside the operating limits of the field "
    "device",
    "PV Analog Channel Saturated",
    "PV Analog Channel Fixed",
    "Field device has more status available",
    "A reset or self test of the field device has occurred, or power has been removed and "
    "reapplied",
    "A modification has been made to the configuration of the field device",
    "Field device has malfunctioned due to a hardware error or failure",
    "Maintenance required", "Device variable alert", "Critical Power Failure", "Reserved",
    "Reserved", "Reserved", "Reserved", "Reserved",
    "Secondary analog channel fixed", "Tertiary analog channel fixed",
    "Quaternary Analog Channel fixed", "Quinary Analog Channel fixed", "Reserved", "Reserved",
    "Reserved", "Reserved",
    "Secondary analog channel Saturated", "Tertiary analog channel Saturated",
    "Quaternary Analog Channel Saturated", "Quinary Analog Channel Saturated", "Reserved",
    "Reserved", "Reserved", "Reserved",
    "Simulation Active", "Non-Volatile Memory Failure", "Volatile Memory Error",
    "Watchdog Reset Executed", "Voltage Conditions Out Of Range",
    "Environmental Conditions Out Of Range", "Electronic Failure", "Reserved",
    "Sub Device List Changed", "Duplicate Master Detected", "Reserved", "Reserved", "Reserved",
    "Reserved", "Reserved", "Reserved",
    "Capacity Denied", "Reserved", "Bandwidth allocation pending", "Block transfer pending",
    "Reserved", "Reserved", "Reserved", "Reserved"};

// Device-specific entries: command 48 bytes from `firstByte` on, entry j bit j mod 8.
void AddDeviceEntries(std::vector<EventMaskEntry>& list, std::size_t firstByte, std::size_t count) {
    // The mask byte lies one past the status byte, and the label counts bits from 1. With
    // firstByte 14, j = 10 gives status byte 15, mask byte 16, bit 2 and the label "Fld dev
    // stat15-3".
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t byte = firstByte + j / 8;
        const int bit = static_cast<int>(j % 8);
        list.push_back({byte + 1, bit,
                        StringPrintf("Fld dev stat%d-%d", static_cast<int>(byte), bit + 1)});
    }
}

// List 0 holds the standard entries, list 1 the status bytes 0 to 5 and 14 to 16, list 2 the bytes
// 17 to 23. In the mask the device entries take bytes 1 to 6, 15 to 17 and 18 to 24, clear of the
// standard groups' bytes, so no two entries share a bit. Mask bytes 8 and 10 belong to no entry.
std::array<std::vector<EventMaskEntry>, 3> BuildLists() {
    std::array<std::vector<EventMaskEntry>, 3> lists;
    for (std::size_t e = 0; e < kStandardEntries; ++e) {
        lists[0].push_back({kStandardGroupBytes[e / 8], static_cast<int>(e % 8),
                            kStandardStatusBits[e]});
    }
    AddDeviceEntries(lists[1], 0, 48);
    AddDeviceEntries(lists[1], 14, 24);
    AddDeviceEntries(lists[2], 17, 56);
    return lists;
}

std::vector<std::uint8_t> MaskOf(const std::string& name) {
    std::vector<std::uint8_t> mask(kEventMaskBytes, 0);
    for (std::size_t i = 0; i < kEventMaskBytes; ++i) {
        mask[i] = PageByteAt(name.c_str(), static_cast<int>(i));
    }
    return mask;
}

}  // namespace

const std::array<const char*, kStandardEntries>& StandardStatusBits() {
    return kStandardStatusBits;
}

const std::vector<EventMaskEntry>& EventMaskList(int list) {
    // Built at the first call and never changed, so returned references stay valid; an index
    // outside 0 to 2 throws from at().
    static const std::array<std::vector<EventMaskEntry>, 3> lists = BuildLists();
    return lists.at(static_cast<std::size_t>(list));
}

EventChecks ChecksFromMask(const std::vector<std::uint8_t>& mask) {
    EventChecks checks;
    for (int l = 0; l < 3; ++l) {
        for (const EventMaskEntry& e : EventMaskList(l)) {
            // An entry beyond the end of a short mask counts as unchecked, which keeps each check
            // list as long as its entry list.
            const bool set = e.maskByte < mask.size() && ((mask[e.maskByte] >> e.bit) & 1) != 0;
            checks[static_cast<std::size_t>(l)].push_back(set);
        }
    }
    return checks;
}

std::vector<std::uint8_t> MaskFromChecks(const EventChecks& checks) {
    // The mask starts from zero, so a bit that no list entry covers comes out as 0 whatever the
    // device held. Missing checks at the end of a short list count as unchecked.
    std::vector<std::uint8_t> mask(kEventMaskBytes, 0);
    for (int l = 0; l < 3; ++l) {
        const auto& list = EventMaskList(l);
        const auto& checked = checks[static_cast<std::size_t>(l)];
        for (std::size_t i = 0; i < list.size() && i < checked.size(); ++i) {
            if (checked[i]) {
                mask[list[i].maskByte] |= static_cast<std::uint8_t>(1U << list[i].bit);
            }
        }
    }
    return mask;
}

EventModel::EventModel(ConfigureFrame frame) : m_frame(std::move(frame)) {}

int EventModel::EventCount() const {
    // An absent variable also reads as 0; one event is assumed then, so that event 0 is still
    // read.
    const auto n = static_cast<int>(ConfigInteger("number_of_event_message_supported"));
    return n == 0 ? 1 : n;
}

void EventModel::Lamp(bool lit) {
    LampStep(m_frame, lit);
}

void EventModel::Wait(std::chrono::milliseconds duration) {
    WaitThrough(wait, duration);
}

void EventModel::SetRetry(int count) {
    // A set setRetryCount replaces the HART server; with neither of them the call does nothing.
    if (setRetryCount) {
        setRetryCount(count);
    } else if (const auto server = kv::devframework::ProcessHartIO(); server) {
        static_cast<void>(server->SetRetryCount(count));
    }
}

EventFields EventModel::ShowEvent(int n) const {
    EventFields f;
    f.mode = (ConfigInteger(NumberedName("event_control_code", n)) & kControlBits) != 0 ? 1 : 0;
    f.retrySeconds =
        CountsToSeconds(ConfigInteger(NumberedName("EVENT_NOTIFICATION_RETRY_TIME", n)));
    f.debounceSeconds = CountsToSeconds(ConfigInteger(NumberedName("EVENT_DEBOUNCE_INTERVAL", n)));
    f.maxUpdateSeconds = CountsToSeconds(ConfigInteger(NumberedName("MAX_UDPATE_PERIOD", n)));
    const std::uint32_t map = ConfigInteger(NumberedName("sub_dev_index_map", n));
    const int last = static_cast<int>(m_subDevices.size()) - 1;
    // With the tag, two sub-devices and "Unassigned" in the list, last is 3: a map of 2 selects
    // entry 2, while 0xFFFF or 7 selects entry 3. The max gives 0 for an empty list, where last is
    // -1.
    f.subDevice = map == kUnmapped || static_cast<int>(map) > last ? std::max(last, 0)
                                                                   : static_cast<int>(map);
    f.checks = ChecksFromMask(MaskOf(NumberedName("event_mask", n)));
    return f;
}

// Changes the variables only; Apply sends them. The meaning of f.subDevice depends on the current
// sub-device list, so that list must be the one the selection was made from.
void EventModel::StoreEvent(int n, const EventFields& f) {
    const int last = static_cast<int>(m_subDevices.size()) - 1;
    const std::string mapName = NumberedName("sub_dev_index_map", n);
    // Unread, the list shows a mapped sub-device as "Unassigned": that is no choice to unmap it.
    const bool keepMapping = !m_subDevicesListed && f.subDevice >= last;
    if (!keepMapping) {
        // The reverse of ShowEvent: with last 3, selection 3 stores 0xFFFF and selection 2 stores
        // 2.
        SetConfigNumber(mapName, f.subDevice >= last ? kUnmapped : f.subDevice);
    }
    const std::vector<std::uint8_t> mask = MaskFromChecks(f.checks);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        SetConfigByteAt(NumberedName("event_mask", n), static_cast<int>(i), mask[i]);
    }
    // Whole seconds go back to counts, so a fraction is dropped: 170000 counts show as 5 seconds
    // and are stored as 160000.
    SetConfigNumber(NumberedName("EVENT_NOTIFICATION_RETRY_TIME", n),
                    static_cast<double>(f.retrySeconds) * kCountsPerSecond);
    SetConfigNumber(NumberedName("MAX_UDPATE_PERIOD", n),
                    static_cast<double>(f.maxUpdateSeconds) * kCountsPerSecond);
    SetConfigNumber(NumberedName("EVENT_DEBOUNCE_INTERVAL", n),
                    static_cast<double>(f.debounceSeconds) * kCountsPerSecond);
    SetConfigNumber(NumberedName("event_control_code", n), f.mode == 1 ? kEnabledControl : 0);
}

EventFields EventModel::ShowFirstEvent() {
    for (int n = 1; n <= kSummaryEvents; ++n) {
        // ShowEvent takes the mode from the control code, so the status just read is copied there
        // for events 1 to 11. Event 0 is not copied; its mode is set from the status below.
        SetConfigNumber(NumberedName("event_control_code", n),
                        ConfigInteger(NumberedName("event_status_notification", n)));
    }
    SetConfigNumber("event_number", 0);
    // Must come before ShowEvent, because it rebuilds the sub-device list against which the
    // mapping is resolved. The selection it returns comes from command 101's answer and replaces
    // the one ShowEvent finds.
    const int selected = ReadSubDeviceMapping(0);
    EventFields f = ShowEvent(0);
    f.mode = (ConfigInteger("event_status_notification_0") & kControlBits) != 0 ? 1 : 0;
    f.subDevice = selected;
    return f;
}

void EventModel::ReadSummaries() {
    if (Shell().offlineMode != 0) {
        return;
    }
    // The first failing command ends the loop, so later events keep the values their variables
    // already held.
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        for (int n = 0; n < EventCount(); ++n) {
            device->SendCannedCmd(NumberedName("zRead Event Notification Summary", n).c_str(),
                                  &block);
            Lamp(false);
            device->SendCannedCmd(NumberedName("Read sub_device to Burst message Map", n).c_str(),
                                  &block);
            Lamp(true);
        }
    });
}

// Expects the caller to hold the HART lock for the polls and the reads that follow. The result
// tells whether the adapter's list was complete, and m_subDevicesListed keeps that answer for
// StoreEvent.
bool EventModel::ReadSubDeviceTags(CmdCtrlBlock& block) {
    const bool offline = Shell().offlineMode != 0;
    const bool listed = RefreshSubDeviceList(
        block, m_frame, wait,
        offline ? std::nullopt : std::optional<std::chrono::milliseconds>(kEventPollWait));
    // The adapter may be halfway through its list when the last poll went unanswered: none of
    // it is read then.
    const int k = listed ? static_cast<int>(ConfigInteger("sub_device_count")) : 0;
    CHartDevice* device = CHartDevice::GetInstance(true);
    for (int i = 1; i <= k; ++i) {
        Lamp(true);
        device->SendCannedCmd(NumberedName("zRead Sub-Device Extended Info", i).c_str(), &block);
        Lamp(false);
    }
    // Rebuilt only after the reads, so one that throws leaves the old list and its flag in place.
    // Entry 0 is the adapter's own tag and entry i is sub-device i, which lets a map value serve
    // as an index. An incomplete list leaves just the tag and "Unassigned".
    m_subDevices.clear();
    m_subDevices.push_back(TrimRight(ConfigText("Tag")));
    for (int i = 1; i <= k; ++i) {
        m_subDevices.push_back(TrimRight(ConfigText(NumberedName("subdev_id1_dev_tag", i))));
    }
    m_subDevices.emplace_back("Unassigned");
    m_subDevicesListed = listed;
    return listed;
}

int EventModel::ReadSubDeviceMapping(int event) {
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 0, 0);
    const bool listed = ReadSubDeviceTags(block);
    // Command 101 reuses the block, so the outcome of the last poll is copied while it is still
    // there for the failure message.
    const CmdCtrlBlock lastPoll = block;
    SetConfigNumber("burst_message_number", event + kEventMessageOffset);
    CHartDevice::GetInstance(true)->SendHartCmd(101, &block, kNoSubCommand);
    Lamp(true);
    const std::uint32_t map = ConfigInteger("sub_dev_index_map");
    // The map is already copied out, so the lock can go before the failure box; otherwise the HART
    // line would stay blocked until the user answers.
    lock.Unlock();
    if (!listed) {
        ShowCommandFailure(lastPoll);
    }
    const int last = static_cast<int>(m_subDevices.size()) - 1;
    return map == kUnmapped || static_cast<int>(map) > last ? last : static_cast<int>(map);
}

bool EventModel::RetriedWrite(const std::string& name) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    // The summary box at the end tells a failure; the attempts show none of their own.
    CmdCtrlBlock block(true, 1, 0);
    // Thrown errors and warning answers (8) count against the limit; busy answers repeat without
    // counting.
    int attempts = 0;
    while (true) {
        bool threw = false;
        // Taken anew for each attempt and released before the four-second wait, so other users of
        // the line get their turn between attempts.
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        try {
            device->SendCannedCmd(name.c_str(), &block);
            Lamp(false);
            lock.Unlock();
            Wait(kWriteWait);
            Lamp(true);
            // A warning answer (8) is repeated too, and counts, so that it cannot go on forever.
            if (ResponseCode(block) == 8) {
                ++attempts;
            }
        } catch (CKvHartException& error) {
            lock.Unlock();
            // Marks the error as already told, in keeping with the single summary box that Apply
            // shows.
            error.SetReported(true);
            threw = true;
            ++attempts;
        }
        // Tested before the answer code, so a warning on the last permitted attempt is reported as
        // a failure.
        if (attempts >= kMaxWriteAttempts) {
            return false;
        }
        const int code = ResponseCode(block);
        // Only a warning or busy code with this status goes round again. Any other outcome ends
        // the loop at once: success if the command returned, failure if it threw, even with
        // attempts left.
        if (block.m_Status != 1 || !(code == 8 || IsBusyCode(code))) {
            return !threw;
        }
    }
}

bool EventModel::Apply(bool ask, int selected, const EventFields& fields) {
    if (ask) {
        // The question comes before any change, so leaving at this point has stored nothing and
        // sent nothing.
        const auto mode = static_cast<std::uint8_t>(ConfigInteger("wireless_mode"));
        const std::uint32_t join = ConfigInteger("join_status");
        if (BurstChangeNeedsWarning(mode, join) &&
            kv::platform::GetNotifier().MessageBox(
                kEventOperationalWarning, kv::devframework::RegisteredApplication().productTitle,
                MB_YESNO | MB_ICONWARNING) == IDYES) {
            return false;
        }
    }
    m_frame.stopRefresh();
    // Also selects the event that a later ReadStatus or ClearStatus works on.
    SetConfigNumber("event_number", selected);
    StoreEvent(selected, fields);
    if (Shell().offlineMode != 0) {
        return true;
    }
    // Every supported event is written, not just the selected one; the others go out with what
    // their variables hold. A count of 0 sends nothing and gives true.
    const auto events = static_cast<int>(ConfigInteger("number_of_event_message_supported"));
    bool failed = false;
    for (int n = 0; n < events; ++n) {
        // The repeats are RetriedWrite's own during these writes; the startup count is put back
        // after the loop.
        SetRetry(1);
        for (const char* format : {"Write sub_device to Burst message Map_%d",
                                   "zWrite Event Notification Timing_%d",
                                   "zWrite Event Notification Bit Mask_%d",
                                   "zWrite Event Notification Control_%d"}) {
            // The write stands left of the ||, so it runs even after an earlier failure; swapped,
            // the first failure would skip all remaining writes.
            failed = !RetriedWrite(StringPrintf(format, n)) || failed;
        }
    }
    SetRetry(StartupRetryCount());
    if (failed) {
        kv::platform::GetNotifier().MessageBox(
            kEventApplyFailed, kv::devframework::RegisteredApplication().productTitle, MB_OK);
    }
    return !failed;
}

EventStatus EventModel::ReadStatus() {
    // The event comes from the variable that ShowFirstEvent and Apply set, not from a parameter.
    const auto n = static_cast<int>(ConfigInteger("event_number"));
    // Offline there is no adapter to ask: the dialog shows what the variables hold, as the
    // panel's own read does.
    const bool offline = Shell().offlineMode != 0;
    if (!offline) {
        SendShowingFailure([&](CmdCtrlBlock& block) {
            CHartDevice* device = CHartDevice::GetInstance(true);
            device->SendCannedCmd(NumberedName("zRead Event Notification Summary", n).c_str(),
                                  &block);
            device->SendCannedCmd(NumberedName("zRead193 Event Notification Summary", n).c_str(),
                                  &block);
        });
    }
    EventStatus status;
    const std::uint32_t s = ConfigInteger(NumberedName("event_status_notification", n));
    for (int b = 0; b < 3; ++b) {
        // Bits 4, 5 and 6 of the status become pending 0, 1 and 2: 0x50 sets the first and the
        // last.
        status.pending[static_cast<std::size_t>(b)] = ((s >> (4 + b)) & 1) != 0;
    }
    status.date = ConfigText(NumberedName("DATE_OF_FIRST_UNACK_EVENT", n));
    status.time = ConfigText(NumberedName("TIME_OF_FIRST_UNACK_EVENT_ASCII", n));
    // The status bytes are decoded with the mask's layout, so a check here stands for the same
    // entry as in the event's mask.
    status.bits = ChecksFromMask(MaskOf(NumberedName("command_48_data", n)));
    // The status is complete before the acknowledge changes any variable, so the caller gets the
    // event as it was. Offline nothing is acknowledged.
    if (offline) {
        return status;
    }
    // The acknowledge: its failure is not told.
    for (const char* name : {"config_change_count", "command_48_data", "trigger_time_of_first_event"}) {
        if (CKvHartVariable* v =
                kv::devframework::FindDeviceVariable(NumberedName(name, n).c_str(), false)) {
            v->SetActualCount(0);
        }
    }
    {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 1, 0);
        // The event number goes in as the third argument, so only this event is acknowledged.
        CHartDevice::GetInstance(true)->SendHartCmd(119, &block, n);
    }
    return status;
}

void EventModel::ClearStatus() {
    const auto n = static_cast<int>(ConfigInteger("event_number"));
    SetRetry(1);
    // Set before the command 119 sends below, which are for the same event.
    SetConfigNumber(NumberedName("trigger_time_of_first_event", n), 0xFFFFFFFFU);
    {
        kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        CmdCtrlBlock block(false, 0, 0);
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(119, &block, n);
        device->SendHartCmd(119, &block, n);
        // Read after both sends and under the same lock, so the variables hold the adapter's state
        // after the clear.
        device->SendCannedCmd(NumberedName("zRead193 Event Notification Summary", n).c_str(),
                              &block);
        SetRetry(StartupRetryCount());
    }
}

}  // namespace kv::pallas
