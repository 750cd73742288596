/*
 * Turns the adapter's configuration variables into text and list entries for a panel, and takes
 * the edited entries back into variables and on to the device. Show fills the entries and
 * remembers a country or unit code its lists do not hold; ValidateEntries needs that memory to
 * write such a code back, so Show comes first. ApplyToDevice runs ValidateEntries, then sends
 * commands that work from the variables just stored. ReadOnlyFields only formats variables and
 * changes nothing.
 */
#include "configure/AdapterInfoModel.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "configure/ConfigureValues.h"
#include "device/CHartDevice.h"
#include "helpers/HartDate.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/PallasCommon.h"
#include "status/BatteryModel.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr std::string_view kForbidden = "`{|}~";
constexpr std::uint8_t kTemperatureVariable = 2;
constexpr int kPallasMfg = 101;
constexpr int kPallasType = 205;

// One forbidden character anywhere is enough; an empty text passes because there is nothing to
// find.
bool HasForbidden(const std::string& text) {
    return text.find_first_of(kForbidden) != std::string::npos;
}

void Say(const std::string& text) {
    ShowPageMessage(text);
}

// The data exchange's length limit of a text field.
bool FitsField(const std::string& text, int width) {
    // The width is inclusive: with a width of 8, eight characters pass and nine bring up the
    // message.
    if (static_cast<int>(text.size()) <= width) {
        return true;
    }
    Say(kv::hartcmds::StringPrintf("Please enter no more than %d characters.", width));
    return false;
}

// The position doubles as the list index on the panel, so the table must keep the order of the
// names shown. In kCountryCodes 0x4445 gives 2, while a code that is not in the table gives
// nullopt rather than 0, which would mean the first entry.
template <class T, std::size_t N>
std::optional<int> IndexOf(const T (&table)[N], T value) {
    const auto it = std::ranges::find(table, value);
    return it != std::end(table) ? std::optional<int>(static_cast<int>(it - std::begin(table)))
                                 : std::nullopt;
}

std::string AdapterNumberText(const char* name) {
    return std::to_string(ConfigInteger(name));
}

}  // namespace

// A two-way choice without an "unknown" result: an id other than 101 gets the second name.
std::string ManufacturerName(int mfgId) {
    return mfgId == kPallasMfg ? "Quendrabor-Brokmar" : "Harrowgate Corporation";
}

// As with the manufacturer, a type other than 205 falls to the second name.
std::string ModelName(int deviceType) {
    return deviceType == kPallasType ? "Pallas" : "Lancet";
}

// An id other than 0x6016 leaves the field blank instead of showing the number.
std::string WirelessModuleManufacturer(int id) {
    return id == 0x6016 ? "DUST NETWORKS" : "";
}

std::string WirelessModuleDeviceType(int type) {
    switch (type) {
        case 0xE0A2:
            return "DN2510 SmartMesh";
        case 0xE0A3:
            return "M2510 SmartMesh";
        case 0xE0A4:
            return "PM2510 SmartMesh";
        default:
            return "";
    }
}

// Starts from fresh entries, so countryChosen and unitChosen are false until the caller sets them.
// Both remembered codes are replaced on each call, which keeps a code from an earlier showing out
// of a later write.
AdapterInfoEntries AdapterInfoModel::Show() {
    AdapterInfoEntries entries;
    entries.tag = TrimRight(ConfigText("Tag"));
    entries.longTag = TrimRight(ConfigText("longTag"));
    entries.descriptor = TrimRight(ConfigText("Descriptor"));
    entries.message = TrimRight(ConfigText("Message"));
    entries.assemblyNumber = AdapterNumberText("AssyNumber");
    // Byte 0 is the day, 1 the month and 2 the year, the order in which ValidateEntries stores
    // them.
    entries.date = kv::devframework::FormatHartDate(PageByteAt("Date", 0), PageByteAt("Date", 1),
                                                    PageByteAt("Date", 2));
    const auto country = static_cast<std::uint16_t>(ConfigInteger("country_code"));
    const auto countryIndex = IndexOf(kCountryCodes, country);
    // An unlisted code shows as entry 0 although the adapter holds something else. For 0x4652 the
    // index is 3 and nothing is remembered; for a code outside the table the index is 0 and the
    // code itself is kept for the write.
    entries.country = countryIndex.value_or(0);
    m_unlistedCountry = countryIndex ? std::nullopt : std::optional<std::uint16_t>(country);
    entries.siControl = static_cast<int>(ConfigInteger("si_control"));
    // The unit is read from "TV Units" but goes back through "dev_var_units_code", so the two
    // variables are not interchangeable.
    const auto unit = static_cast<std::uint8_t>(ConfigInteger("TV Units"));
    const auto unitIndex = IndexOf(kTemperatureUnitCodes, unit);
    entries.temperatureUnit = unitIndex.value_or(0);
    m_unlistedUnit = unitIndex ? std::nullopt : std::optional<std::uint8_t>(unit);
    entries.writeProtect = static_cast<int>(ConfigInteger("write_protect_mode"));
    return entries;
}

// Filled by enum position, the same position that picks the label in kAdapterInfoLabels. A new
// field needs its enum entry before kInfoFieldCount, a label at that place and an assignment here;
// without the assignment it shows as empty text.
std::array<std::string, kInfoFieldCount> AdapterInfoModel::ReadOnlyFields() const {
    std::array<std::string, kInfoFieldCount> f;
    f[kInfoManufacturer] = ManufacturerName(static_cast<int>(ConfigInteger("MfgID")));
    f[kInfoModel] = ModelName(static_cast<int>(ConfigInteger("DeviceType")));
    f[kInfoDeviceId] = AdapterNumberText("DeviceID");
    f[kInfoSerialNumber] = ConfigText("device_serial_num");
    f[kInfoMacAddress] = ConfigText("device_mac_address");
    f[kInfoUnivCmdRev] = AdapterNumberText("CmdRev");
    f[kInfoTransCmdRev] = AdapterNumberText("TxRev");
    // The shift drops the low bits of the variable, so only the part above them is shown as the
    // revision.
    f[kInfoHardwareRev] = std::to_string(ConfigInteger("HWRev") >> kHwRevShift);
    f[kInfoSoftwareRev] = AdapterNumberText("SWRev");
    f[kInfoSoftwareBuild] = AdapterNumberText("software_revision_internal");
    f[kInfoBootloaderRev] = AdapterNumberText("software_bootloader_revision");
    f[kInfoBuildDate] = ConfigText("software_build_string");
    f[kInfoModuleManufacturer] =
        WirelessModuleManufacturer(static_cast<int>(ConfigInteger("wireless_module_manufacturer_id")));
    f[kInfoModuleDeviceType] =
        WirelessModuleDeviceType(static_cast<int>(ConfigInteger("wireless_module_device_type")));
    f[kInfoModuleDeviceRev] = AdapterNumberText("wireless_module_transmitter_revision");
    f[kInfoModuleSoftwareRev] = AdapterNumberText("wireless_module_software_revision");
    f[kInfoModuleHardwareRev] = AdapterNumberText("wireless_module_hardware_revision");
    return f;
}

// The storing starts after the last check, so an entry refused here leaves the request variables
// set below as they were. The caller's entries can still change: the tag is already in capitals
// when a later check fails.
bool AdapterInfoModel::ValidateEntries(AdapterInfoEntries& e) {
    // The data exchange's limits first.
    if (!FitsField(e.tag, kTagWidth) || !FitsField(e.longTag, kLongTagWidth) ||
        !FitsField(e.descriptor, kDescriptorWidth) || !FitsField(e.message, kMessageWidth)) {
        return false;
    }
    const auto assembly = ExchangeInteger(e.assemblyNumber, 0, kMaxAssemblyNumber);
    if (!assembly) {
        return false;
    }
    // Written back into the caller's entry, because ApplyToDevice passes this same tag to
    // onTagWritten. Descriptor and message are capitalised only in the stored copy.
    e.tag = Upper(e.tag);
    if (HasForbidden(e.tag)) {
        Say(std::string(kv::rc::ProgramText("sCF3_16a")));
        return false;
    }
    if (HasForbidden(e.longTag)) {
        Say(kLongTagInvalid);
        return false;
    }
    // A trailing blank is only pointed out; there is no return, and the long tag is stored with
    // it.
    if (e.longTag != TrimRight(e.longTag)) {
        Say(kLongTagTrailingSpace);
    }
    if (HasForbidden(e.descriptor)) {
        Say(std::string(kv::rc::ProgramText("sCF3_17a")));
        return false;
    }
    if (HasForbidden(e.message)) {
        Say(std::string(kv::rc::ProgramText("sCF3_18a")));
        return false;
    }
    // ParseHartDate sees only text that already has an accepted form. A wrong form and an
    // impossible date both end as an empty result and share one message.
    const auto date = BatteryDateFormatMatches(e.date) ? kv::devframework::ParseHartDate(e.date)
                                                       : std::nullopt;
    if (!date) {
        Say(std::string(kv::rc::ProgramText("sUTIL5")));
        return false;
    }
    SetConfigText("Tag", e.tag, kTagWidth);
    SetConfigText("Descriptor", Upper(e.descriptor), kDescriptorWidth);
    SetConfigText("longTag", e.longTag, kLongTagWidth);
    SetConfigText("Message", Upper(e.message), kMessageWidth);
    SetConfigNumber("AssyNumber", static_cast<double>(*assembly));
    SetConfigByteAt("Date", 0, date->day);
    SetConfigByteAt("Date", 1, date->month);
    SetConfigByteAt("Date", 2, date->year);
    // A code the lists cannot show goes back as it came unless the user picked an entry.
    const std::size_t country = static_cast<std::size_t>(std::clamp(e.country, 0, 6));
    // With a remembered code and no pick by the user, the remembered code is stored, not entry 0
    // that stood in the list. After a pick of entry 2 it is 0x4445. The clamp to 0..6 matches the
    // seven table entries, so an index of -1 becomes 0 instead of reading outside the table; a
    // longer table needs a new limit.
    SetConfigNumber("country_code", m_unlistedCountry && !e.countryChosen
                                        ? *m_unlistedCountry
                                        : kCountryCodes[country]);
    SetConfigNumber("si_control", e.siControl);
    const std::size_t unit = static_cast<std::size_t>(std::clamp(e.temperatureUnit, 0, 2));
    // The units code applies to the device variable named here, so both are set together before
    // command 53 goes out.
    SetConfigNumber("dev_var_code", kTemperatureVariable);
    // Same rule as for the country, with three entries: index 1 stores 33, and -1 is clamped to 0
    // and stores 32.
    SetConfigNumber("dev_var_units_code",
                    m_unlistedUnit && !e.unitChosen ? *m_unlistedUnit : kTemperatureUnitCodes[unit]);
    SetConfigNumber("write_protect_mode", e.writeProtect);
    return true;
}

bool AdapterInfoModel::ApplyToDevice(AdapterInfoEntries& entries) {
    if (!ValidateEntries(entries)) {
        return false;
    }
    // Read after ValidateEntries has stored the user's choice, so this is the requested state and
    // not the one the adapter had before.
    const bool protect = ConfigInteger("write_protect_mode") == 1;
    // Set by the last statement of the sequence, so a sequence that is left early keeps it false
    // and the caption is not changed.
    bool written = false;
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        // Protection comes off before the other writes and goes on after them.
        if (!protect) {
            device->SendHartCmd(143, &block, kNoSubCommand);
        }
        // These commands carry the identification entries stored above, so they must stay behind
        // the validation and between the two possible places of 143.
        for (const int command : {22, 18, 17, 19}) {
            device->SendHartCmd(command, &block, kNoSubCommand);
        }
        device->SendHartCmd(31, &block, 513);
        device->SendHartCmd(53, &block, kNoSubCommand);
        if (protect) {
            device->SendHartCmd(143, &block, kNoSubCommand);
        }
        written = true;
    });
    if (written) {
        onTagWritten(entries.tag);
    }
    return written;
}

}  // namespace kv::pallas
