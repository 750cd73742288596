#include "setup/Jvp1Recordings.h"

#include <algorithm>
#include <cmath>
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
constexpr double kPositionFullScale = 16384.0;

// A failed read leaves nothing of the recording, nor of the test's earlier reads.
void DropCurves(kv::appkit::DiagCurveSet& curves) {
    curves = {};
}

}  // namespace

std::uint16_t DataBlockAddress(int block) {
    return static_cast<std::uint16_t>(kDataBufferAddress + kDataBlockBytes * block);
}

std::optional<DataBlock> ReadJvp1DataBlock(int block) {
    SetBoundValue<std::int16_t>("Address", static_cast<std::int16_t>(DataBlockAddress(block)));
    return kv::appkit::WholeBlockOf(
        kv::appkit::ReadMemoryBlock(kv::appkit::RequireServer(), DataBlockAddress(block)));
}

int StepDataBlocks(int seconds) {
    const int samples = kStepSamplesPerSecond * seconds;
    return samples < 1 ? 0 : (samples - 1) / kWordsPerBlock + 1;
}

bool ReadStepData(const DataBlockRead& read, const kv::appkit::ResponseFrame& step,
                  kv::appkit::DiagCurveSet& curves) {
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
        positions.push_back(
            static_cast<float>(step.low + static_cast<double>(*raw - *raw0) / (raw1 - *raw0) *
                                              (step.high - step.low)));
    }
    kv::appkit::AppendRecordedStep(curves, positions, kStepInterval, step);
    return true;
}

std::optional<int> ReadSignatureData(const DataBlockRead& read, int pair,
                                     kv::appkit::DiagCurveSet& curves) {
    std::vector<float>& pressures = pair == 1 ? curves.A1 : curves.A3;
    std::vector<float>& positions = pair == 1 ? curves.A2 : curves.A4;
    pressures.clear();
    positions.clear();
    kv::appkit::MemoryBlockCursor cursor(read, 0, kDataBufferBlocks);
    const std::optional<float> slope = cursor.Float();
    const std::optional<float> offset = slope ? cursor.Float() : std::nullopt;
    const std::optional<std::int16_t> count = offset ? cursor.Int2() : std::nullopt;
    // A scale that is not a number would give no pressure at all.
    if (!count || !std::isfinite(*slope) || !std::isfinite(*offset)) {
        DropCurves(curves);
        return std::nullopt;
    }
    if (*count <= 0) {
        return 0;
    }
    // A count no run records is not read: at 1200 baud the blocks it asks for would hold the
    // line (and the runner's dialog) for minutes inside one timer tick.
    if (*count > kMaxSignatureValues) {
        DropCurves(curves);
        return std::nullopt;
    }
    // The count is of 16-bit values, two to a point; an odd count reads its last point whole.
    const int pairs = (*count + 1) / 2;
    std::vector<float> x;
    std::vector<float> y;
    x.reserve(static_cast<std::size_t>(pairs));
    y.reserve(static_cast<std::size_t>(pairs));
    for (int n = 0; n < pairs; ++n) {
        const std::optional<std::int16_t> position = cursor.Int2();
        const std::optional<std::int16_t> pressure = position ? cursor.Int2() : std::nullopt;
        if (!pressure) {
            DropCurves(curves);
            return std::nullopt;
        }
        y.push_back(static_cast<float>(*position * kPositionPercent / kPositionFullScale));
        x.push_back(static_cast<float>(*pressure * static_cast<double>(*slope) + *offset));
    }
    pressures = std::move(x);
    positions = std::move(y);
    return 2 * pairs;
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
    hooks.collection.readMemorySegment = [](int pair) {
        return ReadSignatureData(ReadJvp1DataBlock, pair, kv::appkit::Diagnostics().diagCurves)
            .has_value();
    };
}

}  // namespace kv::jvp
