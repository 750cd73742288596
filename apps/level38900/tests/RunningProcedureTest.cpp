// The Running Procedure model against the simulated 38900 through the real server (fast clock):
// the poll mode's end, the stop of a running procedure, the AO1 sweep's start, block reading,
// progress and conversion into the sweep series, Cancel while reading, and failed requests.

#include "procedure/RunningProcedureModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CalibrationLineFixture.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::level38900::running_procedure_test {
namespace {

using kv::appkit::ConvertSweepBuffer;
using kv::appkit::ExpectedSweepBlocks;
using kv::appkit::RunningProcedureModel;
using kv::hartsim::FaultKind;
using TickEnd = RunningProcedureModel::TickEnd;
using Words = std::vector<std::int16_t>;
using Floats = std::vector<float>;

// Bounds the loop in RunToEnd, so a model that never ends fails its test instead of hanging the
// run.
constexpr int kRptMaxTicks = 400;

// --- The expected block count -------------------------------------------------------------------

struct BlocksCase {
    const char* name;
    float start;
    float end;
    float increment;
    int expected;
};

// A block holds eight pairs: 16 steps give 16 / 8 + 1 = 3 blocks. With 0.05 the quotient is cut to
// 319 steps, so 319 / 8 + 1 = 40, where 320 would give 41. A falling sweep counts like a rising
// one, and a zero increment must not be divided by.
const BlocksCase kBlocksCases[] = {
    {"Ramp4To20By1", 4.0F, 20.0F, 1.0F, 3},
    // 16 / 0.05f comes out just below 320 in double.
    {"Ramp4To20By0_05", 4.0F, 20.0F, 0.05F, 40},
    {"Falling20To4By1", 20.0F, 4.0F, 1.0F, 3},
    {"NoSpan", 12.0F, 12.0F, 1.0F, 1},
    {"ZeroIncrementCountsOne", 4.0F, 20.0F, 0.0F, 1},
};

class RptBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(RptBlocksTest, ExpectedBlocks) {
    const BlocksCase& c = GetParam();
    EXPECT_EQ(ExpectedSweepBlocks(c.start, c.end, c.increment), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, RptBlocksTest, ::testing::ValuesIn(kBlocksCases),
                         test::CaseTestName<BlocksCase>);

// --- The conversion -----------------------------------------------------------------------------

struct ConvertCase {
    const char* name;
    Words words;
    // When false, the series must be left as they were, so the expected values are the 9 the test
    // put in.
    bool converted;
    Floats setpoints;
    Floats readbacks;
};

// The expected values as the conversion forms them: word x 0.001 in single precision.
constexpr float RptMa(int word) {
    return static_cast<float>(word) * 0.001F;
}

// The words are pairs of set point and read-back, and -32768 in either place drops the whole pair.
// Where neighbours share a set point the later pair replaces the earlier, except that the last
// pair is appended in any case: 4000, 5000, 5000 keeps both points at 5000. A word without a
// partner is ignored, and two words or fewer count as no data.
const ConvertCase kConvertCases[] = {
    {"InvalidPairsDropped",
     {4000, -32768, 5000, 5010, -32768, 6000, 6000, 6020},
     true,
     {RptMa(5000), RptMa(6000)},
     {RptMa(5010), RptMa(6020)}},
    {"EqualSetpointKeepsTheLater",
     {4000, 4010, 4000, 4020, 5000, 5030},
     true,
     {RptMa(4000), RptMa(5000)},
     {RptMa(4020), RptMa(5030)}},
    {"LastPairAlwaysAppended",
     {4000, 4010, 5000, 5010, 5000, 5020},
     true,
     {RptMa(4000), RptMa(5000), RptMa(5000)},
     {RptMa(4010), RptMa(5010), RptMa(5020)}},
    {"FourWordsTwoPoints",
     {4000, 4010, 4000, 4020},
     true,
     {RptMa(4000), RptMa(4000)},
     {RptMa(4010), RptMa(4020)}},
    {"FourWordsOnePoint", {-32768, 0, 4000, 4010}, true, {RptMa(4000)}, {RptMa(4010)}},
    {"OddWordLeftOver", {4000, 4010, 5000}, true, {RptMa(4000)}, {RptMa(4010)}},
    {"TwoWordsNoData", {4000, 4010}, false, {9.0F}, {9.0F}},
    {"NoWords", {}, false, {9.0F}, {9.0F}},
};

class RptConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(RptConvertTest, Series) {
    const ConvertCase& c = GetParam();
    // The 9 marks both outputs, which shows whether a conversion replaced them or left them alone.
    Floats setpoints{9.0F};
    Floats readbacks{9.0F};
    EXPECT_EQ(ConvertSweepBuffer(c.words, setpoints, readbacks), c.converted);
    EXPECT_EQ(setpoints, c.setpoints);
    EXPECT_EQ(readbacks, c.readbacks);
}

INSTANTIATE_TEST_SUITE_P(Buffers, RptConvertTest, ::testing::ValuesIn(kConvertCases),
                         test::CaseTestName<ConvertCase>);

// --- On the line --------------------------------------------------------------------------------

class RunningProcedureLineTest : public test::CalibrationLineTest {
protected:
    void SetUp() override {
        test::CalibrationLineTest::SetUp();
        // The series are globals shared with the model. The values 1 and 2 mark them as untouched,
        // so a test can tell that a cancelled or failed sweep kept the old series; TearDown clears
        // them so nothing reaches the next test.
        kv::appkit::g_sweepSetpoints = {1.0F};
        kv::appkit::g_sweepReadbacks = {2.0F};
    }
    void TearDown() override {
        kv::appkit::g_sweepSetpoints.clear();
        kv::appkit::g_sweepReadbacks.clear();
        test::CalibrationLineTest::TearDown();
    }
    // The device in setup mode, where it takes the autotune and the sweep.
    void StartRpt(kv::hartsim::Level38900Options options = {}) {
        // A fatal assertion leaves only the function it stands in, so callers wrap StartRpt in
        // ASSERT_NO_FATAL_FAILURE as well; without that a test would go on with no device.
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
        // Forgets the traffic of the start, so that the commands a test compares are the model's
        // own.
        ClearWire();
    }
    // Starts the autotune in the device (149/8).
    void StartAutotune() {
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(true)->SendHartCmd(149, &block, 8);
        ClearWire();
    }
    // Ticks until the model ends (or kRptMaxTicks), recording the progress shown.
    TickEnd RunToEnd(RunningProcedureModel& model) {
        // Caption and progress are stored together, so the same index in both lists belongs to one
        // notification; LoadingPercents relies on that.
        model.SetProgressListener([this, &model] {
            m_progress.push_back(model.Progress());
            m_captions.push_back(model.ProgressCaption());
        });
        for (int tick = 0; tick < kRptMaxTicks; ++tick) {
            const TickEnd end = model.Tick();
            if (end != TickEnd::Again) {
                return end;
            }
        }
        ADD_FAILURE() << "the model did not end";
        return TickEnd::Again;
    }
    std::vector<int> LoadingPercents() const {
        std::vector<int> percents;
        for (std::size_t i = 0; i < m_captions.size(); ++i) {
            // A search backwards from position 0 can only match at the start, so this tests for
            // the prefix. Captions such as Running are passed over.
            if (m_captions[i].rfind("Loading data: ", 0) == 0) {
                EXPECT_EQ(m_captions[i], "Loading data: " + std::to_string(m_progress[i]) + "%");
                percents.push_back(m_progress[i]);
            }
        }
        return percents;
    }
    int CountOf(int command) {
        int n = 0;
        // Every request: the polls of a stop repeat the same frame on purpose.
        for (const auto& [c, sub] : Requests(true)) {
            n += c == command ? 1 : 0;
        }
        return n;
    }

    std::vector<int> m_progress;
    std::vector<std::string> m_captions;
};

TEST_F(RunningProcedureLineTest, SweepReadsThreeBlocksAndFillsTheSeries) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    model.SetSweep(4.0F, 20.0F, 1.0F);
    EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
    EXPECT_EQ(model.SweepState(), RunningProcedureModel::kSweepDone);
    // The first non-empty blocks; later ticks while the device still runs re-read the end.
    const std::vector<int> percents = LoadingPercents();
    // At least three and not exactly three, because the number of ticks until the device is idle
    // depends on timing; only the first entries are fixed. One, two and three of three blocks show
    // as 33, 66 and 100, cut to whole percent.
    ASSERT_GE(percents.size(), 3U);
    EXPECT_EQ(std::vector<int>(percents.begin(), percents.begin() + 3),
              (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(std::find(m_captions.begin(), m_captions.end(), "Running") - m_captions.begin(),
              0);
    // Stop, its poll, the buffer armed, the sweep started, then the blocks by tag.
    const std::vector<int> commands = Commands();
    // Checked before the first four are copied, since the iterators below would otherwise run past
    // the end.
    ASSERT_GE(commands.size(), 7U);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 4),
              (std::vector<int>{253, 251, 192, 190}));
    const auto reads = DataSent(192);
    ASSERT_GE(reads.size(), 4U);
    // The first 192 is the one sent before the start and carries 128. The block reads after it
    // carry 0 and then the block number, counted from 1.
    EXPECT_EQ(reads[0], (std::vector<std::uint8_t>{128, 0}));
    EXPECT_EQ(reads[1], (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(reads[2], (std::vector<std::uint8_t>{0, 2}));
    EXPECT_EQ(reads[3], (std::vector<std::uint8_t>{0, 3}));
    const auto start = DataSent(190);
    ASSERT_EQ(start.size(), 1U);
    // The request is one byte followed by three floats of four bytes, so start, end and increment
    // lie at offsets 1, 5 and 9.
    EXPECT_EQ(start[0].front(), 9);
    EXPECT_FLOAT_EQ(FloatAt(start[0], 1), 4.0F);
    EXPECT_FLOAT_EQ(FloatAt(start[0], 5), 20.0F);
    EXPECT_FLOAT_EQ(FloatAt(start[0], 9), 1.0F);
    // The ramp's first read-back is invalid; its held last set point is the buffer's last pair.
    const Floats& setpoints = kv::appkit::g_sweepSetpoints;
    // 4..20 by 1 makes 17 pairs and the held end an 18th, read as blocks of 8, 8 and 2. The first
    // pair is dropped for its invalid read-back, which leaves 5..20 and a second 20.
    ASSERT_EQ(setpoints.size(), 17U);
    EXPECT_EQ(kv::appkit::g_sweepReadbacks.size(), setpoints.size());
    EXPECT_FLOAT_EQ(setpoints.front(), 5.0F);
    EXPECT_FLOAT_EQ(setpoints[15], 20.0F);
    EXPECT_FLOAT_EQ(setpoints[16], 20.0F);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(RunningProcedureLineTest, AFullBlockReadsOnAndAnEmptyOneEnds) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    // 4..10 mA and the held end: eight pairs, one full block, then an empty one.
    model.SetSweep(4.0F, 10.0F, 1.0F);
    EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
    const auto reads = DataSent(192);
    ASSERT_GE(reads.size(), 3U);
    // A full block does not tell whether more follows, so block 2 has to be asked for; its being
    // empty is what ends the reading and is no error.
    EXPECT_EQ(reads[1], (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(reads[2], (std::vector<std::uint8_t>{0, 2}));
    // Eight pairs less the first, whose read-back is invalid.
    EXPECT_EQ(kv::appkit::g_sweepSetpoints.size(), 7U);
}

struct SweepBufferCase {
    const char* name;
    Words words;
    TickEnd end;
    // The message boxes expected, in order; an empty list means that the run must stay silent.
    std::vector<std::string> boxes;
    Floats setpoints;
};

// Without data the run ends like a cancel, with a message, and the marker 1 stays in the series.
// In the second case the set point of the first pair is invalid, so a single point is left, and
// that is enough for Ok.
const SweepBufferCase kSweepBufferCases[] = {
    {"TwoWordsNoData", {4000, 4010}, TickEnd::Cancel, {"No data found!"}, {1.0F}},
    {"FourWordsOnePoint", {-32768, 4000, 5000, 5010}, TickEnd::Ok, {}, {RptMa(5000)}},
    {"EqualSetpointsKeepTheLaterButNotTheLast",
     {4000, 4010, 4000, 4020, 5000, 5010, 5000, 5020},
     TickEnd::Ok,
     {},
     {RptMa(4000), RptMa(5000), RptMa(5000)}},
};

class RptSweepBufferTest : public RunningProcedureLineTest,
                           public ::testing::WithParamInterface<SweepBufferCase> {};

TEST_P(RptSweepBufferTest, Conversion) {
    const SweepBufferCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    // The device hands out these words instead of its own ramp, so the limits given to SetSweep
    // below do not shape the result.
    options.sweepWords = c.words;
    ASSERT_NO_FATAL_FAILURE(StartRpt(options));
    RunningProcedureModel model;
    model.SetSweep(4.0F, 5.0F, 1.0F);
    EXPECT_EQ(RunToEnd(model), c.end);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(kv::appkit::g_sweepSetpoints, c.setpoints);
    EXPECT_EQ(kv::appkit::g_sweepReadbacks.size(), c.setpoints.size());
}

INSTANTIATE_TEST_SUITE_P(Buffers, RptSweepBufferTest, ::testing::ValuesIn(kSweepBufferCases),
                         test::CaseTestName<SweepBufferCase>);

TEST_F(RunningProcedureLineTest, CancelWhileReadingStopsTheSweepAndKeepsTheSeries) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    model.SetSweep(4.0F, 20.0F, 1.0F);
    int pumps = 0;
    // The first pump follows the start; the second the first block: Cancel is pressed there.
    model.SetPump([&] {
        // Cancel is called from inside Tick here, as a button press would arrive while the model
        // lets events through. It only leaves a request; the model itself sends the stop once the
        // pump returns.
        if (++pumps == 2) {
            model.Cancel();
        }
    });
    EXPECT_EQ(RunToEnd(model), TickEnd::Cancel);
    EXPECT_TRUE(model.CancelRequested());
    const std::vector<int> commands = Commands();
    const auto start = std::find(commands.begin(), commands.end(), 190);
    ASSERT_NE(start, commands.end());
    // After the start: one block, then the stop and its poll; no block after Cancel.
    EXPECT_EQ(std::vector<int>(start + 1, commands.end()), (std::vector<int>{192, 253, 251}));
    // The block already read is thrown away: the series are replaced only at the end of a complete
    // reading, so both still hold their markers.
    EXPECT_EQ(kv::appkit::g_sweepSetpoints, Floats{1.0F});
    EXPECT_EQ(kv::appkit::g_sweepReadbacks, Floats{2.0F});
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(RunningProcedureLineTest, AStopThatNeverReachesIdleCancels) {
    kv::hartsim::Level38900Options options;
    options.stopIgnored = true;
    ASSERT_NO_FATAL_FAILURE(StartRpt(options));
    // Something has to be running, or the first poll after the stop would find the device idle and
    // the sweep would start.
    StartAutotune();
    RunningProcedureModel model;
    model.SetSweep(4.0F, 20.0F, 1.0F);
    // One Tick covers the stop and all its polls. When the last poll still finds the device busy,
    // the model gives up with a message and never sends 190.
    EXPECT_EQ(model.Tick(), TickEnd::Cancel);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to stop processor"}));
    EXPECT_EQ(CountOf(253), 1);
    EXPECT_EQ(CountOf(251), RunningProcedureModel::kStopPolls);
    EXPECT_EQ(CountOf(190), 0);
}

TEST_F(RunningProcedureLineTest, CancelInPollModeStopsTheProcedure) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    StartAutotune();
    RunningProcedureModel model;
    EXPECT_EQ(model.Tick(), TickEnd::Again);
    model.Cancel();
    // The second tick sees the request and sends the stop without another poll first; the 251
    // after it confirms that the device is idle. A cancel that works shows no message.
    EXPECT_EQ(model.Tick(), TickEnd::Cancel);
    EXPECT_EQ(Commands(), (std::vector<int>{251, 253, 251}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(RunningProcedureLineTest, PollIdleAtOnceEndsWithOk) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    // Without SetSweep the model only follows what the device is doing, and an idle device ends it
    // on the first poll; no stop is sent.
    EXPECT_EQ(model.Tick(), TickEnd::Ok);
    EXPECT_EQ(Commands(), (std::vector<int>{251}));
}

TEST_F(RunningProcedureLineTest, PollRunningWithZeroPercentKeepsTheBar) {
    // An autotune long enough to stay at 0 % however far the clock runs while the poll waits.
    kv::hartsim::Level38900Options options;
    options.autotuneTime = std::chrono::hours{1};
    ASSERT_NO_FATAL_FAILURE(StartRpt(options));
    StartAutotune();
    RunningProcedureModel model;
    int changes = 0;
    model.SetProgressListener([&] { ++changes; });
    EXPECT_EQ(model.Tick(), TickEnd::Again);
    // A zero percentage is not passed on, so a listener cannot take a tick without a call for the
    // end of the procedure.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(model.Progress(), 0);
    EXPECT_FALSE(model.Complete());
}

TEST_F(RunningProcedureLineTest, PollFollowsTheAutotuneToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    StartAutotune();
    RunningProcedureModel model;
    EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_GT(m_progress.back(), 0);
    // In poll mode the caption is the bare percentage, without the text shown for loading blocks.
    EXPECT_EQ(m_captions.back(), std::to_string(m_progress.back()) + "%");
}

struct PollFaultCase {
    const char* name;
    FaultKind kind;
};

const PollFaultCase kPollFaults[] = {{"LineGone", FaultKind::NoReply},
                                     {"Busy", FaultKind::Busy},
                                     {"WrongAddress", FaultKind::WrongAddress}};

class RptPollFaultTest : public RunningProcedureLineTest,
                         public ::testing::WithParamInterface<PollFaultCase> {};

TEST_P(RptPollFaultTest, AnUnansweredFirstPollDoesNotEndWithOk) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    m_line.SetFaultRate(GetParam().kind, 1.0);
    std::string log;
    // A poll without a valid answer says nothing about the device, so the model must ask again
    // later; reading it as idle would report a procedure as finished that may still be running.
    log = CaptureLog([&] { EXPECT_EQ(model.Tick(), TickEnd::Again); }, 1);
    EXPECT_NE(log.find("Failure during Connect:"), std::string::npos) << log;
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(m_notifier.Boxes()[0].text.empty());
    EXPECT_FALSE(model.Complete());
    m_line.SetFaultRate(GetParam().kind, 0.0);
    // With the line back the same model goes on, and its next poll finds the idle device.
    EXPECT_EQ(model.Tick(), TickEnd::Ok);
}

TEST_P(RptPollFaultTest, AFailedBlockReadCancelsTheSweep) {
    ASSERT_NO_FATAL_FAILURE(StartRpt());
    RunningProcedureModel model;
    model.SetSweep(4.0F, 20.0F, 1.0F);
    int pumps = 0;
    // The line goes after the start; it is back for Cancel's stop.
    model.SetPump([&] {
        // The first pump comes after the start has been sent, so the start gets through and the
        // first block read is the request that fails.
        if (++pumps == 1) {
            m_line.SetFaultRate(GetParam().kind, 1.0);
        }
    });
    const std::string log =
        CaptureLog([&] { EXPECT_EQ(model.Tick(), TickEnd::Cancel); }, 1);
    // The line is restored only after Tick has returned, so the stop that follows the failed read
    // fails too and its message is the last box.
    m_line.SetFaultRate(GetParam().kind, 0.0);
    EXPECT_NE(log.find("Failure during Connect:"), std::string::npos) << log;
    // The read's failure, then the stop's on the same line.
    const auto boxes = m_notifier.Boxes();
    // The boxes between the first and the last are left open, since only the read's error and the
    // final message are fixed.
    ASSERT_GE(boxes.size(), 2U);
    EXPECT_EQ(boxes.front().type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes.back().text, "Failed to stop processor");
    EXPECT_EQ(CountOf(190), 1);
    EXPECT_EQ(kv::appkit::g_sweepSetpoints, Floats{1.0F});
}

INSTANTIATE_TEST_SUITE_P(Faults, RptPollFaultTest, ::testing::ValuesIn(kPollFaults),
                         test::CaseTestName<PollFaultCase>);

// --- The SoftMux reading ------------------------------------------------------------------------

// A multiplexer that hands back the block before (an empty one before the first) for the first
// reads of each block.
class RptMuxTest : public RunningProcedureLineTest {
protected:
    void StartMux(int staleReads, Words words = {}) {
        kv::hartsim::Level38900Options options;
        options.muxStaleReads = staleReads;
        // Empty words leave the device's own ramp in place, so a test can compare the result with
        // that of the direct connection.
        options.sweepWords = std::move(words);
        ASSERT_NO_FATAL_FAILURE(StartRpt(options));
    }
    static kv::appkit::RunningProcedureOptions MuxOptions() {
        kv::appkit::RunningProcedureOptions options;
        // Turns on the asking again; a block equal to the one before is then taken as stale and
        // requested once more, up to kSweepMuxRepeats times.
        options.softMux = true;
        return options;
    }
    // How often block `tag` was asked for: every frame, a re-ask repeats the one before.
    int TagReads(int tag) {
        // The frames are recorded under this mutex, so it is held for the whole count. m_wire and
        // m_frames run in step: the same index gives the command and the bytes of one request. The
        // arming request carries 128 first and so is not counted.
        std::lock_guard guard(m_wireMutex);
        const std::vector<std::uint8_t> wanted{0, static_cast<std::uint8_t>(tag)};
        int n = 0;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            n += m_wire[i].first == 192 && kv::pallas::test::RequestData(m_frames[i]) == wanted;
        }
        return n;
    }
};

TEST_F(RptMuxTest, TenStaleAnswersPerBlockAreAskedAgainAndTheSeriesIsWhole) {
    ASSERT_NO_FATAL_FAILURE(StartMux(kv::appkit::kSweepMuxRepeats));
    RunningProcedureModel model(MuxOptions());
    model.SetSweep(4.0F, 20.0F, 1.0F);
    EXPECT_EQ(RunToEnd(model), TickEnd::Ok);
    for (int tag = 1; tag <= 3; ++tag) {
        // All stale answers and then the fresh one: with ten repeats, eleven requests for each
        // block. One stale answer more would use up the repeats, as the next test shows.
        EXPECT_EQ(TagReads(tag), kv::appkit::kSweepMuxRepeats + 1) << "block " << tag;
    }
    EXPECT_EQ(kv::appkit::g_sweepSetpoints.size(), 17U);
    EXPECT_FLOAT_EQ(kv::appkit::g_sweepSetpoints.front(), 5.0F);
    EXPECT_FLOAT_EQ(kv::appkit::g_sweepSetpoints.back(), 20.0F);
    EXPECT_EQ(kv::appkit::g_sweepReadbacks.size(), 17U);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(RptMuxTest, AnEleventhStaleAnswerEndsTheReading) {
    // A short sweep, over before the reading ends.
    ASSERT_NO_FATAL_FAILURE(StartMux(kv::appkit::kSweepMuxRepeats + 1, {4000, 4010, 5000, 5010}));
    RunningProcedureModel model(MuxOptions());
    model.SetSweep(4.0F, 5.0F, 1.0F);
    // Ten asks again after the first stale answer, then the buffer is taken as it is: empty.
    EXPECT_EQ(model.Tick(), TickEnd::Cancel);
    EXPECT_EQ(TagReads(1), kv::appkit::kSweepMuxRepeats + 1);
    // After the repeats are used up the stale block, empty before the first, is accepted, and an
    // empty block ends the reading; block 2 is never asked for.
    EXPECT_EQ(TagReads(2), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No data found!"}));
    EXPECT_EQ(kv::appkit::g_sweepSetpoints, Floats{1.0F});
}

TEST_F(RptMuxTest, CancelWhileAskingAgainStopsTheSweep) {
    ASSERT_NO_FATAL_FAILURE(StartMux(kv::appkit::kSweepMuxRepeats));
    RunningProcedureModel model(MuxOptions());
    model.SetSweep(4.0F, 20.0F, 1.0F);
    int pumps = 0;
    // The first pump follows the start; the next ones each stale answer.
    model.SetPump([&] {
        // Pump 2 follows the first stale answer and pump 3 the second, so the block has been asked
        // for twice when Cancel comes. The request must be looked at between the repeats, not only
        // between blocks, or the remaining ones would still go out.
        if (++pumps == 3) {
            model.Cancel();
        }
    });
    EXPECT_EQ(model.Tick(), TickEnd::Cancel);
    EXPECT_EQ(TagReads(1), 2);
    EXPECT_EQ(TagReads(2), 0);
    // The stop before the sweep, and Cancel's.
    EXPECT_EQ(CountOf(253), 2);
    EXPECT_EQ(kv::appkit::g_sweepSetpoints, Floats{1.0F});
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

}  // namespace
}  // namespace kv::level38900::running_procedure_test
