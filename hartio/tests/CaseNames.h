#pragma once
// Table rows print as their name, so that test names and failure messages name the case.

#include <ostream>
#include <string>
#include <string_view>

namespace kv::hartio::test {

template <class Case>
requires requires(const Case& c) {
    std::string_view(c.name);
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Names each instance of a parameterised test after its row.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace kv::hartio::test
