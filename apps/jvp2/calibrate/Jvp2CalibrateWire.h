#pragma once
// The HART commands the Calibrate page of Orlent JVP2 sends through the server's command
// tables, and its one way to send them (wait and error box on, as every command of the page).

#include <chrono>

namespace kv::jvp2::calwire {

inline constexpr int kSetManualMode = 135;
inline constexpr int kReadStatus = 136;
inline constexpr int kReadRawData = 141;
inline constexpr int kSetSetupMode = 150;
inline constexpr int kReadManualPosition = 154;
inline constexpr int kSetValvePosition = 156;
inline constexpr int kFullClosed = 157;
inline constexpr int kFullOpen = 158;
inline constexpr int kSetOpenStop = 167;
inline constexpr int kWritePid = 173;
inline constexpr int kReplaceStops = 178;
inline constexpr int kAcceptStop = 179;
inline constexpr int kWriteSignalValues = 181;
inline constexpr int kCalibrateLowSignal = 185;
inline constexpr int kCalibrateHighSignal = 186;
inline constexpr int kCalibrateLowPressure = 187;
inline constexpr int kCalibrateHighPressure = 188;
inline constexpr int kReadPid = 216;
// Command 128's parameter that carries "OpenStopPercentage".
inline constexpr int kReadBlock = 128;
inline constexpr int kOpenStopParameter = 19;

inline constexpr std::chrono::milliseconds kWriteSettle{500};

// Sends `command` and waits for its end (the server's error box when `errorBox`); true when the
// device answered and took it. A failed server call is thrown as KvComError.
bool SendTaken(int command, bool errorBox = true);
// HartCmd128 of command 128 for `parameter`; true when taken.
bool ReadBlockParameter(int parameter);
// A pause that keeps the windows painted and drops the pages' timers.
void Wait(std::chrono::milliseconds time);

}  // namespace kv::jvp2::calwire
