/*
 * Indexes a table text by entry number, so that an entry's offset and type letter can be looked up
 * without scanning the text again. Both public parsers share one pass, which differs only in
 * whether a letter before the colon is read as a type. The pass records offsets into the text
 * until it ends, meets a bad entry or reaches a marker for a newer device version. Lookups answer
 * from the last text parsed.
 */
#include "tables/CommandTableIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kv::hartio {

namespace {

// Not 0, because the first entry of a text starts at offset 0.
constexpr int kNoOffset = -1;
constexpr char kIndexNumberEnd = ':';
constexpr char kIndexEntryEnd = ';';
constexpr char kBadTableFormat[] = "Bad command table at index %d";
// Larger numbers are out of range anyway; stopping here keeps the conversion from overflowing.
constexpr long kNumberCeiling = 1'000'000'000;

// The leading decimal number of the text as atoi reads it: blanks first, an optional sign, then
// digits up to the first other character; 0 when there are none.
long LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    // isspace and isdigit are undefined for negative values, which a plain char can hold; hence
    // the casts.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kNumberCeiling);
    }
    return negative ? -value : value;
}

int TypeOfLetter(char letter) {
    switch (letter) {
        case 'R':
            return 0;
        case 'W':
            return 1;
        case 'P':
            return 2;
        default:
            return CommandTableIndex::kNoType;
    }
}

std::string BadTableMessage(std::size_t position) {
    char message[64];
    std::snprintf(message, sizeof message, kBadTableFormat, static_cast<int>(position));
    return message;
}

}  // namespace

int CommandTableIndex::ParseCommandTable(std::string_view text, int deviceVersion,
                                         const Report& report) {
    return Parse(text, deviceVersion, true, report);
}

int CommandTableIndex::ParseParameterTable(std::string_view text, int deviceVersion,
                                           const Report& report) {
    return Parse(text, deviceVersion, false, report);
}

void CommandTableIndex::Reset() {
    m_offsets.fill(kNoOffset);
    m_types.fill(kNoType);
}

int CommandTableIndex::Parse(std::string_view text, int deviceVersion, bool typeLetters,
                             const Report& report) {
    // Clearing first keeps entries of an earlier table from showing through, even when the new
    // text is empty. After a bad entry, those indexed before it remain.
    Reset();
    m_text = text;
    if (text.empty()) {
        return 0;
    }
    // The position is a character offset into the text, not an entry number. Returning 0 lets the
    // caller report and fail in one statement.
    const auto bad = [&report](std::size_t position) {
        if (report) {
            report(BadTableMessage(position));
        }
        return 0;
    };
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t colon = text.find(kIndexNumberEnd, p);
        if (colon == std::string_view::npos) {
            return bad(p);
        }
        std::string_view head = text.substr(p, colon - p);
        int type = kNoType;
        // "12R" gives type 0 and leaves "12". Another last character stays in the head, where the
        // number conversion stops at it, and the type remains kNoType.
        if (typeLetters && !head.empty() && TypeOfLetter(head.back()) != kNoType) {
            type = TypeOfLetter(head.back());
            head.remove_suffix(1);
        }
        const long number = LeadingNumber(head);
        if (number < 0 || number > kMarkerNumber) {
            return bad(p);
        }
        // A number that comes again replaces the earlier entry, so a section behind a version
        // marker can override what stands before it.
        m_offsets[static_cast<std::size_t>(number)] = static_cast<int>(p);
        m_types[static_cast<std::size_t>(number)] = type;
        const std::size_t end = text.find(kIndexEntryEnd, colon);
        if (number == kMarkerNumber) {
            // With no closing ';' the count is huge and substr cuts it to the rest of the text.
            // For device version 2, a marker with 3 ends the pass successfully and leaves the
            // later entries out; one with 2 lets it go on.
            const std::string_view version = text.substr(colon + 1, end - colon - 1);
            if (LeadingNumber(version) > deviceVersion) {
                return 1;
            }
        }
        p = end == std::string_view::npos ? text.size() : end + 1;
    }
    return 1;
}

std::optional<std::size_t> CommandTableIndex::Offset(int number) const {
    if (number < 0 || number > kMarkerNumber) {
        return std::nullopt;
    }
    const int offset = m_offsets[static_cast<std::size_t>(number)];
    if (offset == kNoOffset) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(offset);
}

// kNoType may mean a number out of range, one not in the table, or an entry without a type letter;
// Offset tells the last case apart.
int CommandTableIndex::Type(int number) const {
    if (number < 0 || number > kMarkerNumber) {
        return kNoType;
    }
    return m_types[static_cast<std::size_t>(number)];
}

}  // namespace kv::hartio
