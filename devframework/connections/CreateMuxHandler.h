#pragma once
// The connection factory: a multiplexer type number gives a new connection of the class that
// speaks that multiplexer's protocol. The caller owns the connection.

#include <memory>

class CHartConnection;

// Where the programs' mappings differ: the SoftMux (type 5) is an Elcon connection for most, an
// MTL-AMS connection for Orlent JVP2.
struct MuxHandlerMapping {
    bool softMuxAsMtlAms = false;
};

// 0 MTL (Cornerstone), 1 MTL-AMS, 2 P+F 2700-G, 3 and 4 Elcon, 5 Elcon (MTL-AMS with
// `softMuxAsMtlAms`), any other type MTL-AMS; a negative type asks the process-wide server for
// the type it holds (IKVHartIO::GetMuxType), raising KvComError when that call fails.
std::unique_ptr<CHartConnection> CreateMuxHandler(int muxType, MuxHandlerMapping mapping = {});
