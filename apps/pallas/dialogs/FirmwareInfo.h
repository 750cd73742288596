#pragma once
// What the Firmware Information dialog shows, from the device values the connect and the
// Overview's synchronisation left (no command is sent).

#include <cstdint>
#include <string>

namespace kv::pallas {

struct FirmwareValues {
    int mfgId = 0;
    std::uint32_t deviceId = 0;
    std::string serialNumber;  // "device_serial_num"
    std::string macAddress;    // "device_mac_address"
    int cmdRev = 0;
    int txRev = 0;
    std::uint8_t hwRev = 0;  // command-0 byte: revision in the upper five bits
    int swRev = 0;
};

struct FirmwareInfoFields {
    std::string manufacturer;
    std::string model;
    std::string deviceId;
    std::string serialNumber;
    std::string macAddress;
    std::string cmdRev;
    std::string txRev;
    std::string hwRev;
    std::string swRev;

    bool operator==(const FirmwareInfoFields&) const = default;
};

FirmwareInfoFields FirmwareInfoFor(const FirmwareValues& values);
// The values of the current device object's variables.
FirmwareValues ReadFirmwareValues();

}  // namespace kv::pallas
