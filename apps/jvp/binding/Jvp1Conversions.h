#pragma once
// Orlent JVP's conversions of received raw values into the units its pages show, and back before
// a write (PostProcessCommandData), and the small routines every page uses: characterization
// through the JVP's curves, rounding, decimals for a range. They work on the bound variables and
// the derived values of Jvp1Globals; UI thread only.

#include <cstdint>

namespace kv::jvp {

// Keys of [JVP] in the settings file: the files last used.
inline constexpr char kDeviceDataKey[] = "DUMP1";
inline constexpr char kDiagnosticDataKey[] = "DGN1";
inline constexpr char kReportTemplateKey[] = "TEMPLATE1";

// Commands whose values PostProcessCommandData converts: after the read ones, before the writes.
inline constexpr int kCmdReadUniqueId = 0;
inline constexpr int kCmdReadAssemblyNumber = 16;
inline constexpr int kCmdReadDiagData = 191;
inline constexpr int kCmdReadConfigData = 210;
inline constexpr int kCmdReadErrorLimits = 212;
inline constexpr int kCmdWriteErrorLimits = 175;
inline constexpr int kCmdReadPid = 216;
inline constexpr int kCmdWritePid = 173;
inline constexpr int kCmdReadLoopParam = 218;
inline constexpr int kCmdWriteLoopParam = 176;

// The dead zone has a unit of its own from this hardware revision on.
inline constexpr std::uint8_t kDeadZoneHardwareRevision = 4;

// The conversion of one command; any other number does nothing. Returns 0.
int PostProcessCommandData(int command);

// x (a fraction) through the characterization curve of `code`: 1 to 3 the JVP's built-in curves,
// 4 the bound "Custom" pairs, the negative of a code its inverse; 0 and other codes, and x of 0
// or less or of 1 or more, pass unchanged. The result lies in 0..1.
float ApplyCharacterization(float x, std::int8_t code);

// x rounded to `places` decimals (0 to 3; any other count returns x): a half added, then cut
// toward zero.
double RoundToPlaces(float x, int places);

// The decimals to show for the range a..b: 3 - floor(log10(|b - a|)), at least 1; a range
// without a span (or not a number) gets 3.
int DecimalsForSpan(float a, float b);

}  // namespace kv::jvp
