/*
 * Looks device variables up by name and converts them to and from plain types. The getters and
 * setters go through DeviceValue and handle a missing variable themselves, so callers of those
 * need no null check.
 */
#include "maintenance/DeviceValues.h"

#include <cmath>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

CKvHartVariable* DeviceValue(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

// The value passes through a float, so whole numbers are exact up to 16777216 and larger ones may
// be rounded.
double DeviceNumber(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? static_cast<double>(static_cast<float>(*variable)) : 0.0;
}

float DeviceFloat(const char* name) {
    return static_cast<float>(DeviceNumber(name));
}

std::uint8_t DeviceByte(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    // The empty argument only selects the 8-bit overload of Value.
    return variable != nullptr ? variable->Value(std::uint8_t{}) : 0;
}

// Reads the integer directly, which keeps the digits that DeviceNumber's float would round away.
std::int32_t DeviceSigned32(const char* name) {
    std::int32_t value = 0;
    if (const CKvHartVariable* variable = DeviceValue(name); variable != nullptr) {
        variable->GetValue(&value, 1);
    }
    return value;
}

std::string DeviceText(const char* name, const char* format) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? variable->AsString(format) : std::string();
}

void SetDeviceNumber(const char* name, double value) {
    if (CKvHartVariable* variable = DeviceValue(name); variable != nullptr) {
        // A whole number is written in full: "%.9g" turns ten digits (a 32-bit counter) into
        // exponent text that an integer variable refuses.
        const bool whole =
            std::isfinite(value) && std::abs(value) < 1e15 && std::trunc(value) == value;
        // For example 1234567890 is written as "1234567890" and 0.25 as "0.25".
        variable->UpdateAt(0, kv::hartcmds::StringPrintf(whole ? "%.0f" : "%.9g", value).c_str());
        variable->SetInitialized(true);
    }
}

void SetDeviceFloat(const char* name, float value) {
    if (CKvHartVariable* variable = DeviceValue(name); variable != nullptr) {
        // Sets the float itself, without the text step that SetDeviceNumber takes.
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

}  // namespace kv::pallas
