#pragma once
// A trend set-up with fake value sources, for the model and window tests.

#include <memory>
#include <vector>

#include "trend/TrendSetup.h"

namespace kv::appkit::test {

// Values the fake sources return, per channel, and the order in which channels were read.
struct FakeSources {
    std::array<float, kTrendChannelCount> values{4.0f, 12.0f, 50.0f, 0.0f, 0.0f};
    std::vector<int> reads;  // channel numbers from 1
    int throwOn = 0;         // channel whose source fails to allocate (0: none)
};

inline TrendSetup PallasLikeSetup(const std::shared_ptr<FakeSources>& sources) {
    TrendSetup setup;
    const std::array<const char*, kTrendChannelCount> captions{
        "Loop current (mA)", "Direct Power Voltage (V)", "Signal Setpoint (%)", "Pressure 1",
        "Pressure 2"};
    const std::array<std::uint32_t, kTrendChannelCount> pens{0xFF0000, 0x000000, 0x0000FF,
                                                             0x00FF00, 0x007F00};
    const std::array<int, kTrendChannelCount> ids{1016, 1017, 1018, 1021, 1022};
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        auto& channel = setup.channels[static_cast<std::size_t>(ch)];
        channel.caption = captions[static_cast<std::size_t>(ch)];
        channel.controlId = ids[static_cast<std::size_t>(ch)];
        channel.penColor = pens[static_cast<std::size_t>(ch)];
        channel.shown = ch < 2;
        channel.onAtStart = ch < 2;
        channel.value = [sources, ch] {
            sources->reads.push_back(ch + 1);
            if (sources->throwOn == ch + 1) {
                throw std::bad_alloc();
            }
            return sources->values[static_cast<std::size_t>(ch)];
        };
    }
    setup.tag = [] { return std::string("FV-101"); };
    return setup;
}

}  // namespace kv::appkit::test
