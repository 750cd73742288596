/*
 * Turns an alert's number and status byte into its state and its text. The alert number is the row
 * index in one constant table, which both DecodeAlert and AlertDescription use. A row's twoState
 * flag decides how the status bits are read, and its two texts cover the alert being active now or
 * having occurred. The texts are stored with one adapter name, and the other is put in on request.
 */
#include "status/AlertTable.h"

namespace kv::pallas {

namespace {

// Only the low two bits of a status byte count; 0xFD, for example, is read as 0x01.
constexpr std::uint8_t kStateBits = 0x03;
constexpr std::uint8_t kActiveBits = 0x03;
constexpr std::uint8_t kOccurredBits = 0x01;
constexpr char kPallasName[] = "PALLAS";
constexpr char kLancetName[] = "LANCET";

// The order of the rows is the numbering of the alerts, so moving a row gives its text and kind to
// another number. Rows with twoState false have no active text; each row with it true has both.
constexpr std::array<AlertText, kAlertCount> kAlerts{{
    {"Direct Power Voltage Out of Range", true,
     "The direct power voltage is currently outside of the permitted range for proper operation",
     "The direct power voltage was outside of the permitted range for proper operation"},
    {"Loop Current Out of Range", true,
     "The loop current is currently outside the permitted range for proper operation",
     "The loop current was outside the permitted range for proper operation"},
    {"Electronics Temperature Out of Range", true,
     "The electronics temperature is currently outside the permitted range for proper operation",
     "The electronics temperature was outside the permitted range for proper operation"},
    {"Power Mode Misconfigured", true,
     "The power mode detected on the inputs for the PALLAS currently does not match the power "
     "mode configuration settings",
     "The power mode detected on the inputs for the PALLAS previously did not match the power "
     "mode configuration settings"},
    {"Watchdog Reset", false, nullptr, "The PALLAS has performed a watchdog reset"},
    {"Stack Overflow", false, nullptr, "The PALLAS has experienced a stack overflow"},
    {"Duplicate HART Address", false, nullptr,
     "The PALLAS is at the same HART polling address as another HART device"},
    {"Duplicate HART Master Detected", false, nullptr,
     "A HART Master has been detected that is configured as the same Master type as the PALLAS"},
    {"HART Devices Count Exceeded", false, nullptr,
     "The PALLAS has detected more wired HART devices than are supported by the PALLAS "},
    {"HART Sub-device Lost", false, nullptr,
     "A Sub-device connected to the PALLAS has stopped communicating and has been dropped from "
     "the sub-device list"},
    {"Burst Packets are Being Dropped", false, nullptr,
     "One or more burst packets have been dropped from the PALLAS to the WirelessHART Network"},
    {"Field Device Power Control", true,
     "The field device power control mode is set to Switching, however the burst / event "
     "configuration will keep the device always powered on",
     "The field device power control mode is set to Switching, however the burst / event "
     "configuration will keep the device always powered on"},
    {"Wireless Capacity Denied", true,
     "The WirelessHART network has denied a request for Wireless bandwidth, check the burst mode "
     "settings",
     "The WirelessHART network has denied a request for Wireless bandwidth, check the burst mode "
     "settings"},
    {"Burst Message Configuration Issue", false, nullptr,
     "A burst message is configured to a command that is not supported by the selected "
     "sub-device"},
    {"Wired Device in Burst Mode", false, nullptr,
     "A wired device is configured for wired burst mode, which may conflict with the PALLAS burst "
     "settings"},
    {"Failed to Join the the Network", true,
     "The PALLAS has failed to join the WirelessHART Network",
     "The PALLAS previously failed to join the WirelessHART Network"},
    {"Radio Malfunction", true, "The radio module is malfunctioning",
     "The radio module was malfunctioning"},
    {"Variable Simulation", true, "One or more of the device variables are being simulated",
     "One or more of the device variables were being simulated"},
    {"Field Device Voltage Cutoff", true, "The Field Device Cutoff Voltage is tripped",
     "The Field Device Voltage Cutoff was tripped"},
    {"Low Battery Voltage", true, "The Battery Voltage is below the Low Voltage threshold",
     "The Battery Voltage was below the Low Voltage threshold"},
}};

}  // namespace

const std::array<AlertText, kAlertCount>& AlertTable() {
    return kAlerts;
}

// The alert must be a valid row number: at() throws std::out_of_range otherwise, also for a
// negative number, which becomes a huge index.
AlertState DecodeAlert(int alert, std::uint8_t status) {
    const std::uint8_t bits = status & kStateBits;
    if (!kAlerts.at(static_cast<std::size_t>(alert)).twoState) {
        // A one-state alert is never reported as active; either bit, so 0x01, 0x02 or 0x03, counts
        // as occurred.
        return {false, bits != 0};
    }
    // Both bits must match exactly: 0x03 is active and not occurred, 0x01 is occurred and not
    // active, and 0x00 and 0x02 give neither.
    return {bits == kActiveBits, bits == kOccurredBits};
}

std::string AlertDescription(int alert, bool active, bool pallasTexts) {
    const AlertText& row = kAlerts.at(static_cast<std::size_t>(alert));
    // A row without an active text falls back to its occurred text, so a null pointer never
    // reaches the string.
    std::string text = active && row.activeText != nullptr ? row.activeText : row.occurredText;
    if (!pallasTexts) {
        // The two sets differ only in the adapter's name.
        for (std::size_t at = text.find(kPallasName); at != std::string::npos;
             at = text.find(kPallasName, at)) {
            // The length leaves out the terminating zero: sizeof gives 7 for the six letters. The
            // search resumes at the start of the inserted name and still ends, because the new
            // name does not contain the old one. Texts that name the adapter twice, such as the
            // one on the device count, are changed in both places.
            text.replace(at, sizeof kPallasName - 1, kLancetName);
        }
    }
    return text;
}

}  // namespace kv::pallas
