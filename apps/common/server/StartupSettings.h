#pragma once
// The start-up's own keys of the settings file. The two switches without a default are written
// back as "0" when missing or empty, so the file shows them to whoever edits it; the live-tuning
// keys are only read; the step-response time, read by the programs that analyse step responses,
// is written back as it was read.

#include <filesystem>

namespace kv::appkit {

inline constexpr int kDefaultMaxChange = 20;
inline constexpr int kDefaultStepResponseTime = 86;

struct StartupSettings {
    int multipleInstanceAllowed = 0;  // nonzero: a second instance may start
    int eventLogOn = 0;               // the server's event log
    bool liveTuningOn = false;        // [JVP2XR] Live Tuning exactly "ON"
    int liveTuningMaxChange = kDefaultMaxChange;
    int stepResponseTime = kDefaultStepResponseTime;  // [JVP2XR] StepResponseTime, 0 taken as 86
};

// Which of the [JVP2XR] keys a program reads; the others keep their defaults.
struct StartupSettingsKeys {
    bool liveTuning = true;
    bool stepResponseTime = false;
};

// The number of a [section] key; a missing or empty key is written back as "0".
int ReadSwitch(const char* section, const char* key, const std::filesystem::path& file);

StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    StartupSettingsKeys keys);
// `withLiveTuning` false: the [JVP2XR] keys are not read and keep their defaults.
StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    bool withLiveTuning = true);

}  // namespace kv::appkit
