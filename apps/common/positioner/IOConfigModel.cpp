/*
 * Decides which controls of the I/O Configure dialog may be edited and whether the entered values
 * are accepted. Open combines the editing flag with the device's option bits and may change the
 * caller's values, while Validate just reads them and stops at the first failure. A failure
 * carries either a library symbol or a fixed text, and IOCheckMessage turns both kinds into the
 * text to show.
 */
#include "positioner/IOConfigModel.h"

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

constexpr std::uint8_t kSwitchesFitted = 0x08;        // options byte 0
constexpr std::uint8_t kDigitalInputFitted = 0x20;    // options byte 1
constexpr std::uint8_t kRetransmitFitted = 0x10;      // the retransmit byte
constexpr std::uint8_t kAirToOpen = 0x02;             // ConfigFlags1
constexpr float kSmallestSpan = 5.0F;                 // mA between the signal ends
constexpr float kLowSignalLowest = 3.8F;
constexpr float kLowSignalHighest = 14.0F;
constexpr float kHighSignalLowest = 8.0F;
constexpr float kHighSignalHighest = 20.2F;
// The range shown to the user excludes -199, but the comparison is inclusive, so the bound sits
// slightly higher: -199 fails while 199 passes.
constexpr float kRangeValueLowest = -198.99F;
constexpr float kRangeValueHighest = 199.0F;

// Bounds are inclusive.
bool OutsideIORange(float value, float lowest, float highest) {
    return value < lowest || value > highest;
}

IOCheckFailure IOSymbolFailure(const char* symbol, int number = 0) {
    return {symbol, number, {}};
}

IOCheckFailure IOFixedFailure(const char* text) {
    return {{}, 0, text};
}

}  // namespace

const std::array<const char*, kSwitchFunctionCount>& SwitchFunctionNames() {
    // The position in the array is the function code, so entries 5 and 6 must stay in line with
    // the two limit constants.
    static const std::array<const char*, kSwitchFunctionCount> kNames{
        "0. Always Normal Position", "1. Failsafe",
        "2. Reset",                  "3. Position Error",
        "4. Tight Shutoff Active",   "5. Position Low Limit",
        "6. Position Upper Limit",   "7. Manual Mode"};
    return kNames;
}

bool UsesLimitValue(int function) {
    return function == kSwitchFunctionLowLimit || function == kSwitchFunctionHighLimit;
}

IOEnabling IOConfigModel::Open(IOConfigValues& values) const {
    IOEnabling e;
    // Outside setup everything stays disabled and the values are left untouched, even a digital
    // input the device lacks.
    if (!values.editing) {
        return e;
    }
    e.signalRange = true;
    e.digitalInput = (m_bits.options1 & kDigitalInputFitted) != 0;
    if (!e.digitalInput) {
        values.digitalInput = false;
    }
    e.switches = (m_bits.options0 & kSwitchesFitted) != 0;
    for (std::size_t s = 0; s < values.switches.size(); ++s) {
        e.switchValue[s] = e.switches && UsesLimitValue(values.switches[s].function);
    }
    e.rangeValues = (m_bits.retransmit & kRetransmitFitted) != 0;
    return e;
}

std::optional<IOCheckFailure> IOConfigModel::Validate(const IOConfigValues& v) const {
    for (std::size_t s = 0; s < v.switches.size(); ++s) {
        const IOSwitch& sw = v.switches[s];
        if (UsesLimitValue(sw.function) &&
            OutsideIORange(sw.value, m_options.switchValueLowest, m_options.switchValueHighest)) {
            return IOSymbolFailure("sCF3_15", static_cast<int>(s) + 1);
        }
    }
    // The difference is signed, so reversed ends fail here as well: low 14 and high 8 give -6.
    // This check comes before the single limits, so 3 and 7 mA report the span and not the low
    // end.
    if (v.highSignal - v.lowSignal < kSmallestSpan) {
        return IOSymbolFailure("sCL1_5");
    }
    if (OutsideIORange(v.lowSignal, kLowSignalLowest, kLowSignalHighest)) {
        return IOSymbolFailure("sCL1_6");
    }
    if (OutsideIORange(v.highSignal, kHighSignalLowest, kHighSignalHighest)) {
        return IOSymbolFailure("sCL1_7");
    }
    if (OutsideIORange(v.lrv, kRangeValueLowest, kRangeValueHighest)) {
        return IOFixedFailure(kLrvRangeText);
    }
    if (OutsideIORange(v.urv, kRangeValueLowest, kRangeValueHighest)) {
        return IOFixedFailure(kUrvRangeText);
    }
    return std::nullopt;
}

// Air to open: the low signal closes the valve; air to close: the low signal opens it.
const char* IOConfigModel::LowSignalLabel() const {
    return (m_bits.configFlags1 & kAirToOpen) != 0 ? "sCL1_1" : "sCL1_2";
}

// Mirrors LowSignalLabel, so the two ends carry different symbols for either air action.
const char* IOConfigModel::HighSignalLabel() const {
    return (m_bits.configFlags1 & kAirToOpen) != 0 ? "sCL1_2" : "sCL1_1";
}

std::string IOCheckMessage(const IOCheckFailure& failure) {
    if (failure.symbol.empty()) {
        return failure.text;
    }
    const std::string text(kv::rc::ProgramText(failure.symbol.c_str()));
    // Without a number the text is no format and is returned as it stands, which leaves a '%' in
    // it alone.
    return failure.number > 0 ? kv::hartcmds::StringPrintf(text.c_str(), failure.number) : text;
}

}  // namespace kv::appkit
