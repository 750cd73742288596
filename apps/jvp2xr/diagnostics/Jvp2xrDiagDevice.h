#pragma once
// The diagnostics' device over Orlent JVP II XR's bound variables: the names the shared graph
// and page use ("Pressure Units", "Supply Pressure", "EXT Start Position", "EXT Stop Position",
// "Speed Level", "Curve Select", the counters and the scaled spring range) answer from the
// program's own variables (PresUnits, TV, StartPos, EndPos, Speed, Curve, Travel ...); any other
// name is the program's own. Numbers are read and written in the width the program binds them
// in (a value outside an integer's range is held at its end, never wrapped). Commands go through
// the server's tables with a waiting, error-showing block; a completed 192 copies "SignatureIn"
// into the diagnostics' signature buffer. UI thread only, like every table-driven exchange of
// the program.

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
    int SendQuiet(int command) override;
};

}  // namespace kv::jvp2xr
