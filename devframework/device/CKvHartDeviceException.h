#pragma once
// Thrown when the multiplexer or device that answered is not the one expected; carries the
// identity it reported. The thrower sets the message with Format and then the identity bytes.
// Thrown by value and caught by reference, like the rest of the CKvDbException family.

#include <cstdint>

#include "kv/hartcmds/support/CKvDbException.h"

class CKvHartDeviceException : public CKvDbException {
public:
    explicit CKvHartDeviceException(int code);
    ~CKvHartDeviceException() override;

    std::uint8_t GetDeviceTypeFound() const { return m_deviceTypeFound; }
    void SetDeviceTypeFound(std::uint8_t deviceType) { m_deviceTypeFound = deviceType; }
    std::uint8_t GetManufacturerIdFound() const { return m_manufacturerIdFound; }
    void SetManufacturerIdFound(std::uint8_t manufacturerId) {
        m_manufacturerIdFound = manufacturerId;
    }

private:
    std::uint8_t m_deviceTypeFound = 0;
    std::uint8_t m_manufacturerIdFound = 0;
};
