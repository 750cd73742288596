#include "report/TemplateCopy.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kv::appkit {

namespace {

constexpr std::string_view kRtfStart = "{\\rtf";
constexpr std::string_view kHtmlLetters = "htm";
constexpr char kKeywordMark = '$';
constexpr char kIndexOpen = '[';
constexpr char kIndexClose = ']';

// One byte as an RTF hex escape (\'hh).
void AppendHexEscape(std::string& out, unsigned value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\'";
    out.push_back(kHex[(value >> 4U) & 0x0FU]);
    out.push_back(kHex[value & 0x0FU]);
}

// The length of the UTF-8 sequence led by `lead` (0: not a lead byte of a two-byte Latin-1
// character or wider).
std::size_t Utf8Length(unsigned char lead) {
    if ((lead & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((lead & 0xF0U) == 0xE0U) {
        return 3;
    }
    return (lead & 0xF8U) == 0xF0U ? 4 : 0;
}

bool IsNameCharacter(char c, const KeywordGrammar& grammar) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           (grammar.underscoreInName && c == '_');
}

// An index that does not read as a decimal number counts as 0.
int IndexValue(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} ? value : 0;
}

struct ParsedKeyword {
    std::string name;
    int index = kNoKeywordIndex;
    std::size_t end = 0;    // first position after the keyword
    bool unclosed = false;  // a "[" without its "]" within reach
};

constexpr std::size_t kKeywordMarkLength = 2;  // "$$"

// `start` is the position after "$$".
ParsedKeyword ParseKeyword(std::string_view text, std::size_t start,
                           const KeywordGrammar& grammar) {
    ParsedKeyword keyword;
    std::size_t pos = start;
    while (pos < text.size() && pos - start < grammar.maxNameLength &&
           IsNameCharacter(text[pos], grammar)) {
        ++pos;
    }
    keyword.name.assign(text.substr(start, pos - start));
    keyword.end = pos;
    if (pos < text.size() && text[pos] == kIndexOpen) {
        std::size_t reach = grammar.maxIndexLength + 1;
        if (grammar.keywordLength != 0) {
            // What the keyword may still take after "$$", the name and the "[".
            const std::size_t used = kKeywordMarkLength + (pos - start) + 1;
            reach =
                std::min(reach, grammar.keywordLength > used ? grammar.keywordLength - used : 0);
        }
        const std::size_t close = text.substr(pos + 1, reach).find(kIndexClose);
        if (close != std::string_view::npos) {
            keyword.index = IndexValue(text.substr(pos + 1, close));
            keyword.end = pos + 1 + close + 1;
        } else {
            keyword.unclosed = true;
        }
    }
    return keyword;
}

}  // namespace

TemplateKind DetectTemplateKind(std::string_view templateText) {
    if (templateText.starts_with(kRtfStart)) {
        return TemplateKind::Rtf;
    }
    if (templateText.size() > kHtmlLetters.size() && templateText.front() == '<') {
        for (std::size_t i = 0; i < kHtmlLetters.size(); ++i) {
            const auto c = static_cast<unsigned char>(templateText[i + 1]);
            if (std::tolower(c) != kHtmlLetters[i]) {
                return TemplateKind::Text;
            }
        }
        return TemplateKind::Html;
    }
    return TemplateKind::Text;
}

std::string ExpandTemplate(std::string_view templateText, const KeywordGrammar& grammar,
                           const KeywordProvider& keywords) {
    const TemplateKind kind = DetectTemplateKind(templateText);
    std::string report;
    report.reserve(templateText.size());
    std::size_t pos = 0;
    while (pos < templateText.size()) {
        if (templateText[pos] == kKeywordMark && pos + 1 < templateText.size() &&
            templateText[pos + 1] == kKeywordMark) {
            const ParsedKeyword keyword = ParseKeyword(templateText, pos + 2, grammar);
            if (keyword.unclosed && grammar.unclosedIndexText != nullptr) {
                report += grammar.unclosedIndexText;
            } else {
                report += keywords(keyword.name, keyword.index, kind);
            }
            pos = keyword.end;
        } else {
            report += templateText[pos++];
        }
    }
    return report;
}

// Text for a paragraph of the ANSI (Windows-1252) document: the characters RTF reads as control
// (backslash and braces) escaped, so a device tag or record name can never end a group early or
// start a control word; Latin-1 characters as hex escapes, wider ones as '?'. Bytes that are not
// UTF-8 are taken as Latin-1.
std::string RtfText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' || byte == '{' || byte == '}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
            continue;
        }
        if (byte < 0x80U) {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        const std::size_t length = Utf8Length(byte);
        bool wellFormed = length != 0 && i + length <= text.size();
        unsigned codePoint = byte & (0x7FU >> length);
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0U) == 0x80U;
            codePoint = (codePoint << 6U) | (next & 0x3FU);
        }
        if (!wellFormed) {
            AppendHexEscape(out, byte);
            continue;
        }
        if (codePoint <= 0xFFU) {
            AppendHexEscape(out, codePoint);
        } else {
            out.push_back('?');
        }
        i += length - 1;
    }
    return out;
}

std::string HtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string TemplateText(std::string_view text, TemplateKind kind) {
    switch (kind) {
        case TemplateKind::Rtf:
            return RtfText(text);
        case TemplateKind::Html:
            return HtmlText(text);
        case TemplateKind::Text:
            break;
    }
    return std::string(text);
}

}  // namespace kv::appkit
