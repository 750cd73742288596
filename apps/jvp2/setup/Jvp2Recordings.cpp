#include "setup/Jvp2Recordings.h"

#include <algorithm>
#include <vector>

#include "hart/MemoryBlock.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"

namespace kv::jvp2 {

namespace {

constexpr int kWordsPerBlock = kRecordingBlockBytes / 2;
constexpr int kStepHeaderWords = 2;
constexpr int kSignatureHeaderBytes = 16;
constexpr int kPointBytes = 4;

struct SamplingRow {
    int fromSeconds;
    double interval;
    int perSecond;
};
// Longest steps first.
constexpr SamplingRow kSampling[] = {{36, 0.5, 2}, {15, 0.25, 4}, {8, 0.1, 10}, {0, 0.05, 20}};

}  // namespace

std::uint16_t RecordingBlockAddress(int block) {
    return static_cast<std::uint16_t>(kRecordingAddress + kRecordingBlockBytes * block);
}

std::optional<RecordingBlock> ReadJvp2MemoryBlock(int block) {
    const std::uint16_t address = RecordingBlockAddress(block);
    SetBound<std::int16_t>("Address", static_cast<std::int16_t>(address));
    return kv::appkit::WholeBlockOf(
        kv::appkit::ReadMemoryBlock(kv::appkit::RequireServer(), address));
}

StepSampling StepSamplingOf(int seconds) {
    for (const SamplingRow& row : kSampling) {
        if (seconds >= row.fromSeconds) {
            return {row.interval, std::max(seconds, 0) * row.perSecond};
        }
    }
    return {};
}

bool CollectRecordedStep(const RecordingBlockRead& read, const kv::appkit::ResponseFrame& step,
                         kv::appkit::DiagCurveSet& curves) {
    const StepSampling sampling = StepSamplingOf(static_cast<int>(step.duration));
    // No more samples than the memory above the first block holds.
    const int samples =
        std::min(sampling.samples, kRecordingBlocks * kWordsPerBlock - kStepHeaderWords);
    if (samples < 1 || !read) {
        return false;
    }
    // Blocks go on the wire until every sample is in: block 0 (the two end words, then ten
    // samples), then twelve samples a block, so a 36 s step (72 samples) reads blocks 0 to 6.
    // Counting (samples - 1) / 12 + 1 blocks, as if block 0 held twelve samples, would stop at
    // block 5 with only 70 of them.
    kv::appkit::MemoryBlockCursor words(read, 0, kRecordingBlocks);
    const std::optional<std::int16_t> low = words.Int2();
    const std::optional<std::int16_t> read1 = low ? words.Int2() : std::nullopt;
    if (!read1) {
        return false;
    }
    const int high = *read1 == *low ? *low + 1 : *read1;
    std::vector<float> positions;
    positions.reserve(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k) {
        const std::optional<std::int16_t> sample = words.Int2();
        if (!sample) {
            return false;
        }
        positions.push_back(
            static_cast<float>(step.low + static_cast<double>(*sample - *low) / (high - *low) *
                                              (step.high - step.low)));
    }
    kv::appkit::AppendRecordedStep(curves, positions, sampling.interval, step);
    return true;
}

std::optional<int> StoreRecordedSegment(const RecordingBlockRead& read, int segment,
                                        kv::appkit::DiagCurveSet& curves) {
    std::vector<float>& pressures = segment == 1 ? curves.A1 : curves.A3;
    std::vector<float>& positions = segment == 1 ? curves.A2 : curves.A4;
    pressures.clear();
    positions.clear();
    // The header: two words not used, the scale, the offset, the direction flag, the count.
    kv::appkit::MemoryBlockCursor header(read, 0, kRecordingBlocks);
    const bool unused = header.Skip(4);
    const std::optional<float> scale = unused ? header.Float() : std::nullopt;
    const std::optional<float> offset = scale ? header.Float() : std::nullopt;
    const std::optional<std::int16_t> flag = offset ? header.Int2() : std::nullopt;
    const std::optional<std::int16_t> stated = flag ? header.Int2() : std::nullopt;
    if (!stated) {
        return std::nullopt;
    }
    if (*stated < 1) {
        return 0;
    }
    const bool direct = *flag != 0;
    // The way back (segment 3) reads block 33 without use; its points start at block 34. The
    // other segments' points follow the header in block 0.
    const bool wayBack = segment == 3;
    const int firstBlock = wayBack ? kJmzReturnBlock : 0;
    kv::appkit::MemoryBlockCursor back(read, kJmzSkippedBlock, kRecordingBlocks);
    if (wayBack && !back.Skip(kv::appkit::kMemoryBlockBytes)) {
        return std::nullopt;
    }
    kv::appkit::MemoryBlockCursor& points = wayBack ? back : header;
    // No more points than the memory from the first point on holds.
    const int room = (kRecordingBlocks - firstBlock) * kRecordingBlockBytes -
                     (wayBack ? 0 : kSignatureHeaderBytes);
    const int count = std::min<int>(*stated, room / kPointBytes);
    std::vector<float> x;
    std::vector<float> y;
    for (int n = 0; n < count; ++n) {
        const std::optional<std::int16_t> raw = points.Int2();
        const std::optional<std::int16_t> value = raw ? points.Int2() : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        const double counts = direct ? *raw : kRecordingFullScale - *raw;
        y.push_back(static_cast<float>(counts * kRecordingPositionPerCount));
        x.push_back(static_cast<float>(*value * static_cast<double>(*scale) + *offset));
    }
    pressures = std::move(x);
    positions = std::move(y);
    return count;
}

}  // namespace kv::jvp2
