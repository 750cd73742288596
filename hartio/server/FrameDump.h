#pragma once
// The frame lines of the event log: a head such as "Write:" followed by " %02X" for each byte and
// "\r\n". A frame that carries secrets shows everything after its byte count (data and checksum,
// which would give a short secret away) as " **".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::hartio {

std::string FormatFrameDump(std::string_view head, std::span<const std::uint8_t> bytes,
                            bool secret);
// The same for the unframed requests and replies of the OPC and outside HART servers (command,
// byte count, data): a secret one shows its data as " **".
std::string FormatUnframedDump(std::string_view head, std::span<const std::uint8_t> bytes,
                               bool secret);

}  // namespace kv::hartio
