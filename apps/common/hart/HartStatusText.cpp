/*
 * Turns the low byte of a response word into text, one line for each set bit, by walking a table
 * whose order is the order of the lines. The caller's choice of wording fills in bit 0x02, whose
 * table text is null.
 */
#include "hart/HartStatusText.h"

#include <cstdint>

namespace kv::appkit {

namespace {

constexpr int kWordMask = 0xFFFF;
constexpr int kStatusByteMask = 0xFF;
constexpr char kPositionError[] = "Position Error\r\n";
constexpr char kNonPrimeOutOfLimits[] = "Non-prime Variable Out-Of_Limits\r\n";

struct StatusBitText {
    std::uint8_t bit;
    const char* text;
};

// In the order the lines are written (not the bit order).
constexpr StatusBitText kStatusBits[] = {
    {0x10, "Additional Status Available\r\n"},
    {0x80, "Device Malfunction\r\n"},
    {0x40, "Configuration Changed\r\n"},
    {0x20, "Cold Start\r\n"},
    {0x08, "Loop Fixed Current\r\n"},
    {0x04, "Loop Current Saturated\r\n"},
    {0x02, nullptr},  // by the program's wording
    {0x01, "Prime Variable Out-Of_Limits\r\n"},
};

}  // namespace

std::string HartStatusText(int rspWord, StatusBit1Text bit1) {
    // The whole 16-bit word is tested, not just the status byte: 0x0100 gets past this line, has
    // no status bits and gives an empty text, while 0x0000 gives the "No status" line.
    if ((rspWord & kWordMask) == 0) {
        return "No status set\r\n";
    }
    const int status = rspWord & kStatusByteMask;
    std::string text;
    for (const StatusBitText& line : kStatusBits) {
        if ((status & line.bit) != 0) {
            if (line.text != nullptr) {
                text += line.text;
            } else {
                text += bit1 == StatusBit1Text::NonPrimeVariable ? kNonPrimeOutOfLimits
                                                                 : kPositionError;
            }
        }
    }
    return text;
}

}  // namespace kv::appkit
