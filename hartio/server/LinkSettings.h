#pragma once
// The serial-link and request settings of a server object, with the values a new object starts
// with. Bus timings are in units of 100 µs, as callers hand them over.

#include <cstdint>

#include "kv/platform/Clock.h"

namespace kv::hartio {

struct LinkSettings {
    std::int32_t comPort = 1;
    std::int32_t baudRate = 1200;
    // Set: 8 data bits, odd parity, 1 stop bit. Clear: no parity (boot-loader traffic).
    bool hartFraming = true;
    // Bytes asked of the port per read; also the reply length behind the response time-out.
    int readSize = 256;
    std::uint32_t responseTimeOutMs = 450;
    // Tries per request.
    int retryCount = 3;
    kv::platform::Units100us fdmRsp21Delay{4000};
    kv::platform::Units100us slaveTimeOut{9975};
    bool yieldControl = false;
    bool carrierCheck = true;
    bool ispHart = false;
};

}  // namespace kv::hartio
