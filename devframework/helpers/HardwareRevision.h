#pragma once
// The hardware revision in the byte of "HWRev" as the programs show it. Pure; any thread.

#include <cstdint>

namespace kv::devframework {

// The byte's upper five bits (the low three carry the signalling code); behind a multiplexer of
// type 3 or 5 (connection state 2), whose framing moves the revision, its upper two bits.
int DisplayedHardwareRevision(std::uint8_t hwRevByte, std::int32_t connectionState = 0,
                              int muxType = 0);

}  // namespace kv::devframework
