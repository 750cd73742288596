#pragma once
// What Orlent JVP2's positioner records of a diagnostic test in its memory, read block by block
// (a 24-byte block n at 0x3400 + 24 x n, read with Read Memory) into the curves of slot 0: a
// step recording (the raw values at the step's start and end, then the samples at the step
// duration's sample rate) appended as the response and its commanded step, and a signature
// recording (a header with scale, offset, direction flag and point count, then (x, y) word
// pairs) as the (pressure, position) series of one segment. Every block is checked: a block the
// device did not answer cleanly ends the read as failed, so no curve holds words the device did
// not send; a point count is bounded by the memory above the first block. UI thread only.

#include <cstdint>
#include <optional>

#include "diagnostics/DiagCurveSet.h"
#include "hart/MemoryBlockCursor.h"
#include "setup/SetupMeasurements.h"

namespace kv::jvp2 {

inline constexpr std::uint16_t kRecordingAddress = 0x3400;
inline constexpr int kRecordingBlockBytes = static_cast<int>(kv::appkit::kMemoryBlockBytes);
// Blocks from the first one to the top of the 64 KiB memory.
inline constexpr int kRecordingBlocks = (0x10000 - kRecordingAddress) / kRecordingBlockBytes;
// The JMZ test's way back: block 33 is read without use, its points start at block 34.
inline constexpr int kJmzSkippedBlock = 33;
inline constexpr int kJmzReturnBlock = 34;
inline constexpr double kRecordingPositionPerCount = 0.006103515625;
inline constexpr int kRecordingFullScale = 16384;

using RecordingBlock = kv::appkit::MemoryBlock;
// Block n of the recording; none when it was not read cleanly.
using RecordingBlockRead = kv::appkit::MemoryBlockSource;

// The address of block n.
std::uint16_t RecordingBlockAddress(int block);

// Block n through Read Memory on the program's server, the bound "Address" set as the request
// carries it: answered, response code 0 and all 24 bytes by the device's own count, else none
// (appkit's ReadMemoryBlock). A failed server call throws KvComError.
std::optional<RecordingBlock> ReadJvp2MemoryBlock(int block);

// The sample interval (s) and the number of samples of a step of `seconds`.
struct StepSampling {
    double interval = 0.0;
    int samples = 0;
};
StepSampling StepSamplingOf(int seconds);

// Appends one step's recording to A1/A2 (time, position) and its commanded step to A3/A4; the
// time axis goes on from the last point. False when a block was not read (what the curves held
// before stays unchanged).
bool CollectRecordedStep(const RecordingBlockRead& read, const kv::appkit::ResponseFrame& step,
                         kv::appkit::DiagCurveSet& curves);

// Reads a signature segment: 1 into A1/A2, 3 (the JMZ test's way back: block 33 read without
// use, its points from block 34) and 2 into A3/A4, x the pressure and y the position. The segment's
// series are emptied first. The number of points stored (0 for a header count below 1); none when a
// block was not read (the segment's series stay empty).
std::optional<int> StoreRecordedSegment(const RecordingBlockRead& read, int segment,
                                        kv::appkit::DiagCurveSet& curves);

}  // namespace kv::jvp2
