#pragma once
// Variables bound by name to the HART I/O server's parameters: one zeroed storage per name with
// the width the server's parameter table gives it, in the order the program binds them. The
// server writes reply values into them and takes request values from them during table-driven
// commands; the program reads and sets them by name. Threading: plain bytes; whoever sends a
// table-driven command and whoever reads its values take turns (one thread at a time).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "connections/ParameterBinding.h"
#include "server/HostOrderBytes.h"

namespace kv::appkit {

struct ParameterWidth {
    std::string_view name;
    std::size_t width = 0;  // bytes; a text keeps its characters and a terminator
};

class BoundParameterStore {
public:
    // The table's names must be distinct; the table must outlive the store.
    explicit BoundParameterStore(std::span<const ParameterWidth> table);

    // Every variable in the table's order, for BindParameters.
    std::vector<kv::devframework::BoundParameter> Bindings();
    // Null for a name not in the table.
    void* Address(std::string_view name);
    std::size_t Width(std::string_view name) const;

    // The variable's first sizeof(T) bytes (in host order, as the server stores them); zero for a
    // name not in the table or narrower than T.
    template <class T>
    T Value(std::string_view name) {
        T value{};
        const void* address = Address(name);
        if (address != nullptr && Width(name) >= sizeof(T)) {
            value = ReadHostOrder<T>(address);
        }
        return value;
    }
    // The variable's bytes. Throws std::logic_error for a name not in the table: a program's
    // names are fixed, so a miss is a programming error.
    std::uint8_t* Bytes(std::string_view name);
    // The variable's value in host order, read or written through Bytes (and throwing as it
    // does).
    template <class T>
    T Get(std::string_view name) {
        return ReadHostOrder<T>(Bytes(name));
    }
    template <class T>
    void Set(std::string_view name, T value) {
        WriteHostOrder(Bytes(name), value);
    }
    // A text variable up to its terminator; empty for an unknown name.
    std::string Text(std::string_view name);
    // The same without the blanks a device pads its texts with (a tag as titles show it).
    std::string TrimmedText(std::string_view name);
    // Back to zero, as at start.
    void Clear();

private:
    std::span<const ParameterWidth> m_table;
    std::vector<std::size_t> m_offsets;
    std::size_t m_total = 0;
    std::unique_ptr<std::uint64_t[]> m_storage;  // 8-byte aligned for floats and 16-bit arrays
};

// The 313 variables of the server's device code 202 (the positioner family's table) in binding
// order; the names the table lacks are bound too and stay zero.
std::span<const ParameterWidth> Device202Parameters();

// The multiplexer record's variables that the framework's multiplexer storage does not hold, with
// the widths of the server's multiplexer table (see MuxRecordOrder).
std::span<const ParameterWidth> MuxRecordOwnParameters();

// A program's bound state back to zero, as before its start-up: the framework's view of the
// connection (`frameworkGlobals`), the device values its helpers read (`boundValues`) and the
// program's stores of the device's and the multiplexer record's other names (`parameters`,
// `muxRecord`).
template <class State>
void ClearBoundState(State& state) {
    state.frameworkGlobals = {};
    state.boundValues = {};
    state.parameters.Clear();
    state.muxRecord.Clear();
}

}  // namespace kv::appkit
