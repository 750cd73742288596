#pragma once
// A request block of a no-wait HART command: the server returns from HartCmd at once and its IO
// thread fills the block's status and response word later. The UI thread reads the status with
// StatusOf; a block whose request may still be written must outlive its owner (ParkBlock).

#include <cstdint>
#include <memory>

#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::appkit {

// Statuses the server leaves in a request block.
inline constexpr std::int32_t kBlockPending = 0;
inline constexpr std::int32_t kBlockAnswered = 1;
inline constexpr std::int32_t kBlockServerBusy = -2;
inline constexpr std::int32_t kBlockNoReply = -3;

// How many time-outs in a row of a monitor's no-wait reads are tolerated before the device
// counts as lost: 7 through OPC (connection state 1), 5 through a multiplexer (2), else 3.
int LostDeviceLimit(int connectionState);

// A request block's status as the IO thread publishes it (0 while the request is pending).
std::int32_t StatusOf(CmdCtrlBlock& block);
// Keeps a block the IO thread may still finish after its owner went until the program ends,
// instead of freeing it under the IO thread.
void ParkBlock(std::unique_ptr<CmdCtrlBlock> block);

}  // namespace kv::appkit
