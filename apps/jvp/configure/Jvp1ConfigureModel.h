#pragma once
// The Configure page of Orlent JVP without widgets: the page's copy of the configuration and its
// encodings in the bound variables (the bits of the three flag bytes, the times in seconds, the
// padded texts, the date, the units and language codes, the custom curve), the eleven checks of
// the entries in order, the dependent controls (the two times, the limits, direct or reverse
// action), the change test, the store, the write sequence with its pauses and Apply over this
// page and the Controller Config page. Without a view it is the windowless page that the data
// file restore reloads: it checks nothing and counts nothing as changed. The widgets are behind
// Jvp1ConfigureView (tests record it). UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "positioner/Characterization.h"
#include "positioner/ConfigurePageState.h"
#include "server/BoundSnapshot.h"
#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

inline constexpr int kNoChoice = -1;
inline constexpr int kCharacterizationCustom = 4;
inline constexpr float kTimeOff = -1.0F;
inline constexpr char kBumplessWithControllerText[] =
    "Bumpless Transfer is not allowed when the controller is on";

// The page's menu commands and the buttons that open the characterization dialogs.
enum Jvp1ConfigureCommand : int {
    kCmdCustomLinearization = 32798,
    kCmdConfigureManualMode = 32797,
    kCmdConfigureHelp = 32813,
    kCmdConfigureDetachTrend = 32824,
    kCmdConfigureCustom = 1049,
};

// Direct or reverse action: the radio group of 1057, 1058, 1059.
enum Jvp1Direction : int { kDirect = 0, kHardwareReverse = 1, kSoftwareReverse = 2 };

// The page's values, as its controls hold them.
struct Jvp1ConfigureValues : kv::appkit::PositionerEntries {
    // language: kNoChoice when none is selected; pressureUnit may be the device's own unit.
    int characterization = kNoChoice;  // 0..4 (bits 4..6 of "ConfigFlags2"); kNoChoice for 5..7
    int airAction = 0;                 // 0 Air-to-Open, 1 Air-to-Close
    int acting = 0;                    // 0 single, 1 double
    int direction = kDirect;           // Jvp1Direction
    int failChoice = 0;                // 0 Fail to Low I/P, 1 Fail to High I/P
    int buttonLock = 0;                // 0..3
    kv::appkit::CustomCurve custom{};

    friend bool operator==(const Jvp1ConfigureValues&, const Jvp1ConfigureValues&) = default;
};

// The three flag bytes as the page's values make them out of the device's bytes: the bits the
// page maps are replaced, the others kept.
struct Jvp1ConfigFlags {
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 0;
    std::uint8_t flags3 = 0;
    friend bool operator==(const Jvp1ConfigFlags&, const Jvp1ConfigFlags&) = default;
};
Jvp1ConfigFlags FlagsOf(const Jvp1ConfigureValues& values, const Jvp1ConfigFlags& device);
// The page's values of the flag bytes' mapped bits.
void LoadFlags(const Jvp1ConfigFlags& flags, Jvp1ConfigureValues& values);

// A time the device can hold: -327.68 to -1 (off) or 1 to 327.67 s; its hundredths are sent in
// 16 bits.
bool TimeFitsDevice(float seconds);

// A refused entry: the program library's symbol, or a fixed text.
struct Jvp1ConfigureFailure {
    const char* symbol = nullptr;
    const char* text = nullptr;
    friend bool operator==(const Jvp1ConfigureFailure&, const Jvp1ConfigureFailure&) = default;
};
// The first of the eleven checks `values` fail, in order, then a tag, descriptor or message that
// packed ASCII cannot carry; `controllerOn`: the Controller Config page's "Process Controller
// On". Bounds inside; not a number fails a range.
std::optional<Jvp1ConfigureFailure> FirstFailedCheck(const Jvp1ConfigureValues& values,
                                                     bool controllerOn);
std::string ConfigureFailureText(const Jvp1ConfigureFailure& failure);

// Which of the dependent controls show.
struct Jvp1ConfigureShown {
    bool time1 = false;
    bool time2 = false;  // both times enabled
    bool tightShutoff = false;
    bool lowerLimit = false;
    bool upperLimit = false;
    bool failChoice = false;  // reverse action
    friend bool operator==(const Jvp1ConfigureShown&, const Jvp1ConfigureShown&) = default;
};

struct Jvp1ConfigureEnabling {
    bool edits = false;           // every entry control of the page
    bool bumpless = false;        // not in OPC snap-on
    bool pollingAddress = false;  // not in OPC snap-on
    bool apply = false;
    friend bool operator==(const Jvp1ConfigureEnabling&, const Jvp1ConfigureEnabling&) = default;
};

using Jvp1ConfigureView =
    kv::appkit::PositionerConfigureView<Jvp1ConfigureValues, Jvp1ConfigureEnabling,
                                        Jvp1ConfigureShown>;

// What the page needs of the rest of the program.
struct Jvp1ConfigureLinks {
    // The main sheet refreshes the identity of all pages (this page's RefreshValues too).
    std::function<void()> refreshAllPages;
    // The Controller Config page while the device has the controller option; null (or empty)
    // while the program has none.
    std::function<EditPageHooks*()> controllerConfig;
    // That page's "Process Controller On" box.
    std::function<bool()> processControllerOn;
};

class Jvp1ConfigureModel final
    : public EditPageHooks,
      public kv::appkit::ConfigurePageState<Jvp1ConfigureValues, Jvp1ConfigureView> {
public:
    // `view` null: the windowless page that the data-file restore reloads.
    explicit Jvp1ConfigureModel(Jvp1ConfigureView* view, Jvp1ConfigureLinks links = {});

    void OnInitDialog();
    void OnSetActive() { m_leavingForManual = false; }
    // False (the page stays) while the entries do not pass ValidateEntries, unless the page is
    // left for Manual mode.
    bool OnKillActive();
    // Apply over this page and the Controller Config page: nothing without a change; the checks
    // of both; then store both and write both, the Controller Config page only once this page's
    // write was taken (otherwise it stays modified, unwritten). False when something was refused
    // or not taken.
    bool OnApply();

    // EditPageHooks
    bool ValidateEntries() override;
    bool IsModified() const override;
    void StoreVariables() override;
    // The write sequence; false when a command was not taken (told to the user when the page
    // has a window; the entries then stay changed).
    bool WriteToDevice() override;
    void LoadDeviceValues() override;
    // 210 with its conversion, 212 with its conversion, 211.
    void ReadDeviceValues() override;
    void EnableControls(bool enable) override;
    // The identity texts from the bound variables (ReadInfoFields).
    void RefreshValues() override;
    void MarkUnwritten() override { ConfigurePageState::MarkUnwritten(); }
    // The configuration, identity and limits as they were before a store not written, with the
    // times and characterization the program derives from them.
    bool DropUnwrittenStore() override;

    // The dependent controls; each ends with the page changed, or, when another entry is bad,
    // with the box back as it was.
    void OnTime1Enable();
    void OnTime2Enable();
    void OnLimitCheck();
    void OnDirect();
    // Hardware or Software Reverse picked: asks sCF2_2; Cancel shows the action the group had
    // before.
    void OnReverse(Jvp1Direction direction);
    void OnFieldChanged();
    // A pressure unit picked: the page is changed, and sCF3_21 says when the unit takes effect.
    void OnPressureUnitChanged();
    // After the Custom Characterization dialog: the curve may have changed.
    void AfterCustomCurve();
    // After Custom Linearization's dialogs: the characterization becomes Custom.
    void ChooseCustomCharacterization();
    // Manual Mode from the page's menu: the page may then be left unchecked.
    void LeaveForManualMode() { m_leavingForManual = true; }

    // Whether a menu entry is usable.
    bool IsCommandEnabled(int id, bool trendDetached) const;

    Jvp1ConfigureShown Shown() const;

private:
    void ShowValues();
    Jvp1ConfigureEnabling Enabling() const;
    EditPageHooks* ControllerConfig() const;
    bool ControllerOn() const;
    void StoreTexts();

    Jvp1ConfigureLinks m_links;
    bool m_leavingForManual = false;
    // The bound values a store replaced, until its write is taken or the device's are loaded.
    kv::appkit::BoundSnapshot m_beforeStore;
};

}  // namespace kv::jvp
