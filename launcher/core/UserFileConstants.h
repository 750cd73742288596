#pragma once
// The fixed numbers of the login user file: the password and check-value hash and the user-name
// scrambler. The launcher that reads user files and the tool that writes them both take them
// from here, so a file written by one is always readable by the other. Changing any of them
// makes every existing user file unreadable.

#include <array>
#include <cstdint>

namespace kv::launcher::userfile {

// TextHash14: h = h * kHashMultiplier + byte (mod 2^16); the two top bits, when set, are folded
// down onto bits kHashFoldPosition and kHashFoldPosition + 1 of the low 14.
inline constexpr std::uint16_t kHashMultiplier = 37;
inline constexpr unsigned kHashFoldPosition = 5;

// The user-name scrambler: three 32-bit shift registers loaded from a 12-character key (four key
// bytes each, first byte highest) combined with a seed each, stepped Galois-style through their
// tap masks. Each name byte is combined (exclusive-or) with the next eight keystream bits, which
// are the exclusive-or of the three registers' output bits.
inline constexpr std::array<char, 12> kScramblerKey{'B', 'r', 'k', '-', 'O', 'r',
                                                    'l', 'e', 'n', 't', '.', 'U'};
inline constexpr std::array<std::uint32_t, 3> kScramblerSeeds{0x5A17C3E9u, 0x0D2B9F64u,
                                                              0xB3E6215Fu};
inline constexpr std::array<std::uint32_t, 3> kScramblerTaps{0x80000057u, 0x80000062u, 0xA3000000u};

}  // namespace kv::launcher::userfile
