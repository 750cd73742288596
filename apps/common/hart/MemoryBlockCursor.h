#pragma once
// The big-endian values of a recording that a device keeps in consecutive 24-byte memory blocks
// (the blocks of Read Memory), read block by block as the values reach them. A value that does
// not fit in what is left of a block starts the next one (the recordings' values never straddle
// blocks). Once a block was not read, or the blocks run out, no value comes any more, so a
// caller never takes bytes the device did not send.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "hart/MemoryBlock.h"

namespace kv::appkit {

// Block n of a recording; none when it was not read.
using MemoryBlockSource = std::function<std::optional<MemoryBlock>(int block)>;

class MemoryBlockCursor {
public:
    // Values from block `first` on; block `end` and those above are never asked for. The cursor
    // keeps its own copy of `read`, so a temporary (a lambda written in the call) serves.
    MemoryBlockCursor(MemoryBlockSource read, int first, int end);

    std::optional<std::int16_t> Int2();
    std::optional<float> Float();
    // Passes over `bytes` without use, reading the blocks they lie in; false when a block was
    // not read.
    bool Skip(std::size_t bytes);

private:
    // The next `bytes` (1 to 4) as one big-endian number.
    std::optional<std::uint32_t> Next(std::size_t bytes);
    // Reads the next block when fewer than `bytes` are left of the current one.
    bool Room(std::size_t bytes);

    MemoryBlockSource m_read;
    int m_next;  // the block read next
    int m_end;
    MemoryBlock m_data{};
    std::size_t m_position = kMemoryBlockBytes;  // nothing of a block read yet
    bool m_failed = false;
};

}  // namespace kv::appkit
