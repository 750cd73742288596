#pragma once
// Connection for an MTL multiplexer switched to its AMS protocol (multiplexer type 1, and every
// type the factory does not know): the P+F protocol with the MTL identity and a protocol check
// during the scan. Same threading contract as CHartConnection.

#include "connections/CPFMuxConnection.h"

class CMTLAmsMuxConnection : public CPFMuxConnection {
public:
    static constexpr std::uint8_t kAmsProtocol = 1;

    CMTLAmsMuxConnection();
    ~CMTLAmsMuxConnection() override;

    bool IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) override;
    bool SupportsOneDevice() override;
    bool SupportsMultidrop() override;
    // Command 246: an answer naming a protocol other than AMS ends the scan (code 5); no answer
    // passes.
    void CheckProtocol() override;
};
