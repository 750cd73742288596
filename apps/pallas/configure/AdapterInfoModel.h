#pragma once
// The Adapter Information panel without widgets: the adapter's identification from the device
// variables, the checks of its editable fields (forbidden characters, the date's length, forms
// and calendar) that store them into the request variables, and the write sequence with the
// write protection switched off first or on last. Sends nothing to show. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "overview/PallasConsole.h"  // kMaxAssemblyNumber, the final assembly number's limit

namespace kv::pallas {

inline constexpr char kLongTagInvalid[] = "Long Tag contains invalid characters such as: ` { | } ~ .";
inline constexpr char kLongTagTrailingSpace[] = "Please note Long tag ending with a trailing space";

inline constexpr const char* kCountryNames[] = {"America", "Japan",   "Germany", "France",
                                                "Spain",   "Russian", "China"};
inline constexpr std::uint16_t kCountryCodes[] = {0x5553, 0x4A50, 0x4445, 0x4652,
                                                  0x4553, 0x5255, 0x434E};
inline constexpr const char* kTemperatureUnitNames[] = {"degC", "degF", "Kelvin"};
inline constexpr std::uint8_t kTemperatureUnitCodes[] = {32, 33, 35};

// The editable fields as the user left them. `countryChosen` and `unitChosen` say that the
// user picked an entry of that list since it was shown.
struct AdapterInfoEntries {
    std::string tag;
    std::string longTag;
    std::string descriptor;
    std::string message;
    std::string assemblyNumber;
    std::string date;
    int country = 0;
    int siControl = 0;
    int temperatureUnit = 0;
    int writeProtect = 0;
    bool countryChosen = false;
    bool unitChosen = false;
};

// The read-only fields in their order on the panel.
enum AdapterInfoField {
    kInfoManufacturer,
    kInfoModel,
    kInfoDeviceId,
    kInfoSerialNumber,
    kInfoMacAddress,
    kInfoUnivCmdRev,
    kInfoTransCmdRev,
    kInfoHardwareRev,
    kInfoSoftwareRev,
    kInfoSoftwareBuild,
    kInfoBootloaderRev,
    kInfoBuildDate,
    kInfoModuleManufacturer,
    kInfoModuleDeviceType,
    kInfoModuleDeviceRev,
    kInfoModuleSoftwareRev,
    kInfoModuleHardwareRev,
    kInfoFieldCount
};
inline constexpr const char* kAdapterInfoLabels[kInfoFieldCount] = {
    "Manufacturer",      "Model",
    "Device ID",         "Device Serial Number",
    "MAC Address",       "Univ Cmd Rev",
    "Trans Cmd Rev",     "Hardware Rev",
    "Software Rev",      "Software Build",
    "Software Bootloader Revision", "Software Build Date",
    "Manufacturer ID",   "Device Type",
    "Device Revision",   "Software Revision",
    "Hardware Revision"};

// "%d" for these fields.
std::string ManufacturerName(int mfgId);
std::string ModelName(int deviceType);
std::string WirelessModuleManufacturer(int id);
std::string WirelessModuleDeviceType(int type);

class AdapterInfoModel {
public:
    // The editable fields from the variables (texts without trailing blanks); the country and
    // unit codes the lists cannot show are kept to be written back unchanged.
    AdapterInfoEntries Show();
    std::array<std::string, kInfoFieldCount> ReadOnlyFields() const;
    // Checks in the order tag, long tag, descriptor, message, date and stores every entry;
    // false at the first bad one (its message shown). The tag comes back in capitals.
    bool ValidateEntries(AdapterInfoEntries& entries);
    // Checks, then writes: 143 first when unprotecting, 22, 18, 17, 19, 31/513, 53, 143 last
    // when protecting. A failed command ends the writes with its status text; false.
    bool ApplyToDevice(AdapterInfoEntries& entries);

    // The sheet's caption once the writes went through: the title followed by the new tag.
    std::function<void(const std::string& tag)> onTagWritten = [](const std::string&) {};

private:
    std::optional<std::uint16_t> m_unlistedCountry;
    std::optional<std::uint8_t> m_unlistedUnit;
};

}  // namespace kv::pallas
