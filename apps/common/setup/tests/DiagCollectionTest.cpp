// The collection of a table-driven positioner's recordings: the reads of the diagnostic buffer
// (176) and of the recording blocks (193) against a recording server whose device answers from
// a script (replies lost, short, repeated, oversize, on a soft multiplexer and not), and the
// step response and signature segments from fixed word lists.

#include "setup/DiagCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {
namespace diag_collection_test {

using kv::launcher::test::RecordingHartServer;

// One scripted reply: the control block's status, the words of the reply and the word count
// the device states (the words' count when none is given).
struct Reply {
    // A status of 1 stands for an answered command. The lost replies in the scripts use -3, and
    // then no words reach the store.
    int status = 1;
    DiagWords words;
    // A negative value means the count follows `words`. A test sets it to state more than the
    // reply can hold, as in `{1, a, 200}`: 16 words under a stated count of 200.
    int stated = -1;
};

// Gives `count` consecutive values from `first`, so a block that is lost, doubled or out of order
// shows up in the comparison: Words(5, 300) is 300, 301, 302, 303, 304. Two blocks are equal only
// when count and `first` agree, which is how the tests script a repeat.
DiagWords Words(std::size_t count, std::uint16_t first) {
    DiagWords words(count);
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = static_cast<std::uint16_t>(first + i);
    }
    return words;
}

// Fixture that closes the loop between collector and device. A command sent through `m_server`
// lands in `Answer`, which reads the request's bytes from `m_store`, takes the next reply from a
// script and writes it back into the same store for the collector to find. The tests then compare
// the returned words with the requests noted on the way.
class DiagCollectionTest : public ::testing::Test {
protected:
    DiagCollectionTest() {
        // The callback captures this fixture, so the scripts, the store and the request logs are
        // all reached while a collector call is still running.
        m_server->SetDevice([this](int command) { return Answer(command); });
        m_settings.startupRetryCount = 6;
        m_settings.message = [this](const std::string& text) { messages.push_back(text); };
    }

    // The tests change `m_settings` first and call this afterwards. A test that needs two reads by
    // one collector keeps the returned object, since a second call builds a fresh one.
    DiagCollector Collector() { return DiagCollector(*m_server, m_store, m_settings); }

    std::uint8_t Byte(const char* name) { return m_store.Value<std::uint8_t>(name); }

    // The HartCmd and SetRetryCount calls in order.
    std::vector<std::string> Calls() const {
        // Other calls the server recorded are left out, so the expected lists hold just the
        // commands and the retry counts around them.
        std::vector<std::string> calls;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0 || call.rfind("SetRetryCount(", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Replies leave from the front. Once the script is used up, further requests are answered with
    // status 1 and no words, which ends a read instead of hanging the test.
    std::deque<Reply> buffer;   // replies of 176
    std::deque<Reply> samples;  // replies of 193; an empty script answers 0 samples
    // A tag that appears twice in a row means the same part of the buffer was asked for again.
    std::vector<int> tags;      // BuffReadTag of each 176 request
    std::vector<int> ids;       // BufferID of each 176 request
    std::vector<std::string> messages;

    KvComPtr<RecordingHartServer> m_server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    BoundParameterStore m_store{Device202Parameters()};
    CollectionSettings m_settings;

private:
    // Writes count and words separately, so the stated count can disagree with the words really
    // present.
    void Fill(const char* countName, const char* wordsName, const Reply& reply) {
        // The count is stored in one byte, so a stated count has to stay within 0 to 255.
        const int stated = reply.stated >= 0 ? reply.stated : static_cast<int>(reply.words.size());
        *static_cast<std::uint8_t*>(m_store.Address(countName)) = static_cast<std::uint8_t>(stated);
        // Clears the whole field first. Otherwise a 5 word reply after a 16 word one would still
        // carry 11 old words behind it, and a read past the count could pass unnoticed.
        std::memset(m_store.Address(wordsName), 0, m_store.Width(wordsName));
        if (!reply.words.empty()) {
            // The copy is cut to the width of the bound field, so a script with too many words
            // can't write past it.
            std::memcpy(m_store.Address(wordsName), reply.words.data(),
                        std::min(reply.words.size() * 2, m_store.Width(wordsName)));
        }
    }

    // The script's next reply (an empty script answers with no words) into the bound reply.
    int Next(std::deque<Reply>& script, const char* countName, const char* wordsName) {
        // Copied, not referenced, because the pop below destroys the script's front element.
        const Reply reply = script.empty() ? Reply{} : script.front();
        if (!script.empty()) {
            script.pop_front();
        }
        // A reply that fails leaves the store as the previous answer left it. A collector that
        // ignored the status would therefore take the old words a second time, and the lost-reply
        // cases would show it.
        if (reply.status == 1) {
            Fill(countName, wordsName, reply);
        }
        return reply.status;
    }

    // Tag and buffer ID are noted before the reply is chosen, so requests whose reply is lost are
    // logged too.
    int Answer(int command) {
        if (command == 176) {
            tags.push_back(Byte("BuffReadTag"));
            ids.push_back(Byte("BufferID"));
            // Buffer ID 128 is the clearing request: it is acknowledged without using up a
            // scripted reply. Other IDs take the next one from `buffer`.
            return Byte("BufferID") == 128 ? 1 : Next(buffer, "BuffReadLength", "BuffData");
        }
        // Commands other than 176 and 193 are acknowledged with 1 and leave the store untouched.
        return command == 193 ? Next(samples, "Samples", "Data11") : 1;
    }
};

// The expected order matters: the lower retry count must be set before the command goes out, and
// the 6 from the fixture's settings must come back after it.
TEST_F(DiagCollectionTest, ResetClearsTheBufferWithTwoTriesAndPutsTheStartupCountBack) {
    DiagCollector collector = Collector();
    collector.ResetDiagBuffer();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SetRetryCount(2)", "HartCmd(176)", "SetRetryCount(6)"}));
    EXPECT_EQ(ids, std::vector<int>{128});
    EXPECT_EQ(tags, std::vector<int>{0});

    // A server call that fails still gets the start-up count back.
    m_server->ClearCalls();
    // Makes the server call itself fail, which is different from a reply with a bad status: the
    // collector throws, and the retry count still has to be restored on the way out.
    m_server->QueueResult("HartCmd", E_FAIL);
    EXPECT_THROW(collector.ResetDiagBuffer(), KvComError);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SetRetryCount(2)", "HartCmd(176)", "SetRetryCount(6)"}));
}

// `wantTags` is what tells a repeat asked again (1, 2, 2, 3) from equal data accepted as new (1,
// 2, 3). `wantWords` leaves out the word the test puts in front.
struct BufferCase {
    const char* name;
    bool softMux;
    std::vector<Reply> replies;
    int wantResult;
    std::vector<int> wantTags;
    DiagWords wantWords;
};

DiagWords Join(std::initializer_list<DiagWords> parts) {
    DiagWords all;
    for (const DiagWords& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<int> Repeated(int tag, int times) {
    return std::vector<int>(static_cast<std::size_t>(times), tag);
}

// A full reply is 16 words, and fewer end the read. The cases pair the same scripts with and
// without a soft multiplexer, because there a reply equal to the one before counts as a repeat and
// a short last reply is not appended.
std::vector<BufferCase> BufferCases() {
    const DiagWords a = Words(16, 100);
    const DiagWords b = Words(16, 200);
    const DiagWords tail = Words(5, 300);
    // Tag 1 is answered once, then tag 2 is asked eleven times, each time with the words of tag 1.
    // The eleventh repeat ends the read with result 1.
    std::vector<int> stuckTags{1};
    const std::vector<int> again = Repeated(2, 11);
    stuckTags.insert(stuckTags.end(), again.begin(), again.end());
    std::vector<Reply> stuck{{1, a}};
    for (int i = 0; i < 11; ++i) {
        stuck.push_back({1, a});
    }
    // One repeat fewer than `stuck`: ten equal replies, then `tail` as the eleventh answer to tag
    // 2. The read ends with 0, but the words are just `a`, since a short reply is not appended on
    // a soft multiplexer.
    std::vector<Reply> tenRepeats{{1, a}};
    for (int i = 0; i < 10; ++i) {
        tenRepeats.push_back({1, a});
    }
    tenRepeats.push_back({1, tail});
    std::vector<int> tenTags{1};
    const std::vector<int> ten = Repeated(2, 11);
    tenTags.insert(tenTags.end(), ten.begin(), ten.end());
    return {
        {"ShortLastReplyIsAppended",
         false,
         {{1, a}, {1, b}, {1, tail}},
         0,
         {1, 2, 3},
         Join({a, b, tail})},
        {"ShortLastReplyOnSoftMuxIsNotAppended",
         true,
         {{1, a}, {1, b}, {1, tail}},
         0,
         {1, 2, 3},
         Join({a, b})},
        {"EmptyReplyEnds", false, {{1, a}, {1, {}}}, 0, {1, 2}, a},
        {"UnansweredReplyKeepsTheWordsSoFar", false, {{1, a}, {-3, {}}}, 1, {1, 2}, a},
        {"RepeatedReplyOnSoftMuxIsAskedAgain",
         true,
         {{1, a}, {1, a}, {1, b}, {1, tail}},
         0,
         {1, 2, 2, 3},
         Join({a, b})},
        {"EqualRepliesElsewhereAreData",
         false,
         {{1, a}, {1, a}, {1, tail}},
         0,
         {1, 2, 3},
         Join({a, a, tail})},
        {"TenRepeatsAreAskedAgain", true, tenRepeats, 0, tenTags, a},
        {"EleventhRepeatEndsTheRead", true, stuck, 1, stuckTags, a},
        {"StatedCountAboveTheBufferReadsSixteen",
         false,
         {{1, a, 200}, {1, tail}},
         0,
         {1, 2},
         Join({a, tail})},
    };
}

TEST_F(DiagCollectionTest, BufferReads) {
    for (const BufferCase& c : BufferCases()) {
        SCOPED_TRACE(c.name);
        tags.clear();
        m_settings.softMux = c.softMux;
        // Replaces the script, so replies a previous case left unread can't leak into this one.
        buffer.assign(c.replies.begin(), c.replies.end());
        DiagCollector collector = Collector();
        DiagWords words{7};  // words already held stay in front
        EXPECT_EQ(collector.ReadDiagBuffer(words), c.wantResult);
        DiagWords want{7};
        want.insert(want.end(), c.wantWords.begin(), c.wantWords.end());
        EXPECT_EQ(words, want);
        EXPECT_EQ(tags, c.wantTags);
    }
}

// The tag is one byte and starts at 1, so 255 requests are the most a read can make without
// wrapping to 0. With 300 full replies on offer it has to stop by itself, after 255 x 16 = 4080
// words, and that counts as a normal end.
TEST_F(DiagCollectionTest, BufferReadStopsAtTheLastReadTag) {
    for (int i = 0; i < 300; ++i) {
        buffer.push_back({1, Words(16, static_cast<std::uint16_t>(i * 16))});
    }
    DiagWords words;
    EXPECT_EQ(Collector().ReadDiagBuffer(words), 0);
    EXPECT_EQ(tags.size(), 255U);
    EXPECT_EQ(tags.back(), 255);
    EXPECT_EQ(words.size(), 255U * 16);
}

// The previous reply of an earlier read is no repeat: the first reply of a read equal to the
// last one of the read before is data.
TEST_F(DiagCollectionTest, EachReadStartsWithoutAPreviousReply) {
    m_settings.softMux = true;
    const DiagWords a = Words(16, 100);
    // Each read takes `a` and the empty reply. If the first read's `a` were still remembered, the
    // second would drop its own `a` as a repeat, ask again, get the empty reply and return
    // nothing.
    buffer = {{1, a}, {1, {}}, {1, a}, {1, {}}};
    DiagCollector collector = Collector();
    DiagWords first;
    DiagWords second;
    EXPECT_EQ(collector.ReadDiagBuffer(first), 0);
    EXPECT_EQ(collector.ReadDiagBuffer(second), 0);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, a);
}

// `firmware` chooses the source: the cases with 30104 and 30105 read blocks by 193, the one with
// 30106 reads the buffer by 176. `wantCommands` proves both the source and the number of requests.
struct SampleCase {
    const char* name;
    int firmware;
    bool softMux;
    std::vector<Reply> replies;
    DiagWords want;
    std::vector<std::string> wantCommands;
    int wantResult = 0;  // 1: the recording was cut short
};

TEST_F(DiagCollectionTest, SampleReads) {
    const DiagWords a = Words(11, 100);
    const DiagWords b = Words(11, 200);
    // Unlike a short buffer reply, a block of 4 words does not end this read: a fourth 193 is
    // still expected, and the empty block ends it.
    const DiagWords c4 = Words(4, 300);
    const std::vector<SampleCase> cases{
        {"BlocksUntilEmpty",
         30104,
         false,
         {{1, a}, {1, b}, {1, c4}, {1, {}}},
         Join({a, b, c4}),
         {"HartCmd(193)", "HartCmd(193)", "HartCmd(193)", "HartCmd(193)"}},
        {"UnansweredBlockEnds",
         30105,
         false,
         {{1, a}, {-3, {}}, {1, b}},
         a,
         {"HartCmd(193)", "HartCmd(193)"},
         1},
        {"RepeatedBlockOnSoftMuxIsAskedAgain",
         30104,
         true,
         {{1, a}, {1, a}, {1, b}, {1, {}}},
         Join({a, b}),
         {"HartCmd(193)", "HartCmd(193)", "HartCmd(193)", "HartCmd(193)"}},
        {"StatedCountAboveTheBlockReadsEleven",
         30104,
         false,
         {{1, a, 40}, {1, {}}},
         a,
         {"HartCmd(193)", "HartCmd(193)"}},
        {"LateBufferFirmwareReadsTheBuffer", 30106, false, {}, {}, {"HartCmd(176)"}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->ClearCalls();
        m_settings.firmware = c.firmware;
        m_settings.softMux = c.softMux;
        // `UnansweredBlockEnds` leaves its last block unread. Assigning the script anew keeps it
        // out of the next case.
        samples.assign(c.replies.begin(), c.replies.end());
        DiagWords words;
        EXPECT_EQ(Collector().ReadDiagSamples(words), c.wantResult);
        EXPECT_EQ(words, c.want);
        EXPECT_EQ(Calls(), c.wantCommands);
    }
}

// The script offers 3300 words, so the end comes from the limit. After 181 blocks the count is
// 1991, not yet above 2000, so one more block is taken whole.
TEST_F(DiagCollectionTest, SampleReadEndsAboveTwoThousandWords) {
    for (int i = 0; i < 300; ++i) {
        samples.push_back({1, Words(11, static_cast<std::uint16_t>(i * 11))});
    }
    DiagWords words;
    Collector().ReadDiagSamples(words);
    // 182 blocks hold 2002 words, the first count above 2000.
    EXPECT_EQ(words.size(), 2002U);
}

// `wantComplete` is kept apart from `wantResult` because the read reports both: an unanswered
// block gives 1 and incomplete, yet the words read so far stay in the list.
struct SignatureReadCase {
    const char* name;
    bool softMux;
    std::vector<Reply> replies;
    int wantResult;
    bool wantComplete;
    DiagWords want;
};

TEST_F(DiagCollectionTest, SignatureReads) {
    const DiagWords a = Words(11, 100);
    const DiagWords b = Words(11, 200);
    // One word short of a full block. Here that ends the read as complete and the words are kept,
    // on a soft multiplexer too, where the buffer read drops its short last reply.
    const DiagWords ten = Words(10, 300);
    const std::vector<SignatureReadCase> cases{
        {"BlockOfTenWordsCompletes", false, {{1, a}, {1, b}, {1, ten}}, 0, true, Join({a, b, ten})},
        {"EmptyBlockCompletes", false, {{1, a}, {1, {}}}, 0, true, a},
        {"UnansweredBlockFails", false, {{1, a}, {-3, {}}}, 1, false, a},
        {"RepeatedBlockOnSoftMuxIsAskedAgain",
         true,
         {{1, a}, {1, a}, {1, ten}},
         0,
         true,
         Join({a, ten})},
    };
    for (const SignatureReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.softMux = c.softMux;
        samples.assign(c.replies.begin(), c.replies.end());
        DiagWords words;
        // Starts as the opposite of the expected value, so the check fails if the call leaves the
        // flag alone.
        bool complete = !c.wantComplete;
        EXPECT_EQ(Collector().ReadSignatureSamples(words, complete), c.wantResult);
        EXPECT_EQ(complete, c.wantComplete);
        EXPECT_EQ(words, c.want);
    }
}

TEST_F(DiagCollectionTest, SignatureReadOfADeviceThatNeverEndsIsBounded) {
    int blocks = 0;
    m_server->SetDevice([&](int) {
        // Numbering the blocks in their first word makes successive ones differ, so they can't
        // pass for repeats and the size limit has to end the read.
        ++blocks;
        *static_cast<std::uint8_t*>(m_store.Address("Samples")) = 11;
        *static_cast<std::uint16_t*>(m_store.Address("Data11")) =
            static_cast<std::uint16_t>(blocks);
        return 1;
    });
    DiagWords words;
    bool complete = true;
    EXPECT_EQ(Collector().ReadSignatureSamples(words, complete), 1);
    EXPECT_FALSE(complete);
    // The limit is tested between whole blocks, so the list may pass it by up to 10 words but
    // never by a full block.
    EXPECT_GE(words.size(), kMaxSignatureWords);
    EXPECT_LT(words.size(), kMaxSignatureWords + 11);
}

// A recording as the device hands it out through 193: blocks of 11 words, then an empty one.
std::deque<Reply> Blocks(const DiagWords& words) {
    // With 15 words this gives blocks of 11 and 4 and then the empty one. An empty recording gives
    // the empty block alone.
    std::deque<Reply> blocks;
    for (std::size_t i = 0; i < words.size(); i += 11) {
        const auto end =
            words.begin() + static_cast<std::ptrdiff_t>(std::min(i + 11, words.size()));
        blocks.push_back({1, DiagWords(words.begin() + static_cast<std::ptrdiff_t>(i), end)});
    }
    blocks.push_back({1, {}});
    return blocks;
}

// Builds the four leading words and the samples after them. `a` and `b` are the raw values at the
// start and the end of the step, and `count` is stated apart from the samples so that the two can
// disagree.
DiagWords Recording(std::uint16_t a, std::uint16_t b, std::uint16_t time, std::uint16_t count,
                    std::vector<int> samples) {
    DiagWords words{a, b, time, count};
    for (int sample : samples) {
        // Goes through a signed 16 bit value, so a negative sample keeps its bit pattern: -1
        // becomes 65535.
        words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
    }
    return words;
}

// Points of a curve pair, x then y.
using Points = std::vector<std::pair<float, float>>;
Points PointsOf(const std::vector<float>& x, const std::vector<float>& y) {
    Points points;
    // Pairs are formed up to the end of the shorter list.
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        points.emplace_back(x[i], y[i]);
    }
    return points;
}

void ExpectNear(const Points& got, const Points& want) {
    // A failed ASSERT leaves this helper, so the loop never indexes past the end of `want`. The
    // calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].first, want[i].first, 1e-4);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-3);
    }
}

struct StepCase {
    const char* name;
    DiagWords words;
    RecordedStep step;
    Points want;  // the response (time, position)
};

// Samples 0..5 fall slowly, one jump to 1000 at 5, flat to 9, then a slow fall: boundaries at
// 5, 8 and the end; samples 1..5 and 9.. are smoothed, 6..8 are not.
const std::vector<int> kOneJump{100, 95, 90, 85, 80, 75, 1000, 1000, 1000, 1000, 995, 990};

TEST_F(DiagCollectionTest, StepResponsesFromFixedWords) {
    // The points follow from the words: a raw value is scaled from A..B to the step's range, so
    // 500 in 0..1000 gives 50 for a step from 0 to 100. Points lie time / count apart and start
    // nine intervals before zero: 30 / 3 = 10 gives -90. In the flat run the last sample becomes
    // 300 / 5 = 60, thus 6, and the points before it climb to 2 and then 2 + (6 - 2) x 2 / 3.
    const std::vector<StepCase> cases{
        // B = A + 1 when both are equal: 1001 is the step's end.
        {"WordsZeroAndOneEqual",
         Recording(1000, 1000, 20, 2, {1000, 1001}),
         {40, 50, 20},
         {{-90, 40}, {-80, 50}}},
        {"FiveWordsGiveOnePoint", Recording(0, 1000, 30, 3, {500}), {0, 100, 20}, {{-90, 50}}},
        // Samples 1..3 smoothed (the last to 60), the flat run bridged step by step.
        {"FlatRunBridgedStepwise",
         Recording(0, 1000, 4, 4, {0, 0, 0, 300}),
         {0, 100, 20},
         {{-9, 0}, {-8, 2}, {-7, 2 + 4.0F * 2 / 3}, {-6, 6}}},
        // Only the sample count's samples become points.
        {"CountBelowTheSamples",
         Recording(0, 1000, 2, 2, {100, 200, 300}),
         {0, 100, 20},
         {{-9, 10}, {-8, 20}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.firmware = 30104;
        samples = Blocks(c.words);
        DiagCurveSet curves;
        EXPECT_EQ(Collector().CollectStepResponse(c.step, curves), 0);
        ExpectNear(PointsOf(curves.A1, curves.A2), c.want);
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(DiagCollectionTest, OneJumpGivesItsBoundariesAndSmoothsAroundThem) {
    std::vector<int> raw(kOneJump);
    // The last boundary is the last sample's index, 11 for 12 samples.
    EXPECT_EQ(ResponseBoundaries(raw, 12, TablePositionerResponseOptions()),
              (std::vector<int>{5, 8, 11}));

    m_settings.firmware = 30104;
    // With A = 0, B = 1000 and a step from 0 to 100, a position is the raw value divided by 10.
    // The smoothed values are whole raw numbers before that: 486 / 5 = 97.2 becomes 97, thus 9.7.
    samples = Blocks(Recording(0, 1000, 12, 12, kOneJump));
    DiagCurveSet curves;
    ASSERT_EQ(Collector().CollectStepResponse({0, 100, 20}, curves), 0);
    ASSERT_EQ(curves.A2.size(), 12U);
    EXPECT_FLOAT_EQ(curves.A2[0], 10.0F);   // the first sample stays
    EXPECT_FLOAT_EQ(curves.A2[1], 9.9F);    // (95 + 4 x 100) / 5
    EXPECT_FLOAT_EQ(curves.A2[2], 9.7F);    // (90 + 4 x 99) / 5, truncated
    EXPECT_FLOAT_EQ(curves.A2[6], 100.0F);  // after the jump: not smoothed
    EXPECT_FLOAT_EQ(curves.A2[10], 99.9F);  // (995 + 4 x 1000) / 5
}

// Both steps go into the same curves. The second starts one interval after the last time, at -7,
// and its start value 50 continues the end of the first, so the point between 50 and 40 is drawn
// at 45.
TEST_F(DiagCollectionTest, StepsContinueTheTimeAxisAndCarryTheCommandedStep) {
    m_settings.firmware = 30104;
    DiagCurveSet curves;
    samples = Blocks(Recording(400, 500, 2, 2, {400, 500}));
    ASSERT_EQ(Collector().CollectStepResponse({40, 50, 6}, curves), 0);
    samples = Blocks(Recording(500, 400, 2, 2, {500, 400}));
    ASSERT_EQ(Collector().CollectStepResponse({50, 40, 6}, curves), 0);
    // The new part's first point equals the last one before it: the run is bridged from there.
    ExpectNear(PointsOf(curves.A1, curves.A2), {{-9, 40}, {-8, 50}, {-7, 45}, {-6, 40}});
    // Each part adds four points: the old value from the part's first time to the step nine
    // intervals later, then the new value up to the end. The ends are -10 + 6 = -4 and -8 + 6 =
    // -2, with 6 from the step's third value.
    ExpectNear(PointsOf(curves.A3, curves.A4),
               {{-9, 40}, {0, 40}, {0, 50}, {-4, 50}, {-7, 50}, {2, 50}, {2, 40}, {-2, 40}});
}

TEST_F(DiagCollectionTest, StepRecordingOfLateBufferFirmwareComesFromTheBuffer) {
    m_settings.firmware = 30106;
    // Six words are fewer than a full reply of 16, so one request is enough to read the whole
    // recording.
    buffer = {{1, Recording(400, 500, 2, 2, {400, 500})}};
    DiagCurveSet curves;
    ASSERT_EQ(Collector().CollectStepResponse({40, 50, 6}, curves), 0);
    ExpectNear(PointsOf(curves.A1, curves.A2), {{-9, 40}, {-8, 50}});
    EXPECT_EQ(Calls(), std::vector<std::string>{"HartCmd(176)"});
}

TEST_F(DiagCollectionTest, StepRecordingsWithoutDataChangeNothing) {
    // Four leading words without a sample are no recording, whatever count they state; the fifth
    // word makes the first point. A count of zero is refused even when samples follow.
    const struct {
        const char* name;
        DiagWords words;
    } cases[]{
        {"NoWords", {}},
        {"FourWords", {0, 1000, 20, 5}},
        {"SampleCountZero", Recording(0, 1000, 20, 0, {400, 500})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        m_settings.firmware = 30104;
        samples = Blocks(c.words);
        // Filled beforehand, so that clearing the curves would be noticed as well as adding to
        // them.
        DiagCurveSet curves{{1}, {2}, {3}, {4}};
        const DiagCurveSet before = curves;
        EXPECT_EQ(Collector().CollectStepResponse({40, 50, 6}, curves), 1);
        EXPECT_EQ(curves, before);
        EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
    }
}

// A recording whose read stopped part way (a reply lost on the line, a soft multiplexer that
// keeps repeating) would give only the start of the response: nothing is stored.
TEST_F(DiagCollectionTest, ARecordingCutShortIsNoStep) {
    // 28 words in all: more than one full buffer reply or two blocks, so each cut leaves the
    // leading words and some samples. These would be enough to draw points, so the refusal has to
    // come from the read's result.
    const DiagWords recording = Recording(400, 500, 2, 24, std::vector<int>(24, 450));
    const DiagWords first16(recording.begin(), recording.begin() + 16);
    const struct {
        const char* name;
        int firmware;
        bool softMux;
        std::deque<Reply> buffer;
        std::deque<Reply> samples;
    } cases[]{
        {"BufferReplyLost", 30106, false, {{1, first16}, {-3, {}}}, {}},
        {"BlockLost",
         30104,
         false,
         {},
         {{1, DiagWords(recording.begin(), recording.begin() + 11)}, {-3, {}}}},
        {"BufferRepeatedWithoutEnd", 30106, true, std::deque<Reply>(12, Reply{1, first16}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        m_settings.firmware = c.firmware;
        m_settings.softMux = c.softMux;
        buffer = c.buffer;
        samples = c.samples;
        DiagCurveSet curves{{1}, {2}, {3}, {4}};
        const DiagCurveSet before = curves;
        EXPECT_EQ(Collector().CollectStepResponse({40, 50, 6}, curves), 1);
        EXPECT_EQ(curves, before);
        EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
        // The first call used up the script, so the same cut recording is loaded again for the
        // segment. There the failure shows as 0 pairs, not as result 1.
        buffer = c.buffer;
        samples = c.samples;
        messages.clear();
        EXPECT_EQ(Collector().StoreJmzSegment(1, curves), 0);
        EXPECT_EQ(curves, before);
        EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
    }
}

// `wantPairs` counts the pairs the recording holds, including those skipped for a missing word, so
// it can be larger than the number of points in `want`.
struct SegmentCase {
    const char* name;
    DiagWords words;
    int segment;
    int wantPairs;
    Points want;  // (pressure, position) of the filled pair
};

TEST_F(DiagCollectionTest, SignatureSegmentsFromFixedWords) {
    // With these settings a pressure word of 10 gives 0.5 x 10 + 1 = 6. A position word is a share
    // of 16384: 8192 gives 50, and -1638 gives about -9.9976.
    m_settings.pressureSlope = 0.5F;
    m_settings.pressureOffset = 1.0F;
    const auto missing = static_cast<std::uint16_t>(kMissingWord);
    const auto negative = static_cast<std::uint16_t>(-1638);
    // Two leading words come first, then position and pressure in turn. In the last case three
    // pairs are counted, but just the third has both words, so one point remains: pressure 0.5 x 4
    // + 1 = 3.
    const std::vector<SegmentCase> cases{
        {"FirstSegmentFillsTheFirstPair", {2, 1, 16384, 10, 8192, 20}, 1, 2, {{6, 100}, {11, 50}}},
        {"OtherSegmentsFillTheSecondPair", {2, 1, 16384, 10}, 3, 1, {{6, 100}}},
        {"OddWordCountIgnoresTheLastWord", {2, 1, 16384, 10, 8192}, 1, 1, {{6, 100}}},
        {"PairsWithAMissingWordAreSkipped",
         {3, 1, missing, 10, 8192, missing, negative, 4},
         2,
         3,
         {{3, -9.997559F}}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old 9 must be gone from the filled pair afterwards: a segment replaces its curves,
        // it does not append to them.
        DiagCurveSet curves{{9}, {9}, {9}, {9}};
        EXPECT_EQ(Collector().StoreSignatureSegment(c.words, c.segment, curves), c.wantPairs);
        const bool first = c.segment == 1;
        ExpectNear(first ? PointsOf(curves.A1, curves.A2) : PointsOf(curves.A3, curves.A4), c.want);
        // The other pair keeps what it held.
        EXPECT_EQ(first ? curves.A3 : curves.A1, std::vector<float>{9});
    }
    EXPECT_TRUE(messages.empty());

    // The two leading words alone hold no pair: the result is 0, the message appears and both
    // curve pairs stay as they were.
    DiagCurveSet curves{{9}, {9}, {9}, {9}};
    const DiagCurveSet before = curves;
    EXPECT_EQ(Collector().StoreSignatureSegment({2, 1}, 1, curves), 0);
    EXPECT_EQ(curves, before);
    EXPECT_EQ(messages, std::vector<std::string>{"No data found!"});
}

TEST_F(DiagCollectionTest, JmzSegmentsReadTheRecordingEachTime) {
    m_settings.firmware = 30104;
    m_settings.softMux = true;
    // A one-block recording read twice: the second read's block equals the first read's.
    const DiagWords recording{1, 5, 16384, 100};
    samples = Blocks(recording);
    const std::deque<Reply> again = Blocks(recording);
    // The script holds block, empty, block, empty. Each call has to read as far as the empty
    // block: a call that stopped at the short block would leave the empty one to the next call,
    // which would then find no data.
    samples.insert(samples.end(), again.begin(), again.end());
    // One collector serves both calls, so a block remembered from the first read would make the
    // second take its equal block for a repeat.
    DiagCollector collector = Collector();
    DiagCurveSet curves;
    EXPECT_EQ(collector.StoreJmzSegment(1, curves), 1);
    EXPECT_EQ(collector.StoreJmzSegment(3, curves), 1);
    EXPECT_EQ(curves.A2, std::vector<float>{100});
    EXPECT_EQ(curves.A4, std::vector<float>{100});
    EXPECT_FLOAT_EQ(curves.A3.at(0), 0.4F);
    EXPECT_TRUE(messages.empty());
}

}  // namespace diag_collection_test
}  // namespace kv::appkit
