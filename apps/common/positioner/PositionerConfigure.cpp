#include "positioner/PositionerConfigure.h"

#include "kv/platform/Clock.h"

namespace kv::appkit {

namespace {

// HART pressure unit codes the pages offer.
constexpr std::uint8_t kPageUnitsPsi = 6;
constexpr std::uint8_t kPageUnitsBar = 7;
constexpr std::uint8_t kPageUnitsKpa = 12;

}  // namespace

std::uint8_t PressureUnitCode(std::string_view unit) {
    if (unit == "bar") {
        return kPageUnitsBar;
    }
    return unit == "kPa" ? kPageUnitsKpa : kPageUnitsPsi;
}

const char* PressureUnitName(std::uint8_t code) {
    if (code == kPageUnitsBar) {
        return "bar";
    }
    return code == kPageUnitsKpa ? "kPa" : "psi";
}

bool OutsideRange(float value, float lowest, float highest) {
    return !(value >= lowest && value <= highest);
}

std::uint8_t WithBit(std::uint8_t byte, std::uint8_t mask, bool set) {
    return static_cast<std::uint8_t>(set ? byte | mask : byte & ~mask);
}

bool SaveCustomCurve(const CustomCurve& curve, CustomCurve& stored,
                     const std::function<bool()>& write, std::chrono::milliseconds settle) {
    const CustomCurve before = stored;
    stored = curve;
    if (!write) {
        return true;
    }
    if (!write()) {
        stored = before;
        return false;
    }
    kv::platform::Sleep(settle);
    return true;
}

}  // namespace kv::appkit
