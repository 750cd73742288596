/*
 * Joins one command table text out of another by cutting the base and the changed text into
 * entries and matching them by the number each starts with. The pieces are views into the caller's
 * texts, so only the returned string owns memory.
 */
#include "tables/TableDerivation.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kv::hartio {

namespace {

constexpr char kDerivationEntryEnd = ';';

// The entries of a table text, each with its closing ';'.
std::vector<std::string_view> SplitEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    while (!text.empty()) {
        const std::size_t end = text.find(kDerivationEntryEnd);
        // A last piece without ';' is kept whole; a piece is at least one character long, so the
        // loop ends.
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        entries.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return entries;
}

}  // namespace

int EntryNumber(std::string_view entry) {
    std::size_t i = 0;
    while (i < entry.size() && entry[i] == ' ') {
        ++i;
    }
    // Stays -1 until a digit comes, which keeps "0:" (number 0) apart from an entry without a
    // number.
    int number = -1;
    while (i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i]))) {
        number = (number < 0 ? 0 : number * 10) + (entry[i] - '0');
        // Checked after each digit, so the next multiplication starts from at most 65535 and
        // cannot overflow an int.
        if (number > 0xFFFF) {
            return -1;
        }
        ++i;
    }
    return number;
}

std::string DeriveCommandTable(std::string_view base, const TableDerivation& derivation) {
    std::vector<std::string_view> changed = SplitEntries(derivation.changed);
    std::vector<bool> used(changed.size(), false);
    std::string text;
    for (std::string_view entry : SplitEntries(base)) {
        const int number = EntryNumber(entry);
        if (std::ranges::find(derivation.removed, number) != derivation.removed.end()) {
            continue;
        }
        const auto replacement = std::ranges::find_if(
            changed, [number](std::string_view c) { return EntryNumber(c) == number; });
        if (replacement != changed.end()) {
            // Marks the entry as placed, so that the loop after this one does not append it a
            // second time.
            used[static_cast<std::size_t>(replacement - changed.begin())] = true;
            text += *replacement;
        } else {
            text += entry;
        }
    }
    // A changed entry without a base row still belongs to the table.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (!used[i]) {
            text += changed[i];
        }
    }
    text += derivation.added;
    return text;
}

}  // namespace kv::hartio
