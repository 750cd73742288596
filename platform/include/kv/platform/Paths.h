#pragma once
// The folders the programs use in place of the Windows ones.

#include <filesystem>

namespace kv::platform {

// Folder of the running executable (Devices, Devices.ini, Help and plug-ins live there).
std::filesystem::path ProgramFolder();
// Full path of the running executable.
std::filesystem::path ProgramPath();
// $ORLENT_COMMON_APPDATA if set, else $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path CommonAppDataFolder();
// The stand-in for the Windows folder: "Windows" below the common application data root.
std::filesystem::path WindowsFolder();
// $XDG_RUNTIME_DIR if set and usable, else a private (0700) folder under /tmp for this user.
// Created when missing.
std::filesystem::path RuntimeFolder();
std::filesystem::path TempFolder();

}  // namespace kv::platform
