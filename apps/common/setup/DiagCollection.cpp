/*
 * Fetches a recording from the positioner reply by reply and turns its words into curve points. A
 * send leaves the reply in the program's bound variables, and it is copied out at once because the
 * next send overwrites it. ReadBlock sits between the two and filters repeated replies; the read
 * methods append its blocks to a word list, and the collect and store methods convert that list
 * into curves. Mind the results: the reads and CollectStepResponse give 0 for success, while the
 * segment stores give a number of pairs, where 0 means nothing was stored.
 */
#include "setup/DiagCollection.h"

#include <algorithm>
#include <cstring>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

namespace {

constexpr int kCmdReadBuffer = 176;
constexpr int kCmdReadRecording = 193;
constexpr int kAnsweredStatus = 1;
constexpr std::uint8_t kBufferIdClear = 128;
constexpr std::uint8_t kBufferIdRead = 0;
constexpr int kResetRetryCount = 2;
// The read tag is one byte: the buffer cannot be read past its 255th reply.
constexpr int kLastReadTag = 255;
// A signature block of this many words or fewer is the last one.
constexpr std::size_t kLastSignatureBlockWords = 10;
constexpr std::size_t kSignatureHeaderWords = 2;
// Four header words and at least one sample.
constexpr std::size_t kMinStepWords = 5;

std::uint8_t StoredByte(BoundParameterStore& store, const char* name) {
    return store.Value<std::uint8_t>(name);
}

// A name that is not bound takes nothing. In a variable wider than one byte only the first byte is
// written.
void StoreByte(BoundParameterStore& store, const char* name, std::uint8_t value) {
    void* address = store.Address(name);
    if (address != nullptr && store.Width(name) >= sizeof(value)) {
        std::memcpy(address, &value, sizeof(value));
    }
}

// The first `count` words of a bound word array, never more than it holds.
DiagWords StoredWords(BoundParameterStore& store, const char* name, std::size_t count) {
    const void* address = store.Address(name);
    // An unbound name holds no words and gives an empty list. An odd last byte is dropped: a width
    // of 33 bytes holds 16 words.
    const std::size_t held = address == nullptr ? 0 : store.Width(name) / sizeof(std::uint16_t);
    DiagWords words(std::min(count, held));
    // An unbound name leaves `address` null, which memcpy must not be given even for zero bytes.
    if (!words.empty()) {
        std::memcpy(words.data(), address, words.size() * sizeof(std::uint16_t));
    }
    return words;
}

}  // namespace

DiagCollector::DiagCollector(IKVHartIO& server, BoundParameterStore& store,
                             CollectionSettings settings)
    : m_server(server), m_store(store), m_settings(std::move(settings)) {}

// Two kinds of failure leave here differently: a failed server call throws, while a command the
// device did not answer only shows in the returned status.
int DiagCollector::Send(int command, bool showErrors) {
    CmdCtrlBlock block(1, showErrors ? 1 : 0);
    KvThrowIfFailed(m_server.HartCmd(command, &block), "HartCmd");
    return block.m_Status;
}

void DiagCollector::NoData() {
    if (m_settings.message) {
        m_settings.message(kNoDataFound);
    } else {
        kv::platform::GetNotifier().MessageBox(kNoDataFound, m_settings.caption, MB_OK);
    }
}

// The length comes from the device, so it is capped twice, at 16 words here and at the bound
// array's size in StoredWords: a length of 40 gives at most 16 words.
DiagWords DiagCollector::BufferReply() {
    const std::size_t length = StoredByte(m_store, "BuffReadLength");
    return StoredWords(m_store, "BuffData", std::min(length, kBufferReplyWords));
}

// A count of 0 gives an empty block, which ReadSignatureSamples takes as the end of the recording.
DiagWords DiagCollector::SampleReply() {
    const std::size_t count = StoredByte(m_store, "Samples");
    return StoredWords(m_store, "Data11", std::min(count, kSampleReplyWords));
}

void DiagCollector::ResetDiagBuffer() {
    // Puts the retry count back on leaving the function, also when Send throws. The result of that
    // call is not checked, because a destructor must not throw.
    struct RetryCountBack {
        IKVHartIO& server;
        int count;
        ~RetryCountBack() { server.SetRetryCount(count); }
    };
    // Comes before the guard is created: if this call fails, the function ends without touching
    // the count again.
    KvThrowIfFailed(m_server.SetRetryCount(kResetRetryCount), "SetRetryCount");
    const RetryCountBack back{m_server, m_settings.startupRetryCount};
    // Both variables are set before the send, since command 176 runs on the program's bound
    // variables.
    StoreByte(m_store, "BufferID", kBufferIdClear);
    StoreByte(m_store, "BuffReadTag", 0);
    Send(kCmdReadBuffer, false);
}

std::optional<DiagWords> DiagCollector::ReadBlock(int command,
                                                  RepeatedReplyGuard<DiagWords>& repeats,
                                                  DiagWords (DiagCollector::*reply)(),
                                                  bool (*unguarded)(const DiagWords&, bool)) {
    using Verdict = RepeatedReplyGuard<DiagWords>::Verdict;
    // Repeats are asked for again inside this loop, so a caller's position, such as its read tag,
    // does not move on until a reply is taken. The guard's limit ends the loop.
    for (;;) {
        if (Send(command, false) != kAnsweredStatus) {
            return std::nullopt;
        }
        DiagWords words = (this->*reply)();
        // A reply taken here does not pass through the guard, which keeps its copy of the earlier
        // one.
        if (unguarded(words, m_settings.softMux)) {
            return words;
        }
        switch (repeats.Check(words)) {
            case Verdict::AskAgain:
                // Continues the `for` loop, not the switch: the same command is sent again.
                continue;
            case Verdict::GiveUp:
                return std::nullopt;
            case Verdict::Take:
                return words;
        }
    }
}

// A recording of 35 words comes as 16, 16 and 3. Without a soft multiplexer all 35 are appended;
// with one, the last 3 are left out. A recording of exactly 32 words needs a third, empty reply to
// show its end.
int DiagCollector::ReadDiagBuffer(DiagWords& words) {
    RepeatedReplyGuard<DiagWords> repeats(m_settings.softMux);
    StoreByte(m_store, "BufferID", kBufferIdRead);
    // A SoftMux multiplexer's short reply ends the buffer before the repeat guard sees it.
    const auto shortOnSoftMux = [](const DiagWords& reply, bool softMux) {
        return softMux && reply.size() < kBufferReplyWords;
    };
    for (int tag = 1;; ++tag) {
        StoreByte(m_store, "BuffReadTag", static_cast<std::uint8_t>(tag));
        const std::optional<DiagWords> reply =
            ReadBlock(kCmdReadBuffer, repeats, &DiagCollector::BufferReply, shortOnSoftMux);
        if (!reply) {
            return 1;
        }
        // Repeats the test made in ReadBlock, because the returned reply does not tell whether it
        // was taken unguarded.
        if (shortOnSoftMux(*reply, m_settings.softMux)) {
            return 0;
        }
        words.insert(words.end(), reply->begin(), reply->end());
        // The limit keeps the tag within its byte: 256 would be stored as 0. At most 255 x 16 =
        // 4080 words are read.
        if (reply->size() < kBufferReplyWords || tag == kLastReadTag) {
            return 0;
        }
    }
}

int DiagCollector::ReadDiagSamples(DiagWords& words) {
    // The comparison is strict: firmware 30105 still reads with command 193, and 30106 is the
    // first to use the buffer.
    if (m_settings.firmware > kBufferFirmware) {
        return ReadDiagBuffer(words);
    }
    bool cut = false;
    const std::vector<int> read = ReadRecordingBlocks(
        [this]() -> std::optional<std::vector<int>> {
            // An unanswered block would only leave the previous block's words in place.
            if (Send(kCmdReadRecording, true) != kAnsweredStatus) {
                return std::nullopt;
            }
            const DiagWords reply = SampleReply();
            return std::vector<int>(reply.begin(), reply.end());
        },
        m_settings.softMux, &cut);
    // The words were widened to int for ReadRecordingBlocks, so narrowing them gives the same 16
    // bits back.
    for (const int word : read) {
        words.push_back(static_cast<std::uint16_t>(word));
    }
    return cut ? 1 : 0;
}

int DiagCollector::ReadSignatureSamples(DiagWords& words, bool& complete) {
    RepeatedReplyGuard<DiagWords> repeats(m_settings.softMux);
    complete = false;
    // `words` may already hold earlier samples; the size limit below counts only those of this
    // read.
    const std::size_t start = words.size();
    // An empty block is the end, not a repeat of the previous one.
    const auto empty = [](const DiagWords& reply, bool) { return reply.empty(); };
    for (;;) {
        const std::optional<DiagWords> reply =
            ReadBlock(kCmdReadRecording, repeats, &DiagCollector::SampleReply, empty);
        if (!reply) {
            return 1;
        }
        // Appended before the test for the end, so the words of a short last block are kept.
        words.insert(words.end(), reply->begin(), reply->end());
        // A full block has 11 words and the read goes on; one of 10 or fewer ends it.
        if (reply->size() <= kLastSignatureBlockWords) {
            complete = true;
            return 0;
        }
        // A device that never reports the end is not read without end.
        if (words.size() - start >= kMaxSignatureWords) {
            return 1;
        }
    }
}

// The same bits read differently by place: 0xFFFF is 65535 among the first four words and -1 as a
// sample.
std::vector<int> StepRecordingValues(const DiagWords& words) {
    std::vector<int> values;
    values.reserve(words.size());
    constexpr std::size_t kStepHeaderWords = 4;
    for (std::size_t i = 0; i < words.size(); ++i) {
        values.push_back(i < kStepHeaderWords
                             ? static_cast<int>(words[i])
                             : static_cast<int>(static_cast<std::int16_t>(words[i])));
    }
    return values;
}

ResponseOptions TablePositionerResponseOptions() {
    ResponseOptions options;
    options.lastRevisionWithSamples = 0;
    options.walkMarks = 8;  // with the first sample's, at most 9 before the end's
    options.totalMarks = 9;
    options.transitions = ResponseOptions::Transitions::SampleSpans;
    options.flatRuns = ResponseOptions::FlatRuns::Stepwise;
    return options;
}

int DiagCollector::CollectStepResponse(const RecordedStep& step, DiagCurveSet& curves) {
    DiagWords words;
    const bool cut = ReadDiagSamples(words) != 0;
    // A recording without a sample (count 0) holds no step either.
    if (cut || words.size() < kMinStepWords ||
        !AnalyseResponse(StepRecordingValues(words), step, curves,
                         TablePositionerResponseOptions())) {
        NoData();
        return 1;
    }
    return 0;
}

int DiagCollector::StoreSignatureSegment(const DiagWords& words, int segment,
                                         DiagCurveSet& curves) {
    // Returns before the curves are cleared, so an earlier segment survives a recording without
    // data.
    if (words.size() <= kSignatureHeaderWords) {
        NoData();
        return 0;
    }
    std::vector<float>& pressures = segment == 1 ? curves.A1 : curves.A3;
    std::vector<float>& positions = segment == 1 ? curves.A2 : curves.A4;
    pressures.clear();
    positions.clear();
    // The words alternate, position first. The condition on i + 1 leaves out a last position that
    // has no pressure.
    for (std::size_t i = kSignatureHeaderWords; i + 1 < words.size(); i += 2) {
        const auto position = static_cast<std::int16_t>(words[i]);
        const auto pressure = static_cast<std::int16_t>(words[i + 1]);
        // One missing value drops the whole pair, which keeps both lists equally long and their
        // points matched.
        if (position == kMissingWord || pressure == kMissingWord) {
            continue;
        }
        // With the default slope and offset, position 16384 becomes 100 % and pressure word 5000
        // becomes 20.
        positions.push_back(static_cast<float>(position * kPositionPerCount));
        pressures.push_back(static_cast<float>(pressure) * m_settings.pressureSlope +
                            m_settings.pressureOffset);
    }
    // Nine words give (9 - 2) / 2 = 3, the odd last word not counted. If one of those pairs was
    // skipped, the result is still 3 although the curve has 2 points.
    return static_cast<int>((words.size() - kSignatureHeaderWords) / 2);
}

int DiagCollector::StoreJmzSegment(int segment, DiagCurveSet& curves) {
    DiagWords words;
    // The recording is read completely before a curve is touched, so a read that fails leaves both
    // segments as they were.
    if (ReadDiagSamples(words) != 0) {
        NoData();
        return 0;
    }
    return StoreSignatureSegment(words, segment, curves);
}

}  // namespace kv::appkit
