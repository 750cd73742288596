#pragma once
// The launcher's texts that live in its text library (librc_or2.so), by the symbol names the
// code looks them up with. Read after the library is loaded; any thread.

#include <string_view>

namespace kv::launcher {

// The launcher's text library: librc_<kTextLibrary>.so beside the program.
inline constexpr const char* kTextLibrary = "or2";

namespace text {
inline constexpr const char* kUserFileDamaged = "sLG1";
inline constexpr const char* kLoginRefused = "sLG2";
inline constexpr const char* kUserFileMissing = "sLG5";
inline constexpr const char* kAboutItem = "sDL5_2a";
inline constexpr const char* kHelpItem = "sDL5_2";
inline constexpr const char* kOffline = "sAP120";
inline constexpr const char* kDeviceListFilter = "sMuxo1";
}  // namespace text

// The text of the loaded library; the symbol name itself when the library lacks it, so a
// missing text shows as something a person can report.
std::string_view LauncherText(const char* symbol);

}  // namespace kv::launcher
