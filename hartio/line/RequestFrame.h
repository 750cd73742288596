#pragma once
// The request under construction: BuildCommand starts it in the form the line settings select,
// the Add* calls append data, Finalize writes the byte counts and checksums. The buffer holds
// 512 bytes; an append that does not fit is dropped whole and marks the frame as overflowed, so
// that it is never sent. Used by one caller thread at a time (the server's request methods).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "line/FrameForm.h"

namespace kv::hartio {

struct LineAddressing;

class RequestFrame {
public:
    static constexpr std::size_t kCapacity = 512;

    void Build(std::uint8_t command, const LineAddressing& address, FrameForm form);
    // Completes the frame once; a second call before the next Build changes nothing.
    void Finalize();
    // A frame finished elsewhere (the boot loader's own layout) takes the place of the request;
    // one that does not fit is marked overflowed.
    void AssignFinished(std::span<const std::uint8_t> bytes, bool overflowed);

    void AddChar(std::uint8_t value) { Append(std::span<const std::uint8_t>(&value, 1)); }
    void AddInt2(std::int16_t value);
    void AddInt3(std::int32_t value);
    void AddInt4(std::int32_t value);
    void AddFloat(float value);
    void AddAscii(std::size_t characters, std::string_view text);
    void AddBytes(std::span<const std::uint8_t> bytes) { Append(bytes); }
    void AddInt2Array(std::span<const std::int16_t> values);

    std::span<const std::uint8_t> Bytes() const { return {m_buffer.data(), m_length}; }
    std::uint8_t Command() const { return m_command; }
    FrameForm Form() const { return m_form; }
    bool IsFinalized() const { return m_finalized; }
    // A frame that lost an append (or whose data do not fit a count byte) must not be sent.
    bool IsOverflowed() const { return m_overflowed; }

private:
    static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

    void Append(std::span<const std::uint8_t> bytes);
    void AppendByte(std::uint8_t byte) { Append(std::span<const std::uint8_t>(&byte, 1)); }
    void AppendAddress(const std::array<std::uint8_t, 5>& address, bool masterBit);
    void AppendBroadcastAddress(bool masterBit);
    void AppendSerialStart(const LineAddressing& address);
    void AppendDeviceAddress(const LineAddressing& address);
    void AppendPrmAddress(const LineAddressing& address);
    void WriteCount(std::size_t position);
    void AppendChecksumFrom(std::size_t start);

    std::array<std::uint8_t, kCapacity> m_buffer{};
    std::size_t m_length = 0;
    std::uint8_t m_command = 0;
    FrameForm m_form = FrameForm::Serial;
    bool m_typedMux = false;
    std::size_t m_innerCountPosition = kNoPosition;
    std::size_t m_outerCountPosition = kNoPosition;
    std::size_t m_addressLength = 0;
    bool m_finalized = false;
    bool m_overflowed = false;
};

}  // namespace kv::hartio
