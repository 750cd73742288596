/*
 * Turns the dialog's text entries into mounting numbers and back. Entries formats the stored
 * values for display; Take picks a reader by the layout fixed at construction. Each reader parses
 * the text through the shared numeric-entry helpers, returns the first refusal it meets with the
 * field at fault, and stores into m_values only after its last check, so a refused entry set
 * changes nothing.
 */
#include "dialogs/HotSwapModel.h"

#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

using kv::devframework::ParseIntegerEntry;
using kv::devframework::ParseNumberEntry;

// %g keeps six significant digits and drops trailing zeros: 100.0F shows as "100", 12.5F as
// "12.5", and 123.4567F as "123.457".
std::string HotSwapNumber(float value) {
    return kv::hartcmds::StringPrintf("%g", static_cast<double>(value));
}

HotSwapRefusal NotANumber(HotSwapField field) {
    return {kv::devframework::kNumberEntryMessage, field};
}

}  // namespace

HotSwapEntries HotSwapModel::Entries() const {
    return {HotSwapNumber(m_values.rotation), HotSwapNumber(m_values.position),
            HotSwapNumber(m_values.openStop), std::to_string(m_values.range),
            m_values.direction != 0};
}

std::optional<HotSwapRefusal> HotSwapModel::Take(const HotSwapEntries& entries) {
    return m_layout == HotSwapLayout::Rotation ? TakeRotationLayout(entries)
                                               : TakeRangeLayout(entries);
}

// All four texts are parsed before the first check, so the order of the ifs alone decides which
// bad field is reported: rotation, position, open stop, range. The range only has to read as an
// integer here; the 16-bit limits belong to the range layout.
std::optional<HotSwapRefusal> HotSwapModel::TakeRotationLayout(const HotSwapEntries& entries) {
    const std::optional<float> position = ParseNumberEntry(entries.position);
    const std::optional<std::int32_t> range = ParseIntegerEntry(entries.range);
    const std::optional<float> openStop = ParseNumberEntry(entries.openStop);
    const std::optional<float> rotation = ParseNumberEntry(entries.rotation);
    if (!rotation) {
        return NotANumber(HotSwapField::Rotation);
    }
    if (!position) {
        return NotANumber(HotSwapField::Position);
    }
    if (!openStop) {
        return NotANumber(HotSwapField::OpenStop);
    }
    if (!range) {
        return HotSwapRefusal{kv::devframework::kIntegerEntryMessage, HotSwapField::Range};
    }
    // Both limits are accepted themselves: 360 passes, 360.1 is refused.
    if (*rotation < kHotSwapRotationLow || *rotation > kHotSwapRotationHigh) {
        return HotSwapRefusal{
            kv::hartcmds::StringPrintf("Please enter a number between %g and %g.",
                                       static_cast<double>(kHotSwapRotationLow),
                                       static_cast<double>(kHotSwapRotationHigh)),
            HotSwapField::Rotation};
    }
    // The whole set is replaced at once, in the member order of HotSwapValues.
    m_values = {*rotation, static_cast<std::uint8_t>(entries.counterClockwise ? 1 : 0), *position,
                *openStop, *range};
    return std::nullopt;
}

// Rotation and direction are neither read nor changed in this layout, so their entries may hold
// anything.
std::optional<HotSwapRefusal> HotSwapModel::TakeRangeLayout(const HotSwapEntries& entries) {
    const std::optional<float> position = ParseNumberEntry(entries.position);
    if (!position) {
        return NotANumber(HotSwapField::Position);
    }
    const std::optional<std::int32_t> range = ParseIntegerEntry(entries.range);
    if (!range) {
        return HotSwapRefusal{kv::devframework::kIntegerEntryMessage, HotSwapField::Range};
    }
    // The entry is parsed as 32 bits so that a wide number arrives here whole: 70000 is refused
    // instead of going out as 70000 - 65536 = 4464.
    if (*range < kHotSwapRangeLow || *range > kHotSwapRangeHigh) {
        return HotSwapRefusal{kv::hartcmds::StringPrintf("Please enter an integer between %d and %d.",
                                                         kHotSwapRangeLow, kHotSwapRangeHigh),
                              HotSwapField::Range};
    }
    const std::optional<float> openStop = ParseNumberEntry(entries.openStop);
    if (!openStop) {
        return NotANumber(HotSwapField::OpenStop);
    }
    m_values.position = *position;
    m_values.range = *range;
    m_values.openStop = *openStop;
    return std::nullopt;
}

}  // namespace kv::appkit
