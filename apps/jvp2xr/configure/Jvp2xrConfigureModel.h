#pragma once
// The Configure page of Orlent JVP II XR without widgets: the configuration between the page's
// values and the bound variables (the flag bytes' bits, the burst command map, the units and
// language codes), the eleven checks of the entries, the write and read sequences, the change
// test behind Apply, which controls may be used and the greying of the page's menus. It also
// works without a window (the data-file restore writes through it): then it checks nothing,
// counts nothing as changed and never changes the polling address. The widgets are behind
// Jvp2xrConfigureView (tests record it). UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "positioner/Characterization.h"
#include "positioner/ConfigurePageState.h"
#include "positioner/IOConfigModel.h"
#include "sheet/Jvp2xrPageHooks.h"

class CmdCtrlBlock;

namespace kv::jvp2xr {

inline constexpr int kConfigureHelpTopic = 35;
inline constexpr int kNoRadio = -1;
inline constexpr int kCharacterizationCustom = 4;
inline constexpr int kBumplessOffTransferTime = 200;
inline constexpr float kTime1Default = 10.0F;

inline constexpr char kWidePollingAddressText[] = "Polling Address must be between 0 and 63";
inline constexpr char kTrailingSpaceText[] = "Please note Long tag ending with a trailing space";
inline constexpr char kLongTagCutText[] = "Long Tag truncated to 32 characters";
inline constexpr char kPollingQuestion[] =
    "The device will Leave Setup mode after polling address changed.\n\nDo you really want to "
    "change polling address?";
inline constexpr char kBurstNotCorrectText[] = "Burst Settings are not correct";
inline constexpr char kApplyReminderText[] = "You must click Apply button to save your changes.";

// The page's menu commands.
enum ConfigureCommand : int {
    kCmdCustomLinearization = 32798,
    kCmdConfigureUpdateData = 32839,
    kCmdConfigureDetachTrend = 32824,
    kCmdConfigureHelp = 32813,
    kCmdConfigureManualMode = 32797,
};

// The page's values, as its controls hold them.
struct ConfigureValues : kv::appkit::PositionerEntries {
    std::string longTag;
    int characterization = kNoRadio;  // 0..5, the radio index
    int airAction = kNoRadio;         // 0 Air-to-Open, 1 Air-to-Close
    int buttonLock = kNoRadio;        // 0..3
    int transferTime = 0;             // s / 100 %
    bool allowOverride = false;
    bool autoRezero = false;
    int acting = kNoRadio;          // 0 single, 1 double; shown only
    kv::appkit::IOConfigValues io;  // its editing flag is set when the dialog opens
    kv::appkit::CustomCurve custom{};
    int burstIndex = 0;  // 0..4: burst commands 1, 2, 3, 9, 33
    int burstMode = 0;
    std::array<std::uint8_t, 4> burstSlots{};

    friend bool operator==(const ConfigureValues&, const ConfigureValues&) = default;
};

// The device's burst command for the dialog's index and back (unknown ones map to 1 / index 0).
int BurstCommandForIndex(int index);
int BurstIndexForCommand(int command);

// A refused entry: the program library's symbol, or a fixed text.
struct ConfigureFailure {
    const char* symbol = nullptr;
    const char* text = nullptr;
};
// The first of the eleven checks `values` fail, in order, then a tag, descriptor or message that
// packed ASCII cannot carry; bounds inclusive, NaN fails.
// `wideAddresses`: the device takes polling addresses up to 63.
std::optional<ConfigureFailure> FirstFailedCheck(const ConfigureValues& values, bool wideAddresses);
std::string ConfigureFailureText(const ConfigureFailure& failure);

// The check boxes' hidden values: unticked bumpless transfer shows 200, an unticked tight
// shutoff or lower limit 0, an unticked upper limit 100.
void ApplyUntickedValues(ConfigureValues& values);
// The same for the tight shutoff and the two position limits only.
void ApplyUntickedLimits(ConfigureValues& values);

struct ConfigureEnabling {
    bool edits = false;           // every editable control of the page
    bool bumpless = false;        // the bumpless check box and its time
    bool pollingAddress = false;
    bool apply = false;
};

struct ConfigureLayout {
    bool longTag = false;  // the long tag and the Burst Settings button (HART 6 devices)
    bool burstSettings = false;
};

class Jvp2xrConfigureView
    : public kv::appkit::PositionerConfigureView<ConfigureValues, ConfigureEnabling> {
public:
    // The long tag's and Burst Settings' rows as the device has them.
    virtual void ApplyLayout(const ConfigureLayout& layout) = 0;
};

// What the page needs of the rest of the program.
struct ConfigureLinks {
    // The main sheet refreshes the identity on all pages (this page's RefreshIdentity too).
    std::function<void()> refreshAllPages;
    // The trend takes a new pressure unit.
    std::function<void(std::uint8_t presUnits)> pressureUnitsChanged;
};

class Jvp2xrConfigureModel final
    : public ConfigureHooks,
      public kv::appkit::ConfigurePageState<ConfigureValues, Jvp2xrConfigureView> {
public:
    // `view` null: the windowless page of the data-file restore.
    explicit Jvp2xrConfigureModel(Jvp2xrConfigureView* view, ConfigureLinks links = {});

    void OnInitDialog();
    void OnSetActive();
    // False (the page stays) while editing and the entries do not pass ValidateEdits.
    bool OnKillActive();

    // ConfigureHooks
    bool ValidateEdits() override;
    bool IsModified() const override;
    void StoreEdits() override;
    bool WriteDeviceValues() override;
    void ReadDeviceValues() override;
    void LoadDeviceValues() override;
    void EnableEditing(bool enable) override;
    void RefreshIdentity() override;

    void UpdateApplyButton();
    // The check boxes: each takes the entries first, then sets the hidden values.
    void OnBumplessTransferEnable();
    void OnEnablePositionTime1();
    void OnLimitCheck();
    // After a dialog changed the I/O values, the curve or the burst settings: true when the
    // page is now changed (the caller shows the Apply reminder).
    bool AfterDialog();
    // Custom Linearization's end: the characterization becomes Custom.
    void ChooseCustomCharacterization();

    // Whether a menu entry is usable (`toolsMenu` false: the right-click pop-up).
    bool IsCommandEnabled(int id, bool toolsMenu, bool trendDetached) const;
    // The device takes the HART 6 commands (long tag, polling addresses up to 63, 235).
    static bool WideDevice();
    static kv::appkit::IOOptionBits IOBits();
    static bool BurstSettingsAvailable();

    // A polling address stored from the page and not yet taken by the device.
    bool PollingAddressPending() const { return m_pollingChanged; }
    int LoadedPollingAddress() const { return m_loadedPollingAddress; }

private:
    void ShowValues();
    ConfigureEnabling Enabling() const;
    bool DiffersFromDevice(const ConfigureValues& v) const;
    // One command with `block`; false when it was not answered with status 1.
    static bool SendChecked(int command, CmdCtrlBlock& block);
    bool WritePollingAddress(CmdCtrlBlock& block);
    bool WriteBurst(CmdCtrlBlock& block);
    void StoreTexts();

    ConfigureLinks m_links;
    // Set by the change test when the typed address differs from the device's.
    bool m_pollingChanged = false;
    int m_loadedPollingAddress = 0;
};

}  // namespace kv::jvp2xr
