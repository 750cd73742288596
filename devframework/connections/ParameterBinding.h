#pragma once
// Binding a program's variables to the HART I/O server's parameter names
// (IKVHartIO::SetParamAddress with the variable's size, so the server refuses and logs a
// variable narrower than the parameter's type). A program lists the names in the order the
// server gets them and finds each in the first storage that holds it: the framework's
// multiplexer storage, then its own. Threading: as the storages bound, one thread at a time.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

class IKVHartIO;

namespace kv::devframework {

// One bound variable: the server's parameter name, the variable's address and size in bytes.
struct BoundParameter {
    const char* name = nullptr;
    void* address = nullptr;
    std::size_t size = 0;
};

// The variables of `order`, each taken from the first of `sources` that has its name (exact,
// case-sensitive). Throws std::logic_error for a name no source has: a program that forgot a
// variable must not start with a hole in its bindings.
std::vector<BoundParameter> BindingsByName(
    std::span<const std::string_view> order,
    std::initializer_list<std::span<const BoundParameter>> sources);

// Binds each in turn. Throws KvComError, naming the parameter, for a failed call.
void BindParameters(IKVHartIO& server, std::span<const BoundParameter> bindings);

// The 54 names of the multiplexer record in the order the programs bind them after switching the
// server to a multiplexer's table ("PollingAddress" twice, to the same variable).
std::span<const std::string_view> MuxRecordOrder();

}  // namespace kv::devframework
