#pragma once
// The HART frame of a HART-IP PDU, made from the bare request (command, byte count, data) and the
// route that the addressing settings give: the HART-IP device itself (device level 0), a device
// behind the gateway (level 1), or a device behind an adapter behind the gateway (level 2). The
// wrappers are command 77 with the card, channel and preamble count 6; only the whole message
// carries a checksum. No preambles.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::hartio {

struct LineAddressing;

// Nothing for a device level other than 0, 1 or 2, a bare request whose count does not match
// its data, or a wrapper whose byte count would not fit one byte.
std::optional<std::vector<std::uint8_t>> ComposeHartIpRequest(const LineAddressing& address,
                                                              std::span<const std::uint8_t> bare);

}  // namespace kv::hartio
