/*
 * Builds HART-IP requests, splits received headers into fields and turns a reply's status into a
 * log text and a result. The functions keep no state. CheckHartIpStatus first picks the rule for
 * the message id, then takes text and result from the one shared table. Whether a decoded header
 * fits its request, and what to do after a refusal, is left to the caller.
 */
#include "transports/HartIpMessage.h"

#include <array>
#include <limits>

namespace kv::hartio {

namespace {

// Header statuses a HART-IP server answers with.
constexpr std::uint8_t kStatusSuccess = 0;
constexpr std::uint8_t kStatusInvalidSelection = 2;
constexpr std::uint8_t kStatusTooFewDataBytes = 5;
constexpr std::uint8_t kStatusDeviceSpecific = 6;
constexpr std::uint8_t kStatusSetToNearest = 8;
constexpr std::uint8_t kStatusVersionNotSupported = 14;
constexpr std::uint8_t kStatusAllSessionsInUse = 15;
constexpr std::uint8_t kStatusSessionEstablished = 16;

constexpr std::string_view kUndefined = "Undefined";

// The result stands apart from the status so that a warning keeps its number and text yet counts
// as success: status 8 gives result 0, status 15 gives 15.
struct StatusRow {
    std::uint8_t status;
    std::string_view text;
    int result;
};

// Initiate and PDU replies share these rows; the warnings count as success.
constexpr std::array kSessionRows{
    StatusRow{kStatusSuccess, "Success", 0},
    StatusRow{kStatusInvalidSelection, "Error: Invalid Selection (Invalid Master Type)",
              kStatusInvalidSelection},
    StatusRow{kStatusTooFewDataBytes, "Error: Too Few Data Bytes Received", kStatusTooFewDataBytes},
    StatusRow{kStatusDeviceSpecific, "Error: Device Specific Command Error", kStatusDeviceSpecific},
    StatusRow{kStatusSetToNearest,
              "Warning: Set to Nearest Possible Value (Inactivity timer value)", 0},
    StatusRow{kStatusVersionNotSupported, "Warning: Version not supported", 0},
    StatusRow{kStatusAllSessionsInUse, "Error: All available sessions in use",
              kStatusAllSessionsInUse},
    StatusRow{kStatusSessionEstablished, "Error: Access Restricted, Session already established",
              kStatusSessionEstablished},
};

// A PDU reply knows only these of the rows above; the rest read as undefined.
constexpr std::array<std::uint8_t, 5> kPduStatuses{kStatusSuccess, kStatusTooFewDataBytes,
                                                   kStatusDeviceSpecific, kStatusAllSessionsInUse,
                                                   kStatusSessionEstablished};

HartIpStatusCheck FromRows(std::uint8_t status) {
    for (const StatusRow& row : kSessionRows) {
        if (row.status == status) {
            return {row.text, row.result};
        }
    }
    // A status without a row, such as 7, also gives result 0; only the text tells it from success.
    return {kUndefined, 0};
}

bool IsPduStatus(std::uint8_t status) {
    for (std::uint8_t known : kPduStatuses) {
        if (known == status) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeHartIpRequest(std::uint8_t id,
                                                             std::uint16_t sequence,
                                                             std::span<const std::uint8_t> body) {
    // The byte count includes the header, so a body may have at most 65535 - 8 = 65527 bytes. A
    // larger total would lose its high bits in the casts below.
    const std::size_t total = kHartIpHeaderSize + body.size();
    if (total > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    // High byte first: sequence 0x0102 goes out as 01 02, and a 5-byte body gives a total of 13,
    // sent as 00 0D.
    std::vector<std::uint8_t> message{kHartIpVersion,
                                      kHartIpTypeRequest,
                                      id,
                                      kStatusSuccess,
                                      static_cast<std::uint8_t>(sequence >> 8),
                                      static_cast<std::uint8_t>(sequence),
                                      static_cast<std::uint8_t>(total >> 8),
                                      static_cast<std::uint8_t>(total)};
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

std::optional<HartIpHeader> DecodeHartIpHeader(std::span<const std::uint8_t> datagram) {
    // This test keeps the eight reads below in range. The byte count is passed on as received, not
    // compared with the datagram's size.
    if (datagram.size() < kHartIpHeaderSize) {
        return std::nullopt;
    }
    HartIpHeader header;
    header.version = datagram[0];
    header.type = datagram[1];
    header.id = datagram[2];
    header.status = datagram[3];
    header.sequence = static_cast<std::uint16_t>(datagram[4] << 8 | datagram[5]);
    header.byteCount = static_cast<std::uint16_t>(datagram[6] << 8 | datagram[7]);
    return header;
}

std::vector<std::uint8_t> SessionInitiateBody(bool primaryMaster) {
    // 120000 is 0x0001D4C0, so 00 01 D4 C0 follows the master type.
    return {primaryMaster ? kHartIpPrimaryMaster : kHartIpSecondaryMaster,
            static_cast<std::uint8_t>(kHartIpInactivityMs >> 24),
            static_cast<std::uint8_t>(kHartIpInactivityMs >> 16),
            static_cast<std::uint8_t>(kHartIpInactivityMs >> 8),
            static_cast<std::uint8_t>(kHartIpInactivityMs)};
}

HartIpStatusCheck CheckHartIpStatus(std::uint8_t messageId, std::uint8_t status) {
    switch (messageId) {
        case kHartIpInitiate:
            return FromRows(status);
        case kHartIpPdu:
            // The filter is needed because the table also has rows for an initiate: status 2 gives
            // result 2 there, but Undefined and 0 for a PDU.
            return IsPduStatus(status) ? FromRows(status) : HartIpStatusCheck{kUndefined, 0};
        case kHartIpClose:
        case kHartIpKeepAlive:
            if (status == kStatusSuccess || status == kStatusDeviceSpecific) {
                return FromRows(status);
            }
            return {kUndefined, 0};
        default:
            return {};
    }
}

bool IsSessionHeld(std::uint8_t status) {
    return status == kStatusSessionEstablished;
}

// Status 16 satisfies IsSessionHeld too, so a caller that tells the two cases apart must ask that
// one first.
bool IsSessionRefusal(std::uint8_t status) {
    return status == kStatusAllSessionsInUse || status == kStatusSessionEstablished;
}

}  // namespace kv::hartio
