#pragma once
// Orlent JVP2's runs of the shared small dialogs, with the program's options, for the Monitor's
// console, the Calibrate page and the Configure page: Hot Swap Parameters in its range layout
// (current position and range; the open stop adjustment stays 100), Input Value for a text,
// Input Tag Data with the loose date reader and the program's month codes, and the lever
// calculator with the low-bits byte rule of the point list. Each returns nothing (or false) when
// the user cancels. UI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/HotSwapModel.h"
#include "positioner/Characterization.h"

class QWidget;

namespace kv::jvp2 {

struct Jvp2TagData {
    std::string tag;
    std::string descriptor;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // years since 1900
    friend bool operator==(const Jvp2TagData&, const Jvp2TagData&) = default;
};

// Dialog 186; the values to send with the replace-stops command.
std::optional<kv::appkit::HotSwapValues> RunHotSwap(QWidget* parent);
// Dialog 135 with `prompt`, the entry as typed.
std::optional<std::string> RunInputText(const std::string& prompt, QWidget* parent);
// Dialog 136 opened with `preset`; the entries and the date read from the date text.
std::optional<Jvp2TagData> RunInputTagData(const Jvp2TagData& preset, QWidget* parent);
// Dialog 168 on the caller's point list; true when a calculation wrote it.
bool RunLeverCalculator(kv::appkit::CustomCurve& curve, QWidget* parent);

}  // namespace kv::jvp2
