#pragma once
// A device described by a text file of the simulator's own: its identity, named values with
// simple behaviours, and device-specific commands that write and read those values, so a device
// model is data plus, where needed, a small hook (SimDevice::SetCommand).
//
// One statement a line; '#' starts a comment; words are separated by blanks, and a word in
// double quotes may hold blanks. Statements:
//
//   device KEY=VALUE,...          identity and settings, with the keys of --device
//   value NAME TYPE INITIAL [OPTION...]
//   variable SLOT NAME [units=CODE]
//   command NUMBER [request NAME...] [reply NAME...] [config]
//
// NAME: up to 32 letters, digits and '_'. TYPE: u8, u16, u24, u32 (unsigned), float (IEEE 754
// single), packed:N (N characters of packed ASCII, N a multiple of 4), latin:N (N bytes of
// Latin-1 text, padded with zeros). Numbers are decimal, or hexadecimal with 0x.
// Value options (numbers only, except readonly):
//   min=X max=Y        a request writing a value outside is refused (response code 4 / 3)
//   follows=NAME tau=MS  the value moves towards NAME's value as a first-order lag with time
//                      constant MS milliseconds (NAME must be declared before it)
//   sine=A period=MS   the value swings by A around its written value, once every MS ms
//   readonly           no request may write it
// `variable` makes dynamic variable SLOT (0 PV, 1 SV, 2 TV, 3 QV) read the value, optionally
// with a unit code. `command` lists the fields its request writes, in order, and the fields its
// reply carries; `config` marks a configuration change when it writes. A request that writes
// is refused with response code 7 while the device is write-protected. Example, a positioner:
//
//   device mfr=0x60,type=0x31,id=0x000101,tag=FV101
//   value SETPOINT float 50 min=0 max=100
//   value POSITION float 0 follows=SETPOINT tau=2000
//   value MODE u8 1 min=0 max=3
//   value SERIAL latin:8 "SN-0042" readonly
//   variable 0 POSITION units=57
//   command 130 reply POSITION SETPOINT MODE
//   command 131 request SETPOINT reply SETPOINT
//   command 132 request MODE reply MODE config

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hartsim {

// Bounds of what a description may hold; a file beyond them is refused, not cut.
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;
constexpr std::size_t kMaxDescriptionLine = 512;
constexpr std::size_t kMaxDescribedValues = 128;
constexpr std::size_t kMaxDescribedCommands = 128;
constexpr std::size_t kMaxDescribedNameChars = 32;
constexpr std::size_t kMaxDescribedTextChars = 32;

enum class FieldType { U8, U16, U24, U32, Float, Packed, Latin };

struct ValueDescription {
    std::string name;
    FieldType type = FieldType::Float;
    std::size_t chars = 0;  // Packed and Latin: characters
    double initial = 0.0;
    std::string initialText;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<std::size_t> follows;  // index of an earlier value
    std::chrono::milliseconds tau{0};
    double sineAmplitude = 0.0;
    std::chrono::milliseconds sinePeriod{0};
    bool readOnly = false;

    bool IsText() const { return type == FieldType::Packed || type == FieldType::Latin; }
    // The bytes the value takes in a request or reply.
    std::size_t WireSize() const;
    // The range a number of this type can carry on the wire.
    double Lowest() const;
    double Highest() const;
};

struct CommandDescription {
    std::uint8_t number = 0;
    std::vector<std::size_t> request;  // value indexes
    std::vector<std::size_t> reply;
    bool configChange = false;
};

struct VariableBinding {
    std::size_t slot = 0;
    std::size_t value = 0;
    std::optional<std::uint8_t> units;
};

struct DeviceDescription {
    std::string deviceSettings;  // the `device` statements, joined as --device takes them
    std::vector<ValueDescription> values;
    std::vector<CommandDescription> commands;
    std::vector<VariableBinding> variables;
};

// A description that cannot be used; what() names the line.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throw DescriptionError.
DeviceDescription ParseDescription(std::string_view text);
DeviceDescription LoadDescription(const std::string& path);

}  // namespace kv::hartsim
