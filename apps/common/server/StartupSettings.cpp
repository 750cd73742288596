/*
 * Reads the start-up's switches and tuning values from the settings file into a StartupSettings.
 * Every read goes through ReadKey; numbers then pass through atoi, so text that does not start
 * with a number counts as 0. The two general switches are read for every program, the others only
 * when the caller's StartupSettingsKeys ask for them.
 */
#include "server/StartupSettings.h"

#include <cstdlib>
#include <string>

#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

// Read as the settings have always been read: through a 128-character buffer.
constexpr std::uint32_t kValueBuffer = 128;

std::string ReadKey(const char* section, const char* key, const char* defaultValue,
                    const std::filesystem::path& file) {
    // Zeroed first, so the returned text is empty if nothing is written to the buffer.
    char buffer[kValueBuffer] = {};
    kv::platform::GetPrivateProfileString(section, key, defaultValue, buffer, kValueBuffer, file);
    return buffer;
}


}  // namespace

int ReadSwitch(const char* section, const char* key, const std::filesystem::path& file) {
    const std::string text = ReadKey(section, key, "", file);
    if (text.empty()) {
        // A settings file that cannot be written still starts the program with the default.
        (void)kv::platform::WritePrivateProfileString(section, key, "0", file);
    }
    // Empty text gives 0 here, the same value that was just written to the file.
    return std::atoi(text.c_str());
}

StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    StartupSettingsKeys keys) {
    StartupSettings settings;
    settings.multipleInstanceAllowed =
        ReadSwitch("Multiple Instance", "MultipleInstanceAllowed", settingsFile);
    settings.eventLogOn = ReadSwitch("Event Log", "CreateEventLog", settingsFile);
    if (keys.liveTuning) {
        settings.liveTuningOn = ReadKey("JVP2XR", "Live Tuning", "OFF", settingsFile) == "ON";
        settings.liveTuningMaxChange =
            std::atoi(ReadKey("JVP2XR", "Max Change", "20", settingsFile).c_str());
        // Catches "0" and text that is no number, such as "abc"; a negative number passes
        // unchanged.
        if (settings.liveTuningMaxChange == 0) {
            settings.liveTuningMaxChange = kDefaultMaxChange;
        }
    }
    if (keys.stepResponseTime) {
        const std::string text = ReadKey("JVP2XR", "StepResponseTime", "86", settingsFile);
        settings.stepResponseTime = std::atoi(text.c_str());
        if (settings.stepResponseTime == 0) {
            settings.stepResponseTime = kDefaultStepResponseTime;
        }
        // Written back as read ("0" stays "0"); an unwritable file keeps the value in memory.
        (void)kv::platform::WritePrivateProfileString("JVP2XR", "StepResponseTime", text.c_str(),
                                                      settingsFile);
    }
    return settings;
}

// Leaves the step-response key out in both cases: it is neither read nor written back, and the
// member keeps 86.
StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    bool withLiveTuning) {
    return ReadStartupSettings(settingsFile, StartupSettingsKeys{withLiveTuning, false});
}

}  // namespace kv::appkit
