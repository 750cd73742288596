#pragma once
// The Burst Settings tab without widgets: the adapter's automatic burst settings, the burst
// messages of the burst settings table (the sub-device list, each message's configuration and
// its last burst), their writes (five canned writes per message, then each trigger with 104),
// the automatic settings' write (145), the restore's write of the table, and the texts and
// scroll arithmetic of the message panels. UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "configure/ConfigureModel.h"

namespace kv::pallas {

struct BurstMessageSettings;

inline constexpr std::array<const char*, 13> kAutoBurstRates = {
    "   Off",     " 1 Second",  " 2 Seconds", " 4 Seconds", " 8 Seconds",
    "16 Seconds", "32 Seconds", " 1 Minute",  " 2 Minutes", " 5 Minutes",
    "10 Minutes", "30 Minutes", "60 Minutes"};
inline constexpr std::array<const char*, 4> kAutoBurstTypes = {
    "Sub-Device:Cmd3,Pallas:Cmd9 & Cmd48", "Sub-Device:Cmd3,Pallas:Cmd3 & Cmd48",
    "Sub-Device:Cmd3 & Cmd48,Pallas:Cmd9 & Cmd48", "Sub-Device:Cmd3 & Cmd48,Pallas:Cmd3 & Cmd48"};
inline constexpr std::array<const char*, 7> kBurstCommandTexts = {
    "Cmd  1:PV",
    "Cmd  2:% Range/Current",
    "Cmd  3:Dyn Vars/Current",
    "Cmd  9:Device Vars w/ status",
    "Cmd 33:Device Variables",
    "Cmd 48:Read Additional Device Status",
    "Cmd778:Read Battery Life"};
inline constexpr std::array<const char*, 5> kTriggerModes = {"Continuous", "Window", "Rising",
                                                             "Falling", "On-Change"};
inline constexpr std::array<const char*, 2> kBurstModes = {"Off", "Enabled"};
inline constexpr char kUnassigned[] = "Unassigned";
inline constexpr std::uint32_t kUnmappedSubDevice = 0xFFFF;
inline constexpr char kBurstOperationalWarning[] =
    "Adapter's wireless status now is \"Operational\",under this status, changing Burst Settings "
    "may fail.\n\nWe strongly recommend disconnecting the adapter from network before changing "
    "the Burst Settings.\n\nClick \"Yes\" to quit the current operation, or click \"No\" to "
    "continue the Burst Settings.";
inline constexpr char kInvalidSubDevice[] = "Burst Message %d: Invalid subdevice index \n\nContinue ?";
// The longest period whose count of 1/32 ms still fits the adapter's 32-bit variable.
inline constexpr std::uint32_t kMaxBurstPeriodSeconds = 0xFFFFFFFFU / 32000U;

int BurstCommandToIndex(int command);
int BurstIndexToCommand(int index);
// "Bad", "Poor Accuracy", "Manual / Fixed" or "Good" by the status byte's two top bits.
std::string BurstQualityText(std::uint8_t status);
// The value label of a last burst whose command has `commandIndex`: empty for commands 48 and
// 778 and for a unit the table lacks; a NaN reads "1.#QNAN0" ("-1.#QNAN0" when negative).
std::string BurstValueText(int commandIndex, float value, std::uint8_t units);
// True when the adapter is operational on its network (the writes may fail then).
bool BurstChangeNeedsWarning(std::uint8_t wirelessMode, std::uint32_t joinStatus);

// The message panels' scrolling: the change of position for a scroll bar code, with `height`
// the height of one panel, `count` panels and position `position`.
enum class BurstScroll { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Other };
int BurstScrollDelta(BurstScroll code, int thumb, int height, int count, int position);
// A wheel turn as line steps: |delta| / 120 of them, down for a negative delta.
std::vector<BurstScroll> BurstWheelSteps(int wheelDelta);

class BurstModel {
public:
    // `frame` switches the status lamp and dispatches messages between the commands; `wait`
    // is the platform clock's sleep unless set.
    explicit BurstModel(ConfigureFrame frame = {});

    void SetFrame(ConfigureFrame frame) { m_frame = std::move(frame); }
    std::function<void(std::chrono::milliseconds)> wait;

    // The messages the panel shows: the table's records.
    std::size_t MessageCount() const;
    // The sub-device names as the last read found them (the adapter's long tag first).
    const std::vector<std::string>& SubDeviceNames() const { return m_subDevices; }

    // 138, then 133 while the adapter answers busy or the 133 goes unanswered (at most
    // kMaxRefreshPolls times), then each sub-device's identity. When the last poll went
    // unanswered only the adapter is listed and the failure is told.
    void ReadSubDeviceList();
    // The automatic settings (144 when `read`) as the rate and type indexes.
    std::pair<int, int> ReadAutoBurst(bool read);
    // Every message, from the adapter when `read`, else from the variables; the sub-device
    // list is always read from the adapter.
    void ReadBurstMessages(bool read);
    void ReadBurstMessage(std::size_t n, bool read);
    // Every message's configuration from the adapter into the table and the variables (the
    // configuration read of the synchronisation and of Update Configured Data).
    void ReadMessagesFromAdapter();
    void ReadLastBurstData(std::size_t n, bool read);

    // The warning while the adapter is operational; false when the user quits.
    bool ConfirmBurstChange();
    // Writes the automatic settings (145); false when the user quit at the warning.
    bool ApplyAutoBurst(int rate, int type);
    // Writes every message: `unassigned(i)` says message i has no sub-device (the user is asked
    // whether to go on), `store(i)` puts the panel's entries into record i. Then each
    // message's trigger. False when the user quit at the warning.
    bool ApplyBurstMessage(const std::function<bool(std::size_t)>& unassigned,
                           const std::function<void(std::size_t)>& store);
    // The restore: each record as the device variables (a loaded file) give it, written
    // without questions.
    void WriteBurstSettings();

    static constexpr int kMaxRefreshPolls = kSubDeviceRefreshPolls;

private:
    void Lamp(bool lit);
    void Wait(std::chrono::milliseconds duration);
    void WriteMessage(std::size_t i, const BurstMessageSettings& r, bool controlFromVariable);
    void WriteTrigger(std::size_t i, const BurstMessageSettings& r);

    ConfigureFrame m_frame;
    std::vector<std::string> m_subDevices;
};

}  // namespace kv::pallas
