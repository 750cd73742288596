/*
 * Fills the positioner's field model from the stored configuration values and adapts the shared
 * field rules to this device. ReadFromDevice sends the read commands but leaves the model alone;
 * LoadDeviceValues is the step that copies configuration values into the model, clears the
 * modified mark and takes the curve baseline that OnCustom compares with. Initialise must come
 * first for the page, since showing values and storing the language depend on it. The language,
 * the launch polling address and the working custom curve are shared through the shell.
 */
#include "configure/JvpConfigureFields.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "configure/ConfigureValues.h"
#include "device/CHartDevice.h"
#include "helpers/CommandRules.h"
#include "helpers/HartDate.h"
#include "helpers/JvpCodes.h"
#include "helpers/JvpHelpers.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/ShellState.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

using kv::pallas::ConfigInteger;
using kv::pallas::ConfigNumber;
using kv::pallas::PageByteAt;

// Passed for commands that are sent without a sub-number.
constexpr int kNoSub = -1;
// Sent several times with different sub-numbers, each asking for another part of the
// configuration.
constexpr int kReadConfig = 170;
constexpr auto kAfterLimitsRead = std::chrono::milliseconds{3000};
constexpr int kPidSlots = 8;
constexpr std::uint8_t kSwitchesFitted = 0x08;
constexpr std::uint8_t kSingleActing = 0x02;
constexpr int kDeviceModeFailSafe = 8;
constexpr int kLanguages = 2;
constexpr float kShortestTime2 = 20.0F;
constexpr int kDefaultTransferTime = 200;
constexpr std::size_t kFieldCurvePoints = kv::pallas::kCurvePoints;
// The output switch controls: function lists, value edits and the Closed/Open radios.
constexpr int kSwitchControls[] = {1344, 1345, 1346, 1347, 1348, 1349, 1350, 1351};

// The positioner's differences from the shared rules.
constexpr kv::pallas::LegacyRules kJvpRules{.onlyEnabledValues = true,
                                            .storesLimitProtection = false,
                                            .shortestTime1 = 1.0F};

// Any value other than zero counts as on.
bool Flag(const char* name) {
    return ConfigInteger(name) != 0;
}

float Float(const char* name) {
    return static_cast<float>(ConfigNumber(name));
}

// Shown with two decimals, as the page prints and reads back its limits.
float TwoDecimals(const char* name) {
    // Printing and parsing again rounds the value itself, not just its display: 33.3367 becomes "
    // 33.34" and then 33.34. strtof skips the padding blank.
    return std::strtof(kv::hartcmds::StringPrintf("%6.2f", ConfigNumber(name)).c_str(), nullptr);
}

int Choice(const char* name) {
    return static_cast<int>(ConfigInteger(name));
}

std::string PressureUnitText(std::uint32_t code) {
    // A code that is neither bar nor kPa falls back to psi. The spellings must match the page's
    // unit list, which selects by text.
    return code == kUnitsBar ? "bar" : code == kUnitsKpa ? "kPa" : "psi";
}

void LoadOutputs(kv::pallas::LegacyValues& v) {
    v.outputs[0] = {Choice("DO1 Function"), Float("DO1 Value"), Choice("DO1 Normal State")};
    v.outputs[1] = {Choice("DO2 Function"), Float("DO2 Value"), Choice("DO2 Normal State")};
}

bool SwitchesFitted() {
    // Byte 0 of the options tells whether switches are fitted; the acting bit is in byte 1.
    return (PageByteAt("OptionConfig", 0) & kSwitchesFitted) != 0;
}

}  // namespace

// Returns a reference into the shell's parameters, so an assignment changes the program's language
// at once. "Language" must be registered there and occupy one byte, because the address is
// dereferenced as it is.
std::uint8_t& BoundLanguage() {
    return *static_cast<std::uint8_t*>(kv::appkit::Shell().parameters.Address("Language"));
}

JvpConfigureFields::JvpConfigureFields() : kv::pallas::LegacyFields(true, kJvpRules) {}

void JvpConfigureFields::Initialise(bool editEnabled) {
    // Set before the load, because LoadDeviceValues calls show only on an initialised page.
    SetInitialised(true);
    EnableControls(editEnabled);
    LoadDeviceValues();
    kv::pallas::CustomCurveState& curve = kv::pallas::CustomCurve();
    // Keeps the configuration's curve points as the saved curve, next to the points the editor
    // works on.
    for (std::size_t i = 0; i < kFieldCurvePoints; ++i) {
        curve.savedX[i] = PageByteAt("Charact Xpoint", static_cast<int>(i));
        curve.savedY[i] = PageByteAt("Charact Ypoint", static_cast<int>(i));
    }
    curve.saved = true;
    // The edits hidden behind a box that is off hold their defaults.
    kv::pallas::LegacyValues& v = Values();
    // With the box off, a speed of 50 is replaced by 200; with it on, 50 stays. This must follow
    // the load, which would overwrite the defaults.
    v.bumplessSpeed = v.bumpless ? v.bumplessSpeed : kDefaultTransferTime;
    v.tightShutoffValue = v.tightShutoff ? v.tightShutoffValue : 0.0F;
    v.upperLimitValue = v.upperLimit ? v.upperLimitValue : 100.0F;
    v.lowerLimitValue = v.lowerLimit ? v.lowerLimitValue : 0.0F;
    // The rate serves both directions, so it is cleared only when both boxes are off.
    v.rate = v.rateUp || v.rateDown ? v.rate : 0.0F;
    if (!SwitchesFitted()) {
        v.outputs[0].value = 0.0F;
        v.outputs[1].value = 0.0F;
    }
    // The load above has already shown the values once; this second call brings the defaults to
    // the page.
    if (show) {
        show();
    }
}

// Overwrites the model's entries with the configuration values, so edits not yet stored are lost.
// It can run before the page exists; show is then skipped.
void JvpConfigureFields::LoadDeviceValues() {
    kv::pallas::LegacyValues& v = Values();
    // 0 and 1 are the positions of the Single and Double Acting radios, so a set bit selects
    // Single.
    m_extras.acting = (PageByteAt("OptionConfig", 1) & kSingleActing) != 0 ? 0 : 1;
    v.bumpless = Flag("Bumpless Required");
    // The box means the opposite of the stored value: protection 0 shows as override on.
    v.overrideLimits = !Flag("Position Limits Protected");
    v.tightShutoff = Flag("Tight Shutoff Enabled");
    v.lowerLimit = Flag("Position Limits Enabled Lower");
    v.upperLimit = Flag("Position Limits Enabled Upper");
    v.rateDown = Flag("Position Rate Limits Enabled Lower");
    v.rateUp = Flag("Position Rate Limits Enabled Upper");
    v.highSignal = Float("High Signal");
    v.lowSignal = Float("Low Signal");
    v.rangeLow = Float("PV_LRV");
    v.rangeHigh = Float("PV_URV");
    v.error1Enable = Flag("Position Error 1 enable");
    v.error2Enable = Flag("Position Error 2 enable");
    v.inputSwitchFlag = Choice("Input Switch Flag");
    v.nearPosition = Float("Near Position");
    v.errorBand = Float("Position Error Band");
    // The limits, the rate and the shutoff value are rounded to two decimals here, so the model
    // holds the same number the page shows.
    v.lowerLimitValue = TwoDecimals("Position Limits Lower");
    v.upperLimitValue = TwoDecimals("Position Limits Upper");
    v.rate = TwoDecimals("Position Rate Limits");
    v.time1 = Float("Position Error 1 time");
    v.time2 = Float("Position Error 2 time");
    LoadOutputs(v);
    v.tightShutoffValue = TwoDecimals("Tight Shut Off");
    const bool airToOpen = Flag("Air Action");
    m_extras.airAction = airToOpen ? 0 : 1;
    const std::string closed(kv::rc::ProgramText("sCL1_1"));
    const std::string open(kv::rc::ProgramText("sCL1_2"));
    const bool closedAtLow = ConfigInteger("Air Action") == 1;
    // The two texts swap ends: with Air Action 1 the low signal gets sCL1_1 and the high one
    // sCL1_2, otherwise the reverse.
    m_extras.lowEnd = closedAtLow ? closed : open;
    m_extras.highEnd = closedAtLow ? open : closed;
    v.bumplessSpeed = Choice("Bumpless Speed");
    v.characterization = Choice("SP Characterization");
    // Taken from the launch data, the same source ComparedPollingAddress uses, so an untouched
    // entry compares equal.
    v.pollingAddress = kv::appkit::Shell().launch.pollingAddress;
    v.assemblyNumber = static_cast<long long>(ConfigInteger("AssyNumber"));
    // An unknown language is corrected in the shell itself, not just in the copy shown, so the
    // rest of the program sees 0 too.
    if (BoundLanguage() >= kLanguages) {
        BoundLanguage() = 0;
    }
    m_extras.language = BoundLanguage();
    // A table without that line gives an empty text.
    m_extras.languageText =
        TableLine(kv::rc::ProgramText("sHC301"), m_extras.language).value_or(std::string());
    v.tag = kv::pallas::TrimRight(kv::pallas::ConfigText("Tag"));
    v.descriptor = kv::pallas::TrimRight(kv::pallas::ConfigText("Descriptor"));
    v.message = kv::pallas::TrimRight(kv::pallas::ConfigText("Message"));
    v.pressureUnits = PressureUnitText(ConfigInteger("Pressure Units"));
    v.date = kv::devframework::FormatHartDate(PageByteAt("Date", 0), PageByteAt("Date", 1),
                                              PageByteAt("Date", 2));
    // The entries now equal the configuration, so nothing is left to apply. It comes before show,
    // so the page is rendered without the old modified mark.
    ClearModified();
    // The baseline for OnCustom: an edited curve counts as a change when it differs from this
    // copy.
    m_savedCurve = kv::appkit::Shell().boundValues.Custom;
    if (Initialised() && show) {
        show();
    }
}

// Returns 1 when the pass succeeded and 0 when it failed. The model is not updated here;
// LoadDeviceValues has to follow for new values to appear.
int JvpConfigureFields::ReadFromDevice() {
    const bool online = kv::appkit::Shell().offlineMode == 0;
    const bool read = kv::pallas::SendShowingFailure([online](CmdCtrlBlock& block) {
        namespace df = kv::devframework;
        CHartDevice& device = *CHartDevice::GetInstance(true);
        for (const int command : {13, 12, 16, 141}) {
            device.SendHartCmd(command, &block, kNoSub);
        }
        device.SendCannedCmd("Read Position Control Limits", &block);
        // Holds the pass for three seconds after the limits were read, before the configuration
        // blocks are requested.
        kv::platform::Sleep(kAfterLimitsRead);
        for (const int sub : {167, 177, 179, 210}) {
            device.SendHartCmd(kReadConfig, &block, sub);
        }
        // Runs once the four blocks above have been requested, 210 being the last of them.
        df::PostProcessCommandData(210);
        // 211's post-processing compacts the custom curve.
        for (const int command : {212, 213, 216, 211}) {
            device.SendHartCmd(command, &block, kNoSub);
            // Each answer is processed before the next command is sent. 211 stands last in the
            // list, so the curve is compacted after the other three are done.
            df::PostProcessCommandData(command);
        }
        device.SendHartCmd(137, &block, kNoSub);
        device.SendHartCmd(142, &block, kNoSub);
        device.SendHartCmd(169, &block, 0);
        // The eight slots, "Read PID Slot 0" to "Read PID Slot 7", are requested only when the
        // shell is not offline.
        if (online) {
            for (int slot = 0; slot < kPidSlots; ++slot) {
                device.SendCannedCmd(("Read PID Slot " + std::to_string(slot)).c_str(), &block);
            }
        }
        device.SendHartCmd(kReadConfig, &block, 218);
        device.SendHartCmd(kReadConfig, &block, 217);
    });
    return read ? 1 : 0;
}

void JvpConfigureFields::OnCustom(const std::function<kv::pallas::CurveEditResult()>& edit) {
    using kv::pallas::CurveEditResult;
    const CurveEditResult result = edit();
    if (result == CurveEditResult::Changed || result == CurveEditResult::Unchanged) {
        auto& working = kv::appkit::Shell().boundValues.Custom;
        // The edited points are copied into the shell's working curve for an Unchanged result as
        // well, so both outcomes pass the same comparison.
        std::ranges::copy(kv::pallas::CustomCurve().points, working.begin());
        // Compares with the curve of the last load, not with the previous edit: moving a point and
        // later moving it back is no curve change.
        if (working != m_savedCurve) {
            MarkModified();
            return;
        }
    }
    // Reached when the editor gave no new curve. An existing modified mark is kept; without one,
    // the other fields are checked for changes.
    if (!Modified()) {
        OnFieldChanged();
    }
}

bool JvpConfigureFields::UpdateConfiguredDataGreyed() const {
    // Greyed when the device is in setup mode while setup is not enabled on this page.
    return !SetupEnabled() && kv::pallas::PageByte("Device Mode") == kDeviceModeSetup;
}

bool JvpConfigureFields::ControlEnabled(int id) const {
    if (id == kLockLocalUiButton) {
        const int mode = kv::pallas::PageByte("Device Mode");
        // Locking the local interface needs setup enabled and the device in setup or fail-safe
        // mode.
        return SetupEnabled() && (mode == kDeviceModeSetup || mode == kDeviceModeFailSafe);
    }
    // Without fitted switches all eight switch controls stay disabled, whatever the shared rules
    // would allow.
    if (std::ranges::find(kSwitchControls, id) != std::end(kSwitchControls) && !SwitchesFitted()) {
        return false;
    }
    return kv::pallas::LegacyFields::ControlEnabled(id);
}

float JvpConfigureFields::StoredTime2(float time2) const {
    // Raises short times to the minimum: 5 is stored as 20, while 35 stays 35.
    return time2 >= kShortestTime2 ? time2 : kShortestTime2;
}

void JvpConfigureFields::StoreProgramValues() {
    // Before initialisation the extras need not hold a loaded language, and storing then could
    // overwrite the program's setting.
    if (Initialised()) {
        BoundLanguage() = static_cast<std::uint8_t>(m_extras.language);
    }
}

int JvpConfigureFields::ComparedPollingAddress() const {
    return kv::appkit::Shell().launch.pollingAddress;
}

bool JvpConfigureFields::SendsPollingAddress() const {
    const CKvHartVariable* address = kv::devframework::FindDeviceVariable("PollingAddress", true);
    // Both conditions must hold: the shared rules ask for sending, and the device's address
    // differs from the launch address. The shared rules come first, so the device's value is not
    // read when they refuse.
    return kv::pallas::LegacyFields::SendsPollingAddress() &&
           address->Value(std::uint8_t{}) != kv::appkit::Shell().launch.pollingAddress;
}

}  // namespace kv::jvp4000
