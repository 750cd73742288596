#include "startup/PallasSettings.h"

#include <cstdlib>
#include <string>

#include "kv/platform/ProfileFile.h"

namespace kv::pallas {

namespace {

// Read as the settings have always been read: through a 128-character buffer.
constexpr std::uint32_t kValueBuffer = 128;

std::string ReadKey(const char* section, const char* key, const char* defaultValue,
                    const std::filesystem::path& file) {
    char buffer[kValueBuffer] = {};
    kv::platform::GetPrivateProfileString(section, key, defaultValue, buffer, kValueBuffer, file);
    return buffer;
}

// The key's number; a missing or empty key is written back as "0".
int ReadSwitch(const char* section, const char* key, const std::filesystem::path& file) {
    const std::string text = ReadKey(section, key, "", file);
    if (text.empty()) {
        // A settings file that cannot be written still starts the program with the default.
        (void)kv::platform::WritePrivateProfileString(section, key, "0", file);
    }
    return std::atoi(text.c_str());
}

}  // namespace

StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    bool withLiveTuning) {
    StartupSettings settings;
    settings.multipleInstanceAllowed =
        ReadSwitch("Multiple Instance", "MultipleInstanceAllowed", settingsFile);
    settings.eventLogOn = ReadSwitch("Event Log", "CreateEventLog", settingsFile);
    if (!withLiveTuning) {
        return settings;
    }
    settings.liveTuningOn = ReadKey("JVP2XR", "Live Tuning", "OFF", settingsFile) == "ON";
    settings.liveTuningMaxChange =
        std::atoi(ReadKey("JVP2XR", "Max Change", "20", settingsFile).c_str());
    if (settings.liveTuningMaxChange == 0) {
        settings.liveTuningMaxChange = kDefaultMaxChange;
    }
    return settings;
}

}  // namespace kv::pallas
