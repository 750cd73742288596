#pragma once
// The variables Orlent JVP2 binds by name to the HART I/O server's parameter table of device
// type 201: 209 bindings of 208 names in binding order. Most names have a variable of their own
// with the width the server's table gives it (a text its room: Tag 12, Descriptor 20, Message
// 36); the rest are second names of another variable, at an offset into it, so that the commands
// carrying either name meet in one value.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "connections/ParameterBinding.h"
#include "server/BoundParameterStore.h"

namespace kv::devframework {
struct BoundDeviceValues;
}

namespace kv::jvp2 {

// One binding: the server's parameter name, the variable it lands in and the offset into it.
struct Jvp2Binding {
    std::string_view name;
    std::string_view variable;
    std::size_t offset = 0;
};

inline constexpr std::size_t kJvp2BindingCount = 209;

// The program's own variables: every name whose binding is neither a second name nor one of the
// framework's values.
std::span<const kv::appkit::ParameterWidth> Jvp2Parameters();
// The bindings in order.
std::span<const Jvp2Binding> Jvp2BindingOrder();

// The bindings onto the framework's values (HWRev, DeviceID, AssyNumber, DeadZone, Damping,
// Custom) and the program's store of Jvp2Parameters() for every other variable; a second name
// gets the address at its offset and the room left from there to the variable's end.
std::vector<kv::devframework::BoundParameter> Jvp2DeviceBindings(
    kv::devframework::BoundDeviceValues& values, kv::appkit::BoundParameterStore& store);

}  // namespace kv::jvp2
