#pragma once
// The HART command numbers the Monitor page of Orlent JVP II XR sends, by what they do.

namespace kv::jvp2xr::cmd {

inline constexpr int kReadUniqueId = 0;
inline constexpr int kReadVariables = 3;
inline constexpr int kReadMessage = 12;
inline constexpr int kReadTag = 13;
inline constexpr int kReadFinalAssembly = 15;
inline constexpr int kReadAssembly = 16;
inline constexpr int kReadLongTag = 20;
inline constexpr int kReset = 42;
inline constexpr int kReadMemory = 129;
inline constexpr int kWriteMode = 135;
inline constexpr int kReadSetpoints = 154;
inline constexpr int kWriteSetpoint = 155;
inline constexpr int kReadOptions = 200;
inline constexpr int kChangeHartRevision = 223;
inline constexpr int kReadMode = 249;
inline constexpr int kReadBusy = 251;
inline constexpr int kAbort = 253;

}  // namespace kv::jvp2xr::cmd
