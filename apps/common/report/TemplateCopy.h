#pragma once
// The keyword expansion of report templates: "$$" followed by a name, optionally with a decimal
// index in square brackets, becomes the text the keyword provider gives; every other byte is
// copied unchanged. Pure functions, safe from any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kv::appkit {

// What the first bytes of a template say it is; the keyword provider picks its line breaks by it.
enum class TemplateKind { Text, Rtf, Html };

// Which characters make a keyword name and how long name and index may be. A name ends at the
// first character that is not a name character or after maxNameLength characters (the rest is
// copied as text). An index is the text between "[" directly after the name and the next "]";
// without a "]" within maxIndexLength characters (or before the end of the template) there is
// no index, and the "[" and what follows are copied as text.
struct KeywordGrammar {
    bool underscoreInName = true;
    std::size_t maxNameLength = 63;
    std::size_t maxIndexLength = 64;
    // The whole keyword, "$$" and brackets included, must lie within this many characters for
    // its index to be read (0: no such limit).
    std::size_t keywordLength = 0;
    // When set, a keyword whose "[" has no "]" within reach gives this text; the "[" and what
    // follows are still copied as text.
    const char* unclosedIndexText = nullptr;
};

// The index a keyword without brackets passes on.
constexpr int kNoKeywordIndex = -1;

// The text of one keyword: (name, index or kNoKeywordIndex, template kind). An empty name stands
// for "$$" followed by a character that cannot start a name.
using KeywordProvider =
    std::function<std::string(const std::string& name, int index, TemplateKind kind)>;

// RTF: "{\rtf" at the start; HTML: "<" and the letters h, t, m in either case; else text.
TemplateKind DetectTemplateKind(std::string_view templateText);

// The report made from the whole template text.
std::string ExpandTemplate(std::string_view templateText, const KeywordGrammar& grammar,
                           const KeywordProvider& keywords);

// Text from outside the program (a device's tag, descriptor or message, a record's name) as the
// template kind reads it literally, so it can never end a group, start a control word or open a
// tag. RTF (an ANSI, Windows-1252 document): backslash and braces escaped, Latin-1 characters as
// hex escapes, wider ones as '?', bytes that are not UTF-8 taken as Latin-1. HTML: & < > " as
// entities. Plain text: unchanged.
std::string RtfText(std::string_view text);
std::string HtmlText(std::string_view text);
std::string TemplateText(std::string_view text, TemplateKind kind);

}  // namespace kv::appkit
