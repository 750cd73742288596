#pragma once
// The HART commands the Calibrate page of Orlent JVP sends through the server's command tables
// (every one waited for, as each handler of the page does), its pauses, and the text it shows
// when the device does not take one.

#include <chrono>
#include <string>

namespace kv::jvp::calwire {

inline constexpr int kSetManualMode = 135;
inline constexpr int kReadRawData = 141;
inline constexpr int kSetCalibrateMode = 151;
inline constexpr int kFullClosed = 157;
inline constexpr int kFullOpen = 158;
inline constexpr int kSetIPOutput = 160;
inline constexpr int kWritePid = 173;
inline constexpr int kFindStops = 180;
inline constexpr int kWriteSignalValues = 181;
inline constexpr int kWriteScaling = 182;
inline constexpr int kCalibrateLowSignal = 185;
inline constexpr int kCalibrateHighSignal = 186;
inline constexpr int kCalibrateLowPressure = 187;
inline constexpr int kCalibrateHighPressure = 188;
inline constexpr int kCalibrateLowSecondSignal = 196;
inline constexpr int kCalibrateHighSecondSignal = 197;
inline constexpr int kReadConfig = 210;
inline constexpr int kReadSignalValues = 213;
inline constexpr int kReadScaling = 214;
inline constexpr int kReadPid = 216;
inline constexpr int kReadControllerConfig = 221;

// Sends `command` and waits for its end; true when the device answered with status 1 and took
// it. A failed server call is thrown as KvComError.
bool SendTaken(int command);
// A pause on the platform clock that keeps the windows painted and drops the pages' timers.
void Wait(std::chrono::milliseconds time);
// "The JVP did not take command N; <what follows>."
std::string NotTakenText(int command, const char* consequence);
// Tells `text` in a warning box with the program's title.
void TellNotTaken(const std::string& text);

}  // namespace kv::jvp::calwire
