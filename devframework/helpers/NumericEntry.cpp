/*
 * Parses typed numbers in two stages: a check of each character against the entry rules, then the
 * conversion by std::from_chars. The two public functions differ only in the entry kind and the
 * result type, and a refusal at either stage comes out as an empty optional.
 */
#include "helpers/NumericEntry.h"

#include <cctype>
#include <charconv>

namespace kv::devframework {

namespace {

enum class EntryKind { Integer, Number };

std::string_view TrimEnd(std::string_view text) {
    // The cast matters: std::isspace is undefined for a negative char.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Checks the characters of the trimmed text and returns the part that holds the value (the
// text without its leading blanks), or nothing when a character is not allowed where it stands.
std::optional<std::string_view> CheckedValueText(std::string_view text, EntryKind kind) {
    // Stays true only while blanks are read. A '-' ends it too, so "--5" and "- 5" are refused.
    bool front = true;
    bool digitSeen = false;
    std::size_t valueStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && front) {
            valueStart = i + 1;
        } else if (c == '-' && front) {
            front = false;
        } else if (c == '.' && kind == EntryKind::Number) {
            front = false;
        } else if (c >= '0' && c <= '9') {
            front = false;
            digitSeen = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text and a lone "-" or ".".
    if (!digitSeen) {
        return std::nullopt;
    }
    // std::from_chars skips no leading blanks, so they are cut off here: "  -5" leaves "-5".
    return text.substr(valueStart);
}

template <class T>
std::optional<T> ReadValue(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An integer such as 99999999999 sets the error and is refused.
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerEntry(std::string_view text) {
    const auto valueText = CheckedValueText(TrimEnd(text), EntryKind::Integer);
    return valueText ? ReadValue<std::int32_t>(*valueText) : std::nullopt;
}

std::optional<float> ParseNumberEntry(std::string_view text) {
    const auto valueText = CheckedValueText(TrimEnd(text), EntryKind::Number);
    return valueText ? ReadValue<float>(*valueText) : std::nullopt;
}

}  // namespace kv::devframework
