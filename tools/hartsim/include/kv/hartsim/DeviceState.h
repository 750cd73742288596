#pragma once
// Everything one simulated field device knows: identity, texts, variables, ranges and status
// sources. Written commands change it; the command line and tests fill it before a device joins a
// line. A plain value: copies are snapshots.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::hartsim {

// How a device variable moves around its base value over time (platform clock).
struct ValueBehaviour {
    enum class Shape { Constant, Ramp, Sine };
    Shape shape = Shape::Constant;
    float amplitude = 0.0F;  // largest deviation from the base value
    std::chrono::milliseconds period{10000};
};

struct DeviceVariable {
    std::uint8_t units = 0;           // HART unit code
    float value = 0.0F;               // base value
    std::uint8_t classification = 0;  // HART device-variable classification
    ValueBehaviour behaviour;
};

struct HartDate {
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint8_t yearSince1900 = 124;
};

// HART unit and classification codes the default device uses.
constexpr std::uint8_t kUnitKilopascal = 12;
constexpr std::uint8_t kUnitDegreeCelsius = 32;
constexpr std::uint8_t kUnitMilliampere = 39;
constexpr std::uint8_t kUnitPercent = 57;
constexpr std::uint8_t kUnitVolt = 58;
constexpr std::uint8_t kUnitNotUsed = 250;
constexpr std::uint8_t kClassTemperature = 64;
constexpr std::uint8_t kClassPressure = 65;
constexpr std::uint8_t kClassNone = 0;

constexpr std::size_t kDynamicVariableCount = 4;  // PV, SV, TV, QV
constexpr std::size_t kTagChars = 8;
constexpr std::size_t kDescriptorChars = 16;
constexpr std::size_t kMessageChars = 32;
constexpr std::size_t kLongTagBytes = 32;
constexpr std::size_t kDeviceSpecificStatusBytes = 6;
constexpr std::size_t kStandardizedStatusBytes = 4;
constexpr std::uint8_t kLowestUniversalRevision = 5;
constexpr std::uint8_t kHighestUniversalRevision = 7;
constexpr std::uint32_t kMaxDeviceId = 0xFFFFFF;
constexpr auto kDefaultBurstPeriod = std::chrono::milliseconds{500};
// The commands a simulated device can burst: they need no request data.
constexpr std::array<std::uint8_t, 4> kBurstableCommands{1, 2, 3, 48};

struct DeviceState {
    // Identity (command 0). A revision 7 device reports manufacturerId * 256 + deviceType as its
    // expanded device type, which keeps the first two identity bytes and the long address the
    // same as those of earlier revisions.
    std::uint8_t manufacturerId = 0x60;
    std::uint8_t deviceType = 0x11;
    std::uint32_t deviceId = 1;  // 24 bits
    std::uint8_t universalRevision = kHighestUniversalRevision;
    std::uint8_t deviceRevision = 1;
    std::uint8_t softwareRevision = 1;
    std::uint8_t hardwareRevision = 1;   // 5 bits
    std::uint8_t physicalSignaling = 0;  // 3 bits; 0 = Bell 202 current loop
    std::uint8_t flags = 0;
    std::uint8_t requestPreambles = 5;  // preambles the device wants from a master
    std::uint16_t privateLabelDistributor = 0x60;
    std::uint8_t deviceProfile = 1;  // process automation device

    std::uint8_t pollingAddress = 0;
    bool loopCurrentEnabled = true;

    std::string tag = "TAG1";
    std::string descriptor = "HARTSIM DEVICE";
    std::string message = "HART DEVICE SIMULATOR";
    std::array<std::uint8_t, kLongTagBytes> longTag{};  // Latin-1, padded with zeros
    HartDate date;
    std::uint32_t finalAssemblyNumber = 0;

    std::array<DeviceVariable, kDynamicVariableCount> variables{{
        {kUnitKilopascal, 50.0F, kClassPressure, {}},
        {kUnitDegreeCelsius, 21.5F, kClassTemperature, {}},
        {kUnitVolt, 3.3F, kClassNone, {}},
        {kUnitPercent, 50.0F, kClassNone, {}},
    }};

    // PV range and output (commands 14, 15)
    std::uint8_t alarmSelection = 0;    // 0 = high
    std::uint8_t transferFunction = 0;  // 0 = linear
    std::uint8_t rangeUnits = kUnitKilopascal;
    float upperRangeValue = 100.0F;
    float lowerRangeValue = 0.0F;
    float damping = 0.5F;  // seconds
    bool writeProtected = false;
    std::uint32_t transducerSerialNumber = 0x001234;
    std::uint8_t transducerUnits = kUnitKilopascal;
    float upperTransducerLimit = 200.0F;
    float lowerTransducerLimit = -100.0F;
    float minimumSpan = 1.0F;

    // Status sources. extraStatusBits are OR-ed into every status byte (e.g. 0x80 malfunction).
    std::uint8_t extraStatusBits = 0;
    std::uint8_t extendedStatus = 0;
    std::array<std::uint8_t, kDeviceSpecificStatusBytes> deviceSpecificStatus{};
    std::array<std::uint8_t, kStandardizedStatusBytes> standardizedStatus{};
    std::uint16_t configChangeCounter = 0;
    bool coldStart = true;  // reported once to each master, as after power-up

    std::optional<std::uint8_t> burstCommand;  // 1, 2, 3 or 48 while bursting
    std::uint8_t burstCommandChoice = 1;       // what command 109 starts bursting (command 108)
    std::chrono::milliseconds burstPeriod = kDefaultBurstPeriod;
};

// The device the command line makes for `--devices N`: number `index` (0-based) at polling
// address index, tag "TAG<index+1>", device id index+1.
DeviceState DefaultDevice(std::size_t index);

// Stores text (Latin-1 bytes) as the long tag, cut at 32 bytes and padded with zeros.
void SetLongTag(DeviceState& state, std::string_view text);

}  // namespace kv::hartsim
