#include "setup/Jvp2xrSupplyText.h"

namespace kv::jvp2xr {

// A plain scan rather than std::regex: the regex library's templates cost this unit seconds of
// compile time (with the sanitizers) for a rule of a few characters.
bool IsSupplyPressureText(const std::string& text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    if (i == 0 || i > 3) {
        return false;
    }
    if (i == text.size()) {
        return true;
    }
    if (text[i] != '.' || ++i == text.size()) {
        return false;
    }
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i == text.size();
}

}  // namespace kv::jvp2xr
