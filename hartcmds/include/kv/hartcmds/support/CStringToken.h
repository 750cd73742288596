#pragma once
// Splits a text into tokens at any of a set of separator characters. Tokens are trimmed of
// blanks and tabs at the start and, unless separators are kept, of blanks, tabs and carriage
// returns at the end; two separators in a row give an empty token. Works on its own copy of the
// text and of the separators. One parse, one thread.

#include <string>

namespace NameKvJmzDb {

class CStringToken {
public:
    CStringToken(const std::string& text, const char* separators);
    // A null text counts as empty.
    CStringToken(const char* text, const char* separators);
    // No text yet: SetString gives it.
    CStringToken(const char* separators, bool keepSeparators);
    virtual ~CStringToken();

    void SetString(const char* text);
    void SetString(const std::string& text);
    void SetMode(bool keepSeparators) { m_keepSeparators = keepSeparators; }

    bool HasMoreTokens() const;
    std::string NextToken();
    // The separator that ended the token last returned; 0 at the start and once the text is
    // used up.
    char GetLastSeparator() const;

private:
    static constexpr std::size_t kNone = std::string::npos;

    std::string TrimmedToken(std::size_t tokenEnd, bool endedBySeparator) const;

    std::size_t m_position = 0;  // first character of the next token, or kNone
    std::string m_text;
    std::string m_separators;
    bool m_keepSeparators = false;
    bool m_trim = true;
};

}  // namespace NameKvJmzDb
