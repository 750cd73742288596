/*
 * Formats printf-style arguments into a string of exactly the needed length; a null format or a
 * formatting error gives an empty one.
 */
#include "kv/hartcmds/support/StringPrintf.h"

#include <cstdio>

#include "kv/hartcmds/support/ClassicLocaleScope.h"

namespace kv::hartcmds {

namespace {

// Most texts fit at the first attempt; longer ones are formatted again into the exact size.
constexpr std::size_t kFirstAttempt = 256;

}  // namespace

std::string VStringPrintf(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    ClassicLocaleScope locale;
    std::string text(kFirstAttempt, '\0');
    va_list again;
    // The first vsnprintf uses up args, so a second attempt needs its own copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(text.data(), text.size() + 1, format, args);
    if (needed < 0) {
        va_end(again);
        return {};
    }
    // A 300-character result exceeds 256 and is formatted again; exactly 256 still fits, because
    // the terminator goes into the string's own end slot.
    if (static_cast<std::size_t>(needed) > text.size()) {
        text.assign(static_cast<std::size_t>(needed), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

std::string StringPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VStringPrintf(format, args);
    va_end(args);
    return text;
}

}  // namespace kv::hartcmds
