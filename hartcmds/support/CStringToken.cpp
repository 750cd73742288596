/*
 * Splits a text at any of a set of separator characters, one token per NextToken call. m_position
 * carries the state between calls: it is the index where the next token starts, and becomes kNone
 * once a token has run to the end of the text. HasMoreTokens tells when to stop, and SetString
 * starts over with a new text.
 */
#include "kv/hartcmds/support/CStringToken.h"

#include <string_view>

namespace NameKvJmzDb {

namespace {

constexpr const char* kLeadingBlanks = " \t";
// The carriage return counts only at the end, so that a CRLF line split at the line feed loses it.
constexpr std::string_view kTrailingBlanks = " \t\r";

std::string OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

CStringToken::CStringToken(const std::string& text, const char* separators)
    : m_text(text), m_separators(OrEmpty(separators)) {}

CStringToken::CStringToken(const char* text, const char* separators)
    : m_text(OrEmpty(text)), m_separators(OrEmpty(separators)) {}

CStringToken::CStringToken(const char* separators, bool keepSeparators)
    : m_separators(OrEmpty(separators)), m_keepSeparators(keepSeparators) {}

CStringToken::~CStringToken() = default;

void CStringToken::SetString(const char* text) {
    SetString(OrEmpty(text));
}

void CStringToken::SetString(const std::string& text) {
    m_text = text;
    m_position = 0;
}

bool CStringToken::HasMoreTokens() const {
    // A separator as last character leaves m_position at the text's size: "a," split at "," gives
    // "a" and no empty token after it.
    return m_position != kNone && m_position != m_text.size();
}

std::string CStringToken::NextToken() {
    if (m_position == kNone) {
        return {};
    }
    const std::size_t separator = m_text.find_first_of(m_separators, m_position);
    // An empty field: split at ",", the text "a,,b" gives "a", "" and "b", or "a,", "," and "b"
    // with kept separators.
    if (separator == m_position) {
        ++m_position;
        return m_keepSeparators ? std::string(1, m_text[separator]) : std::string();
    }
    const bool endedBySeparator = separator != kNone;
    const std::size_t tokenEnd = endedBySeparator ? separator : m_text.size();
    std::string token = TrimmedToken(tokenEnd, endedBySeparator);
    m_position = endedBySeparator ? separator + 1 : kNone;
    return token;
}

// The token from m_position to tokenEnd (exclusive), trimmed; with kept separators it includes
// the separator at tokenEnd.
std::string CStringToken::TrimmedToken(std::size_t tokenEnd, bool endedBySeparator) const {
    std::size_t start = m_position;
    if (m_trim) {
        // A rest of only blanks leaves the start where it is.
        const std::size_t firstText = m_text.find_first_not_of(kLeadingBlanks, m_position);
        if (firstText != kNone) {
            start = firstText;
        }
    }
    std::size_t end = tokenEnd;  // exclusive
    if (m_keepSeparators) {
        if (endedBySeparator) {
            ++end;
        }
    } else if (m_trim) {
        while (end > m_position &&
               kTrailingBlanks.find(m_text[end - 1]) != std::string_view::npos) {
            --end;
        }
    }
    // Trimming can move start past end: the first field of " ,b" split at "," has start 1 and end
    // 0, and end - start would wrap around.
    if (end <= start) {
        return m_keepSeparators && start < m_text.size() ? std::string(1, m_text[start])
                                                         : std::string();
    }
    return m_text.substr(start, end - start);
}

char CStringToken::GetLastSeparator() const {
    if (m_position == 0 || m_position == kNone) {
        return '\0';
    }
    return m_text[m_position - 1];
}

}  // namespace NameKvJmzDb
