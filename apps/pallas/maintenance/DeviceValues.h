#pragma once
// The device variables as the Maintenance and Check pages read and set them: by name in the
// device object's current map, a missing variable reading as 0 and setting nothing. Setting
// stores the value and marks the variable initialised, so the next request carries it.
// UI thread only, like the pages.

#include <cstdint>
#include <string>

class CKvHartVariable;

namespace kv::pallas {

CKvHartVariable* DeviceValue(const char* name);
// The first element as a number (a float variable's value, an integer's count).
double DeviceNumber(const char* name);
float DeviceFloat(const char* name);
std::uint8_t DeviceByte(const char* name);
std::int32_t DeviceSigned32(const char* name);
std::string DeviceText(const char* name, const char* format = nullptr);
void SetDeviceNumber(const char* name, double value);
// The value as the variable's own float.
void SetDeviceFloat(const char* name, float value);

}  // namespace kv::pallas
