#pragma once
// Where a table-driven request is built: the server hands the packer its request frame through
// this seam, and tests hand it a recorder. Values are appended big-endian, texts as packed ASCII.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::hartio {

class FrameBuilder {
public:
    virtual ~FrameBuilder() = default;

    // Starts a new request for the command.
    virtual void Begin(std::uint8_t command) = 0;
    virtual void AddChar(std::uint8_t value) = 0;
    virtual void AddInt2(std::int16_t value) = 0;
    // The low three bytes.
    virtual void AddInt3(std::int32_t value) = 0;
    virtual void AddInt4(std::int32_t value) = 0;
    virtual void AddFloat(float value) = 0;
    virtual void AddBytes(std::span<const std::uint8_t> bytes) = 0;
    virtual void AddInt2Array(std::span<const std::int16_t> values) = 0;
    // `characters` characters of the text, padded with blanks, packed.
    virtual void AddAscii(std::size_t characters, std::string_view text) = 0;
    // Completes the request (counts and checksum).
    virtual void Finish() = 0;
};

}  // namespace kv::hartio
