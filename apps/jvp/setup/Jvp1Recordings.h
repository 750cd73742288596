#pragma once
// What Orlent JVP's positioner records of its tests in its data buffer (device memory from 0x400
// on, big-endian, read with Read Memory 252 in 24-byte blocks: block n at 0x400 + 24 x n), read
// back into the held diagnostic curves: a step recording (the raw positions at the step's start
// and end, then ten samples a second) as the response and its set-point line, and a signature
// recording (pressure slope and offset, the count of the 16-bit values that follow, then
// (position, pressure) pairs) as one pair of series. Every block is checked: a block the device
// did not answer in full ends the read as failed with the held curves emptied, so no curve holds
// bytes the device did not send. A signature whose count is more than the buffer holds after its
// header is refused the same way, unread; a long one is read a few blocks a tick of the runner.
// UI thread only, like every exchange of the table-driven programs.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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
// A signature recording's header: the pressure's slope and offset (floats) and the count of the
// 16-bit values that follow, two to a (position, pressure) point.
inline constexpr int kSignatureHeaderBytes = 10;
inline constexpr int kSignaturePointBytes = 4;
// How many points an extended signature's run records follows from the rate its request sets,
// and no figure of the device's is known here: the count is bounded by what the buffer holds
// after the header (16,125 points in its 2,688 blocks), so no recording the device kept is
// refused. A larger count is none the device could have kept.
inline constexpr int kMaxSignatureValues =
    2 * ((kDataBufferBlocks * kDataBlockBytes - kSignatureHeaderBytes) / kSignaturePointBytes);
// The blocks of a signature recording one tick of the runner reads: two exchanges, as a ramp's
// tick with a point (about a second at 1200 baud). A long recording (the whole buffer takes some 25
// minutes at 1200 baud) is read across ticks, so the runner's dialog answers between them
// and Cancel ends the read.
inline constexpr int kSignatureBlocksPerTick = 2;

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

// The blocks that hold a signature recording's header and its first `points` points.
int SignatureBlocks(int points);

// A signature recording read into pair 1 (A1 pressure, A2 position %) or pair 2 (A3, A4) part
// by part: the first part empties the pair, and the points come into it once all were read. A
// block not read, a scale that is not a number, or a count above kMaxSignatureValues (only the
// header's block read) fails the read and empties all four curves. Once Read or Failed, a new
// reading starts the pair again.
class SignatureReading {
public:
    SignatureReading(DataBlockRead read, int pair);

    // Reads on, asking for at most `blocks` (at least one) blocks more: Pending while points are
    // left for the next part.
    kv::appkit::SegmentRead Next(int blocks, kv::appkit::DiagCurveSet& curves);
    // The number of 16-bit values read once Read (0 for a header count of 0 or less; an odd
    // count reads its last point whole).
    int Values() const { return 2 * m_points; }

private:
    // The header from block 0; false when it was not read, its scale is not a number or its
    // count is above kMaxSignatureValues.
    bool ReadHeader();

    kv::appkit::MemoryBlockCursor m_cursor;
    int m_pair;
    bool m_started = false;
    float m_slope = 0.0F;
    float m_offset = 0.0F;
    int m_points = 0;  // the count's
    std::vector<float> m_pressures;
    std::vector<float> m_positions;
};

// A signature recording read whole in one call (SignatureReading): the number of 16-bit values
// read; none when it failed, the four curves then empty.
std::optional<int> ReadSignatureData(const DataBlockRead& read, int pair,
                                     kv::appkit::DiagCurveSet& curves);

// The collection's reader of the extended signature's runs from `read` into the held curves
// (Diagnostics().diagCurves): each call reads on at most kSignatureBlocksPerTick blocks of its
// pair, a call without `resume` starting the pair afresh.
std::function<kv::appkit::SegmentRead(int pair, bool resume)> SignatureSegmentReader(
    DataBlockRead read);

// Block n read with Read Memory on the process's server (the bound "Address" set as the request
// carries it): the block when the device answered without a host error, with response code 0,
// and with the block's 24 bytes by its own byte count; else none (appkit's ReadMemoryBlock). A
// failed server call throws KvComError.
std::optional<DataBlock> ReadJvp1DataBlock(int block);

// The JVP's measuring parts of the shared procedure tasks: the tests of the device memory with
// the JVP's variables (the step's seconds and the extended signature's speed in "Speed", the
// extended signature "Type" 0 with "Param" 0 and 1 for its two runs, no fault read), the
// positioner signature on "ManualSig" and "Pos" from manual mode, and the step and signature
// reads of the data buffer into the held curves (Diagnostics().diagCurves), a signature a few
// blocks a tick. Only these fields change.
void UseJvp1Measurements(kv::appkit::ProcedureOptions& options, kv::appkit::ProcedureHooks& hooks);

}  // namespace kv::jvp
