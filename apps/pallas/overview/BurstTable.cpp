/*
 * One function-local vector, built on first use, holds the records; ResetBurstTable replaces them
 * all, so a pointer from BurstRecord must not be kept across it.
 */
#include "overview/BurstTable.h"

namespace kv::pallas {

std::vector<BurstMessageSettings>& BurstTable() {
    static std::vector<BurstMessageSettings> table;
    return table;
}

void ResetBurstTable(std::size_t count) {
    BurstTable().assign(count, BurstMessageSettings{});
}

BurstMessageSettings* BurstRecord(std::size_t index) {
    std::vector<BurstMessageSettings>& table = BurstTable();
    return index < table.size() ? &table[index] : nullptr;
}

}  // namespace kv::pallas
