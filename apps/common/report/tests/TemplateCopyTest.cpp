/*
 * Checks how $$ keywords in a template are expanded, how the first bytes settle a template's kind,
 * and how outside text is escaped for that kind. Expansion is driven by a table: each row gives
 * the input, the wanted output and the exact provider calls, and one parameterised test runs them
 * all. A row may also bring its own grammar, which changes where a name ends and what an unclosed
 * index means.
 */
#include "report/TemplateCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::appkit {
namespace templatecopytest {

struct Call {
    std::string name;
    // Holds kNoKeywordIndex when the keyword had no usable index, which keeps "$$Tag" apart from
    // "$$Tag[0]".
    int index;
    TemplateKind kind;
    friend bool operator==(const Call&, const Call&) = default;
};

// Tag gives its text, every other name the unknown text; each call is recorded.
struct RecordingKeywords {
    std::vector<Call> calls;
    KeywordProvider Provider() {
        // Records into this object, so it must outlive the provider.
        return [this](const std::string& name, int index, TemplateKind kind) {
            calls.push_back({name, index, kind});
            return name == "Tag" ? std::string("PV-101") : std::string("?????");
        };
    }
};

struct CopyCase {
    const char* name;
    std::string input;
    std::string want;
    std::vector<Call> calls;
    // Rows that leave this out run with the default grammar, which allows an underscore in a name
    // and cuts the name at 63 characters.
    KeywordGrammar grammar = {};
};

std::string Filler(std::size_t n) {
    return std::string(n, 'x');
}

// One character more than a name may have, so the last N falls out of the keyword and is copied as
// text.
const std::string kLongName(64, 'N');
// 65 digits are too many for an index, so the bracket and all the digits stay in the output.
const std::string kLongIndex(65, '7');
constexpr auto kText = TemplateKind::Text;
// With the first field false an underscore ends the name: "$$Tag_Bar" asks for Tag and copies
// "_Bar".
constexpr KeywordGrammar kLettersAndDigits{false, 63, 64};
// Names of letters and digits, the whole keyword within 66 characters, an unclosed index unknown.
constexpr KeywordGrammar kWithinReach{false, 63, 64, 66, "?????"};
const std::string kName60(60, 'N');

// Must follow the strings above, which are built at start-up in order of definition. "$$$Tag"
// reads as an empty name and then a plain "$Tag". An index that is not a number counts as 0.
// "$$Tag[3 and more" shows the grammars apart: by default Tag is looked up and the bracket copied,
// while kWithinReach writes the unknown text without asking the provider. In
// KeywordAcrossTheRefill the keyword covers offsets 997 to 1005 and so straddles byte 1000; at the
// margin it starts 66 bytes before it.
const std::vector<CopyCase> kCopyCases = {
    {"KeywordWithIndex", "A$$Tag[3]B", "APV-101B", {{"Tag", 3, kText}}},
    {"KeywordWithoutIndex", "A$$Tag B", "APV-101 B", {{"Tag", kNoKeywordIndex, kText}}},
    {"SingleDollar", "a$b", "a$b", {}},
    {"DollarAndLetter", "$x$", "$x$", {}},
    {"DollarsAndBlank", "$$ x", "????? x", {{"", kNoKeywordIndex, kText}}},
    {"ThreeDollars", "$$$Tag", "?????$Tag", {{"", kNoKeywordIndex, kText}}},
    {"DollarsAtTheEnd", "ab$$", "ab?????", {{"", kNoKeywordIndex, kText}}},
    {"NamesAreCaseSensitive", "$$tag", "?????", {{"tag", kNoKeywordIndex, kText}}},
    {"IndexNotANumber", "$$Tag[x]!", "PV-101!", {{"Tag", 0, kText}}},
    {"NegativeIndex", "$$Tag[-2]", "PV-101", {{"Tag", -2, kText}}},
    {"MissingBracket", "$$Tag[3 and more", "PV-101[3 and more", {{"Tag", kNoKeywordIndex, kText}}},
    {"IndexTooLong",
     "$$Tag[" + kLongIndex + "]",
     "PV-101[" + kLongIndex + "]",
     {{"Tag", kNoKeywordIndex, kText}}},
    {"UnderscoreInName", "$$Foo_Bar.", "?????.", {{"Foo_Bar", kNoKeywordIndex, kText}}},
    {"UnderscoreEndsName",
     "$$Tag_Bar",
     "PV-101_Bar",
     {{"Tag", kNoKeywordIndex, kText}},
     kLettersAndDigits},
    {"NameCutAt63",
     "$$" + kLongName,
     "?????N",
     {{kLongName.substr(0, 63), kNoKeywordIndex, kText}}},
    {"UnclosedIndexIsUnknown", "$$Tag[3 and more", "?????[3 and more", {}, kWithinReach},
    // "$$", 60 letters, "[", "12" and "]" fill the 66 characters; one more digit is out of reach.
    {"IndexJustWithinReach",
     "$$" + kName60 + "[12]",
     "?????",
     {{kName60, 12, kText}},
     kWithinReach},
    {"IndexJustOutOfReach", "$$" + kName60 + "[123]", "?????[123]", {}, kWithinReach},
    {"ClosedIndexWithinReach", "$$Tag[4]x", "PV-101x", {{"Tag", 4, kText}}, kWithinReach},
    {"Empty", "", "", {}},
    {"Exactly1000Bytes", Filler(1000), Filler(1000), {}},
    {"Exactly1001Bytes", Filler(1001), Filler(1001), {}},
    {"KeywordAcrossTheRefill",
     Filler(997) + "$$Tag[12]" + Filler(70),
     Filler(997) + "PV-101" + Filler(70),
     {{"Tag", 12, kText}}},
    {"KeywordAtTheRefillMargin",
     Filler(1000 - 66) + "$$Tag." + Filler(2000),
     Filler(1000 - 66) + "PV-101." + Filler(2000),
     {{"Tag", kNoKeywordIndex, kText}}},
    {"RtfKindReachesTheProvider",
     "{\\rtf1 $$Tag}",
     "{\\rtf1 PV-101}",
     {{"Tag", kNoKeywordIndex, TemplateKind::Rtf}}},
};

class TemplateCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(TemplateCopyTest, CopiesBytesAndReplacesKeywords) {
    const CopyCase& c = GetParam();
    RecordingKeywords keywords;
    EXPECT_EQ(ExpandTemplate(c.input, c.grammar, keywords.Provider()), c.want);
    // Compares the calls in order, so a needless or repeated lookup fails even where the output is
    // right.
    EXPECT_EQ(keywords.calls, c.calls);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateCopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateKindTest, TheFirstBytesDecide) {
    struct KindCase {
        const char* start;
        TemplateKind want;
    };
    // The start must match from the very first byte: a leading blank turns RTF into text. The HTML
    // mark ignores case and needs "<htm"; "<ht" is too short, as is "{\rt" for RTF.
    const KindCase cases[] = {
        {"{\\rtf1\\ansi", TemplateKind::Rtf},
        {"<HTML><body>", TemplateKind::Html},
        {"<hTmL>", TemplateKind::Html},
        {"<htm", TemplateKind::Html},
        {"<ht", TemplateKind::Text},
        {"{\\rt", TemplateKind::Text},
        {" {\\rtf1", TemplateKind::Text},
        {"<head>", TemplateKind::Text},
        {"", TemplateKind::Text},
        {"plain $$Tag", TemplateKind::Text},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(DetectTemplateKind(c.start), c.want);
    }
}

// Outside text is read literally by each kind of template.
TEST(TemplateTextTest, EachKindReadsOutsideTextLiterally) {
    struct TextCase {
        const char* text;
        TemplateKind kind;
        const char* want;
    };
    // RTF escapes backslashes and braces. An e with acute accent gives \'e9 both as the UTF-8 pair
    // C3 A9 and as the single byte E9, while the euro sign becomes a question mark. HTML replaces
    // only its own special characters and leaves backslashes and braces, and plain text passes
    // through unchanged.
    const TextCase cases[] = {
        {"FV-101", TemplateKind::Rtf, "FV-101"},
        {"A\\B{C}", TemplateKind::Rtf, "A\\\\B\\{C\\}"},
        {"caf\xC3\xA9", TemplateKind::Rtf, "caf\\'e9"},
        {"caf\xE9", TemplateKind::Rtf, "caf\\'e9"},
        {"\xE2\x82\xAC", TemplateKind::Rtf, "?"},
        {"<b>&\"x\"</b>", TemplateKind::Html, "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
        {"A\\B{C}", TemplateKind::Html, "A\\B{C}"},
        {"<b>\\{&}", TemplateKind::Text, "<b>\\{&}"},
        {"", TemplateKind::Rtf, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TemplateText(c.text, c.kind), c.want);
    }
}

}  // namespace templatecopytest
}  // namespace kv::appkit
