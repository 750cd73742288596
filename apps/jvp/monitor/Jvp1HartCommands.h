/*
 * Gives names to command numbers that the Monitor's handlers pass, together with a control block,
 * to Jvp1MonitorModel::Send. They are compile-time constants and hold no state.
 */
#pragma once
// The HART command numbers of the first-generation JVP that the Monitor page sends, by what they
// do (the server's device-200 table packs them).

namespace kv::jvp::cmd {

inline constexpr int kReadUniqueId = 0;
inline constexpr int kReadVariables = 3;
inline constexpr int kReadMessage = 12;
inline constexpr int kReadTag = 13;
inline constexpr int kReadAssembly = 16;
inline constexpr int kReset = 42;
inline constexpr int kReadBlock = 128;
inline constexpr int kControllerEnableParam = 6;
// Requests Manual mode only; the handler then sends kReadMode until "Mode" reports 4.
inline constexpr int kSetManualMode = 135;
inline constexpr int kReadRawData = 141;
inline constexpr int kSetConfigureMode = 150;
inline constexpr int kSetCalibrateMode = 151;
inline constexpr int kSetDiagnosticMode = 152;
inline constexpr int kSetNormalMode = 153;
// "ManualPos" is set before this is sent, both when holding the valve and when dragging the
// setpoint.
inline constexpr int kSetPosition = 156;
inline constexpr int kFullClosed = 157;
inline constexpr int kFullOpen = 158;
inline constexpr int kReadConfig = 210;
inline constexpr int kReadCustom = 211;
inline constexpr int kReadErrorLimits = 212;
inline constexpr int kReadCalibration = 213;
inline constexpr int kReadLoopCalibration = 214;
inline constexpr int kReadPid = 216;
inline constexpr int kReadLoopPid = 217;
inline constexpr int kReadLoopParam1 = 218;
inline constexpr int kReadLoopParam2 = 219;
inline constexpr int kReadLoopMode = 220;
inline constexpr int kReadConfig2 = 221;
inline constexpr int kReadMode = 249;
// Goes out ahead of kSetManualMode when a procedure is displayed, and alone to cancel a transfer.
inline constexpr int kStopProcess = 253;

}  // namespace kv::jvp::cmd
