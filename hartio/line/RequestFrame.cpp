/*
 * Builds one request in a fixed buffer. Build writes the start of the frame with a zero in place
 * of each count, the Add calls append the data fields high byte first, and Finalize fills in the
 * counts and, on the serial line, adds the checksums. That order matters because a count is
 * measured as whatever was appended after its position. A field that does not fit is left out
 * whole and sets m_overflowed, yet later shorter fields may still go in, so the flag must be
 * consulted before the frame is used.
 */
#include "line/RequestFrame.h"

#include <algorithm>
#include <bit>

#include "line/FrameLayout.h"
#include "line/LineAddressing.h"
#include "line/PackedAscii.h"

namespace kv::hartio {

namespace {

using frame::kLongAddressLength;
using frame::kMasterBit;
using frame::kPreamble;
using frame::kShortAddressLength;
using frame::MasterBit;

constexpr std::size_t kPreambles = 5;
// A typed multiplexer adds its own preambles on the loop.
constexpr std::size_t kTypedMuxPreambles = 4;
constexpr std::uint8_t kWrapCommand = 134;
// Preambles the gateway puts in front of the inner frame on the device's loop.
constexpr std::uint8_t kInnerPreambles = 5;
constexpr std::uint8_t kTrailingByte = 0xFF;
// From the outer delimiter to the outer count: delimiter, 5 address bytes, command 134.
constexpr std::size_t kOuterHeaderLength = 1 + kLongAddressLength + 1;

}  // namespace

// Form, multiplexer type and count positions are stored because Finalize is not given the
// addressing. Forms other than Serial and PrmPlugIn start directly with the command byte.
void RequestFrame::Build(std::uint8_t command, const LineAddressing& address, FrameForm form) {
    m_length = 0;
    m_command = command;
    m_form = form;
    m_typedMux = address.IsTypedMux();
    m_innerCountPosition = kNoPosition;
    m_outerCountPosition = kNoPosition;
    m_addressLength = 0;
    m_finalized = false;
    m_overflowed = false;

    if (form == FrameForm::Serial) {
        AppendSerialStart(address);
        AppendDeviceAddress(address);
    } else if (form == FrameForm::PrmPlugIn) {
        AppendPrmAddress(address);
    }
    AppendByte(command);
    m_innerCountPosition = m_length;
    AppendByte(0);
}

// Takes over a frame that already has its counts and checksums; marking it finalized keeps
// Finalize from adding more. Bytes beyond the buffer are cut off and reported as overflow.
void RequestFrame::AssignFinished(std::span<const std::uint8_t> bytes, bool overflowed) {
    m_overflowed = overflowed || bytes.size() > m_buffer.size();
    m_length = std::min(bytes.size(), m_buffer.size());
    std::copy_n(bytes.begin(), m_length, m_buffer.begin());
    m_innerCountPosition = kNoPosition;
    m_outerCountPosition = kNoPosition;
    m_finalized = true;
}

void RequestFrame::AppendSerialStart(const LineAddressing& address) {
    const std::size_t preambles =
        m_typedMux && address.muxCommand ? kTypedMuxPreambles : kPreambles;
    for (std::size_t i = 0; i < preambles; ++i) {
        AppendByte(kPreamble);
    }
    // The wrapped form opens an outer frame here, and the device's frame becomes its data. After
    // five preambles the outer delimiter is at 5, the count at 12 and the inner delimiter at 16.
    if (!address.IsWrappedForm()) {
        return;
    }
    AppendByte(frame::kLongRequestDelimiter);
    AppendAddress(address.muxAddress, address.primaryMaster);
    AppendByte(kWrapCommand);
    m_outerCountPosition = m_length;
    AppendByte(0);
    AppendByte(static_cast<std::uint8_t>(address.muxSubNode));
    AppendByte(static_cast<std::uint8_t>(address.muxLoop));
    AppendByte(kInnerPreambles);
}

void RequestFrame::AppendDeviceAddress(const LineAddressing& address) {
    // Command 0 uses the polling address in a short frame, so it works before the device's unique
    // address is known.
    const bool shortFrame = m_command == 0 && !address.passThrough;
    if (shortFrame) {
        const int polling = address.AddressesMux() ? address.muxNode : address.pollingAddress;
        AppendByte(frame::kShortRequestDelimiter);
        AppendByte(static_cast<std::uint8_t>(polling) | MasterBit(address.primaryMaster));
        m_addressLength = kShortAddressLength;
        return;
    }
    AppendByte(frame::kLongRequestDelimiter);
    // Command 0 through a pass-through adapter never goes to the broadcast address.
    if (m_command != 0 && address.SendsBroadcast(m_command)) {
        AppendBroadcastAddress(address.primaryMaster);
    } else {
        AppendAddress(address.ChosenAddress(), address.primaryMaster);
    }
    m_addressLength = kLongAddressLength;
}

// This form has no delimiter and leaves the master role out of the address.
void RequestFrame::AppendPrmAddress(const LineAddressing& address) {
    if (address.SendsBroadcast(m_command)) {
        AppendBroadcastAddress(false);
    } else {
        AppendAddress(address.deviceAddress, false);
    }
    m_addressLength = kLongAddressLength;
}

void RequestFrame::AppendAddress(const std::array<std::uint8_t, 5>& address, bool masterBit) {
    // The master bit is set in a copy, so the stored address does not pick it up.
    std::array<std::uint8_t, 5> bytes = address;
    bytes[0] |= MasterBit(masterBit);
    Append(bytes);
}

void RequestFrame::AppendBroadcastAddress(bool masterBit) {
    const std::array<std::uint8_t, 5> broadcast{MasterBit(masterBit), 0, 0, 0, 0};
    Append(broadcast);
}

void RequestFrame::Finalize() {
    // A second run would append another checksum behind the finished frame.
    if (m_finalized) {
        return;
    }
    m_finalized = true;
    // The count is itself covered by the checksum, so it must be written first.
    WriteCount(m_innerCountPosition);
    if (m_form != FrameForm::Serial) {
        return;
    }
    // Steps back over command, address and delimiter: a long frame with its count at 23 starts at
    // 16.
    AppendChecksumFrom(m_innerCountPosition - m_addressLength - 2);
    // The outer count comes after the inner checksum because the whole inner frame is outer data.
    // An inner frame without data ends at 24, so the outer count at 12 becomes 25 - 12 - 1 = 12:
    // three prefix bytes and nine frame bytes.
    if (m_outerCountPosition != kNoPosition) {
        WriteCount(m_outerCountPosition);
        AppendChecksumFrom(m_outerCountPosition - kOuterHeaderLength);
    }
    // Appended last, so neither a count nor a checksum includes it.
    if (!m_typedMux) {
        AppendByte(kTrailingByte);
    }
}

void RequestFrame::WriteCount(std::size_t position) {
    const std::size_t count = m_length - position - 1;
    // A count over the limit is not cut to a byte; the zero stays in place and the overflow flag
    // tells of it.
    if (count > frame::kMaxRequestCount) {
        m_overflowed = true;
        return;
    }
    m_buffer[position] = static_cast<std::uint8_t>(count);
}

void RequestFrame::AppendChecksumFrom(std::size_t start) {
    std::uint8_t sum = 0;
    for (std::size_t i = start; i < m_length; ++i) {
        sum ^= m_buffer[i];
    }
    AppendByte(sum);
}

void RequestFrame::Append(std::span<const std::uint8_t> bytes) {
    // Comparing with the space left avoids a sum that could wrap for a very large size.
    if (bytes.size() > kCapacity - m_length) {
        m_overflowed = true;
        return;
    }
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_length));
    m_length += bytes.size();
}

void RequestFrame::AddInt2(std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(v >> 8),
                                            static_cast<std::uint8_t>(v)};
    Append(bytes);
}

// The top byte is dropped: 0x01020304 is sent as 02 03 04, and -2 as FF FF FE, which GetInt3 reads
// back as -2.
void RequestFrame::AddInt3(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(v >> 16),
                                            static_cast<std::uint8_t>(v >> 8),
                                            static_cast<std::uint8_t>(v)};
    Append(bytes);
}

void RequestFrame::AddInt4(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const std::array<std::uint8_t, 4> bytes{
        static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    Append(bytes);
}

void RequestFrame::AddFloat(float value) {
    // Sends the float's bit pattern, not a rounded integer: 1.0 goes out as 3F 80 00 00.
    AddInt4(std::bit_cast<std::int32_t>(value));
}

// The field's size depends on `characters`, not on the text: 10 characters take 8 bytes even for
// an empty text.
void RequestFrame::AddAscii(std::size_t characters, std::string_view text) {
    // A length no buffer could hold is refused before packing anything.
    if (PackedAsciiSize(characters) > kCapacity - m_length) {
        m_overflowed = true;
        return;
    }
    Append(PackAscii(text, characters));
}

void RequestFrame::AddInt2Array(std::span<const std::int16_t> values) {
    // Checked for the whole array at once; AddInt2 alone would append the values that fit and
    // leave a partial array.
    if (values.size() * 2 > kCapacity - m_length) {
        m_overflowed = true;
        return;
    }
    for (std::int16_t value : values) {
        AddInt2(value);
    }
}

}  // namespace kv::hartio
