#pragma once
// The receive state machine of the simulated boot loader: lead-in (two or more 0xFF), start
// byte 0x0F, command letter, then the body up to the 16-bit sum and the end mark 0xF0 0xF0.
// The frame carries no length: letters with a fixed body end after it; a P frame ends at the
// first end mark that follows a matching sum. A body that grows past any frame is dropped.
// Not thread-safe: one owner feeds it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kv::hartsim {

// The start byte after the lead-in, and the length of a frame's address.
inline constexpr std::uint8_t kBootStartByte = 0x0F;
inline constexpr std::size_t kBootAddressLength = 2;

struct BootLoaderRequest {
    std::uint8_t letter = 0;
    std::vector<std::uint8_t> body;  // address and data, between the letter and the sum
    bool sumOk = false;
    std::vector<std::uint8_t> raw;  // the frame as it arrived, lead-in to end mark
};

class BootLoaderReceiver {
public:
    // The longest body: an address and a whole line buffer of data.
    static constexpr std::size_t kMaxBody = 2 + 512;

    std::optional<BootLoaderRequest> Push(std::uint8_t byte);
    void Reset();

    // The 16-bit arithmetic sum the frames carry.
    static std::uint16_t Sum(std::uint8_t letter, const std::vector<std::uint8_t>& bytes,
                             std::size_t count);

private:
    enum class State { LeadIn, Letter, Body };

    std::optional<BootLoaderRequest> OnBodyByte(std::uint8_t byte);
    std::optional<BootLoaderRequest> Finish(bool sumOk);
    bool EndsWithMatchingSum() const;

    State m_state = State::LeadIn;
    std::size_t m_leadIn = 0;
    std::uint8_t m_letter = 0;
    std::optional<std::size_t> m_fixedBody;
    std::vector<std::uint8_t> m_tail;  // everything after the letter
    std::vector<std::uint8_t> m_raw;
};

}  // namespace kv::hartsim
