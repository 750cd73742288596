/*
 * Packs a HART-IP header and body into one datagram and unpacks it again, with the same field
 * order both ways. The header's last field counts header and body together. An oversized message
 * throws on encoding, whereas a datagram with a bad length decodes to nullopt.
 */
#include "kv/hartsim/HartIpMessage.h"

#include <stdexcept>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"

namespace kv::hartsim {

std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       std::span<const std::uint8_t> body) {
    const std::size_t total = kHartIpHeaderSize + body.size();
    if (total > kMaxHartIpMessage) {
        throw std::invalid_argument("a HART-IP message is limited to 1024 bytes");
    }
    ByteWriter w;
    w.U8(header.version).U8(static_cast<std::uint8_t>(header.type));
    w.U8(static_cast<std::uint8_t>(header.id)).U8(header.status);
    w.U16(header.sequence).U16(static_cast<std::uint16_t>(total)).Bytes(body);
    return w.Take();
}

std::optional<HartIpMessage> DecodeHartIp(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < kHartIpHeaderSize || datagram.size() > kMaxHartIpMessage) {
        return std::nullopt;
    }
    ByteReader in(datagram);
    HartIpMessage message;
    message.header.version = in.U8();
    message.header.type = static_cast<HartIpMessageType>(in.U8());
    message.header.id = static_cast<HartIpMessageId>(in.U8());
    message.header.status = in.U8();
    message.header.sequence = in.U16();
    const std::size_t byteCount = in.U16();
    // A count below the header size would wrap around in the subtraction below. Bytes past the
    // count are ignored: with 5 extra ones, the body still ends where the count says.
    if (byteCount < kHartIpHeaderSize || byteCount > datagram.size()) {
        return std::nullopt;
    }
    const auto body = in.Bytes(byteCount - kHartIpHeaderSize);
    message.body.assign(body.begin(), body.end());
    return message;
}

}  // namespace kv::hartsim
