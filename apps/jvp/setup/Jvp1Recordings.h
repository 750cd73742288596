#pragma once
// What Orlent JVP's positioner records of its tests in its data buffer (device memory from 0x400
// on, big-endian, read with Read Memory 252 in 24-byte blocks: block n at 0x400 + 24 x n), read
// back into the held diagnostic curves: a step recording (the raw positions at the step's start
// and end, then ten samples a second) as the response and its set-point line, and a signature
// recording (pressure slope and offset, the count of the 16-bit values that follow, then
// (position, pressure) pairs) as one pair of series. Every block is checked: a block the device
// did not answer in full ends the read as failed with the held curves emptied, so no curve holds
// bytes the device did not send. A signature whose count is more than a run records is refused
// the same way, unread.
// UI thread only, like every exchange of the table-driven programs.

#include <cstdint>
#include <optional>

#include "diagnostics/DiagCurveSet.h"
#include "hart/MemoryBlockCursor.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit {
struct ProcedureHooks;
struct ProcedureOptions;
}  // namespace kv::appkit

namespace kv::jvp {

inline constexpr std::uint16_t kDataBufferAddress = 0x400;
inline constexpr int kDataBlockBytes = static_cast<int>(kv::appkit::kMemoryBlockBytes);
// Blocks from the buffer's start to the top of the 64 KiB memory.
inline constexpr int kDataBufferBlocks = (0x10000 - kDataBufferAddress) / kDataBlockBytes;
// One step sample every 0.1 s.
inline constexpr int kStepSamplesPerSecond = 10;
// An extended signature's run records 100 (position, pressure) points, each two 16-bit values:
// the most a signature recording's count can give (18 blocks with its 10-byte header).
inline constexpr int kMaxSignatureValues = 200;

using DataBlock = kv::appkit::MemoryBlock;
// Block n of the buffer; none when it was not read in full.
using DataBlockRead = kv::appkit::MemoryBlockSource;

std::uint16_t DataBlockAddress(int block);

// The step recording's blocks: (10 T - 1) div 12 + 1 for a step of T seconds.
int StepDataBlocks(int seconds);

// Appends a step of `step.duration` seconds from `step.low` to `step.high` (%) to the held
// curves: time (s) to A1 and position (%) to A2, going on 0.1 s after the last time (from -0.9 s
// when A1 is empty), flat runs in the new part bridged; the set-point line's four corners to
// A3/A4. False when a block was not read: the four curves are then empty.
bool ReadStepData(const DataBlockRead& read, const kv::appkit::ResponseFrame& step,
                  kv::appkit::DiagCurveSet& curves);

// Reads a signature recording into pair 1 (A1 pressure, A2 position %) or pair 2 (A3, A4),
// which is emptied first. The number of 16-bit values read (0 for a header count of 0 or
// less); none when a block was not read or the count is above kMaxSignatureValues (only the
// header's block read): the four curves are then empty.
std::optional<int> ReadSignatureData(const DataBlockRead& read, int pair,
                                     kv::appkit::DiagCurveSet& curves);

// Block n read with Read Memory on the process's server (the bound "Address" set as the request
// carries it): the block when the device answered without a host error, with response code 0,
// and with the block's 24 bytes by its own byte count; else none (appkit's ReadMemoryBlock). A
// failed server call throws KvComError.
std::optional<DataBlock> ReadJvp1DataBlock(int block);

// The JVP's measuring parts of the shared procedure tasks: the tests of the device memory with
// the JVP's variables (the step's seconds and the extended signature's speed in "Speed", the
// extended signature "Type" 0 with "Param" 0 and 1 for its two runs, no fault read), the
// positioner signature on "ManualSig" and "Pos" from manual mode, and the step and signature
// reads of the data buffer into the held curves (Diagnostics().diagCurves). Only these fields
// change.
void UseJvp1Measurements(kv::appkit::ProcedureOptions& options, kv::appkit::ProcedureHooks& hooks);

}  // namespace kv::jvp
