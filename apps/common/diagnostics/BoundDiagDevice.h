#pragma once
// The diagnostics' device over a table-driven program's bound variables: the names the shared
// graph and page use ("Pressure Units", "Supply Pressure", "EXT Start Position", "EXT Stop
// Position", "Speed Level", "Curve Select", the counters and the scaled spring range) answer from
// the programs' own variables (PresUnits, TV, StartPos, EndPos, Speed, Curve, Travel ...); any
// other name is the program's own. Numbers are read and written in the width the programs bind
// them in (a value outside an integer's range is held at its end, never wrapped); a name the
// program does not bind reads as 0 and is not set. Commands go
// through the server's tables with a waiting, error-showing block; a completed 192 copies
// "SignatureIn" into the diagnostics' signature buffer. UI thread only, like every table-driven
// exchange.

#include <cstdint>
#include <string_view>

#include "diagnostics/DiagDevice.h"

namespace kv::appkit {

class BoundParameterStore;

class BoundDiagDevice : public DiagDevice {
public:
    // `boundBytes` gives a bound variable's bytes by any of its names (the program's own
    // lookup, which also knows the variables the framework holds); `store` their widths and
    // texts.
    using BytesOf = std::uint8_t* (*)(std::string_view name);
    BoundDiagDevice(BoundParameterStore& store, BytesOf boundBytes)
        : m_store(store), m_boundBytes(boundBytes) {}

    std::vector<std::uint8_t> Bytes(const char* name) override;
    // A real's value for the programs' real variables, else the first byte.
    double Number(const char* name) override;
    std::string Text(const char* name) override;
    void SetNumber(const char* name, double value) override;
    int Send(int command) override;
    int SendQuiet(int command) override;

private:
    // The variable's bytes; null for a name the program does not bind.
    std::uint8_t* Address(std::string_view name);
    template <class T>
    T Read(std::string_view name);
    template <class T>
    void Write(std::string_view name, T value);

    BoundParameterStore& m_store;
    BytesOf m_boundBytes;
};

}  // namespace kv::appkit
