/*
 * Turns a user name into its scrambled bytes and back. Both public functions go through Combine,
 * which builds a new Keystream and draws one byte from it for each byte of text. Equal names
 * therefore scramble equally, and a byte's position decides which keystream byte it meets.
 */
#include "core/UserNameScrambler.h"

#include <array>
#include <cstdint>

#include "core/UserFileConstants.h"

namespace kv::launcher {

namespace {

using userfile::kScramblerKey;
using userfile::kScramblerSeeds;
using userfile::kScramblerTaps;

constexpr std::size_t kKeyBytesPerRegister = 4;
constexpr int kBitsPerByte = 8;

class Keystream {
public:
    Keystream() {
        for (std::size_t r = 0; r < m_registers.size(); ++r) {
            std::uint32_t value = 0;
            for (std::size_t b = 0; b < kKeyBytesPerRegister; ++b) {
                // Register 1 takes key characters 4 to 7, for example. The cast keeps a negative
                // char from spreading its sign over the higher bits.
                value = (value << kBitsPerByte) |
                        static_cast<std::uint8_t>(kScramblerKey[r * kKeyBytesPerRegister + b]);
            }
            value ^= kScramblerSeeds[r];
            // A register of zeros would stay zero and give no keystream.
            m_registers[r] = value != 0 ? value : kScramblerSeeds[r];
        }
    }

    std::uint8_t NextByte() {
        std::uint8_t out = 0;
        for (int bit = 0; bit < kBitsPerByte; ++bit) {
            // The first bit drawn ends as the highest bit of the byte.
            out = static_cast<std::uint8_t>((out << 1) | NextBit());
        }
        return out;
    }

private:
    unsigned NextBit() {
        unsigned bit = 0;
        for (std::size_t r = 0; r < m_registers.size(); ++r) {
            // The output bit is read before the shift drops it, and it decides whether the taps go
            // in.
            const unsigned out = m_registers[r] & 1u;
            m_registers[r] >>= 1;
            if (out != 0) {
                m_registers[r] ^= kScramblerTaps[r];
            }
            bit ^= out;
        }
        return bit;
    }

    std::array<std::uint32_t, 3> m_registers{};
};

std::string Combine(std::string_view text) {
    Keystream keystream;
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ keystream.NextByte());
    }
    return out;
}

}  // namespace

std::string ScrambleUserName(std::string_view name) {
    return Combine(name);
}
std::string UnscrambleUserName(std::string_view scrambled) {
    return Combine(scrambled);
}

}  // namespace kv::launcher
