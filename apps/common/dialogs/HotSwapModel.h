#pragma once
// The Hot Swap Parameters dialog without its window: the mounting data that replace the stops
// without stroking the valve. Two layouts: the rotation one (rotation 0..360 degrees, direction,
// current position, open stop adjustment; the range is kept but not used) and the range one
// (current position and range; the open stop adjustment keeps its preset unseen). OK takes the
// entries only when every field of the layout reads as its number and lies in its range; a
// refusal names the field to put the focus on. Pure logic; UI thread like its dialog.

#include <cstdint>
#include <optional>
#include <string>

namespace kv::appkit {

struct HotSwapValues {
    float rotation = 0.0F;  // degrees
    std::uint8_t direction = 0;  // 0 clockwise, 1 counter-clockwise
    float position = 0.0F;
    float openStop = 100.0F;
    std::int32_t range = 10000;
    friend bool operator==(const HotSwapValues&, const HotSwapValues&) = default;
};

struct HotSwapEntries {
    std::string rotation, position, openStop, range;
    bool counterClockwise = false;
};

enum class HotSwapLayout {
    Rotation,  // rotation, direction, position, open stop adjustment
    Range,     // position and range
};

enum class HotSwapField { Rotation, Position, OpenStop, Range };

struct HotSwapRefusal {
    std::string message;
    HotSwapField field = HotSwapField::Position;
};

inline constexpr float kHotSwapRotationLow = 0.0F;
inline constexpr float kHotSwapRotationHigh = 360.0F;
// The range layout sends the range as a signed 16-bit value: a wider entry would reach the
// device cut to its low bits.
inline constexpr std::int32_t kHotSwapRangeLow = -32768;
inline constexpr std::int32_t kHotSwapRangeHigh = 32767;

class HotSwapModel {
public:
    explicit HotSwapModel(HotSwapLayout layout = HotSwapLayout::Rotation) : m_layout(layout) {}

    HotSwapLayout Layout() const { return m_layout; }
    HotSwapValues& Values() { return m_values; }
    const HotSwapValues& Values() const { return m_values; }
    // The entries as the dialog shows them.
    HotSwapEntries Entries() const;
    // OK: none when taken, else the message to show and its field (the dialog stays open, the
    // values stay). Fields are checked in the dialog's order.
    std::optional<HotSwapRefusal> Take(const HotSwapEntries& entries);

private:
    std::optional<HotSwapRefusal> TakeRotationLayout(const HotSwapEntries& entries);
    std::optional<HotSwapRefusal> TakeRangeLayout(const HotSwapEntries& entries);

    HotSwapLayout m_layout;
    HotSwapValues m_values;
};

}  // namespace kv::appkit
