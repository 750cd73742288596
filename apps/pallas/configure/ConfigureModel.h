#pragma once
// The Configure page without widgets: which of the eight panels is visible, one modified flag
// per tab, the state of the button row, and Read, Apply, "Apply Auto Burst", Apply All and the
// refreshes run on the panels inside the long operation's frame. Also the page's read of the
// device's configuration at synchronisation and on Update Configured Data. UI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class CmdCtrlBlock;

namespace kv::pallas {

class ConfigurePanel;

// The tabs in their order on the page.
enum ConfigureTab {
    kTabPower,
    kTabWireless,
    kTabWired,
    kTabLoopCurrent,
    kTabBurst,
    kTabEvents,
    kTabAdapterInfo,
    kTabTime,
    kConfigureTabs
};

inline constexpr const char* kConfigureTabCaptions[kConfigureTabs] = {
    "Power", "Wireless", "Wired", "4-20mA", "Burst Settings", "Event Notification",
    "Adapter Information", "Time"};
// The help topics of the tabs.
inline constexpr int kConfigureTabHelp[kConfigureTabs] = {12, 17, 16, 8, 10, 11, 9, 15};

inline constexpr char kApplyAllQuestion[] =
    "Apply All may take several minutes to complete.\r\nDo you want to continue?";
inline constexpr char kConfigureSyncText[] = "Synchronizing with device";

// The button row as the page shows it.
struct ConfigureButtons {
    std::string applyText = "Apply";  // "Apply Burst Msg" on the burst tab
    bool autoBurstShown = false;      // "Apply Auto Burst", on the burst tab only
    // "Read" in its own place (the burst tab), else in the hidden button's slot next to "Apply".
    bool readAtOwnPlace = false;
    bool applyEnabled = false;
    bool applyAllEnabled = false;
    bool autoBurstEnabled = false;
    bool readEnabled = true;
};

// The long operation's frame: the Overview's refresh stops, the status row says the page talks
// to the device and the lamp turns yellow; everything comes back afterwards.
struct ConfigureFrame {
    std::function<void()> stopRefresh = [] {};
    std::function<void()> startRefresh = [] {};
    std::function<std::string()> statusText = [] { return std::string(); };
    std::function<void(const std::string&)> setStatusText = [](const std::string&) {};
    std::function<void()> yellowLamp = [] {};
    std::function<void(bool)> lamp = [](bool) {};
    std::function<void()> pump = [] {};
};

// Runs `operation` inside the long-operation frame: the refresh stopped, "Synchronizing with
// device" in the status row and the lamp yellow; the status text, the unlit lamp and the refresh
// come back however the operation ends.
template <class F>
auto InConfigureFrame(const ConfigureFrame& frame, F&& operation) {
    frame.stopRefresh();
    struct Restore {
        const ConfigureFrame& frame;
        std::string kept;
        ~Restore() {
            frame.setStatusText(kept);
            frame.lamp(false);
            frame.startRefresh();
        }
    } restore{frame, frame.statusText()};
    frame.setStatusText(kConfigureSyncText);
    frame.yellowLamp();
    return operation();
}

class ConfigureModel {
public:
    explicit ConfigureModel(ConfigureFrame frame = {});

    // The panel of `tab`; a tab without one (its panel is not part of the program yet) has
    // nothing to read, check or write, and its apply succeeds without a command.
    void SetPanel(int tab, ConfigurePanel* panel);
    ConfigurePanel* Panel(int tab) const;
    const ConfigureFrame& Frame() const { return m_frame; }
    void SetFrame(ConfigureFrame frame) { m_frame = std::move(frame); }

    // The page's first activation: tab 0 shown, no flags, the apply buttons disabled.
    void Initialise();
    // Shows `tab` (the current panel is hidden first; the Power, Wireless and Wired panels
    // check their entries on the way out, and a bad entry does not keep the tab).
    void SelectTab(int tab);
    // A panel's change report: marks or clears the visible tab, whoever sent it.
    void OnPanelModified(bool modified);
    bool ApplyPanel();
    void ApplyAutoBurst();
    void Read();
    void ApplyAll();
    // After a restore, the Setup Wizard and Update Configured Data: every panel shows the
    // variables again (the 4-20 mA panel reads the adapter); `pageHasWindow`: the flags clear.
    void RefreshAllPanels(bool pageHasWindow);
    // Around mode changes, while the page is active: the visible tab like RefreshAllPanels
    // (the Event Notification tab is left as it is).
    void RefreshCurrentTab(bool pageActive);
    // Leaving the page: the current panel is hidden as on a tab change.
    void HideCurrentPanel();

    int CurrentTab() const { return m_current; }
    bool Modified(int tab) const { return m_modified.at(static_cast<std::size_t>(tab)) != 0; }
    const ConfigureButtons& Buttons() const { return m_buttons; }
    // Called with the tab whose panel the page must show (after a selection).
    std::function<void(int)> onShowTab = [](int) {};

private:
    void UpdateApplyAllButton();
    void RefreshPanel(int tab);
    template <class F>
    auto InFrame(F&& operation);

    ConfigureFrame m_frame;
    std::array<ConfigurePanel*, kConfigureTabs> m_panels{};
    std::array<int, kConfigureTabs> m_modified{};
    int m_current = 0;
    ConfigureButtons m_buttons;
};

// The response code of the last answer the block holds.
int ResponseCode(const CmdCtrlBlock& block);
// Busy, delayed response initiated or delayed response running: the device asks to be asked
// again.
bool IsBusyCode(int code);
// One lamp step of a sequence: the lamp switched, then the windows served.
void LampStep(const ConfigureFrame& frame, bool lit);
// A wait of a sequence: through `wait` when set, else the platform clock's sleep.
void WaitThrough(const std::function<void(std::chrono::milliseconds)>& wait,
                 std::chrono::milliseconds duration);

inline constexpr int kSubDeviceRefreshPolls = 30;
// The adapter's sub-device list brought up to date, under the caller's HART lock: 138, then 133
// while the adapter answers busy (32, 33 or 34) or the 133 goes unanswered (its reply lost or
// late), at most kSubDeviceRefreshPolls times, and no more once the line counts as lost
// (kv::appkit::LineLost: the sixth unanswered in a row); `after` runs after each command with its
// number.
// False when the last 133 went unanswered or still answered busy: the list may be half built and
// must not be read, and `block` holds that 133's outcome. Any other answer ends the polls with
// true.
[[nodiscard]] bool PollSubDeviceList(CmdCtrlBlock& block,
                                     const std::function<void(int command)>& after);
// The two canned reads of each of the sub-devices 1..`count` (identity, then extended
// information), under the caller's HART lock; `step` runs after each read, with true after the
// identity and false after the extended information.
void ReadSubDeviceIdentities(CmdCtrlBlock& block, std::uint32_t count,
                             const std::function<void(bool identity)>& step);
// PollSubDeviceList with each poll followed by `pollWait` and the lamp's steps (no wait when
// `pollWait` is empty); its result.
[[nodiscard]] bool RefreshSubDeviceList(CmdCtrlBlock& block, const ConfigureFrame& frame,
                                        const std::function<void(std::chrono::milliseconds)>& wait,
                                        std::optional<std::chrono::milliseconds> pollWait);

// The device's configuration read in its fixed order under the HART lock, the lamp switched
// between the commands; a failed command ends the read with its status text.
void ReadConfigurationData(const ConfigureFrame& frame);

}  // namespace kv::pallas
