/*
 * Looks up diagnostics options by key in one section of an INI-style file. Text options go through
 * ReadValue, which hands over the key's default, while plain integers are asked for directly.
 * Nothing is kept between calls except the path, so two calls may disagree if the file changes.
 */
#include "diagnostics/DiagSettings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

constexpr const char* kSection = "JVP2XR";
// The settings are read into buffers of this size, as the diagnostics always read them.
constexpr std::uint32_t kValueBufferSize = 16;

std::string ReadValue(const char* key, const char* defaultValue,
                      const std::filesystem::path& file) {
    // The zeroed buffer reads as an empty string if the call stores nothing.
    char buffer[kValueBufferSize] = {};
    kv::platform::GetPrivateProfileString(kSection, key, defaultValue, buffer, sizeof buffer, file);
    return buffer;
}

}  // namespace

DiagSettings::DiagSettings(std::filesystem::path settingsFile) : m_file(std::move(settingsFile)) {}

bool DiagSettings::Smooth() const {
    return ReadValue("Smooth", "1", m_file) == "1";
}

int DiagSettings::AveragingSize() const {
    // Text that is not a number gives 0 from atoi, which the clamp raises to 2, not to the default
    // 3; "9" comes back as 6.
    const int size = std::atoi(ReadValue("AveragingSize", "3", m_file).c_str());
    return std::clamp(size, kMinAveragingSize, kMaxAveragingSize);
}

float DiagSettings::ThresholdPercentage() const {
    const std::string text = ReadValue("ThresholdPercentage", "0", m_file);
    // The test looks at the integer part, but the fraction is returned: "7.5" gives 7.5, while
    // "0.9" counts as 0 and is replaced. A missing key reads as "0" and comes this way too.
    if (std::atoi(text.c_str()) > 0) {
        return static_cast<float>(std::atof(text.c_str()));
    }
    // A failed write-back still uses the default; the next run tries again.
    [[maybe_unused]] const bool written =
        kv::platform::WritePrivateProfileString(kSection, "ThresholdPercentage", "5", m_file);
    return kDefaultThresholdPercentage;
}

bool DiagSettings::CropExtLoop() const {
    return kv::platform::GetPrivateProfileInt(kSection, "CropExtLoopPoint", 1, m_file) != 0;
}

int DiagSettings::Param3() const {
    return kv::platform::GetPrivateProfileInt(kSection, "PARAM3", 0, m_file);
}

bool DiagSettings::DisplaySigDataNAResult() const {
    return ReadValue("DisplaySigDataNAResult", "1", m_file) == "1";
}

int DiagSettings::StepResponseTime() const {
    const int time = kv::platform::GetPrivateProfileInt(kSection, "StepResponseTime",
                                                        kDefaultStepResponseTime, m_file);
    return time == 0 ? kDefaultStepResponseTime : time;
}

}  // namespace kv::appkit
