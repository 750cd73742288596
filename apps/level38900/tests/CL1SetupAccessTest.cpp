/*
 * Checks the Basic Setup access object against a simulated level transmitter: what it sends and in
 * which order, which boxes it shows and what the device holds afterwards. A test first sets the
 * device's mode and fills the variable map, then clears the recorded requests, queues answers for
 * the boxes to come and calls the operation. The map and the device model are separate, so a value
 * edited in the model is unknown to the access object until it reads it. Operations that write are
 * expected to refuse outside mode 0, and the search for an SG pair may need several writes to
 * reach its goal.
 */
#include "basicsetup/CL1SetupAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::level38900::cl1_setup_access_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using test::LevelRequest;
using SetupWire = std::vector<LevelRequest>;

// Adds to the level line a fresh access object and the starting point the tests share. Helpers
// that edit the model go through m_line.EditDevice instead of sending a request.
class CL1SetupAccessTest : public test::LevelLineTest {
protected:
    // The transmitter in the given mode, its mode and the values the Basic Setup page shows
    // read into the variable map (as the page has them before it writes).
    void StartInMode(std::uint8_t mode) {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        // Changes the mode inside the model only. The access object learns of it from the read in
        // the next line.
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        // The last argument asks for a read from the device; with false the getters answer from
        // the variable map.
        ASSERT_EQ(m_access.IsDeviceMode(mode, true), true);
        // Scratch space: the reads below are made to fill the map, and their results are not
        // looked at. That is why the same slots are reused.
        float values[4] = {};
        m_access.GetServiceType(true);
        m_access.GetLevelSg(&values[0], &values[1], true);
        m_access.GetInterfaceSg(&values[0], &values[1], &values[2], &values[3], true);
        m_access.GetOutputRange(&values[0], &values[1], kLevelOutputSelector, true);
        // The preparing reads must not appear in the request lists the tests compare.
        ClearWire();
    }
    void SetCalibration(std::int32_t lower, std::int32_t upper) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) {
            // The map still holds no trace of this range, so a test that uses it proves that the
            // access object reads the range itself.
            m_level->SetCalibrationRange(lower, upper);
        });
    }
    // True keeps repeated equal frames, which Requests() otherwise leaves out. Tests that count
    // requests need it, at the price that a server retry would be counted too.
    SetupWire AllRequests() { return Requests(true); }
    long Count(LevelRequest request) {
        // Kept in a local because each call returns a new vector; begin and end have to come from
        // the same one.
        const SetupWire all = AllRequests();
        return std::count(all.begin(), all.end(), request);
    }
    // What the SG pair search writes to the log at the debug level, captured from stdout.
    template <class Run>
    std::string Traced(Run run) {
        // Runs the callable with logging at kLogInfo3, the level the search's step lines need, and
        // returns the captured text.
        return CaptureLog(run, kLogInfo3);
    }

    CL1SetupAccess m_access;
};

// --- The raw-range test -----------------------------------------------------------------------

struct RawRangeCase {
    const char* name;
    std::int32_t lower;
    std::int32_t upper;
    // The service SG; it is divided by the calibration SG below to scale the calibrated span.
    float numerator;
    float denominator;
    bool valid;
};

// A pair passes when the size of the span times numerator/denominator is at least 5600 and stays
// within 31 bits. For Scaled5600, 11300 - 100 = 11200 and 11200 x 0.5 = 5600, just enough. A span
// of 2^31 is refused before scaling, so 0.25 does not help it, while 1200000 x 2000 = 2.4 billion
// fails after scaling. NegativeCalibrationSg shows that the signs are tested one by one: -1/-1
// gives a harmless 1 and is still refused.
const RawRangeCase kRawRangeCases[] = {
    {"EqualRangesHaveNoSpan", 500000, 500000, 1.0F, 1.0F, false},
    {"Exactly5600", 0, 5600, 1.0F, 1.0F, true},
    {"Only5599", 0, 5599, 1.0F, 1.0F, false},
    {"Scaled5600", 100, 11300, 0.5F, 1.0F, true},
    {"DownwardSpanCounts", 11200, 0, 1.0F, 2.0F, true},
    {"TopOfTheRange", 0, std::numeric_limits<std::int32_t>::max(), 1.0F, 1.0F, true},
    {"SpanOf2To31", -1, std::numeric_limits<std::int32_t>::max(), 1.0F, 1.0F, false},
    {"SpanOf2To31EvenWhenScaledDown", -1, std::numeric_limits<std::int32_t>::max(), 0.25F, 1.0F,
     false},
    {"ProductAbove2To31", 0, 1200000, 2000.0F, 1.0F, false},
    {"ZeroCalibrationSg", 0, 1200000, 1.0F, 0.0F, false},
    {"NegativeCalibrationSg", 0, 1200000, -1.0F, -1.0F, false},
    {"NegativeServiceSg", 0, 1200000, -1.0F, 1.0F, false},
    {"QuotientNotFinite", 0, 1200000, std::numeric_limits<float>::infinity(), 1.0F, false},
    {"ServiceSgNotANumber", 0, 1200000, std::numeric_limits<float>::quiet_NaN(), 1.0F, false},
};

class CL1RawRangeTest : public CL1SetupAccessTest,
                        public ::testing::WithParamInterface<RawRangeCase> {};

// Sends each row through the plain function and through the access object, which must agree. The
// second path takes the range from the device and not from the caller.
TEST_P(CL1RawRangeTest, TheDevicesCalibrationRangeDecides) {
    const RawRangeCase& c = GetParam();
    // The upper limit comes first here, the reverse of the table and of SetCalibration.
    EXPECT_EQ(RawRangeValid(c.upper, c.lower, c.numerator, c.denominator), c.valid);
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    // Has to follow StartInMode, which would fail without a started transmitter.
    SetCalibration(c.lower, c.upper);
    EXPECT_EQ(m_access.IsRawRangeValid(&c.numerator, &c.denominator), c.valid);
    // The range is read once in every case, even where the SG values alone, such as a NaN, would
    // settle the answer.
    EXPECT_EQ(Requests(), (SetupWire{{152, -1}}));
}

// GoogleTest builds the test names from these strings, so a case name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CL1RawRangeTest, ::testing::ValuesIn(kRawRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- ZERO and SPAN ----------------------------------------------------------------------------

TEST_F(CL1SetupAccessTest, SpanWritesTheServiceTypeBeforeItReadsItAndZeroOnlyReads) {
    // SPAN and ZERO differ in the first step: SPAN writes the service type with 171 and reads it
    // back with 170, ZERO only reads it. Both then write the level SG with 150, set their range
    // end with 36 or 37, and finish with 136 and 202.
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.SetUpperRangeHere());
    EXPECT_EQ(Requests(), (SetupWire{{171, 158}, {170, 158}, {150, 0}, {36, -1}, {136, -1},
                                    {202, -1}}));
    ClearWire();
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.SetLowerRangeHere());
    EXPECT_EQ(Requests(), (SetupWire{{170, 158}, {150, 0}, {37, -1}, {136, -1}, {202, -1}}));
    ASSERT_EQ(BoxTexts().size(), 2U);
    EXPECT_EQ(BoxTexts()[0], kv::rc::ProgramText("sLCAL002"));
    EXPECT_EQ(BoxTexts()[1], kv::rc::ProgramText("sLCAL001"));
}

TEST_F(CL1SetupAccessTest, InterfaceServiceAsksItsOwnQuestionAndWritesTheInterfaceSg) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    ASSERT_TRUE(m_access.SetServiceType(kLevelServiceInterface, true));
    // SetServiceType sends its own requests, which do not belong to the ZERO being checked.
    ClearWire();
    m_notifier.QueueAnswer(IDOK);
    EXPECT_TRUE(m_access.SetLowerRangeHere());
    // The service type read by 170 steers the rest: the interface service writes its SG under
    // selector 20 where the level service used 0, and the question has another text.
    EXPECT_EQ(Requests(), (SetupWire{{170, 158}, {150, 20}, {37, -1}, {136, -1}, {202, -1}}));
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0], kv::rc::ProgramText("sLCAL003"));
}

TEST_F(CL1SetupAccessTest, CancelAfterTheServiceReadSendsNothingMore) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_access.SetLowerRangeHere());
    // The read has to come before the question because its wording depends on the service type.
    // Cancel then stops everything after it.
    EXPECT_EQ(Requests(), (SetupWire{{170, 158}}));
    ClearWire();
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_access.SetUpperRangeHere());
    // Cancelling SPAN does not undo its first step: the service type was already written when the
    // question appeared, and no request restores it.
    EXPECT_EQ(Requests(), (SetupWire{{171, 158}, {170, 158}}));
}

TEST_F(CL1SetupAccessTest, ARefusedZeroIsShownByItsResponseCodeText) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    // 170 and 150 answered, 37 refused with response code 9. The device refuses 37 itself: a
    // script counts requests, and a server retry of a late reply would move the refusal onto
    // 170 or 150.
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
        // Replaces the model's handler for 37 with one that answers code 9 and no data.
        device.SetCommand(37, [](kv::hartsim::SimDevice&, const kv::hartsim::CommandRequest&) {
            return kv::hartsim::CommandResult{9, {}};
        });
    });
    m_notifier.QueueAnswer(IDOK);
    // The refusal does not reach the caller as an exception: SetLowerRangeHere shows it in a box
    // and returns false.
    EXPECT_FALSE(m_access.SetLowerRangeHere());
    // Nothing follows the refused 37, so the 136 and 202 of a successful ZERO are left out.
    EXPECT_EQ(Requests(), (SetupWire{{170, 158}, {150, 0}, {37, -1}}));
    ASSERT_EQ(BoxTexts().size(), 2U);
    // The response code sits in the high byte of the word, so code 9 is passed as 9 << 8 = 2304.
    EXPECT_EQ(BoxTexts()[1], GetResponseCodeText(9 << 8, 37));
    EXPECT_EQ(m_notifier.Boxes()[1].type, MB_OK | MB_ICONERROR);
    // The block throws again for the next request, refused as well (the server's retries
    // included).
    m_line.ScriptFaults(0, std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 9, 0}));
    EXPECT_THROW(m_access.GetServiceType(true), CKvHartException);
}

TEST_F(CL1SetupAccessTest, OutsideSetupModeTheOperationsRefuseWithoutARequest) {
    // Mode 3 is read into the map here, so the calls below can refuse from the stored mode without
    // asking the device.
    ASSERT_NO_FATAL_FAILURE(StartInMode(3));
    const float sg = 1.0F;
    EXPECT_FALSE(m_access.SetServiceType(1, true));
    EXPECT_FALSE(m_access.SetOutputRange(&sg, &sg, true));
    EXPECT_FALSE(m_access.SetLevelSg(&sg, &sg, true, true));
    EXPECT_FALSE(m_access.WriteLevelSgPair(1.0F, 1.0F));
    EXPECT_FALSE(m_access.SetLowerRangeHere());
    EXPECT_FALSE(m_access.SetUpperRangeHere());
    // Empty also for ZERO and SPAN: the mode is tested before their service type request and
    // before their question.
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CL1SetupAccessTest, GetOutputRangeSetsTheSelectorOutsideSetupModeToo) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(3));
    // Starts from a different value, so the check below can only pass if GetOutputRange itself
    // sets the selector.
    SetLevelByte("AO_type_Selector", 0);
    float lrv = 0.0F;
    float urv = 0.0F;
    EXPECT_TRUE(m_access.GetOutputRange(&lrv, &urv, kLevelOutputSelector, false));
    EXPECT_EQ(kv::pallas::DeviceByte("AO_type_Selector"), kLevelOutputSelector);
    // With false the range comes from the map that StartInMode filled; only the selector changes.
    // The same call with true sends the one 170 read.
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_access.GetOutputRange(&lrv, &urv, kLevelOutputSelector, true));
    EXPECT_EQ(Requests(), (SetupWire{{170, 242}}));
    EXPECT_LT(lrv, urv);
}

TEST_F(CL1SetupAccessTest, AnOutputRangeWriteReadsBothSubrangesBack) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    const float newLrv = 4.5F;
    const float newUrv = 19.5F;
    // The transmitter has no second output: its subrange read is refused, the write stands.
    EXPECT_TRUE(m_access.SetOutputRange(&newLrv, &newUrv, true));
    // One write, then a read for each of the two subranges. The refusal of the second read is
    // swallowed: the call still returns true and shows no box.
    EXPECT_EQ(Requests(), (SetupWire{{171, 242}, {170, 242}, {170, 242}}));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FLOAT_EQ(m_level->FloatValue("Output Current LRV#1"), 4.5F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("Output Current URV#1"), 19.5F);
}

// --- The SG pair search -----------------------------------------------------------------------

TEST_F(CL1SetupAccessTest, APairThatPassesAtOnceIsWrittenWithTwoRequestsAndNoTrace) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    const float cal = 1.0F;
    const float ser = 0.5F;
    bool found = false;
    // Passing the result out by reference lets one run deliver both the return value and the log
    // text.
    const std::string trace = Traced([&] { found = m_access.FindValidSgPair(&cal, &ser); });
    EXPECT_TRUE(found);
    // The present pair is read with two 151 requests and the calibrated range with 152, then the
    // goal is written in two 150 requests. No step between is needed: 1200000 counts x 0.5 / 1 =
    // 600000, far above 5600.
    EXPECT_EQ(AllRequests(), (SetupWire{{151, 0}, {151, 1}, {152, -1}, {150, 0}, {150, 1}}));
    EXPECT_EQ(trace.find("SG_Cal="), std::string::npos) << trace;
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 0.5F);
}

TEST_F(CL1SetupAccessTest, APairRefusedInOneStepIsReachedThroughTheWrittenMidpoint) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    // The model refuses 0.004/0.004 from 1/1 (0.004 against 1 leaves 4800 counts).
    const float cal = 0.004F;
    const float ser = 0.004F;
    bool found = false;
    const std::string trace = Traced([&] { found = m_access.FindValidSgPair(&cal, &ser); });
    EXPECT_TRUE(found);
    // Two pairs are written, the midpoint and then the goal. From 1/1 the midpoint is (1 + 0.004)
    // / 2 = 0.502 for both values. Against 0.502 the service SG of 0.004 leaves 1200000 x 0.004 /
    // 0.502, about 9560 counts, so the second step passes.
    EXPECT_EQ(Count({150, 0}), 2);
    EXPECT_EQ(Count({150, 1}), 2);
    // Each step reads its present pair and the calibrated ranges once.
    EXPECT_EQ(Count({152, -1}), Count({151, 0}));
    // The trace line is written for the step between, never for a goal reached directly, as the
    // test before this one shows.
    EXPECT_NE(trace.find("\nSG_Cal=0.502\t  SG_Service =0.502\n"), std::string::npos) << trace;
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_CalLevel"), 0.004F);
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 0.004F);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CL1SetupAccessTest, APairTheDeviceNeverAcceptsEndsAtTheStepBound) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    // 1200000 counts x 0.001 is below 5600 whatever the steps.
    const float cal = 1.0F;
    const float ser = 0.001F;
    EXPECT_FALSE(m_access.FindValidSgPair(&cal, &ser));
    // The bound is what ends the search: halving the distance would otherwise go on towards a pair
    // the device can never take.
    EXPECT_LE(Count({150, 0}), kMaxSgIntermediatePairs);
    // Rules out a search that gives up without trying; at least one step was written.
    EXPECT_GT(Count({150, 0}), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupSgSearchFailedText)}));
    // The device holds the last step it took, a pair inside the raw range.
    const float heldCal = m_level->FloatValue("SG_CalLevel");
    const float heldSer = m_level->FloatValue("SG_SerLevel");
    // 120000 and 1320000 are the model's calibrated limits, a span of 1200000. With the
    // calibration SG at 1 the service SG cannot go below 5600 / 1200000, about 0.00467, so the
    // held value stays above the goal of 0.001.
    EXPECT_TRUE(RawRangeValid(1320000, 120000, heldSer, heldCal));
    EXPECT_GT(heldSer, ser);
}

// --- Record SG and the recalculated-SG check ----------------------------------------------------

TEST_F(CL1SetupAccessTest, RecordSgSetsTheServiceTypeAndWritesThePairInOneRequest) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    EXPECT_TRUE(m_access.WriteLevelSgPair(1.0F, 0.8F));
    // Unlike the search, which writes the two SGs in separate 150 requests, this sends the pair in
    // a single one, after the service type has been written and read back.
    EXPECT_EQ(Requests(), (SetupWire{{251, -1}, {171, 158}, {170, 158}, {150, 0}}));
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 0.8F);
    ClearWire();
    EXPECT_TRUE(m_access.WriteInterfaceSgPair(0.7F, 1.0F, 0.75F, 1.0F));
    // The same sequence with selector 20; all four interface values travel in the one 150 request.
    EXPECT_EQ(Requests(), (SetupWire{{251, -1}, {171, 158}, {170, 158}, {150, 20}}));
    EXPECT_EQ(m_level->Value("confServiceFlag"), (std::vector<std::uint8_t>{1}));
    // The third argument, 0.75, is the one that must arrive as this service value.
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerInterfaceL"), 0.75F);
}

TEST_F(CL1SetupAccessTest, TheRecalculatedSgCheckReadsFault57) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    EXPECT_TRUE(m_access.CheckRecalculatedSg());
    // Raised in the model alone, so the second check can notice it only by reading the device
    // again with 136.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->RaiseFault(57); });
    EXPECT_FALSE(m_access.CheckRecalculatedSg());
    // The two status reads are equal frames, so Requests() would show one; AllRequests is needed
    // to prove that each check reads anew.
    EXPECT_EQ(AllRequests(), (SetupWire{{136, -1}, {136, -1}}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kSetupSgOutOfRangeText)}));
    EXPECT_EQ(m_notifier.Boxes()[0].type, MB_OK | MB_ICONWARNING);
}

struct AccessFailureCase {
    const char* name;
    FaultKind kind;
};

class CL1AccessFailureTest : public CL1SetupAccessTest,
                             public ::testing::WithParamInterface<AccessFailureCase> {};

// Follows a failed write from the exception to the box the user sees, using the status the command
// block kept.
TEST_P(CL1AccessFailureTest, AFailedWriteThrowsAndIsShownWithTheBlocksStatus) {
    ASSERT_NO_FATAL_FAILURE(StartInMode(0));
    m_line.SetFaultRate(GetParam().kind, 1.0);
    bool thrown = false;
    // A try block instead of EXPECT_THROW, because the caught object itself has to be passed to
    // the box function and examined afterwards.
    try {
        m_access.WriteLevelSgPair(1.0F, 0.8F);
    } catch (CKvHartException& error) {
        thrown = true;
        ShowHartExceptionBox(error, m_access.Block());
        // Showing the box marks the exception as reported, which is why it is caught by non-const
        // reference.
        EXPECT_TRUE(error.IsReported());
    }
    EXPECT_TRUE(thrown);
    // The block still holds the status, response word and command of the failed request. The
    // expected text is built from them, so the check holds for all three faults without fixed
    // strings.
    const CmdCtrlBlock* block = m_access.Block();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{CmdCtrlBlock::GetStatusText(
                              block->m_Status, block->m_RspWord, block->m_Cmd)}));
    m_line.SetFaultRate(GetParam().kind, 0.0);
    // 1.0 is the service SG the device started with; the 0.8 of the failed call must not be there.
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 1.0F);  // nothing reached the device
}

INSTANTIATE_TEST_SUITE_P(Faults, CL1AccessFailureTest,
                         ::testing::Values(AccessFailureCase{"LineGone", FaultKind::NoReply},
                                           AccessFailureCase{"Busy", FaultKind::Busy},
                                           AccessFailureCase{"WrongAddress",
                                                             FaultKind::WrongAddress}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::level38900::cl1_setup_access_test
