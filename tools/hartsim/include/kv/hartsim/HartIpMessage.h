#pragma once
// HART-IP messages (version 1): an 8-byte header (version, message type, message id, status,
// sequence number, byte count including the header; 16-bit fields big-endian) and a body. The
// simulator's own codec, apart from the product's, like its frame code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::hartsim {

constexpr std::uint8_t kHartIpVersion = 1;
constexpr std::uint16_t kHartIpDefaultPort = 5094;  // the registered HART-IP port
constexpr std::size_t kHartIpHeaderSize = 8;
// The largest message the simulator takes or sends: a HART PDU is one frame of at most a few
// hundred bytes, so anything longer is refused unread.
constexpr std::size_t kMaxHartIpMessage = 1024;

enum class HartIpMessageType : std::uint8_t {
    Request = 0,
    Response = 1,
    Publish = 2,
    Error = 3,
    Nak = 15,
};

enum class HartIpMessageId : std::uint8_t {
    SessionInitiate = 0,
    SessionClose = 1,
    KeepAlive = 2,
    HartPdu = 3,
};

// Header status codes a HART-IP server answers with.
constexpr std::uint8_t kHipSuccess = 0;
constexpr std::uint8_t kHipInvalidSelection = 2;  // e.g. an unknown master type
constexpr std::uint8_t kHipTooFewDataBytes = 5;
constexpr std::uint8_t kHipSetToNearest = 8;          // warning: inactivity time adjusted
constexpr std::uint8_t kHipVersionNotSupported = 14;  // warning: answered as version 1
constexpr std::uint8_t kHipAllSessionsInUse = 15;
constexpr std::uint8_t kHipSessionAlreadyEstablished = 16;

// Session initiate body: master type, inactivity close time in milliseconds (32 bits).
constexpr std::size_t kSessionInitiateBodySize = 5;
constexpr std::uint8_t kHartIpSecondaryMaster = 0;
constexpr std::uint8_t kHartIpPrimaryMaster = 1;

struct HartIpHeader {
    std::uint8_t version = kHartIpVersion;
    HartIpMessageType type = HartIpMessageType::Request;
    HartIpMessageId id = HartIpMessageId::KeepAlive;
    std::uint8_t status = kHipSuccess;
    std::uint16_t sequence = 0;
};

struct HartIpMessage {
    HartIpHeader header;
    std::vector<std::uint8_t> body;
};

// Header and body; the byte count is written from the body's size. Throws std::invalid_argument
// for a message longer than kMaxHartIpMessage.
std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       std::span<const std::uint8_t> body = {});

// Nothing for a datagram shorter than a header, longer than kMaxHartIpMessage, or whose byte
// count is below the header size or above what arrived. Bytes after the counted message are
// not part of it.
std::optional<HartIpMessage> DecodeHartIp(std::span<const std::uint8_t> datagram);

}  // namespace kv::hartsim
