#pragma once
// Whether a complete reply on the serial line answers the request that was written: the same
// frame kind (short or long address), the same address and the same command. On a multidrop
// line a reply that comes late from the device asked before, or from a device that answers for
// another, would otherwise pass for the answer. Pure: no I/O, no state.

#include <cstdint>
#include <span>

namespace kv::hartio {

// `request` and `reply` are whole frames as sent and received (preambles allowed). The master
// and burst bits of the first address byte are not compared; neither is the address of a
// broadcast request (every device answers it from its own address). A request without a frame
// in it (boot-loader traffic) matches everything.
bool AnswersRequest(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

}  // namespace kv::hartio
