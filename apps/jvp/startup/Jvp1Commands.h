#pragma once
// One table-driven HART command of Orlent JVP: the server packs the request from the bound
// variables and writes the reply into them. UI thread; a missing server or a failed call throws
// KvComError.

#include <cstdint>

class CmdCtrlBlock;

namespace kv::jvp {

void SendJvpCommand(int command, CmdCtrlBlock& block);
// A block's status as the server's own thread publishes it (0 while a request without wait is
// still under way).
std::int32_t PublishedStatus(CmdCtrlBlock& block);

}  // namespace kv::jvp
