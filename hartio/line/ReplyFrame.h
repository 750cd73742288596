#pragma once
// The last received frame and the read position of the Get* family. The IO thread fills it; the
// caller that waited for the exchange then checks it (Check) and reads its data fields in order.
// Every read is bounded by the bytes received: a read past them gives 0 and stays at the end.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "line/FrameForm.h"

namespace kv::hartio {

// Error numbers of the reply check (and of the whole request path).
enum class ReplyError : std::int16_t {
    None = 0,
    Checksum = -1,
    NoReply = -3,
    Frame = -4,
    MuxWrongGender = -7,
    MuxBusy = -8,
    MuxNotImplemented = -9,
    WrongMaster = -12,
};

class ReplyFrame {
public:
    static constexpr std::size_t kCapacity = 512;

    struct CheckSettings {
        FrameForm form = FrameForm::Serial;
        bool primaryMaster = false;
        bool mux = false;
        bool wrappedForm = false;
        // Receives the diagnostic lines of the check; empty when the event log is off.
        std::function<void(std::string_view)> log;
    };
    struct CheckResult {
        // Unset only when the frame ends before its command and byte-count fields.
        bool numberBytesSet = false;
        std::int16_t numberBytes = 0;
        ReplyError error = ReplyError::None;
        std::int16_t status = 0;
    };

    // Copies at most kCapacity bytes; the rest of an oversize frame is dropped.
    void Assign(std::span<const std::uint8_t> bytes);
    void Clear();
    // -1 marks a reply that timed out while it was awaited.
    void MarkTimedOut();

    // Validates the frame and leaves the read position at the first data byte after the two
    // status bytes (of the inner frame for the wrapped form).
    CheckResult Check(const CheckSettings& settings);

    std::uint8_t GetChar();
    std::int16_t GetInt2();
    std::int32_t GetInt3();
    std::int32_t GetUInt3();
    std::int32_t GetInt4();
    float GetFloat();
    std::string GetAscii(std::size_t characters);
    // The next bytes into `out` (all of it); bytes past the received ones are 0.
    void GetBytes(std::span<std::uint8_t> out);
    void GetInt2Array(std::span<std::int16_t> out);

    // The count byte three places before the read position and the bytes after it, copied into
    // `out` as far as it reaches, without moving the read position. Right after Check this is
    // the reply from its byte-count field on, all of it (in the OPC form two bytes more than the
    // count says). Returns the number of bytes copied.
    std::size_t CopyCountedReply(std::span<std::uint8_t> out) const;

    // Where the Get* family goes on reading: a check of another framing (HART-IP) sets it to the
    // first data byte it found. Kept within the bytes received.
    void SetReadPosition(std::size_t position) { m_readPosition = std::min(position, Received()); }

    std::int32_t Count() const { return m_count; }
    std::span<const std::uint8_t> Bytes() const;
    std::size_t ReadPosition() const { return m_readPosition; }

private:
    struct Located {
        std::size_t commandPosition = 0;
        std::size_t countPosition = 0;
        std::size_t count = 0;
    };
    std::size_t Received() const;
    std::uint8_t NextByte();
    std::uint32_t NextBigEndian(std::size_t bytes);
    ReplyError CheckFrameAt(std::size_t delimiter, std::size_t end, Located& found,
                            const CheckSettings& settings) const;
    ReplyError CheckUnframed(const CheckSettings& settings, Located& found) const;
    ReplyError CheckInnerFrame(const Located& outer, Located& inner,
                               const CheckSettings& settings) const;
    std::int16_t ReadStatusWord(std::size_t countPosition);

    std::array<std::uint8_t, kCapacity> m_buffer{};
    std::int32_t m_count = 0;
    std::size_t m_readPosition = 0;
    // Bytes the reply carries beyond what its count byte says (the OPC count leaves out the two
    // status bytes); set by Check.
    std::size_t m_countExtra = 0;
};

}  // namespace kv::hartio
