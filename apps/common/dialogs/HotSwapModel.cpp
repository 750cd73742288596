#include "dialogs/HotSwapModel.h"

#include "helpers/NumericEntry.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

std::string HotSwapNumber(float value) {
    return kv::hartcmds::StringPrintf("%g", static_cast<double>(value));
}

}  // namespace

HotSwapEntries HotSwapModel::Entries() const {
    return {HotSwapNumber(m_values.rotation), HotSwapNumber(m_values.position),
            HotSwapNumber(m_values.openStop), std::to_string(m_values.range),
            m_values.direction != 0};
}

std::optional<std::string> HotSwapModel::Take(const HotSwapEntries& entries) {
    using kv::devframework::ParseNumberEntry;
    const std::optional<float> position = ParseNumberEntry(entries.position);
    const std::optional<std::int32_t> range = kv::devframework::ParseIntegerEntry(entries.range);
    const std::optional<float> openStop = ParseNumberEntry(entries.openStop);
    const std::optional<float> rotation = ParseNumberEntry(entries.rotation);
    if (!position || !openStop || !rotation) {
        return std::string(kv::devframework::kNumberEntryMessage);
    }
    if (!range) {
        return std::string(kv::devframework::kIntegerEntryMessage);
    }
    if (*rotation < kHotSwapRotationLow || *rotation > kHotSwapRotationHigh) {
        return kv::hartcmds::StringPrintf("Please enter a number between %g and %g.",
                                          static_cast<double>(kHotSwapRotationLow),
                                          static_cast<double>(kHotSwapRotationHigh));
    }
    m_values = {*rotation, static_cast<std::uint8_t>(entries.counterClockwise ? 1 : 0), *position,
                *openStop, *range};
    return std::nullopt;
}

}  // namespace kv::appkit
