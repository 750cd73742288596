#pragma once
// HART-IP messages as the client sends and reads them: the 8-byte header (version, message type,
// message id, status, sequence number, byte count including the header; 16-bit fields
// big-endian), the session-initiate body, and the reply status table with its log texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kv::hartio {

constexpr std::uint8_t kHartIpVersion = 1;
constexpr std::size_t kHartIpHeaderSize = 8;

// Message types of the header.
constexpr std::uint8_t kHartIpTypeRequest = 0;
constexpr std::uint8_t kHartIpTypeResponse = 1;
constexpr std::uint8_t kHartIpTypePublish = 2;
constexpr std::uint8_t kHartIpTypeError = 3;
constexpr std::uint8_t kHartIpTypeNak = 15;

// Message ids.
constexpr std::uint8_t kHartIpInitiate = 0;
constexpr std::uint8_t kHartIpClose = 1;
constexpr std::uint8_t kHartIpKeepAlive = 2;
constexpr std::uint8_t kHartIpPdu = 3;

// The server closes a session after this much silence; sent big-endian in the initiate.
constexpr std::uint32_t kHartIpInactivityMs = 120000;
// Master type of the initiate: the host's own role (SetMaster). Some servers open sessions for
// primary hosts only and do not answer a secondary one at all.
constexpr std::uint8_t kHartIpSecondaryMaster = 0;
constexpr std::uint8_t kHartIpPrimaryMaster = 1;

struct HartIpHeader {
    std::uint8_t version = kHartIpVersion;
    std::uint8_t type = kHartIpTypeRequest;
    std::uint8_t id = 0;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    std::uint16_t byteCount = 0;
};

// A request message (version 1, type request, status 0) with the byte count of header and body.
// Nothing when the message would not fit a 16-bit byte count.
std::optional<std::vector<std::uint8_t>> EncodeHartIpRequest(std::uint8_t id,
                                                             std::uint16_t sequence,
                                                             std::span<const std::uint8_t> body);

// The header of a datagram; nothing when fewer than kHartIpHeaderSize bytes arrived.
std::optional<HartIpHeader> DecodeHartIpHeader(std::span<const std::uint8_t> datagram);

// Master type and the inactivity close time.
std::vector<std::uint8_t> SessionInitiateBody(bool primaryMaster);

// What the client makes of the status of a reply: the log text (empty when the table has none)
// and the result, 0 for success and warnings, else the status itself.
struct HartIpStatusCheck {
    std::string_view text;
    int result = 0;
};
HartIpStatusCheck CheckHartIpStatus(std::uint8_t messageId, std::uint8_t status);

// A session-level refusal: the session is gone or was never granted, so a new initiate is due.
bool IsSessionRefusal(std::uint8_t status);
// The answer to an initiate while the client's session is open: the server still holds it.
bool IsSessionHeld(std::uint8_t status);

}  // namespace kv::hartio
