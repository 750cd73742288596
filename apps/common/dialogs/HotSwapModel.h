#pragma once
// The Hot Swap Parameters dialog without its window: the mounting data that replace the stops
// without stroking the valve (rotation 0..360 degrees, direction, current position, open stop
// adjustment; the range field is kept but not used). OK takes the entries only when every one is
// a number and the rotation lies in its range. Pure logic; UI thread like its dialog.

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

inline constexpr float kHotSwapRotationLow = 0.0F;
inline constexpr float kHotSwapRotationHigh = 360.0F;

class HotSwapModel {
public:
    HotSwapValues& Values() { return m_values; }
    const HotSwapValues& Values() const { return m_values; }
    // The entries as the dialog shows them.
    HotSwapEntries Entries() const;
    // OK: none when taken, else the message to show (the dialog stays open, the values stay).
    std::optional<std::string> Take(const HotSwapEntries& entries);

private:
    HotSwapValues m_values;
};

}  // namespace kv::appkit
