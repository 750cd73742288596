#pragma once
// The check of a HART-IP reply (the HART frame of a PDU response) for the framing level the
// request was sent with: the frame of the HART-IP device or gateway with its checksum, and for
// levels 1 and 2 the frames passed back inside it (no checksums of their own). Error numbers as
// the serial reply check gives them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "line/ReplyFrame.h"

namespace kv::hartio {

struct HartIpReplySettings {
    std::uint8_t deviceLevel = 0;
    bool primaryMaster = false;
    bool adapterPassThrough = true;
    // Receives the diagnostic lines of the check; empty when the event log is off.
    std::function<void(std::string_view)> log;
};

struct HartIpReplyCheck {
    ReplyError error = ReplyError::None;
    std::int16_t status = 0;
    // The gateway (or the adapter inside it) answered "delayed response": send the request again.
    bool delayed = false;
    // The first data byte after the status bytes of the innermost frame, when one was reached.
    std::optional<std::size_t> readPosition;
};

HartIpReplyCheck CheckHartIpReply(std::span<const std::uint8_t> reply,
                                  const HartIpReplySettings& settings);

}  // namespace kv::hartio
