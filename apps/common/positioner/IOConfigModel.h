#pragma once
// The I/O Configure dialog without widgets: the two output switches (function, normal state,
// limit value), the input signal range, the range values of the position retransmit output and
// the digital input, which of them may be edited by the device's option bits, the labels of the
// signal ends by the air action, and the seven checks of OK in their order. The model sends
// nothing: the caller hands the values in and takes them back after OK. UI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kv::appkit {

inline constexpr int kSwitchFunctionCount = 8;
// The switch functions that compare the position with the switch's limit value.
inline constexpr int kSwitchFunctionLowLimit = 5;
inline constexpr int kSwitchFunctionHighLimit = 6;

// The items of both switch combos; the item index is the function code.
const std::array<const char*, kSwitchFunctionCount>& SwitchFunctionNames();
bool UsesLimitValue(int function);

struct IOSwitch {
    int function = -1;     // 0..7; -1: none chosen
    float value = 0.0F;    // % of travel, for the limit functions
    int normalState = -1;  // 0 "Closed", 1 "Open"; -1: none chosen
};

struct IOConfigValues {
    bool editing = false;  // the caller's page is in setup: the controls may be changed
    std::array<IOSwitch, 2> switches{};
    float lowSignal = 0.0F;   // mA
    float highSignal = 0.0F;  // mA
    float lrv = 0.0F;         // % at 4 mA
    float urv = 0.0F;         // % at 20 mA
    bool digitalInput = false;
};

// The device's option bytes as the program reads them when the dialog opens.
struct IOOptionBits {
    std::uint8_t options0 = 0;      // 0x08: output switches fitted
    std::uint8_t options1 = 0;      // 0x20: digital input fitted
    std::uint8_t retransmit = 0;    // 0x10: position retransmit output fitted
    std::uint8_t configFlags1 = 0;  // 0x02: air to open
};

// What differs between the programs that open the dialog.
struct IOConfigOptions {
    float switchValueLowest = -100.0F;
    float switchValueHighest = 199.999F;
    // F1's help context; 0: F1 does nothing.
    int helpContext = 0;
    // The digital input and retransmit groups are shown (else kept hidden, values untouched).
    bool showInputAndRetransmit = false;
};

// Which controls may be changed.
struct IOEnabling {
    bool signalRange = false;  // low and high input signal
    bool switches = false;  // both function combos and the four normal-state radios
    std::array<bool, 2> switchValue{};
    bool digitalInput = false;
    bool rangeValues = false;  // LRV and URV
    friend bool operator==(const IOEnabling&, const IOEnabling&) = default;
};

// A refused OK: the text symbol of the program's library (`number` > 0: a format taking the
// switch number), or a fixed text.
struct IOCheckFailure {
    std::string symbol;
    int number = 0;
    std::string text;
};

inline constexpr char kLrvRangeText[] = "ERROR!  LRV must be in range of (-199, 199]%";
inline constexpr char kUrvRangeText[] = "ERROR!  URV must be in range of (-199, 199]%";

class IOConfigModel {
public:
    IOConfigModel(IOOptionBits bits, IOConfigOptions options) : m_bits(bits), m_options(options) {}

    const IOConfigOptions& Options() const { return m_options; }
    // The opening: what may be edited for `values`; a digital input the device lacks is
    // cleared in `values` when editing.
    IOEnabling Open(IOConfigValues& values) const;
    // The switch's limit value edit after a new function was chosen.
    bool SwitchValueEnabled(int function) const { return UsesLimitValue(function); }
    // The first failing check of OK, in order; none: the values are taken.
    std::optional<IOCheckFailure> Validate(const IOConfigValues& values) const;
    // The symbols of the labels at the low and the high signal end.
    const char* LowSignalLabel() const;
    const char* HighSignalLabel() const;

private:
    IOOptionBits m_bits;
    IOConfigOptions m_options;
};

// The text a failure shows, from the program's text library.
std::string IOCheckMessage(const IOCheckFailure& failure);

}  // namespace kv::appkit
