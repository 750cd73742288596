/*
 * Converts numbers to text and cuts up paths, extensions and trailing blanks, partly in place.
 */
#include "kv/hartcmds/support/TextFunctions.h"

#include "kv/hartcmds/support/ValueFormat.h"

std::string FormatByteAsString(std::uint8_t value, const char* format) {
    return kv::hartcmds::FormatValue(format != nullptr ? format : "%d",
                                     kv::hartcmds::FormatArg::Unsigned(value), "%d");
}

std::string LongToString(std::int32_t value) {
    return std::to_string(value);
}

// Without a slash the folder keeps what the caller had in it; "/a" gives an empty folder and "a/"
// an empty name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        name = path;
        return;
    }
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
}

void RemoveExtension(std::string& text) {
    const auto dot = text.rfind('.');
    if (dot != std::string::npos) {
        text.erase(dot);
    }
}

// The result is a view into the caller's text and must not outlive it; "a" and "a." both give an
// empty one.
std::string_view GetExtension(std::string_view text) {
    const auto dot = text.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
}

void TrimRight(std::string& text) {
    const auto last = text.find_last_not_of(" \t");
    // A text of blanks alone becomes empty.
    text.erase(last == std::string::npos ? 0 : last + 1);
}
