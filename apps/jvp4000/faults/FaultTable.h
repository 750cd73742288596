#pragma once
// The positioner's 48 fault bits as data (name, tab group, severity class), the Status page's
// seven tabs, and which of the page's 36 rows a tab fills for given current and history status
// bytes. Pure data and functions; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::jvp4000 {

inline constexpr int kFaultBits = 48;
inline constexpr std::size_t kFaultStatusBytes = 16;  // "CurrentStatus" and "HistoryStatus" each
inline constexpr int kFaultRows = 36;         // three columns of twelve
inline constexpr int kFaultRowsPerColumn = 12;
inline constexpr int kFaultTabs = 7;
inline constexpr int kActiveFaultsTab = 0;

// Lamp colours as 0xRRGGBB: unlit green, lit red until a class colour replaces it.
inline constexpr std::uint32_t kFaultLampUnlit = 0x00FF00;
inline constexpr std::uint32_t kFaultLampLit = 0xFF0000;

// Bit n is bit (n mod 8) of byte (n div 8).
using FaultBytes = std::array<std::uint8_t, kFaultStatusBytes>;

struct FaultRecord {
    std::uint32_t bit;
    const char* name;  // nullptr: the bit is never shown
    std::uint32_t group;     // 1 to 7: the tab of the same number shows it (7 has none)
    std::uint32_t severity;  // 0 to 3, picks the lamp colour when lit
};

// One record per bit, in bit order.
const std::array<FaultRecord, kFaultBits>& FaultRecords();
// The tab captions; tab n shows group n, tab 0 every named fault that is current.
const std::array<const char*, kFaultTabs>& FaultTabCaptions();
// The lit colour of a severity class: 0 and 1 red, 2 amber, 3 blue.
std::uint32_t FaultClassColour(std::uint32_t severity);
// Bytes past the end of `bytes` count as clear.
bool FaultBitSet(std::span<const std::uint8_t> bytes, std::size_t bit);

struct FaultRow {
    std::uint32_t bit = 0;
    std::string name;
    bool currentLit = false;
    bool historyLit = false;
    std::uint32_t colour = kFaultLampLit;  // of a lit lamp
};

struct FaultTabLayout {
    std::vector<FaultRow> rows;  // at most kFaultRows, in bit order
    int columns = 0;             // columns whose "C" and "H" headers show
    bool noError = false;        // the Active Faults tab with no current fault
};

// What `tab` shows: tab 0 a row for each named fault whose current bit is set, a group tab a
// row for each named fault of its group.
FaultTabLayout LayoutFaultTab(int tab, const FaultBytes& current, const FaultBytes& history,
                              std::span<const FaultRecord> records = FaultRecords());

}  // namespace kv::jvp4000
