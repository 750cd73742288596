#pragma once
// Connection for an Elcon multiplexer (multiplexer types 3, 4 and 5): the AMS connection with
// the Elcon identities. Same threading contract as CHartConnection.

#include "connections/CMTLAmsMuxConnection.h"

class CElconMuxConnection : public CMTLAmsMuxConnection {
public:
    CElconMuxConnection();
    ~CElconMuxConnection() override;

    bool IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) override;
};
