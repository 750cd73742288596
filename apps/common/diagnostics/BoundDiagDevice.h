#pragma once
// The diagnostics' device over a table-driven program's bound variables: the names the shared
// graph and page use ("Pressure Units", "Supply Pressure", "EXT Start Position", "EXT Stop
// Position", "Speed Level", "Curve Select", the counters and the scaled spring range) answer from
// the programs' own variables (PresUnits, TV, StartPos, EndPos, Speed, Curve, Travel ...); any
// other name is the program's own. Numbers are read and written in the width the store gives the
// variable (a value outside an integer's range is held at its end, never wrapped); a width the
// number's kind cannot have (a real of other than four bytes, an integer wider than four) is
// refused. Only the names a program declares absent read as 0 and are not set; any other name
// the store lacks throws std::logic_error, so a mistyped name fails instead of reading 0.
// Commands go through the server's tables with a waiting, error-showing block; a completed 192
// copies "SignatureIn" into the diagnostics' signature buffer. UI thread only, like every
// table-driven exchange.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "diagnostics/DiagDevice.h"

class CmdCtrlBlock;

namespace kv::appkit {

class BoundParameterStore;

class BoundDiagDevice : public DiagDevice {
public:
    // `absent`: the program's own names of the shared values it has no variable for.
    explicit BoundDiagDevice(BoundParameterStore& store,
                             std::initializer_list<std::string_view> absent = {})
        : m_store(store), m_absent(absent) {}

    std::vector<std::uint8_t> Bytes(const char* name) override;
    // A real's value for the programs' real variables, else the integer in the variable's width.
    double Number(const char* name) override;
    std::string Text(const char* name) override;
    void SetNumber(const char* name, double value) override;
    int Send(int command) override;
    int SendQuiet(int command) override;
    bool SendTaken(int command) override;

private:
    struct Variable {
        std::uint8_t* bytes = nullptr;  // null: declared absent
        std::size_t width = 0;
    };
    // The variable of a number; throws std::logic_error for a name neither bound nor declared
    // absent, or a width its kind cannot have.
    Variable NumberVariable(std::string_view own);
    void Exchange(int command, CmdCtrlBlock& block);

    BoundParameterStore& m_store;
    std::vector<std::string_view> m_absent;
};

}  // namespace kv::appkit
