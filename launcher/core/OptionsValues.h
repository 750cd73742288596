#pragma once
// What the Options dialog shows and takes back, as plain values, with the rules that load,
// check and apply them. The dialog only moves these values to and from its controls.
// UI thread only (applying talks to the server and writes the settings file).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IKVHartIO;

namespace kv::launcher {

struct LauncherSettings;

inline constexpr int kMaxPollingAddress = 63;
inline constexpr int kMaxOtherPort = 99;
inline constexpr int kMuxNodeCount = 32;
inline constexpr std::uint32_t kAllNodes = 0xFFFFFFFFu;
// The gateway scans its own node list; the settings keep this mask for it.
inline constexpr const char* kGatewayNodesSelection = "2";
inline constexpr const char* kInvalidSpecificText = "invalid specific polling addresses";
inline constexpr const char* kInvalidPortText = "Invalid com port number";
inline constexpr const char* kPollingRangeText = "Please enter an integer between 0 and 63.";
inline constexpr const char* kFromAboveToText = "From must not be greater than To.";

enum class PortChoice { Com1 = 0, Com2, Com3, Com4, Other };
enum class PollingOption { Range = 0, Specific = 1 };

struct OptionsValues {
    PortChoice portChoice = PortChoice::Com1;
    int otherPort = 0;
    std::string selectedPortEntry;  // the port list's selected entry ("COM3"); empty for none
    bool primaryMaster = false;
    bool multidrop = true;
    PollingOption pollingOption = PollingOption::Specific;
    int from = 0;
    int to = kMaxPollingAddress;
    std::string specific = "0,1,15";
    bool useFile = false;
    std::string filePath;
    bool hartServer = false;
    bool mux = false;
    std::string muxTypeName;
    int baudIndex = 0;  // 9600, 19200, 38400
    bool scanAllNodes = false;
    std::uint32_t selectedNodes = 1;  // bit i: node i selected
    std::string ipAddress;
    int udpPort = 0;
};

// The baud rates of the baud radios, in order.
inline constexpr std::int32_t kMuxBauds[] = {9600, 19200, 38400};

// The dialog's values for the settings in force and the settings file's polling and node keys.
OptionsValues LoadOptions(const LauncherSettings& settings, const std::filesystem::path& file);

// Whether `text` is a list of polling addresses 0..63 of one or two digits, separated by single
// commas, nothing else.
bool SpecificAddressesValid(std::string_view text);

// What makes OK refuse the values; nothing when they are good.
struct OptionsRefusal {
    enum class Field { From, To, Specific, OtherPort } field;
    std::string text;
};
std::optional<OptionsRefusal> CheckOptions(const OptionsValues& values);

// The port that OK stores: the "Other" number or the choice, replaced by the selected entry's
// number when it has one above 0.
std::uint8_t ChosenPort(const OptionsValues& values);

// OK after a successful check: the values into `settings`, the multiplexer type and master mode
// to the server, every setting into the file. Returns 0, or the error (errno) of the first
// setting that could not be written: the values are in force all the same. Throws KvComError
// for a failed server call.
[[nodiscard]] int ApplyOptions(const OptionsValues& values, LauncherSettings& settings,
                               IKVHartIO& server);

// The pieces of `text` between `separator`s; no separator gives nothing (count 1).
std::vector<std::string> SplitAddressList(std::string_view text, char separator, int& count);

// The [Mux] "Nodes Selection" mask of the settings file, all 32 bits kept (node 0 when the key is
// missing or not a number).
std::uint32_t ReadNodesMask(const std::filesystem::path& file);

// The "Nodes Selection" mask of the values ("Scan all nodes" sets all 32 bits).
std::uint32_t NodesMask(const OptionsValues& values);

}  // namespace kv::launcher
