#include "setup/Jvp2Recordings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace kv::jvp2 {

namespace {

constexpr int kWordsPerBlock = kRecordingBlockBytes / 2;
constexpr int kStepHeaderWords = 2;
constexpr std::size_t kSignatureHeaderBytes = 16;
constexpr std::size_t kScaleByte = 4;
constexpr std::size_t kOffsetByte = 8;
constexpr std::size_t kFlagByte = 12;
constexpr std::size_t kCountByte = 14;
constexpr std::size_t kPointBytes = 4;

struct SamplingRow {
    int fromSeconds;
    double interval;
    int perSecond;
};
// Longest steps first.
constexpr SamplingRow kSampling[] = {{36, 0.5, 2}, {15, 0.25, 4}, {8, 0.1, 10}, {0, 0.05, 20}};

std::int16_t Word(const RecordingBlock& block, std::size_t byte) {
    return static_cast<std::int16_t>((block[byte] << 8) | block[byte + 1]);
}

float Float(const RecordingBlock& block, std::size_t byte) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits = (bits << 8) | block[byte + i];
    }
    return std::bit_cast<float>(bits);
}

// The words of a recording, block after block from a first block and byte.
class WordStream {
public:
    WordStream(const RecordingBlockRead& read, int block, const RecordingBlock& first,
               std::size_t byte)
        : m_read(read), m_block(block), m_data(first), m_byte(byte) {}

    std::optional<std::int16_t> Next() {
        if (m_byte >= m_data.size()) {
            if (++m_block >= kRecordingBlocks || !m_read) {
                return std::nullopt;
            }
            const std::optional<RecordingBlock> next = m_read(m_block);
            if (!next) {
                return std::nullopt;
            }
            m_data = *next;
            m_byte = 0;
        }
        const std::int16_t word = Word(m_data, m_byte);
        m_byte += 2;
        return word;
    }

private:
    const RecordingBlockRead& m_read;
    int m_block;
    RecordingBlock m_data;
    std::size_t m_byte;
};

}  // namespace

std::uint16_t RecordingBlockAddress(int block) {
    return static_cast<std::uint16_t>(kRecordingAddress + kRecordingBlockBytes * block);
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
    const std::optional<RecordingBlock> first = read(0);
    if (!first) {
        return false;
    }
    const int low = Word(*first, 0);
    const int read1 = Word(*first, 2);
    const int high = read1 == low ? low + 1 : read1;
    // Blocks go on the wire until every sample is in: block 0 (the two end words, then ten
    // samples), then twelve samples a block, so a 36 s step (72 samples) reads blocks 0 to 6.
    // Counting (samples - 1) / 12 + 1 blocks, as if block 0 held twelve samples, would stop at
    // block 5 with only 70 of them.
    WordStream words(read, 0, *first, kStepHeaderWords * 2);
    std::vector<float> positions;
    positions.reserve(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k) {
        const std::optional<std::int16_t> sample = words.Next();
        if (!sample) {
            return false;
        }
        positions.push_back(static_cast<float>(
            step.low + static_cast<double>(*sample - low) / (high - low) * (step.high - step.low)));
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
    if (!read) {
        return std::nullopt;
    }
    const std::optional<RecordingBlock> header = read(0);
    if (!header) {
        return std::nullopt;
    }
    const double scale = Float(*header, kScaleByte);
    const double offset = Float(*header, kOffsetByte);
    const bool direct = Word(*header, kFlagByte) != 0;
    int count = Word(*header, kCountByte);
    if (count < 1) {
        return 0;
    }
    std::optional<WordStream> words;
    int firstBlock = 0;
    if (segment == 3) {
        // The way back: block 0 gave the header, the points start at block 34. Block 33 holds
        // nothing of this recording and is not requested.
        firstBlock = kJmzReturnBlock;
        const std::optional<RecordingBlock> back = read(firstBlock);
        if (!back) {
            return std::nullopt;
        }
        words.emplace(read, firstBlock, *back, 0);
    } else {
        words.emplace(read, 0, *header, kSignatureHeaderBytes);
    }
    // No more points than the memory from the first point on holds.
    const std::size_t room =
        static_cast<std::size_t>(kRecordingBlocks - firstBlock) * kRecordingBlockBytes -
        (segment == 3 ? 0 : kSignatureHeaderBytes);
    count = std::min(count, static_cast<int>(room / kPointBytes));
    std::vector<float> x;
    std::vector<float> y;
    for (int n = 0; n < count; ++n) {
        const std::optional<std::int16_t> raw = words->Next();
        const std::optional<std::int16_t> value = raw ? words->Next() : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        const double counts = direct ? *raw : kRecordingFullScale - *raw;
        y.push_back(static_cast<float>(counts * kRecordingPositionPerCount));
        x.push_back(static_cast<float>(*value * scale + offset));
    }
    pressures = std::move(x);
    positions = std::move(y);
    return count;
}

}  // namespace kv::jvp2
