/*
 * Translates HART manufacturer and device type numbers into list texts, and manufacturer texts
 * back into ids. Fixed special cases are tried first when naming, then a table, then the plain
 * number, so each id gets some text. The way back is not exact: several ids can share one name.
 */
#include "core/LauncherDeviceNames.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/DecimalText.h"
#include "helpers/HartNames.h"

namespace kv::launcher {
namespace {

constexpr std::uint16_t kFirstTableId = 1;
constexpr std::uint16_t kLastTableId = 101;
constexpr std::size_t kTableNameChars = 8;
constexpr const char* kHarrowgate = "Harrowgate";
// The id that stands for the name on the way back, so 96 and 24601 also return as 224.
constexpr std::uint16_t kHarrowgateId = 224;
constexpr std::array<std::uint16_t, 3> kHarrowgateIds = {96, 224, 24601};

struct TypeName {
    std::uint16_t manufacturerId;
    std::uint16_t deviceType;
    const char* name;
};

// Both numbers of a pair must match, which is why the Lancet is listed under 96 and under 224.
constexpr std::array<TypeName, 15> kTypeNames = {{
    {64, 21, "4841"},
    {73, 237, "2700-F"},
    {93, 230, "2700-G"},
    {96, 172, "Lancet"},
    {224, 172, "Lancet"},
    {101, 12, "JVP"},
    {101, 200, "JVP"},
    {101, 100, "GLMX"},
    {101, 101, "38900"},
    {101, 201, "JVP2"},
    {101, 202, "JVP2 XR"},
    {101, 203, "JMZ"},
    {101, 204, "JVp4000"},
    {101, 205, "Pallas"},
    {101, 206, "JVP2 XR HART6"},
}};

bool InTable(std::uint16_t id) {
    return id >= kFirstTableId && id <= kLastTableId;
}

}  // namespace

std::string ManufacturerName(std::uint16_t manufacturerId) {
    // Must come before the table test, because 96 also lies within 1 to 101.
    if (std::find(kHarrowgateIds.begin(), kHarrowgateIds.end(), manufacturerId) !=
        kHarrowgateIds.end()) {
        return kHarrowgate;
    }
    if (InTable(manufacturerId)) {
        return kv::devframework::ManufacturerName(static_cast<std::uint8_t>(manufacturerId));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%3d", manufacturerId);
    return text;
}

std::uint16_t ManufacturerIdFromName(std::string_view name) {
    // Longer names skip the table, since resize would cut them: "Harrowgate" would be compared as
    // "Harrowga".
    if (name.size() <= kTableNameChars) {
        std::string padded(name);
        padded.resize(kTableNameChars, ' ');
        for (std::uint16_t id = kFirstTableId; id <= kLastTableId; ++id) {
            if (kv::devframework::ManufacturerName(static_cast<std::uint8_t>(id)) == padded) {
                return id;
            }
        }
    }
    if (name == kHarrowgate) {
        return kHarrowgateId;
    }
    return static_cast<std::uint16_t>(LeadingDecimal(name).value_or(0));
}

std::string DeviceTypeName(std::uint16_t manufacturerId, std::uint16_t deviceType) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.manufacturerId == manufacturerId && entry.deviceType == deviceType) {
            return entry.name;
        }
    }
    char text[16];
    // Type 7 gives "007", whereas ManufacturerName pads with blanks.
    std::snprintf(text, sizeof text, "%3.3d", deviceType);
    return text;
}

std::size_t GetDeviceTypeName(std::uint16_t manufacturerId, std::uint16_t deviceType,
                              std::span<char> out) {
    // Without this test, size() - 1 would wrap round to a huge count.
    if (out.empty()) {
        return 0;
    }
    const std::string name = DeviceTypeName(manufacturerId, deviceType);
    // One byte is kept for the zero: "JVP2 XR HART6" into 8 bytes copies 7 characters, "JVP2 XR",
    // and returns 8.
    const std::size_t n = std::min(name.size(), out.size() - 1);
    std::copy_n(name.begin(), n, out.begin());
    out[n] = '\0';
    return n + 1;
}

}  // namespace kv::launcher
