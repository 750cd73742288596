#pragma once
// The Status page's data: the 7-byte status image (the reply's device status byte, the
// standardized and extended status bytes and the two device-specific bytes of command 48), the
// named status bits with their groups, the eight tabs, and which of the 36 display slots each
// tab fills for an image. Pure data and functions; any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kv::pallas {

inline constexpr int kStatusImageBytes = 7;
inline constexpr int kStatusBits = kStatusImageBytes * 8;
inline constexpr int kStatusSlots = 36;
inline constexpr int kStatusTabs = 8;
inline constexpr int kActiveFaultsTab = 0;

// Lamp colours as 0xRRGGBB: every lamp is unlit green and lit red.
inline constexpr std::uint32_t kStatusLampUnlit = 0x00FF00;
inline constexpr std::uint32_t kStatusLampLit = 0xFF0000;

// Bit b is bit (b mod 8) of byte (b div 8), least significant bit first.
using StatusImage = std::array<std::uint8_t, kStatusImageBytes>;

struct StatusBitRow {
    int bit;
    int group;         // the tab that shows the bit besides tab 0
    const char* text;  // nullptr: the bit is never shown
    std::uint32_t colour;
};

// One row per bit 0..55, in bit order.
const std::array<StatusBitRow, kStatusBits>& StatusBitRows();
// The tab captions in tab order; tab n shows group n (tab 0 every named bit that is set).
const std::array<const char*, kStatusTabs>& StatusTabCaptions();

bool StatusBitSet(const StatusImage& image, int bit);

struct StatusSlot {
    bool taken = false;
    bool lit = false;
    std::uint32_t colour = kStatusLampLit;
    std::string text;
};

struct StatusTabLayout {
    std::array<StatusSlot, kStatusSlots> cells;
    bool noError = false;  // tab 0 with no named bit set
};

// What `tab` shows for `image`: tab 0 takes a slot for each named bit that is set, a group tab
// one for each named bit of its group, lit when set; both stop at 36 slots (the adapter's table
// names 33 bits; `rows` lets another table reach the limit).
StatusTabLayout LayoutStatusTab(int tab, const StatusImage& image,
                                std::span<const StatusBitRow> rows = StatusBitRows());

}  // namespace kv::pallas
