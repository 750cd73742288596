/*
 * Turns the settings file and two device facts, the firmware version and an option byte, into the
 * values a preference dialog opens with, and writes the edited ones back. Loading settles the test
 * method in steps: a default by firmware, a stored PARAM3 over it, then the option byte over both.
 */
#include "diagnostics/SigPreferenceModel.h"

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagSettings.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {
constexpr const char* kPreferenceSection = "JVP2XR";
constexpr int kHighResolution = 1;
}  // namespace

SigPreference LoadSigPreference(const std::filesystem::path& settingsFile, int firmwareVersion,
                                std::uint8_t optionConfig1) {
    SigPreference preference;
    // Firmware after 30105 measures in high resolution unless told otherwise.
    const int defaultMethod = firmwareVersion > kExtSignatureFirmware ? kHighResolution : 0;
    // Only 1 means High Resolution; any other value shows the standard method.
    preference.testMethod =
        kv::platform::GetPrivateProfileInt(kPreferenceSection, "PARAM3", defaultMethod,
                                           settingsFile) == kHighResolution
            ? kHighResolution
            : 0;
    // Checked after PARAM3 so that a stored 0 cannot bring back the standard method: option byte
    // 0x01 has bit 0x02 clear, so the method becomes 1.
    if ((optionConfig1 & kStandardMethodOption) == 0) {
        preference.testMethod = kHighResolution;
        preference.standardEnabled = false;
    }
    preference.smooth = DiagSettings(settingsFile).Smooth();
    return preference;
}

bool SaveSigPreference(const std::filesystem::path& settingsFile, const SigPreference& preference) {
    const char* method = preference.testMethod == kHighResolution ? "1" : "0";
    const bool methodWritten =
        kv::platform::WritePrivateProfileString(kPreferenceSection, "PARAM3", method, settingsFile);
    const bool smoothWritten = kv::platform::WritePrivateProfileString(
        kPreferenceSection, "Smooth", preference.smooth ? "1" : "0", settingsFile);
    // Combined only here, so Smooth is still written when writing the method fails.
    return methodWritten && smoothWritten;
}

}  // namespace kv::appkit
