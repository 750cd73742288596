#pragma once
// The Extended Signature Preference: the test method of the extended actuator signature
// (PARAM3: 0 Standard, 1 High Resolution) and the smoothing of diagnostic curves (Smooth), both
// in the [JVP2XR] section of the settings file. A device without the option for the standard
// method (bit 1 of "OptionConfig" byte 1 clear) has High Resolution only. No widgets.

#include <cstdint>
#include <filesystem>

namespace kv::appkit {

struct SigPreference {
    int testMethod = 0;  // 0 Standard, 1 High Resolution
    bool standardEnabled = true;
    bool smooth = true;
    bool displayAvailableResult = false;  // hidden in this dialog
    float thresholdPercentage = 5.0F;     // hidden in this dialog
    bool operator==(const SigPreference&) const = default;
};

// The standard test method is offered when this bit of "OptionConfig" byte 1 is set.
constexpr std::uint8_t kStandardMethodOption = 0x02;

// The values the dialog opens with.
SigPreference LoadSigPreference(const std::filesystem::path& settingsFile, int firmwareVersion,
                                std::uint8_t optionConfig1);
// Apply: writes PARAM3 and Smooth; false when the settings file could not be written.
[[nodiscard]] bool SaveSigPreference(const std::filesystem::path& settingsFile,
                                     const SigPreference& preference);

}  // namespace kv::appkit
