#pragma once
// The Configure page of Orlent JVP2 without widgets: the page's copy of the configuration and its
// encodings in the bound variables (the flag bytes' bits, the times in seconds, the switch types,
// the padded texts, the units and language codes, the custom curve), the fifteen checks of the
// entries in order, the dependent controls (times, limits, bumpless transfer, switch value), the
// change test, the store and the write sequence with its pauses, which controls may be used and
// the greying of the page's menu. Without a view it is the windowless page of the data-file
// restore: it checks nothing, counts nothing as changed and writes the bound values as they are.
// The widgets are behind Jvp2ConfigureView (tests record it). UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "positioner/Characterization.h"
#include "positioner/ConfigurePageState.h"
#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

inline constexpr int kNoChoice = -1;
inline constexpr int kCustomCharacterization = 4;
inline constexpr int kBumplessOffTransferTime = 200;
inline constexpr float kTimeOff = -1.0F;
inline constexpr int kSwitchCount = 2;
// The switch functions that compare the position with the switch's value.
inline constexpr int kSwitchLowLimit = 5;
inline constexpr int kSwitchHighLimit = 6;
inline constexpr char kSaveCurveQuestion[] = "Save the custom characterization data?";

// The page's menu commands.
enum Jvp2ConfigureCommand : int {
    kCmdCustomLinearization = 32798,
    kCmdConfigureDetachTrend = 32824,
    kCmdConfigureHelp = 32813,
};

struct Jvp2SwitchValues {
    int function = 0;          // bits 0..6 of the type: the list's index
    std::string functionText;  // the list's text; its leading number is what the checks read
    int normally = kNoChoice;  // 0 Closed, 1 Open (bit 7 of the type)
    float value = 0.0F;
    friend bool operator==(const Jvp2SwitchValues&, const Jvp2SwitchValues&) = default;
};

// The page's values, as its controls hold them.
struct Jvp2ConfigureValues : kv::appkit::PositionerEntries {
    // time1: kTimeOff when off; pressureUnit: empty without a pressure sensor.
    int characterization = kNoChoice;  // bits 4..6 of "ConfigFlags2"; radios for 0..5
    int airAction = kNoChoice;         // 0 Air-to-Open, 1 Air-to-Close
    int acting = kNoChoice;            // 0 single, 1 double
    int buttonLock = kNoChoice;        // 0..3
    int transferTime = 0;  // s / 100 %
    bool autoRezero = false;
    std::array<Jvp2SwitchValues, kSwitchCount> switches{};
    kv::appkit::CustomCurve custom{};

    friend bool operator==(const Jvp2ConfigureValues&, const Jvp2ConfigureValues&) = default;
};

// Which of the dependent controls show.
struct Jvp2ConfigureShown {
    bool transferTime = false;  // with its label
    bool time1 = false;
    bool time2 = false;  // the edit; its check box is ticked only when both times are on
    bool tightShutoff = false;
    bool lowerLimit = false;
    bool upperLimit = false;
    bool switch1 = false;  // the switch is installed; else the group says so (sHC312a)
    bool switch1Value = false;
    bool pressureUnits = false;
    friend bool operator==(const Jvp2ConfigureShown&, const Jvp2ConfigureShown&) = default;
};

struct Jvp2ConfigureEnabling {
    bool edits = false;         // every editable control of the page
    bool customRadio = false;   // "Custom"
    bool doubleActing = false;  // "Double Acting"
    bool bumpless = false;      // the check box and the transfer time
    bool pollingAddress = false;
    bool apply = false;
    friend bool operator==(const Jvp2ConfigureEnabling&, const Jvp2ConfigureEnabling&) = default;
};

using Jvp2ConfigureView =
    kv::appkit::PositionerConfigureView<Jvp2ConfigureValues, Jvp2ConfigureEnabling,
                                        Jvp2ConfigureShown>;

// What the page needs of the rest of the program.
struct Jvp2ConfigureLinks {
    // The main sheet refreshes the identity texts of all pages (this page's ReadInfoFields too).
    std::function<void()> refreshAllPages;
};

// A refused entry: the program library's symbol, and the switch number for sCF3_15.
struct Jvp2ConfigureFailure {
    const char* symbol = nullptr;
    int switchNumber = 0;
    friend bool operator==(const Jvp2ConfigureFailure&, const Jvp2ConfigureFailure&) = default;
};
// The first of the fifteen checks `values` fail, in order, then a tag, descriptor or message that
// packed ASCII cannot carry. Not a number fails a range.
std::optional<Jvp2ConfigureFailure> FirstFailedCheck(const Jvp2ConfigureValues& values);
std::string ConfigureFailureText(const Jvp2ConfigureFailure& failure);
// The number at the start of a switch function's text (0 when there is none).
int LeadingNumber(const std::string& text);

class Jvp2ConfigureModel final
    : public EditPageHooks,
      public kv::appkit::ConfigurePageState<Jvp2ConfigureValues, Jvp2ConfigureView> {
public:
    // `view` null: the windowless page of the data-file restore.
    explicit Jvp2ConfigureModel(Jvp2ConfigureView* view, Jvp2ConfigureLinks links = {});

    void OnInitDialog();
    // False (the page stays) while editing and the entries do not pass ValidateEntries.
    bool OnKillActive();
    // Apply: the checks, then, when the entries differ from the bound values, the store and the
    // write. The caller shows the wait cursor.
    void OnApply();

    // EditPageHooks
    bool ValidateEntries() override;
    bool IsModified() const override;
    void StoreVariables() override;
    // The write sequence; false when a command was not taken (the entries then stay changed).
    bool WriteToDevice() override;
    void LoadDeviceValues() override;
    void EnableControls(bool enable) override;
    void ReadInfoFields() override;

    // The dependent controls; each ends with the page changed.
    void OnBumplessTransferEnable();
    void OnTime1Enable();
    void OnTime2Enable();
    void OnLimitCheck();
    void OnSwitchFunctionChanged();
    void OnFieldChanged();
    // After Custom Linearization's editor: the characterization becomes Custom.
    void ChooseCustomCharacterization();

    // Whether a menu entry is usable.
    bool IsCommandEnabled(int id, bool trendDetached) const;
    // The "Custom" radio and Custom Linearization open the editor only without bit 7 of
    // "OptionConfig".
    static bool CustomCurveAllowed();
    // The editor's saved curve: into "Custom" and, unless the device keeps no curve, 172 with its
    // pause. False when 172 was not taken.
    static bool SaveCustomCurve(const kv::appkit::CustomCurve& curve);

    Jvp2ConfigureShown Shown() const;

private:
    void ShowValues();
    Jvp2ConfigureEnabling Enabling() const;
    void ApplyHiddenValues();
    // The entries for a check box; with a bad entry elsewhere the box shows `restored` again
    // and the page counts as changed.
    bool ReadOrRestore(bool Jvp2ConfigureValues::*check, bool restored);

    Jvp2ConfigureLinks m_links;
};

}  // namespace kv::jvp2
