/*
 * Turns texts of flag names joined by '|' or '+' into bit sets and back into readable lists, and
 * checks a single command record for completeness and matching names. Two constant tables pair the
 * accepted names with their bits and serve both directions. A text is first read in one pass that
 * accepts exact names only; whatever that pass declines goes to the token parser, where an unknown
 * name raises an error. The record's own conversion methods call the same two functions as outside
 * callers, so both routes accept the same texts.
 */
#include "kv/hartcmds/commands/CHartCmdInfo.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/CommandErrors.h"
#include "commands/CommandFlags.h"
#include "kv/hartcmds/support/CStringToken.h"

using kv::hartcmds::RaiseHartError;

namespace {

struct Token {
    std::string_view name;  // its length known: a comparison with a piece needs no count
    std::uint32_t bits;
};

// CmdFlagsToStr walks this table from top to bottom, so the order here is the order of names in
// its output. An entry whose bits are 0 can be read but is not written, because the test there
// needs a common bit.
constexpr std::array<Token, 10> kFlagTokens{{
    {"HC_WRITE_PROTECT", HC_WRITE_PROTECT},
    {"HC_WRITE_COMMAND", HC_WRITE_COMMAND},
    {"HC_READ_COMMAND", HC_READ_COMMAND},
    {"HC_FACTORY_COMMAND", HC_FACTORY_COMMAND},
    {"HC_PROCESS_COMMAND", HC_PROCESS_COMMAND},
    {"HC_CONFIG_CHANGED", HC_CONFIG_CHANGED},
    {"HC_UNPUBLISHED_COMMAND", HC_UNPUBLISHED_COMMAND},
    {"HC_NOTIN_LOWCOST", HC_NOTIN_LOWCOST},
    {"HC_COMMAND_COMMAND", HC_COMMAND_COMMAND},
    {"HC_NOFLAG", HC_NOFLAG},
}};

// The first four entries are matched by index with kReadableModes, so the two tables must be
// reordered together. The combined entry has to stay behind them, where ModeAllowedToStr does not
// reach it.
constexpr std::array<Token, 5> kModeTokens{{
    {"HC_ALLOWED_MODE_FS", HC_ALLOWED_MODE_FS},
    {"HC_ALLOWED_MODE_MAN", HC_ALLOWED_MODE_MAN},
    {"HC_ALLOWED_MODE_OOS", HC_ALLOWED_MODE_OOS},
    {"HC_ALLOWED_MODE_NORMAL", HC_ALLOWED_MODE_NORMAL},
    {"HC_ALLOWED_MODE_ALL", HC_ALLOWED_MODE_ALL},
}};

constexpr std::array<const char*, 4> kReadableModes{"Fail Safe", "Manual", "Setup", "Normal"};

// The bits of a text of known tokens, each ended by one separator but the last, without
// blanks; nothing for any other text, which the token parser reads (and reports).
template <std::size_t N>
std::optional<std::uint32_t> PlainTokensToBits(std::string_view text,
                                               const std::array<Token, N>& tokens) {
    std::uint32_t bits = 0;
    std::size_t start = 0;
    // One pass: a blank hands the text on; a separator, or the end, ends a piece.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end of the text counts as a separator, so the last piece needs no code of its own.
        // In "HC_READ_COMMAND|HC_WRITE_COMMAND" the pieces end at index 15 and at index 32, which
        // is the size of the text.
        const char c = i < text.size() ? text[i] : '|';
        if (c == ' ' || c == '\t' || c == '\r') {
            return std::nullopt;
        }
        if (c != '|' && c != '+') {
            continue;
        }
        // An empty text, a doubled separator or a trailing one gives an empty piece here. It
        // matches no name, so the whole text goes to the token parser.
        const std::string_view piece = text.substr(start, i - start);
        const auto known = std::find_if(tokens.begin(), tokens.end(),
                                        [piece](const Token& t) { return piece == t.name; });
        if (known == tokens.end()) {
            return std::nullopt;
        }
        bits |= known->bits;
        start = i + 1;
    }
    return bits;
}

// A token given twice just sets its bits again: the text stands for a set of bits.
template <std::size_t N>
std::uint32_t TokensToBits(std::string_view written, const std::array<Token, N>& tokens,
                           const char* what) {
    // Definitions write their flags plainly: those need no token parser and no copies.
    if (const auto plain = PlainTokensToBits(written, tokens)) {
        return *plain;
    }
    // The parser and the error message work on a std::string, since a string_view need not end in
    // a null character.
    const std::string text(written);
    std::uint32_t bits = 0;
    NameKvJmzDb::CStringToken parser(text, "|+");
    while (parser.HasMoreTokens()) {
        const std::string token = parser.NextToken();
        bool known = false;
        for (const auto& t : tokens) {
            if (token == t.name) {
                bits |= t.bits;
                known = true;
                break;
            }
        }
        if (!known) {
            RaiseHartError(10019, "Unrecognized %s, %s found in <%s>", what, token.c_str(),
                           text.c_str());
        }
    }
    return bits;
}

// The ", " is not one of the separators the reading side splits at, so the joined text is meant
// for display and not for reading back.
void Join(std::string& out, std::string_view item) {
    if (!out.empty()) {
        out += ", ";
    }
    out += item;
}

}  // namespace

std::uint32_t kv::hartcmds::CmdFlagsOf(std::string_view text) {
    return TokensToBits(text, kFlagTokens, "command flag");
}

std::uint32_t kv::hartcmds::AllowedModesOf(std::string_view text) {
    return TokensToBits(text, kModeTokens, "mode allowed flag");
}

std::uint32_t HartCmdInfo_t::CmdFlagsToBits(const std::string& text) {
    return kv::hartcmds::CmdFlagsOf(text);
}

// Bits that no table entry covers are dropped without notice, and 0 gives an empty text.
std::string HartCmdInfo_t::CmdFlagsToStr(std::uint32_t bits) {
    std::string out;
    for (const auto& t : kFlagTokens) {
        if ((bits & t.bits) != 0) {
            Join(out, t.name);
        }
    }
    return out;
}

std::uint32_t HartCmdInfo_t::ModeAllowedToBits(const std::string& text) {
    return kv::hartcmds::AllowedModesOf(text);
}

// The loop is bounded by the four readable names, so a value with all four modes set is written as
// four items and not as the combined name.
std::string HartCmdInfo_t::ModeAllowedToStr(std::uint32_t bits, bool readable) {
    std::string out;
    for (std::size_t i = 0; i < kReadableModes.size(); ++i) {
        if ((bits & kModeTokens[i].bits) != 0) {
            Join(out, readable ? kReadableModes[i] : kModeTokens[i].name);
        }
    }
    return out;
}

// Zero bits count as not given, so a record whose flag or mode text yields 0 is treated as
// incomplete.
bool HartCmdInfo_t::IsFullyDefined() const {
    return !m_cmdName.empty() && m_cmdFlags != 0 && m_allowedModes != 0;
}

void HartCmdInfo_t::CompareParamNames(std::int32_t parent) const {
    // A negative parent marks a top-level command. Parent 128 and own number 3 are reported as
    // (128, 3); parent -1 and own number 17 as (17, -1).
    const std::int32_t x = parent >= 0 ? parent : m_cmdNumber;
    const std::int32_t y = parent >= 0 ? m_cmdNumber : -1;
    const std::size_t rq = m_rqstParamNames.size();
    const std::size_t rs = m_rspParamNames.size();
    // A sub-command may carry one request name more: its response need not repeat it.
    const bool oneMoreAllowed = parent >= 0 && rq == rs + 1;
    if (rq != rs && !oneMoreAllowed) {
        RaiseHartError(10019,
                       "Cmd (%d, %d) size of rqstParam names do not match rspParam names, "
                       "sizeRqst=%d, sizeRsp=%d",
                       x, y, static_cast<int>(rq), static_cast<int>(rs));
    }
    // Only the common front part is compared, so the one extra request name must be the last. With
    // four request names and three response names, the first three must agree pairwise.
    const std::size_t n = rq < rs ? rq : rs;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_rqstParamNames[i] != m_rspParamNames[i]) {
            RaiseHartError(10019,
                           "Cmd (%d, %d) rqstParam names do not match rspParam names\n%s != %s", x,
                           y, m_rqstParamNames[i].c_str(), m_rspParamNames[i].c_str());
        }
    }
}
