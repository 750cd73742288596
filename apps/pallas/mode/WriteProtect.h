#pragma once
// The device's write protection as command 15 reports it ("Write Protect Code" not 0).
// Sends through the device object; UI thread.

namespace kv::pallas {

bool ReadDeviceWriteProtection();

}  // namespace kv::pallas
