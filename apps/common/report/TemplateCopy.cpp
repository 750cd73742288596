#include "report/TemplateCopy.h"

#include <cctype>
#include <charconv>

namespace kv::appkit {

namespace {

constexpr std::string_view kRtfStart = "{\\rtf";
constexpr std::string_view kHtmlLetters = "htm";
constexpr char kKeywordMark = '$';
constexpr char kIndexOpen = '[';
constexpr char kIndexClose = ']';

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
    std::size_t end = 0;  // first position after the keyword
};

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
        const std::size_t close =
            text.substr(pos + 1, grammar.maxIndexLength + 1).find(kIndexClose);
        if (close != std::string_view::npos) {
            keyword.index = IndexValue(text.substr(pos + 1, close));
            keyword.end = pos + 1 + close + 1;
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
            report += keywords(keyword.name, keyword.index, kind);
            pos = keyword.end;
        } else {
            report += templateText[pos++];
        }
    }
    return report;
}

}  // namespace kv::appkit
