#pragma once
// Section and key names of "KVSettings.ini" that the launcher reads and writes, in one place so
// start-up and the Options dialog cannot drift apart.

namespace kv::launcher::key {

inline constexpr const char* kJvp = "JVP";
inline constexpr const char* kHart = "HART";
inline constexpr const char* kMtl = "MTL";
inline constexpr const char* kUdp = "UDP";
inline constexpr const char* kMuxSection = "Mux";
inline constexpr const char* kOrlent = "ORLENT";

inline constexpr const char* kPort = "Port";
inline constexpr const char* kFile = "File";
inline constexpr const char* kFileUsed = "FileUsed";
inline constexpr const char* kMultidrop = "Multidrop";
inline constexpr const char* kMaster = "Master";
inline constexpr const char* kHartSvr = "HartSvr";
inline constexpr const char* kMultidropOption = "MultidropOption";
inline constexpr const char* kMultidropFrom = "MultidropFrom";
inline constexpr const char* kMultidropTo = "MultidropTo";
inline constexpr const char* kMultidropSpecific = "MultidropSpecific";
inline constexpr const char* kMux = "Mux";
inline constexpr const char* kBaud = "Baud";
inline constexpr const char* kMuxType = "MuxType";
inline constexpr const char* kNodesSelection = "Nodes Selection";
inline constexpr const char* kIp = "IP";
inline constexpr const char* kUdpPort = "UdpPort";
inline constexpr const char* kEnablePassword = "EnablePW";

}  // namespace kv::launcher::key
