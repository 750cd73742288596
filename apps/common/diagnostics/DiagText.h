#pragma once
// Small text helpers of the diagnostics code: printf-style formatting into a string and the
// removal of trailing blanks (tags and kinds in the files are blank-padded).

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv::appkit::diag_text {

// `format` must match the arguments; longer results are cut at 511 characters.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    if (length < 0) {
        return {};
    }
    return std::string(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

inline std::string TrimRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

}  // namespace kv::appkit::diag_text
