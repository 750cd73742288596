/*
 * Turns manufacturer, device-type and multiplexer numbers into display names and a device code by
 * looking them up in constant tables and ranges. A number without a name falls back to its decimal
 * digits through one shared formatter, so the name functions give text for every input.
 * GetDeviceTypeName serves callers with their own char buffer by copying what DeviceTypeName
 * returns. Nothing here is mutable, so calls need no order.
 */
#include "helpers/HartNames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace kv::devframework {

namespace {

constexpr std::size_t kManufacturerNameLength = 8;

// Indexed by manufacturer id - 1. Ids without a maker's name show their own number.
constexpr std::array<std::string_view, 101> kManufacturerNames = {
    "Acromag ", "AB      ", "Ametek  ", "Analog D", "Bailey  ", "Beckman ", "Bell Mic", "Bourns  ",
    "Bristol ", "Brooks  ", "Chessell", "Comb Eng", "Daniel  ", "Delta   ", "Diet Std", "Dohrmann",
    "Endress ", "FischerP", "Fisher  ", "Foxboro ", "Fuji    ", "Hartmann", "Honeywel", "ITT Bar ",
    "KayRay  ", "Kent    ", "LeedsNor", "Leslie  ", "M System", "Measurex", "MicroMtn", "MooreInd",
    "MoorePrd", "Ohkura  ", "Paine   ", "Rochestr", "Ronan   ", "Rosemont", "Sarasota", "Schlmbgr",
    "Sensall ", "Siemens ", "Camille ", "Toshiba ", "Transmtn", "RosemtAn", "Valmet  ", "Valtek  ",
    "Varec   ", "Viatran ", "Weed    ", "WestingH", "Xomox   ", "Yamatake", "Yokogawa", "NouvoPig",
    "Promac  ", "ExacCorp", "KDGMobry", "AcromCtl", "Princo  ", "Smar    ", "Eckardt ", "MTL     ",
    "ApplSyst", "Samson  ", "Sparling", "Fireye  ", "Krohne  ", "BetzEqpt", "Druck   ", "SOR     ",
    "P+F Elco", "EMCO    ", "Termiflx", "VAF Inst", "Westlock", "Drexelbk", "079     ", "K TEK   ",
    "Flowdata", "Draeger ", "083     ", "084     ", "085     ", "086     ", "087     ", "088     ",
    "089     ", "090     ", "091     ", "092     ", "P+F     ", "094     ", "095     ", "096     ",
    "097     ", "098     ", "099     ", "Oval    ", "Brokmar ",
};
// Runs at compile time, so a name added without its trailing blanks stops the build. Too few names
// stop it as well, because the array would fill up with empty views of length 0.
static_assert(std::all_of(kManufacturerNames.begin(), kManufacturerNames.end(),
                          [](std::string_view name) {
                              return name.size() == kManufacturerNameLength;
                          }),
              "every manufacturer name is 8 characters");

struct DeviceTypeRow {
    std::uint8_t manufacturerId;
    std::uint8_t deviceType;
    const char* name;
};

// Both numbers form the key, and the first matching row wins. Unlike the manufacturer names, these
// carry no padding.
constexpr DeviceTypeRow kDeviceTypeNames[] = {
    {93, 230, "2700-G"},   {73, 237, "2700-F"}, {64, 21, "4841"},  {101, 12, "JVP"},
    {101, 100, "GLMX"},    {101, 101, "38900"}, {101, 200, "JVP"}, {101, 201, "JVP2"},
    {101, 202, "JVP2 XR"}, {101, 203, "JMZ"},
};

constexpr int kFirstMuxTypeOfDeviceCode93 = 1;
constexpr int kLastMuxTypeOfDeviceCode93 = 5;
constexpr std::uint8_t kMuxDeviceCodePF = 93;
constexpr std::uint8_t kMuxDeviceCodeUniversal = 0;

// Eight bytes hold the three digits of an 8-bit number and the closing zero. The format must take
// exactly one unsigned value.
std::string FormatNumber(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string ManufacturerName(std::uint8_t manufacturerId) {
    // Id 0 has to be kept out because the index is id - 1. Id 1 reads entry 0, "Acromag ", and id
    // 101 the last one, "Brokmar ".
    if (manufacturerId >= 1 && manufacturerId <= kManufacturerNames.size()) {
        return std::string(kManufacturerNames[manufacturerId - 1]);
    }
    // Padded with blanks to three characters, not eight: 0 gives "  0" and 200 gives "200".
    return FormatNumber("%3u", manufacturerId);
}

std::string DeviceTypeName(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    for (const DeviceTypeRow& row : kDeviceTypeNames) {
        if (row.manufacturerId == manufacturerId && row.deviceType == deviceType) {
            return row.name;
        }
    }
    return FormatNumber("%3.3u", deviceType);
}

void GetDeviceTypeName(std::uint8_t manufacturerId, std::uint8_t deviceType, std::span<char> out) {
    if (out.empty()) {
        return;
    }
    const std::string name = DeviceTypeName(manufacturerId, deviceType);
    // One place is kept for the closing zero: "JVP2 XR" in a 5-character buffer becomes "JVP2".
    // Without the empty check above, size() - 1 would wrap round to a huge count.
    const std::size_t count = std::min(name.size(), out.size() - 1);
    std::copy_n(name.begin(), count, out.begin());
    out[count] = '\0';
}

// Both ends of the range belong to it: 1 and 5 give 93, while 0, 6 and negative types give 0.
std::uint8_t MuxManufacturerId(int muxType) {
    return muxType >= kFirstMuxTypeOfDeviceCode93 && muxType <= kLastMuxTypeOfDeviceCode93
               ? kMuxDeviceCodePF
               : kMuxDeviceCodeUniversal;
}

}  // namespace kv::devframework
