#pragma once
// Which transport a frame is built for and checked from. The serial line carries the full HART
// frame; the PRM plug-in takes the address without preambles and checksum; the OPC server and
// the outside HART server take only command, count and data.

namespace kv::hartio {

enum class FrameForm { Serial, PrmPlugIn, Opc, HartServer };

}  // namespace kv::hartio
