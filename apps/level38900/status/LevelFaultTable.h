#pragma once
// The Status page's data: the transmitter's 64 faults with their names and categories, the six
// tabs, and what a tab shows for the current and history fault bits (which rows, lit lamps,
// labels, column headers). Fault n is bit (n - 1) mod 8, least significant first, of byte
// (n - 1) div 8 of a 16-byte status array. Pure data and functions; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::level38900 {

inline constexpr int kFaultCount = 64;
inline constexpr int kFaultBytes = 16;
inline constexpr int kFaultRows = 36;
inline constexpr int kFaultTabs = 6;
inline constexpr int kActiveFaultsTab = 0;
// The second and third pair of column headers show from this many rows on.
inline constexpr int kSecondHeaderRows = 13;
inline constexpr int kThirdHeaderRows = 25;

// Lamp colours as Windows RGB values (0x00BBGGRR): unlit green, lit red.
inline constexpr std::uint32_t kFaultLampUnlit = 0x00FF00;
inline constexpr std::uint32_t kFaultLampLit = 0x0000FF;

enum FaultCategory : int {
    kActiveCategory = 0,
    kLogOnly = 1,
    kAnnunciate = 2,
    kUserFaults2 = 3,
    kFailsafe = 4,
    kUserFaults1 = 5,
    kNoTab = 6,
};

struct FaultInfo {
    int number;        // 1..64, as the user sees it
    const char* name;  // "" for a fault without a name
    int category;
    int colourIndex;   // into the lamp colours: 0 is kFaultLampLit
};

struct FaultTabInfo {
    int category;
    const char* title;
    bool userFault;
};

const std::array<FaultInfo, kFaultCount>& FaultTable();
const std::array<FaultTabInfo, kFaultTabs>& FaultTabTable();

using FaultBits = std::array<std::uint8_t, kFaultBytes>;

// False for a number outside 1..64.
bool FaultBitSet(const FaultBits& bits, int fault);

// The SIL faults 62, 63 and 64, whose rows the SIL row rule may hide.
bool IsSilFault(int fault);

struct FaultRowView {
    int fault = 0;
    bool shown = true;  // false: hidden by the SIL row rule, the row stays taken
    bool curLit = false;
    bool hisLit = false;
    std::string label;  // only set by a full view
};

struct FaultTabView {
    std::vector<FaultRowView> rows;  // at most kFaultRows; the rows after them are hidden
    bool full = true;                // false: only the lamps of the rows change
    bool noError = false;            // the active view without a row
    int headerPairs = 0;             // CUR/HIS pairs shown: 0..3
};

// The active view: a row for each current fault in table order, labelled "%s (%d)".
FaultTabView ActiveFaultsView(const FaultBits& current, const FaultBits& history,
                              bool silRowsHidden);
// A category tab: every named fault of the category (Failsafe also lists User Faults 1 and 2),
// labelled with its name; lamps lit by the bits.
FaultTabView CategoryView(int category, const FaultBits& current, const FaultBits& history,
                          bool silRowsHidden, bool full);

}  // namespace kv::level38900
