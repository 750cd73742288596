#pragma once
// The diagnostics' device over Orlent JVP's bound variables: the shared bound device on the
// program's store, with the travel counters under the JVP's names (Travel1, Cycles1, TimeOpen1,
// TimeClosed1, TimeNear1). The JVP has no supply pressure, curve selection or option bytes: those
// read as 0 (or no bytes) and are not set. UI thread only.

#include <string>
#include <vector>

#include "diagnostics/BoundDiagDevice.h"

namespace kv::jvp {

class Jvp1DiagDevice final : public kv::appkit::BoundDiagDevice {
public:
    Jvp1DiagDevice();

    std::vector<std::uint8_t> Bytes(const char* name) override;
    double Number(const char* name) override;
    std::string Text(const char* name) override;
    void SetNumber(const char* name, double value) override;
};

}  // namespace kv::jvp
