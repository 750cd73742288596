/*
 * Joins the variables in framework structures with those in an application's store into one list
 * in the server's order. The entries point into both sources, which must outlive the binding.
 */
#include "server/DeviceBindings.h"

#include "connections/MuxParameters.h"
#include "helpers/BoundDeviceValues.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

namespace {

// T is deduced from a reference, so an array member keeps its array type and sizeof gives its full
// length.
template <class T>
kv::devframework::BoundParameter Field(const char* name, T& member) {
    return {name, static_cast<void*>(&member), sizeof(T)};
}

}  // namespace

std::vector<kv::devframework::BoundParameter> BoundDeviceValueFields(
    kv::devframework::BoundDeviceValues& v) {
    return {Field("HWRev", v.HWRev),           Field("DeviceID", v.DeviceID),
            Field("AssyNumber", v.AssyNumber), Field("PosSetpoint", v.PosSetpoint),
            Field("SigSetpoint", v.SigSetpoint), Field("DeadZone", v.DeadZone),
            Field("Damping", v.Damping),       Field("Custom", v.Custom)};
}

std::vector<kv::devframework::BoundParameter> Device202Bindings(
    kv::devframework::BoundDeviceValues& values, BoundParameterStore& store) {
    std::vector<std::string_view> order;
    order.reserve(Device202Parameters().size());
    for (const ParameterWidth& entry : Device202Parameters()) {
        order.push_back(entry.name);
    }
    const auto framework = BoundDeviceValueFields(values);
    const auto own = store.Bindings();
    // The lists overlap, since the store also has slots for the framework's eight names. Asking
    // the store for "Damping" still gives its own slot and not the member of `values`.
    return kv::devframework::BindingsByName(order, {framework, own});
}

std::vector<kv::devframework::BoundParameter> MuxRecordBindings(BoundParameterStore& own) {
    namespace df = kv::devframework;
    const auto shared = df::MuxParameterFields(df::SharedMuxParameters());
    return df::BindingsByName(df::MuxRecordOrder(), {shared, own.Bindings()});
}

}  // namespace kv::appkit
