#pragma once
// The bindings of the server's device code 202 for an application: the values the framework's
// helpers read (BoundDeviceValues) bound under their names, every other name to the
// application's store of Device202Parameters().

#include <vector>

#include "connections/ParameterBinding.h"

namespace kv::devframework {
struct BoundDeviceValues;
}

namespace kv::appkit {

class BoundParameterStore;

std::vector<kv::devframework::BoundParameter> BoundDeviceValueFields(
    kv::devframework::BoundDeviceValues& values);

// The 313 bindings in order; `store` must hold Device202Parameters().
std::vector<kv::devframework::BoundParameter> Device202Bindings(
    kv::devframework::BoundDeviceValues& values, BoundParameterStore& store);

// The multiplexer record's bindings in order: the framework's shared fields, and `own` (a
// store of MuxRecordOwnParameters()) for the rest.
std::vector<kv::devframework::BoundParameter> MuxRecordBindings(BoundParameterStore& own);

}  // namespace kv::appkit
