#pragma once
// The start-up's own keys of the settings file. The two switches without a default are written
// back as "0" when missing or empty, so the file shows them to whoever edits it; the live-tuning
// keys are only read (they belong to another program's section).

#include <filesystem>

namespace kv::pallas {

inline constexpr int kDefaultMaxChange = 20;

struct StartupSettings {
    int multipleInstanceAllowed = 0;  // nonzero: a second instance may start
    int eventLogOn = 0;               // the server's event log
    bool liveTuningOn = false;        // [JVP2XR] Live Tuning exactly "ON"
    int liveTuningMaxChange = kDefaultMaxChange;
};

// `withLiveTuning` false: the [JVP2XR] keys are not read and keep their defaults.
StartupSettings ReadStartupSettings(const std::filesystem::path& settingsFile,
                                    bool withLiveTuning = true);

}  // namespace kv::pallas
