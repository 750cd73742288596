#pragma once
// Time-outs that follow from the line settings.

#include <algorithm>
#include <cstdint>

namespace kv::hartio {

// A character on a HART line: start bit, 8 data bits, parity, stop bit, counted in thousandths
// so that the time comes out in milliseconds.
constexpr std::int64_t kCharacterBitsMilli = 11000;
constexpr std::int64_t kResponseMarginMs = 5;
constexpr std::int64_t kMinResponseTimeOutMs = 15;

// How long a reply of readSize characters may take to arrive once its first byte came:
// readSize x 11000 / baud + 5 ms, at least 15 ms (2351 ms for 256 bytes at 1200 baud).
constexpr std::uint32_t ResponseTimeOutMs(int readSize, int baudRate) {
    if (baudRate <= 0) {
        return static_cast<std::uint32_t>(kMinResponseTimeOutMs);
    }
    const std::int64_t ms =
        static_cast<std::int64_t>(readSize) * kCharacterBitsMilli / baudRate + kResponseMarginMs;
    return static_cast<std::uint32_t>(std::max(ms, kMinResponseTimeOutMs));
}

}  // namespace kv::hartio
