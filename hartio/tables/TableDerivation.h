#pragma once
// Several command tables are another table with a few changes: some commands left out, some
// commands answered differently, a few more commands. Writing them that way keeps the rows the
// families share in one place, so a fix to a shared row reaches every table that has it.

#include <span>
#include <string>
#include <string_view>

namespace kv::hartio {

struct TableDerivation {
    // Commands of the base table that the derived table does not have.
    std::span<const int> removed;
    // Entries (table text) that stand in the place of the base entry with the same number.
    std::string_view changed;
    // Entries (table text) the base table does not have, appended in their order.
    std::string_view added;
};

// The derived table text: the base entries in their order without the removed commands, each
// changed entry in its base entry's place, then the added entries. The order matters to the
// table's readers: the parser lets a later entry of a number replace an earlier one, and the
// queries that search by parameter name walk the numbers, so keeping each replacement where
// its base row stood gives the same answers as a table written out in full.
std::string DeriveCommandTable(std::string_view base, const TableDerivation& derivation);

// The command number an entry starts with ("235W:..." is 235); -1 when it has none.
int EntryNumber(std::string_view entry);

}  // namespace kv::hartio
