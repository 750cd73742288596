// GCC 12 reports std::function members of the regex automaton's states as maybe used
// uninitialized once they are inlined (a false report of the library's own code); this file
// holds nothing else and is built on its own, so the rest of the program keeps the warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "setup/Jvp2xrSupplyText.h"

#include <regex>

namespace kv::jvp2xr {

bool IsSupplyPressureText(const std::string& text) {
    static const std::regex kSupplyText(R"(^\d{1,3}(\.\d+)?$)");
    return std::regex_match(text, kSupplyText);
}

}  // namespace kv::jvp2xr
