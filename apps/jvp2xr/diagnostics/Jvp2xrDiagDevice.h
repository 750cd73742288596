#pragma once
// The diagnostics' device over Orlent JVP II XR's bound variables: the names the shared graph
// and page read ("Pressure Units", "Speed Level", "Curve Select", "Supply Pressure", "EXT Start
// Position", "EXT Stop Position") answer from the program's own variables (PresUnits, Speed,
// Curve, TV, StartPos, EndPos); any other name is the program's own. Commands go through the
// server's tables with a waiting, error-showing block. UI thread only, like every table-driven
// exchange of the program.

#include "diagnostics/DiagDevice.h"

namespace kv::jvp2xr {

class Jvp2xrDiagDevice final : public kv::appkit::DiagDevice {
public:
    std::vector<std::uint8_t> Bytes(const char* name) override;
    // A real's value for the program's real variables, else the first byte.
    double Number(const char* name) override;
    std::string Text(const char* name) override;
    void SetNumber(const char* name, double value) override;
    int Send(int command) override;
};

}  // namespace kv::jvp2xr
