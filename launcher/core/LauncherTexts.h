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
// The device list page and its scan.
inline constexpr const char* kAddressHeader = "sDev100";
inline constexpr const char* kTagHeader = "sDev101";
inline constexpr const char* kDescriptorHeader = "sDev102";
inline constexpr const char* kManufacturerHeader = "sDev103";
inline constexpr const char* kDeviceTypeHeader = "sDev104";
inline constexpr const char* kDeviceIdHeader = "sDev105";
inline constexpr const char* kFindByTagPrompt = "sDev106";
inline constexpr const char* kTagNotFound = "sDev107";
inline constexpr const char* kOfflineDescriptor = "sDev108";
inline constexpr const char* kListFileNotCreated = "sDevl2";
inline constexpr const char* kNoDeviceFound = "sDevl3";
inline constexpr const char* kSaveListOffer = "sDevl4";
inline constexpr const char* kListFileNoMemory = "sDevl5";
inline constexpr const char* kListFileReadError = "sDevl6";
inline constexpr const char* kModuleRunning = "sDevN_1";
// Starting a device application and Burst Mode Control.
inline constexpr const char* kCannotStartApplication = "sDev19";
inline constexpr const char* kNoDeviceSelected = "sDev20";
inline constexpr const char* kDeviceStatusError = "sDev21";
inline constexpr const char* kDeviceBursting = "sDev22";
inline constexpr const char* kNoBurstOnMux = "sDev23";
inline constexpr const char* kMuxNoAnswer = "sMuxs1";
inline constexpr const char* kSetOptionsItem = "sDL5_1";
inline constexpr const char* kBurstModeItem = "sDL5_3";
inline constexpr const char* kMuxSetupItem = "sDL5_4";
inline constexpr const char* kMuxResetItem = "sDL5_5";
}  // namespace text

// The text of the loaded library; the symbol name itself when the library lacks it, so a
// missing text shows as something a person can report.
std::string_view LauncherText(const char* symbol);

}  // namespace kv::launcher
