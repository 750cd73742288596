#pragma once
// The type codes of the parameter address tables and what each means for the bound variable and
// on the wire:
//   1 8-bit, 2 16-bit, 3 24-bit signed (held in 32 bits), 4 float, 5 32-bit; 9, 10, 11, 13 the
//   unsigned forms of 1, 2, 3, 5 (a code below 16 reads as its low three bits plus the unsigned
//   mark 8, so 12 is a float); 17 a packet (a count byte and its bytes, held in 256 bytes, never
//   sent); 100 + n n raw bytes; 150 + n n 16-bit values; 200 + n a text of n characters, packed
//   on the wire and held NUL-terminated in n + 1 bytes. Every other code is not a type.
// Only the low byte of a code counts.

#include <cstddef>
#include <optional>

namespace kv::hartio {

enum class ParamKind {
    Invalid,
    Int8,
    Int16,
    Int24,
    Float,
    Int32,
    Packet,
    Bytes,
    Int16Array,
    Text,
};

struct ParamType {
    ParamKind kind = ParamKind::Invalid;
    bool isUnsigned = false;
    // Elements of the array kinds, characters of a text; 1 otherwise.
    std::size_t count = 1;
};

inline constexpr std::size_t kPacketStorage = 256;

ParamType DecodeParamType(int code);

// Bytes the caller's variable must have for the code; 0 for an invalid code.
std::size_t StorageSize(int code);
// Bytes the value takes on the wire; nothing for a packet (its own count says) or an invalid code.
std::optional<std::size_t> WireSize(const ParamType& type);
// The byte count a block read (command 128) asks for a value of this code: the old devices count
// a text by its characters, not by its packed bytes. 0 for codes without a size.
std::size_t BlockReadSize(int code);

}  // namespace kv::hartio
