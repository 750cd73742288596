#pragma once
// The connection factory: a multiplexer type number gives a new connection of the class that
// speaks that multiplexer's protocol. The caller owns the connection.

#include <memory>

class CHartConnection;

// 0 MTL (Cornerstone), 1 MTL-AMS, 2 P+F 2700-G, 3 to 5 Elcon, any other type MTL-AMS; a
// negative type asks the process-wide server for the type it holds (IKVHartIO::GetMuxType),
// raising KvComError when that call fails.
std::unique_ptr<CHartConnection> CreateMuxHandler(int muxType);
