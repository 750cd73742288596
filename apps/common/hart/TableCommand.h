#pragma once
// The table-driven programs' way to the process's HART I/O server: the server in force, and one
// command by number through its command tables into the bound variables. UI thread.

class CmdCtrlBlock;
class IKVHartIO;

namespace kv::appkit {

// The process's server; throws KvComError (E_POINTER) when the program has none.
IKVHartIO& RequireServer();
// IKVHartIO::HartCmd of `command` with `block`; a failed server call is thrown as KvComError.
void SendTableCommand(int command, CmdCtrlBlock& block);

}  // namespace kv::appkit
