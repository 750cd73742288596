#pragma once
// The removal of trailing blanks (tags and kinds in the diagnostic files are blank-padded).

#include <string>
#include <string_view>

namespace kv::appkit::diag_text {

inline std::string TrimRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

}  // namespace kv::appkit::diag_text
