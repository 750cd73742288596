#include "helpers/JvpFaults.h"

namespace kv::jvp4000 {

namespace {

constexpr std::array<const char*, kJvpFaultBits> kFaultNames = {
    "Reset", "Low Power", "Actuator Error", "Low Air Supply Warning", "Position Error",
    "Internal Error", "Keypad Fault", "Marginal Power", "Calibration Failed", "Find Stops Failed",
    "Autotune Failed", "", "", "Operating System Fault", "", "", "Bias Out Of Range",
    "I/P Out Of Range", "", "", "", "", "", "Auxiliary memory fault", "NVM Checksum Error",
    "RAM Checksum Error", "Flash Checksum Error", "Stack Error", "Factory Write Indicator",
    "NVM Test Error", "", "Factory Mode Indicator", "Ref Voltage Fault", "Position Sensor Fault",
    "Current Sensor Fault", "Temperature Sensor Fault", "", "", "", "",
    "I/P Pressure Sensor Fault", "Atmospheric Pressure Sensor Fault", "", "NVM Write Fault",
    "IRQ Fault", "", "MCU Internal Malfunction", "Software Error"};

constexpr std::size_t kBitsPerByte = 8;

bool BitSet(std::span<const std::uint8_t> bytes, std::size_t bit) {
    const std::size_t index = bit / kBitsPerByte;
    return index < bytes.size() && (bytes[index] & (1U << (bit % kBitsPerByte))) != 0;
}

// One line per named set bit.
std::string FaultLines(std::span<const std::uint8_t> bytes) {
    std::string lines;
    for (std::size_t bit = 0; bit < kJvpFaultBits; ++bit) {
        if (BitSet(bytes, bit) && kFaultNames[bit][0] != '\0') {
            lines += kFaultNames[bit];
            lines += "\r\n";
        }
    }
    return lines;
}

bool AnySet(std::span<const std::uint8_t> bytes) {
    for (std::size_t bit = 0; bit < kJvpFaultBits; ++bit) {
        if (BitSet(bytes, bit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char* JvpFaultName(std::size_t bit) {
    return bit < kJvpFaultBits ? kFaultNames[bit] : "";
}

std::string JvpFaultStatusText(std::span<const std::uint8_t> current,
                               std::span<const std::uint8_t> history) {
    std::string text;
    if (AnySet(current)) {
        text = "Current Fault Status: \r\n" + FaultLines(current);
    } else {
        text = "Current Fault : No Fault\r\n";
    }
    if (AnySet(history)) {
        text += "History Fault Status: \r\n" + FaultLines(history);
    }
    return text;
}

}  // namespace kv::jvp4000
