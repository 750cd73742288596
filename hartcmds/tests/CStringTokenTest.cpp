/*
 * Checks a tokenizer that cuts text at any of a set of separator characters, either dropping them
 * or keeping them at the end of the token. AllTokens drains it through HasMoreTokens and
 * NextToken, and a table gives the expected pieces. Further tests cover the last separator seen, a
 * restart with new text, and the tokenizer's own copy of the separators.
 */
#include "kv/hartcmds/support/CStringToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NameKvJmzDb::CStringToken;

std::vector<std::string> AllTokens(CStringToken& tokens) {
    std::vector<std::string> out;
    while (tokens.HasMoreTokens()) {
        out.push_back(tokens.NextToken());
    }
    return out;
}

struct TokenCase {
    const char* name;
    const char* text;
    const char* separators;
    bool keepSeparators;
    std::vector<std::string> tokens;
};

// Separators at the two ends are treated differently: ",a" begins with an empty token, but "a,"
// yields just "a". Tokens are trimmed when separators are dropped, so "a, b,,c " gives a, b, an
// empty token and c. With kept separators the blank stays: "a +b" gives "a +" and "b", and "a++b"
// yields a lone "+" for the empty piece.
const TokenCase kTokenCases[] = {
    {"EmptyTokenBetweenSeparators", "a,,b", ",", false, {"a", "", "b"}},
    {"TrimmedAndTrailingBlankDropped", "a, b,,c ", ",", false, {"a", "b", "", "c"}},
    {"NoSeparatorGivesTrimmedText", " x ", ",", false, {"x"}},
    {"EmptyTextHasNoTokens", "", ",", false, {}},
    {"NullTextHasNoTokens", nullptr, ",", false, {}},
    {"TrailingSeparatorEndsTokens", "a,", ",", false, {"a"}},
    {"LeadingSeparatorGivesEmptyToken", ",a", ",", false, {"", "a"}},
    {"CarriageReturnTrimmedAtEnd", "a\r,b", ",", false, {"a", "b"}},
    {"TabsTrimmed", "\ta\t,b", ",", false, {"a", "b"}},
    {"AnyOfSeveralSeparators", "1 2;3", " ;", false, {"1", "2", "3"}},
    {"KeptSeparatorsEndTokens", "a+b-c", "+-", true, {"a+", "b-", "c"}},
    {"KeptSeparatorAloneForEmptyToken", "a++b", "+", true, {"a+", "+", "b"}},
    {"KeptSeparatorsLeaveTrailingBlanks", "a +b", "+", true, {"a +", "b"}},
};

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, SplitsIntoTokens) {
    const auto& c = GetParam();
    CStringToken tokens(c.text, c.separators);
    tokens.SetMode(c.keepSeparators);
    EXPECT_EQ(AllTokens(tokens), c.tokens);
    EXPECT_FALSE(tokens.HasMoreTokens());
    // An exhausted tokenizer returns the same empty string as an empty token, so only
    // HasMoreTokens() tells the two apart.
    EXPECT_EQ(tokens.NextToken(), "");
}

INSTANTIATE_TEST_SUITE_P(CStringToken, TokenTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CStringTokenTest, LastSeparatorIsTheOneThatEndedTheToken) {
    CStringToken tokens("a,b;c", ",;");
    EXPECT_EQ(tokens.GetLastSeparator(), '\0');
    EXPECT_EQ(tokens.NextToken(), "a");
    EXPECT_EQ(tokens.GetLastSeparator(), ',');
    EXPECT_EQ(tokens.NextToken(), "b");
    EXPECT_EQ(tokens.GetLastSeparator(), ';');
    EXPECT_EQ(tokens.NextToken(), "c");
    // The last token was ended by the end of the text, which is reported as '\0', the same as
    // before the first token.
    EXPECT_EQ(tokens.GetLastSeparator(), '\0');
}

TEST(CStringTokenTest, SetStringStartsOverWithTheSameSeparators) {
    // This constructor takes separators and the mode but no text, so there is nothing to deliver
    // until SetString is called.
    CStringToken tokens(",", false);
    EXPECT_FALSE(tokens.HasMoreTokens());
    tokens.SetString("x,y");
    EXPECT_EQ(AllTokens(tokens), (std::vector<std::string>{"x", "y"}));
    tokens.SetString(std::string("z"));
    EXPECT_EQ(AllTokens(tokens), (std::vector<std::string>{"z"}));
}

TEST(CStringTokenTest, SeparatorsAreCopied) {
    std::string separators = ",";
    CStringToken tokens("a,b", separators.c_str());
    // The tokenizer must not look at the caller's string any more; otherwise "a,b" would stay in
    // one piece.
    separators = ";";
    EXPECT_EQ(AllTokens(tokens), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
