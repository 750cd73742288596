#pragma once
// The simulated JVP2 on a line served to the real server over a pseudo-terminal, on the fake
// clock: the server's built-in tables of device type 201 (command table K, block table P) are
// selected with the device's firmware.

#include "Jvp2Model.h"
#include "PositionerServerFixture.h"

namespace kv::hartio::test::jvp2_server {

class Jvp2ServerFixture
    : public positioner_server::PositionerServerFixture<kv::hartsim::Jvp2Model> {
protected:
    void StartWith(const kv::hartsim::Jvp2Options& options) {
        StartPositioner(kv::hartsim::Jvp2DeviceState(options, 0), options, 201, options.firmware);
    }
};

}  // namespace kv::hartio::test::jvp2_server
