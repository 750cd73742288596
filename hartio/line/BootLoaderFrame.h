#pragma once
// A boot-loader request: lead-in, start byte, command letter, the flash address (R and P), the
// bytes to program (P), a 16-bit arithmetic sum and the end mark. The boot loader has no count
// field and no parity; Finish closes the frame. Bytes that do not fit are dropped whole and mark
// the frame as overflowed, so that it is never sent. Used by one caller thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv::hartio {

// The boot loader's commands.
enum class BootLoaderLetter : std::uint8_t {
    Device = 'D',    // manufacturer id and device type
    Mode = 'M',      // the mode the boot loader runs in
    Out = 'O',       // leave the boot loader
    Read = 'R',      // flash bytes from an address
    Program = 'P',   // program flash bytes at an address
    Identify = 'I',  // manufacturer id and device type
};

class BootLoaderFrame {
public:
    static constexpr std::size_t kCapacity = 512;
    static constexpr std::uint8_t kStart = 0x0F;

    explicit BootLoaderFrame(BootLoaderLetter letter);

    void AddAddress(std::uint16_t address);
    void AddBytes(std::span<const std::uint8_t> bytes);
    // Appends the sum of everything from the letter on, then the end mark; once only.
    void Finish();

    std::span<const std::uint8_t> Bytes() const { return {m_buffer.data(), m_length}; }
    BootLoaderLetter Letter() const { return m_letter; }
    bool IsOverflowed() const { return m_overflowed; }

private:
    void Append(std::span<const std::uint8_t> bytes);

    std::array<std::uint8_t, kCapacity> m_buffer{};
    std::size_t m_length = 0;
    std::size_t m_sumStart = 0;
    BootLoaderLetter m_letter;
    bool m_finished = false;
    bool m_overflowed = false;
};

}  // namespace kv::hartio
