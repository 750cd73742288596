#pragma once
// The Event Notification tab and its Event Status dialog without widgets: the status-bit
// tables of the three event-mask lists, one event's settings from and into its device
// variables (the 25-byte mask, the three times in seconds, the mode, the watched sub-device),
// the summary reads, the sub-device mapping, the writes of every event with their retry rule,
// and the status dialog's reads, acknowledge and Clear. UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "configure/ConfigureModel.h"

namespace kv::pallas {

inline constexpr std::size_t kEventMaskBytes = 25;
inline constexpr std::size_t kStandardEntries = 56;
inline constexpr std::size_t kDeviceEntries1 = 72;
inline constexpr std::size_t kDeviceEntries2 = 56;
inline constexpr char kEventApplyFailed[] = "Apply Event Notificatiion failed.";
inline constexpr char kEventOperationalWarning[] =
    "Adapter's wireless status now is \"Operational\", under this status, changing Events may "
    "fail.\n\nWe strongly recommend disconnecting the adapter from network before changing "
    "Events.\n\nClick \"Yes\" to quit the current operation, or click \"No\" to continue.";
inline constexpr std::array<const char*, 2> kEventModes = {"Off", "Enable"};

// One entry of an event-mask list: the mask byte (0 the device status, j + 1 byte j of the
// command 48 reply), its bit and its text.
struct EventMaskEntry {
    std::size_t maskByte;
    int bit;
    std::string text;
};
// The three lists: "Standard Event Mask" (56 entries of StandardStatusBits), "Device-Specific
// Event Mask 1" (72) and "Device-Specific Event Mask 2" (56).
const std::vector<EventMaskEntry>& EventMaskList(int list);
// The 56 standard status texts, entry e being bit e mod 8 of its group's byte.
const std::array<const char*, kStandardEntries>& StandardStatusBits();

using EventChecks = std::array<std::vector<bool>, 3>;
EventChecks ChecksFromMask(const std::vector<std::uint8_t>& mask);
// The 25 bytes from the checked entries (bytes 8 and 10 stay 0).
std::vector<std::uint8_t> MaskFromChecks(const EventChecks& checks);

struct EventFields {
    int mode = 0;  // index of kEventModes
    std::uint32_t retrySeconds = 0;
    std::uint32_t debounceSeconds = 0;
    std::uint32_t maxUpdateSeconds = 0;
    int subDevice = 0;  // item of the sub-device list; its last item is "Unassigned"
    EventChecks checks;
};

struct EventStatus {
    std::array<bool, 3> pending{};  // configuration changed, device status, more status
    std::string date;
    std::string time;
    EventChecks bits;
};

class EventModel {
public:
    explicit EventModel(ConfigureFrame frame = {});
    void SetFrame(ConfigureFrame frame) { m_frame = std::move(frame); }
    // The waits; the platform clock's sleep unless set.
    std::function<void(std::chrono::milliseconds)> wait;
    // The server's tries per command; the process server's unless set.
    std::function<void(int)> setRetryCount;

    // The events the adapter supports, at least one.
    int EventCount() const;
    // The sub-device list: the adapter's tag, its sub-devices' tags, "Unassigned".
    const std::vector<std::string>& SubDevices() const { return m_subDevices; }

    // Event `n` from its variables (`subDeviceCount`: the list's sub-devices).
    EventFields ShowEvent(int n) const;
    // Event `n`'s variables from the fields. Without the sub-device list read, a mapping to a
    // sub-device stays as the variables hold it when "Unassigned" (all the page could show of
    // it) is chosen.
    void StoreEvent(int n, const EventFields& fields);
    // Show event 0: the control codes of events 1..11 from their summaries, event 0's fields.
    EventFields ShowFirstEvent();
    // The summaries of every event (none offline); a failure ends them with its status text.
    void ReadSummaries();
    // 138, the 133 polls (4000 ms apart, bounded), each sub-device's identity, the list, then
    // the mapping of `event` (101 with message event + 128); returns the item to select. When
    // the last poll went unanswered the list holds no sub-device and the failure is told.
    int ReadSubDeviceMapping(int event);

    // "Apply" (`ask`: the operational warning first) and "Apply All": stores `fields` as event
    // `selected`, then writes every event. False when the user quit or a write failed.
    bool Apply(bool ask, int selected, const EventFields& fields);

    // The status dialog of event "event_number": its two summary reads and the acknowledge.
    EventStatus ReadStatus();
    // "Clear": the acknowledge twice and the summary again.
    void ClearStatus();

    static constexpr int kMaxRefreshPolls = kSubDeviceRefreshPolls;
    static constexpr int kMaxWriteAttempts = 20;

private:
    void Lamp(bool lit);
    void Wait(std::chrono::milliseconds duration);
    void SetRetry(int count);
    bool RetriedWrite(const std::string& name);
    // The list's part of ReadSubDeviceMapping under the caller's lock; false when the last poll
    // went unanswered (`block` holds its outcome).
    bool ReadSubDeviceTags(CmdCtrlBlock& block);

    ConfigureFrame m_frame;
    std::vector<std::string> m_subDevices;
    // Whether m_subDevices holds the adapter's list as read (not only the adapter, after a list
    // that was not read).
    bool m_subDevicesListed = false;
};

}  // namespace kv::pallas
