#pragma once
// The name of a device mode from a text table of the program's library (an exported array of
// text pointers, such as "sLevModeNames"), read only inside the array the library exports: the
// reader does not know the table's length, and the library's symbol table does. Thread-safe as
// the program's texts are.

#include <string>

namespace kv::appkit {

// Entry `mode` of `table`; empty for a mode outside the array, a null entry, or a library
// without the table.
std::string ModeNameOf(const char* table, int mode);

}  // namespace kv::appkit
