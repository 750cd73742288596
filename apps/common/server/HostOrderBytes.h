#pragma once
// A bound variable's value in host order, as the HART I/O server stores it, read from or written
// to the variable's first bytes. The caller finds the bytes (a program's binding, a store, a
// device's table) and answers for their width.

#include <cstring>
#include <type_traits>

namespace kv::appkit {

template <class T>
T ReadHostOrder(const void* bytes) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void WriteHostOrder(void* bytes, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes, &value, sizeof(T));
}

}  // namespace kv::appkit
