/*
 * Lets the shared diagnostics work on this program's parameter store by translating a few counter
 * names before each access and leaving the rest to the base class.
 */
#include "diagnostics/Jvp1DiagDevice.h"

#include <array>
#include <cstring>

#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

struct Own {
    const char* shared;
    const char* own;
};
// A counter missing here would be looked up under its shared name.
constexpr std::array<Own, 5> kCounters{{
    {"Total Travel", "Travel1"},
    {"Number of Cycles", "Cycles1"},
    {"Time Open", "TimeOpen1"},
    {"Time Closed", "TimeClosed1"},
    {"Time Near", "TimeNear1"},
}};

// Compares the text, not the pointers. An unmatched name is returned as the caller's own pointer,
// valid only as long as the caller keeps it.
const char* OwnName(const char* name) {
    for (const Own& counter : kCounters) {
        if (std::strcmp(counter.shared, name) == 0) {
            return counter.own;
        }
    }
    return name;
}

}  // namespace

Jvp1DiagDevice::Jvp1DiagDevice()
    : BoundDiagDevice(Jvp1().parameters, {"TV", "Curve", "OptionConfig"}) {}

std::vector<std::uint8_t> Jvp1DiagDevice::Bytes(const char* name) {
    return BoundDiagDevice::Bytes(OwnName(name));
}

double Jvp1DiagDevice::Number(const char* name) {
    return BoundDiagDevice::Number(OwnName(name));
}

std::string Jvp1DiagDevice::Text(const char* name) {
    return BoundDiagDevice::Text(OwnName(name));
}

void Jvp1DiagDevice::SetNumber(const char* name, double value) {
    BoundDiagDevice::SetNumber(OwnName(name), value);
}

}  // namespace kv::jvp
