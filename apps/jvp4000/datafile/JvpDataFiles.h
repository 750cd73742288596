#pragma once
// Orlent JVp4000's device data files: the save of the positioner's configuration (the
// positioner family's file with the custom curve as [DATA] "CurveForge"), the load (also at an
// offline start), and "Restore JVP Data", which loads a file and writes it back to the device.
// The window parts (file dialogs, the configuration write, the pages' refresh) are hooks, so the
// routines run without a display. UI thread only; the HART commands go straight through the
// device object.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "report/FileChoice.h"

namespace kv::jvp4000 {

inline constexpr char kCurveForgeKey[] = "CurveForge";
inline constexpr std::size_t kCurveBytes = 20;
using CurveBytes = std::array<std::uint8_t, kCurveBytes>;

struct JvpDataFileHooks {
    kv::appkit::FileChooser chooser = [](const kv::appkit::FileChoice&) {
        return std::optional<std::string>();
    };
    // Writes the loaded configuration to the device as the Configure page's Apply does.
    std::function<void()> writeConfiguration = [] {};
    // After a restore: the report data, the sheet's pages, the Calibrate and Configure pages and
    // the Monitor's activation read again.
    std::function<void()> refreshAfterRestore = [] {};
};

// The 60 digits of "CurveForge": each curve byte as three decimal digits, x then y per pair.
std::string CurveForgeText(const CurveBytes& curve);
// The curve after reading `text`: twenty three-digit numbers (missing ones count as 0); each
// pair that is not (0, 0) goes to the next position from the first on, the positions behind
// them keep `curve`'s bytes.
CurveBytes ApplyCurveForgeText(const std::string& text, const CurveBytes& curve);

// The set-up runner's backup: the same file at `path`, which must not exist yet; the error's
// text when it failed (logged, not shown).
std::optional<std::string> SaveBackupDataFile(const std::filesystem::path& path);

// Bytes 0 to 5 of the device's current and history status into the bound "FaultCode1".."6" and
// "FaultHistory1".."6".
inline constexpr std::size_t kKeptStatusBytes = 6;
void KeepStatusBytes(const std::array<std::uint8_t, kKeptStatusBytes>& current,
                     const std::array<std::uint8_t, kKeptStatusBytes>& history);

// "Save JVP Data": asks for the file, writes the header, the variables without "BuildDate" and
// the curve; 1 saved, 0 cancelled or failed (told to the user).
int SaveDeviceDataFile(const JvpDataFileHooks& hooks);
// Loads the start file of "-o" when `useStartFile` and one was named, else a chosen file: the
// curve, the fault codes kept from the device, then the variables; 1 loaded, 0 cancelled or
// failed (told to the user; the curve and fault codes are then left as they were). The whole
// file is checked first: a file cut short or with a bad value (and, `forRestore`, one without a
// value the restore writes) is refused and nothing changes; online, the positioner's identity
// stays its own.
int LoadDeviceDataFile(bool useStartFile, const JvpDataFileHooks& hooks, bool forRestore = false);
// Writes the loaded configuration to the device: 249, 135 to setup mode when a submode is set,
// the configuration, "Write PID Slot 0", 135 back to the mode the device had. A failed command
// is shown by the device object and the later steps still run.
void WriteRestoredData(const JvpDataFileHooks& hooks);
// "Restore JVP Data": the two questions, the load (the PID slot selection stays), the write,
// 170/218 and 216, then the refresh.
void OnRestoreJvpData(const JvpDataFileHooks& hooks);

}  // namespace kv::jvp4000
