#pragma once
// One table-driven HART command of Orlent JVP: the server packs the request from the bound
// variables and writes the reply into them. UI thread; a missing server or a failed call throws
// KvComError.

class CmdCtrlBlock;

namespace kv::jvp {

void SendJvpCommand(int command, CmdCtrlBlock& block);

}  // namespace kv::jvp
