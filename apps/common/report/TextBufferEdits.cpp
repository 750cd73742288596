#include "report/TextBufferEdits.h"

#include <algorithm>

namespace kv::appkit {

namespace {

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The old text as the buffer holds it: up to its first zero, at most `capacity` characters.
std::string_view OldText(const std::string& buffer, std::size_t capacity) {
    std::string_view text(buffer);
    text = text.substr(0, std::min(text.size(), capacity));
    return text.substr(0, std::min(text.size(), text.find('\0')));
}

// The new text back into the buffer, cut so that the terminator still fits.
void StoreWithin(std::string& buffer, std::size_t capacity, std::string text) {
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
    if (text.size() > limit) {
        text.resize(limit);
    }
    buffer = std::move(text);
}

}  // namespace

void ReplaceLineBreaks(std::string& buffer, std::size_t capacity, std::string_view replacement) {
    const std::string_view old = OldText(buffer, capacity);
    std::string result;
    result.reserve(old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!IsLineBreak(old[i])) {
            result += old[i];
            continue;
        }
        if (i + 1 < old.size() && IsLineBreak(old[i + 1])) {
            ++i;
        }
        result += replacement;
    }
    StoreWithin(buffer, capacity, std::move(result));
}

void InsertTextAt(std::string& buffer, std::size_t capacity, std::size_t position,
                  std::string_view text) {
    const std::string_view old = OldText(buffer, capacity);
    std::string result(old);
    if (position < old.size()) {
        result.insert(position, text);
    }
    StoreWithin(buffer, capacity, std::move(result));
}

}  // namespace kv::appkit
