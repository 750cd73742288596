/*
 * Turns the 16-bit words and floats of the device's data buffer into diagnostic curves, taking
 * them block by block from a source the caller supplies. A step is read in one call; a signature
 * goes through SignatureReading, which keeps its cursor and points between calls so that a long
 * one can be spread over several. A failed read in either empties the whole curve set.
 * UseJvp1Measurements ties both to the shared procedure hooks, with ReadJvp1DataBlock as the
 * source and the held diagnostic curves as the target.
 */
#include "setup/Jvp1Recordings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "diagnostics/DiagnosticsState.h"
#include "hart/MemoryBlock.h"
#include "hart/TableCommand.h"
#include "setup/BoundProcedureTasks.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace {

constexpr int kWordsPerBlock = kDataBlockBytes / 2;
// A step recording starts with the raw positions at the step's start and end.
constexpr int kStepHeaderWords = 2;
constexpr double kStepInterval = 1.0 / kStepSamplesPerSecond;
constexpr double kPositionPercent = 100.0;
// Raw positions scale linearly: 16384 is 100 %, so 8192 gives 50 %.
constexpr double kPositionFullScale = 16384.0;

// A failed read leaves nothing of the recording, nor of the test's earlier reads.
void DropCurves(kv::appkit::DiagCurveSet& curves) {
    curves = {};
}

}  // namespace

// Block 2 is at 0x430. The last block, kDataBufferBlocks - 1, is at 0xFFE8; one more would wrap to
// 0 in the 16-bit result.
std::uint16_t DataBlockAddress(int block) {
    return static_cast<std::uint16_t>(kDataBufferAddress + kDataBlockBytes * block);
}

std::optional<DataBlock> ReadJvp1DataBlock(int block) {
    SetBoundValue<std::int16_t>("Address", static_cast<std::int16_t>(DataBlockAddress(block)));
    return kv::appkit::WholeBlockOf(
        kv::appkit::ReadMemoryBlock(kv::appkit::RequireServer(), DataBlockAddress(block)));
}

int StepDataBlocks(int seconds) {
    // For 6 s: 60 samples, (60 - 1) / 12 + 1 = 5 blocks. The two header words are not counted
    // here; ReadStepData allows for them.
    const int samples = kStepSamplesPerSecond * seconds;
    return samples < 1 ? 0 : (samples - 1) / kWordsPerBlock + 1;
}

bool ReadStepData(const DataBlockRead& read, const kv::appkit::ResponseFrame& step,
                  kv::appkit::DiagCurveSet& curves) {
    // A fraction of a second is cut off. For 6 s the 5 blocks hold 60 words, which leaves 58
    // samples after the two raw positions.
    const int seconds = static_cast<int>(step.duration);
    const int blocks = StepDataBlocks(seconds);
    // Every block is read; its room after the two raw positions may hold fewer samples than
    // 10 T, and the reader stops at whichever comes first.
    const int samples =
        std::min(kStepSamplesPerSecond * seconds, blocks * kWordsPerBlock - kStepHeaderWords);
    if (samples < 1) {
        DropCurves(curves);
        return false;
    }
    kv::appkit::MemoryBlockCursor cursor(read, 0, kDataBufferBlocks);
    const std::optional<std::int16_t> raw0 = cursor.Int2();
    const std::optional<std::int16_t> read1 = raw0 ? cursor.Int2() : std::nullopt;
    if (!read1) {
        DropCurves(curves);
        return false;
    }
    // Equal raw positions would divide by zero.
    const int raw1 = *read1 == *raw0 ? *raw0 + 1 : *read1;
    std::vector<float> positions;
    positions.reserve(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k) {
        const std::optional<std::int16_t> raw = cursor.Int2();
        if (!raw) {
            DropCurves(curves);
            return false;
        }
        // Maps raw0 to step.low and raw1 to step.high. With raw positions 8000 and 9000 and a step
        // from 50 to 55, a raw 8500 gives 50 + 0.5 x 5 = 52.5. The cast to double keeps the
        // quotient from being cut to a whole number.
        positions.push_back(
            static_cast<float>(step.low + static_cast<double>(*raw - *raw0) / (raw1 - *raw0) *
                                              (step.high - step.low)));
    }
    kv::appkit::AppendRecordedStep(curves, positions, kStepInterval, step);
    return true;
}

// Rounds the bytes up to whole blocks: 3 points take 10 + 12 = 22 bytes, 1 block; 4 points take 26
// bytes, 2 blocks. No points still need the header's block.
int SignatureBlocks(int points) {
    return (kSignatureHeaderBytes + kSignaturePointBytes * points - 1) / kDataBlockBytes + 1;
}

SignatureReading::SignatureReading(DataBlockRead read, int pair)
    : m_cursor(std::move(read), 0, kDataBufferBlocks), m_pair(pair) {}

bool SignatureReading::ReadHeader() {
    // The fields must be taken in this order, as the cursor only moves on; each is asked for only
    // if the one before it arrived.
    const std::optional<float> slope = m_cursor.Float();
    const std::optional<float> offset = slope ? m_cursor.Float() : std::nullopt;
    const std::optional<std::int16_t> count = offset ? m_cursor.Int2() : std::nullopt;
    // A scale that is not a number would give no pressure at all.
    if (!count || !std::isfinite(*slope) || !std::isfinite(*offset)) {
        return false;
    }
    m_slope = *slope;
    m_offset = *offset;
    // Rounds an odd count up to a whole point: 5 values make 3 points.
    m_points = *count <= 0 ? 0 : (*count + 1) / 2;
    return *count <= kMaxSignatureValues;
}

// Points gather in the members and reach the curves only when the last one is in, so a Pending
// call shows no partial recording.
kv::appkit::SegmentRead SignatureReading::Next(int blocks, kv::appkit::DiagCurveSet& curves) {
    using kv::appkit::SegmentRead;
    std::vector<float>& pressures = m_pair == 1 ? curves.A1 : curves.A3;
    std::vector<float>& positions = m_pair == 1 ? curves.A2 : curves.A4;
    // The header's block is the first of the first part.
    int lastBlock = blocks;
    if (!m_started) {
        m_started = true;
        // Only this pair is emptied at the start, so the first run's curves stay while the second
        // is read; a failure drops both.
        pressures.clear();
        positions.clear();
        // A count the buffer cannot hold is not read on: its blocks would be the rest of the
        // device's memory.
        if (!ReadHeader()) {
            DropCurves(curves);
            return SegmentRead::Failed;
        }
        m_pressures.reserve(static_cast<std::size_t>(m_points));
        m_positions.reserve(static_cast<std::size_t>(m_points));
    } else {
        // The blocks already used follow from the points held. With 2 blocks a call, the first
        // call ends at 9 points (46 bytes); the next allows blocks up to 2 + 2 = 4 and ends at 21
        // points (94 bytes).
        lastBlock += SignatureBlocks(static_cast<int>(m_positions.size()));
    }
    int n = static_cast<int>(m_positions.size());
    // A point is read only if its last byte lies within the allowed blocks, so one that straddles
    // the limit waits whole for the next call.
    for (; n < m_points && SignatureBlocks(n + 1) <= lastBlock; ++n) {
        const std::optional<std::int16_t> position = m_cursor.Int2();
        const std::optional<std::int16_t> pressure = position ? m_cursor.Int2() : std::nullopt;
        if (!pressure) {
            DropCurves(curves);
            return SegmentRead::Failed;
        }
        m_positions.push_back(
            static_cast<float>(*position * kPositionPercent / kPositionFullScale));
        m_pressures.push_back(
            static_cast<float>(*pressure * static_cast<double>(m_slope) + m_offset));
    }
    if (n < m_points) {
        return SegmentRead::Pending;
    }
    // The members are moved out, so this reading is spent; Values() still holds because it uses
    // m_points.
    pressures = std::move(m_pressures);
    positions = std::move(m_positions);
    return SegmentRead::Read;
}

std::optional<int> ReadSignatureData(const DataBlockRead& read, int pair,
                                     kv::appkit::DiagCurveSet& curves) {
    SignatureReading reading(read, pair);
    // Every block the buffer has: the whole recording in one part.
    if (reading.Next(kDataBufferBlocks, curves) != kv::appkit::SegmentRead::Read) {
        return std::nullopt;
    }
    return reading.Values();
}

std::function<kv::appkit::SegmentRead(int pair, bool resume)> SignatureSegmentReader(
    DataBlockRead read) {
    // Shared, so that copies of the returned function go on with the same reading. It is empty
    // between recordings.
    auto reading = std::make_shared<std::optional<SignatureReading>>();
    return [read = std::move(read), reading](int pair, bool resume) {
        // A resume with no reading under way starts one, as after a part that ended in Read or
        // Failed.
        if (!resume || !reading->has_value()) {
            reading->emplace(read, pair);
        }
        const kv::appkit::SegmentRead got =
            (*reading)->Next(kSignatureBlocksPerTick, kv::appkit::Diagnostics().diagCurves);
        if (got != kv::appkit::SegmentRead::Pending) {
            reading->reset();
        }
        return got;
    };
}

void UseJvp1Measurements(kv::appkit::ProcedureOptions& options, kv::appkit::ProcedureHooks& hooks) {
    using Options = kv::appkit::ProcedureOptions;
    options.recording = Options::Recording::DeviceMemory;
    Options::MemoryTests& tests = options.memoryTests;
    tests.stepSeconds = "Speed";
    tests.extendedRate = "Speed";
    tests.extendedType = 0;
    tests.secondRun = Options::MemoryTests::SecondRun::ByParam;
    tests.faultCheck = false;
    options.rampNames = {nullptr, "ManualSig", "Pos"};
    options.limitRampSetpoint = false;
    options.manualBeforeRamp = true;
    hooks.collection.collectStepResponse = [](double start, double end, int seconds) {
        const kv::appkit::ResponseFrame step{start, end, static_cast<double>(seconds)};
        return ReadStepData(ReadJvp1DataBlock, step, kv::appkit::Diagnostics().diagCurves);
    };
    hooks.collection.readMemorySegment = SignatureSegmentReader(ReadJvp1DataBlock);
}

}  // namespace kv::jvp
