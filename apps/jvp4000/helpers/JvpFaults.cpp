/*
 * Turns status bytes into readable fault text, using the same table as the status page.
 * JvpFaultStatusText chooses each heading with AnySet and fills in the names with FaultLines.
 */
#include "helpers/JvpFaults.h"

#include "faults/FaultTable.h"

namespace kv::jvp4000 {

namespace {

// There is no range check here: the bit must be below 48, which the loop limits and the test in
// JvpFaultName ensure.
bool Named(std::size_t bit) {
    return FaultRecords()[bit].name != nullptr;
}

// One line per named set bit.
std::string FaultLines(std::span<const std::uint8_t> bytes) {
    std::string lines;
    for (std::size_t bit = 0; bit < kJvpFaultBits; ++bit) {
        if (FaultBitSet(bytes, bit) && Named(bit)) {
            lines += FaultRecords()[bit].name;
            lines += "\r\n";
        }
    }
    return lines;
}

// Counts bits without a name too, while FaultLines skips them.
bool AnySet(std::span<const std::uint8_t> bytes) {
    for (std::size_t bit = 0; bit < kJvpFaultBits; ++bit) {
        if (FaultBitSet(bytes, bit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const char* JvpFaultName(std::size_t bit) {
    return bit < kJvpFaultBits && Named(bit) ? FaultRecords()[bit].name : "";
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
