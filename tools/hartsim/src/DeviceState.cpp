#include "kv/hartsim/DeviceState.h"

#include <algorithm>
#include <string_view>

namespace kv::hartsim {

DeviceState DefaultDevice(std::size_t index) {
    DeviceState state;
    const std::string number = std::to_string(index + 1);
    state.pollingAddress = static_cast<std::uint8_t>(index);
    // A multidropped device parks its loop current; only the device at address 0 drives it.
    state.loopCurrentEnabled = index == 0;
    state.tag = "TAG" + number;
    state.deviceId = static_cast<std::uint32_t>(index + 1) & kMaxDeviceId;
    SetLongTag(state, "HARTSIM LONG TAG " + number);
    return state;
}

void SetLongTag(DeviceState& state, std::string_view text) {
    state.longTag.fill(0);
    const std::size_t n = std::min(text.size(), state.longTag.size());
    std::copy_n(text.begin(), n, state.longTag.begin());
}

}  // namespace kv::hartsim
