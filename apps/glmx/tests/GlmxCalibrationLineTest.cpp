// The calibration set of Orlent GLMX on the simulated transmitter through the real server (fast
// clock), with recording views: the ZERO and SPAN procedures of both services with their
// read-backs and texts, the transmitter's refusals of a range end, an unanswered one, Record SG
// and Record SG Low/High with their limits, a refused gravity put back, the meter's Reset to
// Factory, the gravity writes of both services with the zero shift question, the change test,
// and the Calibration Tools' currents and coupling monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "GlmxLineFixture.h"
#include "calibrate/GlmxCalParametersModel.h"
#include "calibrate/GlmxCalToolsModel.h"
#include "calibrate/GlmxCalibrationCommon.h"
#include "calibrate/GlmxCalibrationModel.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxTagData.h"
#include "sheet/GlmxWriteSequence.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx::calibration_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using CommandList = std::vector<int>;

// The server's tries of a command that gets no answer.
constexpr int kCommandTries = 3;

// Looks the wording up by its symbol, so the expectations follow the loaded text table and need no
// change when a message is reworded. Copied into a string to compare with the recorded boxes.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Stands in for the Calibration page. `shown` serves both directions: the model's ShowEntries
// writes it, and a test types into the page by changing it before calling a handler, which fetches
// it with TakeEntries.
struct CalibrationView final : GlmxCalibrationView {
    bool TakeEntries(GlmxCalibrationEntries& entries) override {
        if (refuse) {
            return false;
        }
        entries = shown;
        return true;
    }
    void ShowEntries(const GlmxCalibrationEntries& entries) override { shown = entries; }
    void ShowEnables(const GlmxCalibrationEnables& e) override { enables = e; }
    void ShowTagData(const GlmxTagData& data) override { tag = data; }

    GlmxCalibrationEntries shown;
    GlmxCalibrationEnables enables;
    GlmxTagData tag;
    bool refuse = false;
};

// Stands in for the Calibration Parameters page. Reading the fields succeeds here, and the
// `report` flag of each read is logged, so a test can tell a quiet read from one that may complain
// to the user.
struct ParametersView final : GlmxCalParametersView {
    bool TakeEntries(GlmxCalParameters& values, bool report) override {
        reports.push_back(report);
        values = shown;
        return true;
    }
    void ShowEntries(const GlmxCalParameters& values) override { shown = values; }
    void ShowEnables(const GlmxCalParametersEnables& e) override { enables = e; }
    void ShowTagData(const GlmxTagData& data) override { tag = data; }

    GlmxCalParameters shown;
    GlmxCalParametersEnables enables;
    GlmxTagData tag;
    std::vector<bool> reports;  // each read of the fields: reported (true) or quiet
};

// Stands in for the Calibration Tools page and its timer. No real timer runs: the id and period
// are noted, and a test makes a tick by calling OnTimer itself, which keeps the coupling tests
// independent of the clock.
struct ToolsView final : GlmxCalToolsView {
    bool TakeEntries(GlmxCalToolsEntries& entries) override {
        entries = shown;
        return true;
    }
    void ShowEntries(const GlmxCalToolsEntries& entries) override { shown = entries; }
    void ShowEnables(bool e) override { editing = e; }
    void ShowTagData(const GlmxTagData& data) override { tag = data; }
    void ShowCoupling(const std::string& text) override { coupling = text; }
    void ShowLamp(bool l) override { lit = l; }
    void SetTimer(int id, std::chrono::milliseconds period) override {
        timerId = id;
        timerPeriod = period;
    }
    // Clears the note for the running id alone, so a model that stops the wrong timer leaves
    // timerId set and the test fails.
    void KillTimer(int id) override {
        if (id == timerId) {
            timerId = 0;
        }
    }

    GlmxCalToolsEntries shown;
    bool editing = false;
    GlmxTagData tag;
    // Starts with a text the model does not produce, so that an emptied reading can be told from
    // one that was never shown.
    std::string coupling = "unset";
    bool lit = false;
    // 0 stands for no timer running; the tests compare with it after the page is left.
    int timerId = 0;
    std::chrono::milliseconds timerPeriod{};
};

class GlmxCalibrationLineTest : public test::GlmxLineTest {
protected:
    // Does not start the line: the simulator's options differ from test to test, so RunCalibration
    // does it. The text table is shared by the process; it is loaded when there is none or when
    // the one present lacks this program's sLEV218, as after tests that used other texts.
    void SetUp() override {
        ResetGlmx();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sLEV218").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
    }
    // The bound variables belong to the process, so they are reset again for whatever test runs
    // next.
    void TearDown() override { ResetGlmx(); }

    // The transmitter in Calibration mode with `options`; `body` runs with the calibration set
    // read and editable, on a clean wire.
    void RunCalibration(kv::hartsim::GlmxOptions options, const std::function<void()>& body) {
        // Overwrites the caller's mode: the cases set service, protection and codes, and
        // Calibration mode applies to all of them.
        options.mode = kCalibrateMode;
        // If the line does not start, the helper returns here and `body` never runs; the failure
        // is already recorded.
        ASSERT_NO_FATAL_FAILURE(StartLine(options));
        RunProgram([&](IKVHartIO&) {
            // The transmitter is read before the pages are initialised, so that they open with its
            // values and not with the reset ones. EnableControls follows, because a disabled page
            // offers no buttons and reports no change.
            CmdCtrlBlock block(1, 1);
            kv::appkit::SendTableCommand(138, block);
            GlmxCalibrationModel::ReadRangeData();
            GlmxCalParametersModel::ReadSgData();
            m_parameters.OnInitDialog();
            m_calibration.OnInitDialog();
            m_tools.OnInitDialog();
            m_calibration.EnableControls(true);
            m_parameters.EnableControls(true);
            m_tools.EnableControls(true);
            // Drops the frames of the reads above, so that Commands() and Frames() in `body` begin
            // with the test's own traffic.
            ClearWire();
            body();
        });
    }

    // The order of these members matters: they are constructed in it. The views come before the
    // models that hold them, and m_parameters before m_calibration, which is given a reference to
    // it and reloads its texts after a procedure.
    CalibrationView m_calView;
    ParametersView m_paramView;
    ToolsView m_toolsView;
    GlmxCalParametersModel m_parameters{m_paramView};
    GlmxCalibrationModel m_calibration{m_calView, m_parameters};
    GlmxCalToolsModel m_tools{m_toolsView};
};

// ---------------------------------------------------------------------------------------------
// ZERO and SPAN

struct RangeCase {
    // `run` is the handler under test, `question` the symbol of the box it asks first. `command`
    // is the range command expected on the wire, `readBack` the one that fetches the gravities of
    // the service in use.
    const char* name;
    bool interface;
    void (GlmxCalibrationModel::*run)();
    const char* question;
    int command;
    int readBack;
};

// ZERO sends 37, which sets the lower range end in HART, and SPAN sends 36 for the upper one, in
// both services. What differs by service is the question and the read-back: 134 for level, 136 for
// interface.
const RangeCase kRangeCases[] = {
    {"LevelZero", false, &GlmxCalibrationModel::OnLevelZero, "sLCAL001", 37, 134},
    {"LevelSpan", false, &GlmxCalibrationModel::OnLevelSpan, "sLCAL002", 36, 134},
    {"InterfaceZero", true, &GlmxCalibrationModel::OnInterfaceZero, "sLCAL003", 37, 136},
    {"InterfaceSpan", true, &GlmxCalibrationModel::OnInterfaceSpan, "sLCAL004", 36, 136},
};

class GlmxRangeProcedureTest : public GlmxCalibrationLineTest,
                               public ::testing::WithParamInterface<RangeCase> {};

// The range end is set, the reduced span and the service's gravities read back, the Calibration
// page's and the Calibration Parameters page's gravity texts show what the transmitter holds.
TEST_P(GlmxRangeProcedureTest, SetsTheRangeEndAndShowsTheGravitiesReadBack) {
    const RangeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.interfaceService = c.interface;
    RunCalibration(options, [&] {
        // Stale values in the bound set and on both pages: only the read-back brings them.
        for (const char* name :
             {"SGCal", "SGSer", "SGLowerCal", "SGUpperCal", "SGLowerSer", "SGUpperSer"}) {
            // 7.5 is a marker the simulated transmitter does not hold. A gravity that still reads
            // 7.5 after the procedure was not read back.
            SetBound(name, 7.5f);
        }
        // Brings the marker into the texts of both pages, so they start out stale as well.
        m_calibration.LoadDeviceValues();
        m_parameters.LoadDeviceValues();
        // Queued before the handler runs, because the question is answered from this queue while
        // the call is still inside the handler.
        m_notifier.QueueAnswer(IDOK);
        (m_calibration.*c.run)();
        // The range command goes first and the reads follow: 202 for the reduced span, then the
        // gravities, then 15 for the range itself. For LevelZero that makes 37, 202, 134, 15.
        EXPECT_EQ(Commands(), (CommandList{c.command, 202, c.readBack, 15}));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Rc(c.question), Rc("sLEV218")}));
        if (c.interface) {
            // Two steps of proof: the bound value is no longer the marker, so the reply arrived,
            // and the page's text equals it, so the page was refreshed afterwards.
            EXPECT_NE(Bound<float>("SGLowerCal"), 7.5f);
            EXPECT_EQ(m_calView.shown.sgLowerCal, GravityText(Bound<float>("SGLowerCal")));
            EXPECT_EQ(m_calView.shown.sgUpperCal, GravityText(Bound<float>("SGUpperCal")));
            EXPECT_EQ(m_paramView.shown.sgLowerSer, GravityText(Bound<float>("SGLowerSer")));
            EXPECT_EQ(m_paramView.shown.sgUpperSer, GravityText(Bound<float>("SGUpperSer")));
            // The other service's gravity keeps its marker, formatted with three decimals. This
            // shows that the read-back was chosen by service and did not fetch both sets.
            EXPECT_EQ(m_calView.shown.sgCal, "7.500");
        } else {
            EXPECT_NE(Bound<float>("SGCal"), 7.5f);
            EXPECT_EQ(m_calView.shown.sgCal, GravityText(Bound<float>("SGCal")));
            EXPECT_EQ(m_paramView.shown.sgSer, GravityText(Bound<float>("SGSer")));
            EXPECT_EQ(m_calView.shown.sgLowerCal, "7.500");
        }
        // Cancelled, nothing is sent.
        ClearWire();
        // The same handler again, now answered with Cancel: the question has to come before the
        // first frame.
        m_notifier.QueueAnswer(IDCANCEL);
        (m_calibration.*c.run)();
        EXPECT_TRUE(Frames().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Procedures, GlmxRangeProcedureTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::uint8_t code;   // the simulator's answer to 36 and 37; 0 with `lost`
    bool lost;           // no answer at all
    const char* symbol;  // the box after the question, or nothing for the failure box
};

// Codes 7, 9, 10 and 14 have a text of their own. Code 16 and a missing answer have none and lead
// to the general failure box, which is recognised by the command number in it.
const RefusalCase kRefusalCases[] = {
    {"WriteProtected", 7, false, "sUTIL10"}, {"TooHigh", 9, false, "sUTIL11"},
    {"TooLow", 10, false, "sUTIL12"},        {"SpanTooSmall", 14, false, "sUTIL13"},
    {"WrongMode", 16, false, nullptr},       {"NoAnswer", 0, true, nullptr},
};

class GlmxRangeRefusalTest : public GlmxCalibrationLineTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

// A range end the transmitter refused or never heard: its message, no read-back, no completion.
TEST_P(GlmxRangeRefusalTest, NamesTheRefusalAndReadsNothingBack) {
    const RefusalCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.rangeCode = c.code;
    RunCalibration(options, [&] {
        const GlmxCalibrationEntries before = m_calView.shown;
        if (c.lost) {
            // One lost reply for each try. With fewer, a retry would get through and the range end
            // would count as set.
            m_line.ScriptFaults(0, std::vector<Fault>(kCommandTries, {FaultKind::NoReply}));
        }
        m_notifier.QueueAnswer(IDOK);
        m_calibration.OnLevelZero();
        const CommandList frames = Frames();
        // Frames() lists the retries too, so a lost command may appear several times; what matters
        // is that nothing but 37 was sent. all_of is true for an empty list, hence the separate
        // check that something was sent.
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](int f) { return f == 37; }));
        EXPECT_FALSE(frames.empty());
        const std::vector<std::string> boxes = BoxTexts();
        // Asserted because the two entries are indexed below: the question first, then the
        // refusal. A third box would be the completion message, which must not appear.
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_EQ(boxes[0], Rc("sLCAL001"));
        if (c.symbol != nullptr) {
            EXPECT_EQ(boxes[1], Rc(c.symbol));
        } else {
            EXPECT_NE(boxes[1].find("37: "), std::string::npos) << boxes[1];
        }
        EXPECT_EQ(m_calView.shown, before);
    });
}

INSTANTIATE_TEST_SUITE_P(Codes, GlmxRangeRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Record SG, Record SG Low/High

struct RecordCase {
    // The texts are typed as the user would enter them; the fields the handler does not use stay
    // empty. `symbol` is read when `sent` is 0.
    const char* name;
    void (GlmxCalibrationModel::*run)();
    const char* sgCal;
    const char* low;
    const char* high;
    int sent;            // 0: nothing sent
    const char* symbol;  // the refusal's box
};

// The level gravity may lie from 0.001 to 10, both ends included: 0.0009 and 10.01 are refused.
// For the interface pair the low one must be at least 0 and not above the high one, else sLEV200;
// equal values pass. The high one is checked against 10 afterwards: 1 with 10.5 gives sLEV201.
const RecordCase kRecordCases[] = {
    {"LowestGravity", &GlmxCalibrationModel::OnRecordSg, "0.001", "", "", 135, nullptr},
    {"HighestGravity", &GlmxCalibrationModel::OnRecordSg, "10", "", "", 135, nullptr},
    {"BelowLowest", &GlmxCalibrationModel::OnRecordSg, "0.0009", "", "", 0, "sLEV202"},
    {"AboveHighest", &GlmxCalibrationModel::OnRecordSg, "10.01", "", "", 0, "sLEV202"},
    {"LowEqualsHigh", &GlmxCalibrationModel::OnRecordSgLowHigh, "", "0.9", "0.9", 137, nullptr},
    {"BothZero", &GlmxCalibrationModel::OnRecordSgLowHigh, "", "0", "0", 137, nullptr},
    {"NegativeLow", &GlmxCalibrationModel::OnRecordSgLowHigh, "", "-0.1", "1", 0, "sLEV200"},
    {"LowAboveHigh", &GlmxCalibrationModel::OnRecordSgLowHigh, "", "1.1", "1", 0, "sLEV200"},
    {"HighAboveTen", &GlmxCalibrationModel::OnRecordSgLowHigh, "", "1", "10.5", 0, "sLEV201"},
};

class GlmxRecordTest : public GlmxCalibrationLineTest,
                       public ::testing::WithParamInterface<RecordCase> {};

TEST_P(GlmxRecordTest, SendsGravitiesInsideTheLimitsOnly) {
    const RecordCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    // The service follows from the handler, so the table needs no column for it: Record SG
    // Low/High runs in interface service, Record SG in level service.
    options.interfaceService = c.run == &GlmxCalibrationModel::OnRecordSgLowHigh;
    RunCalibration(options, [&] {
        const float sgCal = Bound<float>("SGCal");
        const float low = Bound<float>("SGLowerCal");
        m_calView.shown.sgCal = c.sgCal;
        m_calView.shown.sgLowerCal = c.low;
        m_calView.shown.sgUpperCal = c.high;
        (m_calibration.*c.run)();
        if (c.sent == 0) {
            // The limits are checked before anything is stored or sent: no frame, the one box, and
            // the bound gravities as they were.
            EXPECT_TRUE(Frames().empty());
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc(c.symbol)});
            EXPECT_EQ(Bound<float>("SGCal"), sgCal);
            EXPECT_EQ(Bound<float>("SGLowerCal"), low);
            return;
        }
        EXPECT_EQ(Commands(), CommandList{c.sent});
        EXPECT_TRUE(BoxTexts().empty());
        if (c.sent == 135) {
            // The text is read as a double and then narrowed, as a bound float requires. Comparing
            // with the double itself would fail for 0.001, which no binary type holds exactly.
            EXPECT_EQ(Bound<float>("SGCal"), static_cast<float>(TextNumber(c.sgCal)));
        } else {
            EXPECT_EQ(Bound<float>("SGLowerCal"), static_cast<float>(TextNumber(c.low)));
            EXPECT_EQ(Bound<float>("SGUpperCal"), static_cast<float>(TextNumber(c.high)));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Limits, GlmxRecordTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write-protected transmitter refuses 135: the box names it and the bound gravity stays the
// transmitter's; the Calibration Parameters page is not reloaded.
TEST_F(GlmxCalibrationLineTest, ARefusedRecordSgPutsTheGravityBack) {
    kv::hartsim::GlmxOptions options;
    options.writeProtected = true;
    RunCalibration(options, [&] {
        const float sgCal = Bound<float>("SGCal");
        // A marker for the other page: a reload would replace the 9.0 with the transmitter's
        // damping, so finding it unchanged at the end shows that the refused write did not trigger
        // one.
        m_paramView.shown.damping = 9.0f;
        m_calView.shown.sgCal = "2.5";
        m_calibration.OnRecordSg();
        EXPECT_EQ(Commands(), CommandList{135});
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_NE(boxes[0].find("135: "), std::string::npos) << boxes[0];
        EXPECT_EQ(Bound<float>("SGCal"), sgCal);
        EXPECT_EQ(m_paramView.shown.damping, 9.0f);
    });
}

// `script` holds the faults of the replies in order; replies after its end are normal. `taken`
// says whether the gravity counts as written once the retries are done.
struct WriteFaultCase {
    const char* name;
    std::vector<Fault> script;
    bool taken;
};

// A single fault of any kind leaves tries over, and the write gets through. Three in a row use up
// kCommandTries, so a lost or busy reply on each of them means failure.
const WriteFaultCase kWriteFaultCases[] = {
    {"OneReplyLost", {{FaultKind::NoReply}}, true},
    {"FromAnotherAddressOnce", {{FaultKind::WrongAddress}}, true},
    {"BadChecksumOnce", {{FaultKind::BadChecksum}}, true},
    {"EveryReplyLost", std::vector<Fault>(kCommandTries, {FaultKind::NoReply}), false},
    {"BusyOnEveryTry", std::vector<Fault>(kCommandTries, {FaultKind::Busy}), false},
    // Still at work when the server's tries have run out: nothing says the gravity was taken.
    {"LateBeyondTheTries",
     {{.kind = FaultKind::Delayed, .delay = std::chrono::milliseconds{5000}}},
     false},
};

class GlmxWriteFaultTest : public GlmxCalibrationLineTest,
                           public ::testing::WithParamInterface<WriteFaultCase> {};

// Record SG on a noisy line: a retry that gets through counts as written; a gravity the
// transmitter never took is named and put back.
TEST_P(GlmxWriteFaultTest, AGravityCountsOnlyWhenTheTransmitterTookIt) {
    const WriteFaultCase& c = GetParam();
    RunCalibration({}, [&] {
        const float sgCal = Bound<float>("SGCal");
        m_calView.shown.sgCal = "1.250";
        // Scripted after the set-up reads of RunCalibration, so the first fault meets the reply to
        // 135.
        m_line.ScriptFaults(0, c.script);
        m_calibration.OnRecordSg();
        const CommandList frames = Frames();
        EXPECT_FALSE(frames.empty());
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](int f) { return f == 135; }));
        if (c.taken) {
            EXPECT_TRUE(BoxTexts().empty());
            // 1.25 has an exact binary form, so the text, the double and the float agree and an
            // exact comparison is right.
            EXPECT_EQ(Bound<float>("SGCal"), 1.25f);
        } else {
            const std::vector<std::string> boxes = BoxTexts();
            ASSERT_EQ(boxes.size(), 1U);
            EXPECT_NE(boxes[0].find("135: "), std::string::npos) << boxes[0];
            EXPECT_EQ(Bound<float>("SGCal"), sgCal);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, GlmxWriteFaultTest, ::testing::ValuesIn(kWriteFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ZERO the transmitter took whose read-back is lost: the read is named, no completion message,
// the texts keep what they showed.
TEST_F(GlmxCalibrationLineTest, ALostReadBackEndsTheProcedureWithoutItsMessage) {
    RunCalibration({}, [&] {
        const GlmxCalibrationEntries before = m_calView.shown;
        // The first reply is left alone, so 37 is taken; the next three are lost, which uses up
        // the tries of 202. The commands after it are answered again.
        std::vector<Fault> script{{FaultKind::None}};
        script.insert(script.end(), kCommandTries, {FaultKind::NoReply});
        m_line.ScriptFaults(0, script);
        m_notifier.QueueAnswer(IDOK);
        m_calibration.OnLevelZero();
        // The lost 202 does not cut the sequence short: 134 and 15 are still sent. Its three tries
        // count as one command here.
        EXPECT_EQ(Commands(), (CommandList{37, 202, 134, 15}));
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_NE(boxes[1].find("202: "), std::string::npos) << boxes[1];
        // The box names the command that failed and not the ones that were answered after it.
        EXPECT_EQ(boxes[1].find("134: "), std::string::npos) << boxes[1];
        EXPECT_EQ(m_calView.shown, before);
    });
}

// A ZERO or SPAN moves the range end to the present level; the range is read back, so leaving
// Calibrate mode with Yes writes the new range and does not undo the procedure.
TEST_P(GlmxRangeProcedureTest, TheLeaveKeepsTheRangeTheProcedureSet) {
    const RangeCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.interfaceService = c.interface;
    RunCalibration(options, [&] {
        // 37 moves the lower range end and 36 the upper one. The bound name of the lower end is
        // spelled with a small second l, and the name has to match exactly.
        const char* end = c.command == 37 ? "Lowerlevel" : "UpperLevel";
        const float before = Bound<float>(end);
        m_notifier.QueueAnswer(IDOK);
        (m_calibration.*c.run)();
        // Taken from the simulator's own table and not from the program, so the comparison below
        // is with what the transmitter really holds.
        float taken = 0.0F;
        WithModel([&](kv::hartsim::GlmxModel& model) { taken = model.Table().Float(end); });
        // If the procedure had left the range end where it was, the checks that follow would pass
        // without proving anything.
        ASSERT_NE(taken, before);
        EXPECT_EQ(Bound<float>(end), taken);
        // The page must show the new end as well, since the leave stores the page's entries into
        // the bound variables and writes those.
        EXPECT_EQ(c.command == 37 ? m_paramView.shown.lowLevel : m_paramView.shown.highLevel,
                  taken);
        // The leave with Yes: both pages check, store and write.
        ASSERT_TRUE(m_calibration.ValidateEntries());
        ASSERT_TRUE(m_parameters.ValidateEntries());
        // Check both pages first, then store both: a refused entry on either one must leave the
        // bound variables untouched.
        m_calibration.StoreVariables();
        m_parameters.StoreVariables();
        ClearWire();
        GlmxCommandCheck check;
        // BeforeStore() gives the bound values from before the store, which the write sequence
        // needs to put back whatever the transmitter refuses. `check` collects the outcome of each
        // command.
        GlmxCalibrationModel::WriteRangeData(check, m_parameters.BeforeStore());
        EXPECT_TRUE(check.AllTaken()) << check.FailureText();
        EXPECT_EQ(Commands(), (CommandList{34, 201, 44, 156, 203}));
        float after = 0.0F;
        WithModel([&](kv::hartsim::GlmxModel& model) { after = model.Table().Float(end); });
        // The write of the whole range has run over the procedure's result. Had the page kept the
        // old end, the transmitter would now hold `before` again.
        EXPECT_EQ(after, taken);
    });
}

// The leave checks the calibration gravities as the procedures that record them do: a
// failure names the first one and nothing is sent.
struct LeaveGravityCase {
    // `entries` lists the texts in the order level gravity, interface low, interface high, meter.
    const char* name;
    bool interface;
    GlmxCalibrationEntries entries;
    const char* symbol;  // nullptr: the gravities pass
};

const LeaveGravityCase kLeaveGravityCases[] = {
    {"LevelValid", false, {"1.000", "0.800", "1.000", "1.000"}, nullptr},
    {"LevelAboveTen", false, {"50", "0.800", "1.000", "1.000"}, "sLEV202"},
    {"LevelZero", false, {"0", "0.800", "1.000", "1.000"}, "sLEV202"},
    {"LevelLowest", false, {"0.001", "0.800", "1.000", "1.000"}, nullptr},
    {"LevelIgnoresInterface", false, {"1.000", "2.000", "1.000", "1.000"}, nullptr},
    {"InterfaceValid", true, {"50", "0.800", "1.000", "1.000"}, nullptr},
    {"InterfaceLowAboveHigh", true, {"1.000", "1.200", "1.000", "1.000"}, "sLEV200"},
    {"InterfaceNegativeLow", true, {"1.000", "-0.1", "1.000", "1.000"}, "sLEV200"},
    {"InterfaceHighAboveTen", true, {"1.000", "0.800", "10.5", "1.000"}, "sLEV201"},
    {"MeterAboveTen", false, {"1.000", "0.800", "1.000", "11"}, "sLEV212"},
    {"MeterNegative", true, {"1.000", "0.800", "1.000", "-1"}, "sLEV212"},
    {"ServiceBeforeMeter", false, {"50", "0.800", "1.000", "11"}, "sLEV202"},
};

class GlmxLeaveGravityTest : public GlmxCalibrationLineTest,
                             public ::testing::WithParamInterface<LeaveGravityCase> {};

TEST_P(GlmxLeaveGravityTest, TheLeaveChecksTheCalibrationGravities) {
    const LeaveGravityCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.interfaceService = c.interface;
    RunCalibration(options, [&] {
        m_calView.shown = c.entries;
        // The return value and the box have to agree: a refusal without a message or a message
        // with a pass would both be wrong.
        EXPECT_EQ(m_calibration.ValidateEntries(), c.symbol == nullptr);
        if (c.symbol == nullptr) {
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc(c.symbol)});
        }
        EXPECT_TRUE(Frames().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Gravities, GlmxLeaveGravityTest, ::testing::ValuesIn(kLeaveGravityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The gravity meter

TEST_F(GlmxCalibrationLineTest, ResetToFactoryOnlyWhileTheMeterHasAUserCalibration) {
    kv::hartsim::GlmxOptions options;
    // 0 means the meter has no user calibration: its group is enabled, but there is nothing to
    // reset.
    options.sgCalibrate = 0;
    RunCalibration(options, [&] {
        EXPECT_TRUE(m_calView.enables.meter);
        EXPECT_FALSE(m_calView.enables.resetToFactory);
        // Changes the bound variable alone, not the transmitter. The button follows when
        // EnableControls evaluates the enables again, not at the moment of the change.
        SetBound<std::uint8_t>("SGCalibrate", 1);
        m_calibration.EnableControls(true);
        EXPECT_TRUE(m_calView.enables.resetToFactory);
        m_calibration.EnableControls(false);
        // A disabled page switches everything off, the reset button included, although SGCalibrate
        // is still 1.
        EXPECT_EQ(m_calView.enables, GlmxCalibrationEnables{});
    });
}

TEST_F(GlmxCalibrationLineTest, ResetToFactoryReadsTheMeterBackAndDisablesItself) {
    kv::hartsim::GlmxOptions options;
    options.sgCalibrate = 1;
    RunCalibration(options, [&] {
        ASSERT_TRUE(m_calView.enables.resetToFactory);
        // A marker that the read-back has to replace. The page's text is then compared with the
        // new bound value, not with a fixed number.
        SetBound("SGMeterCal", 3.0f);
        m_notifier.QueueAnswer(IDOK);
        m_calibration.OnResetToFactory();
        // 247 performs the reset and 152 reads the meter back. That read also delivers the state
        // that disables the button, so no second reset is offered.
        EXPECT_EQ(Commands(), (CommandList{247, 152}));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Rc("sLEV219"), Rc("sLEV219a")}));
        EXPECT_EQ(m_calView.shown.sgMeterCal, GravityText(Bound<float>("SGMeterCal")));
        EXPECT_NE(Bound<float>("SGMeterCal"), 3.0f);
        EXPECT_FALSE(m_calView.enables.resetToFactory);
    });
}

TEST_F(GlmxCalibrationLineTest, MeterSpanKeepsTheTransmittersGravityWhenCancelled) {
    RunCalibration({}, [&] {
        const float meter = Bound<float>("SGMeterCal");
        // Above the limit of 10: the entry is refused with sLEV212 before any question, so no
        // answer is queued for this attempt.
        m_calView.shown.sgMeterCal = "10.5";
        m_calibration.OnMeterSpan();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sLEV212")});
        m_calView.shown.sgMeterCal = "1.25";
        m_notifier.QueueAnswer(IDCANCEL);
        m_calibration.OnMeterSpan();
        // Covers both attempts so far, the refused and the cancelled one, as the wire has not been
        // cleared in between.
        EXPECT_TRUE(Frames().empty());
        // After Cancel the typed 1.25 must not stay in the bound variable, or the program would
        // show a gravity the transmitter never received.
        EXPECT_EQ(Bound<float>("SGMeterCal"), meter);
        m_notifier.QueueAnswer(IDOK);
        m_calibration.OnMeterSpan();
        EXPECT_EQ(Commands(), (CommandList{246, 138}));
        EXPECT_EQ(Bound<float>("SGMeterCal"), 1.25f);
        // The boxes add up over the three attempts, so the last one is looked at: the completion
        // message of the confirmed write.
        EXPECT_EQ(BoxTexts().back(), Rc("sLEV218"));
    });
}

// ---------------------------------------------------------------------------------------------
// The gravities of the leave

struct SgWriteCase {
    const char* name;
    bool interface;
    int answer;  // to sLEV220; 0 when it is not asked
    CommandList commands;
};

// In interface service 137 is followed by 202, which fetches the zero shift the transmitter has
// computed, and then comes the question. OK writes the page's own value with 203, Cancel skips
// that write, and a last 202 reads the result in both cases. Level service asks nothing and needs
// a single read.
const SgWriteCase kSgWriteCases[] = {
    {"Level", false, 0, {135, 202}},
    {"InterfaceKeepsThePagesZeroShift", true, IDOK, {137, 202, 203, 202}},
    {"InterfaceKeepsTheComputedZeroShift", true, IDCANCEL, {137, 202, 202}},
};

class GlmxSgWriteTest : public GlmxCalibrationLineTest,
                        public ::testing::WithParamInterface<SgWriteCase> {};

TEST_P(GlmxSgWriteTest, WritesTheGravitiesOfTheService) {
    const SgWriteCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.interfaceService = c.interface;
    RunCalibration(options, [&] {
        // New service gravities; in interface service the transmitter recomputes its zero shift.
        m_paramView.shown.sgSer = "1.250";
        m_paramView.shown.sgLowerSer = "0.500";
        // Differs from what the transmitter computes, so the end value tells whose zero shift was
        // kept.
        m_paramView.shown.zeroShift = 3.0f;
        // Validated before stored, in the order the leave uses; a failure here would mean the
        // test's own entries are outside the limits.
        ASSERT_TRUE(m_parameters.ValidateEntries());
        m_parameters.StoreVariables();
        if (c.answer != 0) {
            m_notifier.QueueAnswer(c.answer);
        }
        GlmxCommandCheck check;
        m_parameters.WriteSgData(check);
        EXPECT_TRUE(check.AllTaken()) << check.FailureText();
        // Without faults every frame is a command of its own (the last two may both be 202).
        EXPECT_EQ(Frames(), c.commands);
        if (c.answer == 0) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(Bound<float>("SGSer"), 1.25f);
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sLEV220")});
            // Compares two truth values, so it checks both directions: with OK the zero shift must
            // be the page's 3.0, with Cancel it must not be.
            EXPECT_EQ(Bound<float>("ZeroShift") == 3.0f, c.answer == IDOK);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Services, GlmxSgWriteTest, ::testing::ValuesIn(kSgWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refused writes are all named in one box after the sequence; the bound variables they carried
// go back to what the transmitter holds, so the page's entries are still a change and the next
// leave asks again.
TEST_F(GlmxCalibrationLineTest, RefusedLeaveWritesAreNamedTogether) {
    kv::hartsim::GlmxOptions options;
    options.writeProtected = true;
    RunCalibration(options, [&] {
        // The float variables that the writes below carry; LevUnits is a single byte and is kept
        // and compared on its own.
        const char* const kCarried[] = {"Damping",    "LowerSignal", "UpperSignal", "Lowerlevel",
                                        "UpperLevel", "ZeroShift",   "ReducedSpan", "SGSer"};
        std::vector<float> device;
        for (const char* name : kCarried) {
            device.push_back(Bound<float>(name));
        }
        const std::uint8_t units = Bound<std::uint8_t>("LevUnits");
        // Each entry is moved away from the loaded value within its limits, so the validation
        // passes and a variable that was not put back is noticed.
        m_paramView.shown.damping += 1.0f;
        m_paramView.shown.lowCurrent = 4.5f;
        m_paramView.shown.highCurrent = 19.5f;
        m_paramView.shown.lowLevel = 1.0f;
        m_paramView.shown.highLevel = 13.0f;
        m_paramView.shown.levelUnit = "ft";
        m_paramView.shown.zeroShift = 2.0f;
        m_paramView.shown.reducedSpan = 3.0f;
        m_paramView.shown.sgSer = "1.250";
        ASSERT_TRUE(m_parameters.ValidateEntries());
        m_parameters.StoreVariables();
        GlmxCommandCheck check;
        // The same `check` goes through both sequences, which is why the refusals of the range
        // data and of the gravities end up in one box.
        GlmxCalibrationModel::WriteRangeData(check, m_parameters.BeforeStore());
        m_parameters.WriteSgData(check);
        EXPECT_EQ(Commands(), (CommandList{34, 201, 44, 156, 203, 135, 202}));
        // 202 is missing from the failures: it is a read, and write protection does not refuse it.
        // The sequence also runs to its end although its first command already failed.
        EXPECT_EQ(check.FailedCommands(), (CommandList{34, 201, 44, 156, 203, 135}));
        EXPECT_FALSE(check.Report());
        ASSERT_EQ(BoxTexts().size(), 1U);
        for (std::size_t i = 0; i < std::size(kCarried); ++i) {
            EXPECT_EQ(Bound<float>(kCarried[i]), device[i]) << kCarried[i];
        }
        EXPECT_EQ(Bound<std::uint8_t>("LevUnits"), units);
        // The bound variables are back at the transmitter's values while the page still shows the
        // typed ones, and this difference is what the change test reports.
        EXPECT_TRUE(m_parameters.IsModified());
    });
}

// The calibration gravities of the Calibration page on the leave: the service's go with 135 or
// 137, a meter gravity typed in place of the transmitter's with 246; each one the transmitter
// does not take goes back to what it holds, the others keep what was sent.
struct LeaveSetGravityCase {
    const char* name;
    bool interface;
    bool writeProtected;
    std::vector<Fault> script;  // the faults of the leave's replies, in order
    std::string meter;          // typed; empty: as loaded
    int answer;                 // to sLEV220; 0 when it is not asked
    CommandList commands;
    CommandList refused;
};

// The meter's 246 is sent when its text was changed, so LevelMeterAsLoaded goes without it. In
// LevelMeterReplyLost the first reply answers 135 and the next three lost ones use up the tries of
// 246. InterfaceRefused queues no answer: with 137 refused, the zero shift question does not come
// up.
const LeaveSetGravityCase kLeaveSetGravityCases[] = {
    {"LevelTaken", false, false, {}, "1.200", 0, {135, 246, 202}, {}},
    {"LevelRefused", false, true, {}, "1.200", 0, {135, 246, 202}, {135, 246}},
    {"LevelMeterAsLoaded", false, false, {}, "", 0, {135, 202}, {}},
    {"LevelMeterReplyLost",
     false,
     false,
     {{FaultKind::None}, {FaultKind::NoReply}, {FaultKind::NoReply}, {FaultKind::NoReply}},
     "1.200",
     0,
     {135, 246, 202},
     {246}},
    {"LevelServiceBusy",
     false,
     false,
     std::vector<Fault>(kCommandTries, {FaultKind::Busy}),
     "",
     0,
     {135, 202},
     {135}},
    {"InterfaceTaken", true, false, {}, "1.200", IDCANCEL, {137, 202, 246, 202}, {}},
    {"InterfaceRefused", true, true, {}, "1.200", 0, {137, 202, 246, 202}, {137, 246}},
};

class GlmxLeaveSetGravityTest : public GlmxCalibrationLineTest,
                                public ::testing::WithParamInterface<LeaveSetGravityCase> {};

TEST_P(GlmxLeaveSetGravityTest, TheBoundGravitiesAreWhatTheTransmitterTook) {
    const LeaveSetGravityCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.interfaceService = c.interface;
    options.writeProtected = c.writeProtected;
    RunCalibration(options, [&] {
        const char* const kGravities[] = {"SGCal", "SGLowerCal", "SGUpperCal", "SGMeterCal"};
        // What the transmitter holds before the leave. Each gravity must end either here or at the
        // typed value.
        std::vector<float> device;
        for (const char* name : kGravities) {
            device.push_back(Bound<float>(name));
        }
        m_calView.shown.sgCal = "1.500";
        m_calView.shown.sgLowerCal = "0.600";
        m_calView.shown.sgUpperCal = "1.100";
        if (!c.meter.empty()) {
            m_calView.shown.sgMeterCal = c.meter;
        }
        // Kept for the last check: putting bound variables back must not touch the page's entries.
        const GlmxCalibrationEntries typed = m_calView.shown;
        ASSERT_TRUE(m_calibration.ValidateEntries());
        ASSERT_TRUE(m_parameters.ValidateEntries());
        m_calibration.StoreVariables();
        m_parameters.StoreVariables();
        // Scripted right before the writes, so the first entry of the script meets the reply to
        // the service's write.
        m_line.ScriptFaults(0, c.script);
        if (c.answer != 0) {
            m_notifier.QueueAnswer(c.answer);
        }
        GlmxCommandCheck check;
        m_parameters.WriteSgData(check);
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(check.FailedCommands(), c.refused);

        // What the bound set holds now is what the transmitter holds: read back, it stays.
        const auto taken = [&](int command) {
            // Sent and not refused. A command missing from the list, such as 246 for an unchanged
            // meter text, counts as not taken, and its gravity is expected to be the
            // transmitter's.
            return std::find(c.commands.begin(), c.commands.end(), command) != c.commands.end() &&
                   std::find(c.refused.begin(), c.refused.end(), command) == c.refused.end();
        };
        const int serviceWrite = c.interface ? 137 : 135;
        // For LevelTaken this gives 1.5 for the level gravity, the device's values for the
        // interface pair and 1.2 for the meter. The pair was typed too, but 135 does not carry it,
        // so it may not remain in the bound set.
        const std::vector<float> expected = {
            taken(serviceWrite) && !c.interface ? 1.5f : device[0],
            taken(serviceWrite) && c.interface ? 0.6f : device[1],
            taken(serviceWrite) && c.interface ? 1.1f : device[2],
            taken(246) ? TextFloat(c.meter) : device[3],
        };
        std::vector<float> bound;
        for (const char* name : kGravities) {
            bound.push_back(Bound<float>(name));
            // Overwrites the variable after noting it, so that the values compared at the end can
            // come from the replies alone.
            SetBound(name, 9.0f);
        }
        EXPECT_EQ(bound, expected);
        // Ends the script, so that a fault left over cannot hit the reads.
        m_line.ScriptFaults(0, {});
        GlmxCommandCheck reads;
        // 134 brings the level gravity, 136 the interface pair and 152 the meter's. Together they
        // refill the four variables marked with 9.0.
        for (const int command : {134, 136, 152}) {
            ASSERT_TRUE(SendCalCommand(reads, command)) << command;
        }
        for (std::size_t i = 0; i < std::size(kGravities); ++i) {
            EXPECT_EQ(Bound<float>(kGravities[i]), expected[i]) << kGravities[i];
        }
        // The page keeps the entries for another try.
        EXPECT_EQ(m_calView.shown, typed);
    });
}

INSTANTIATE_TEST_SUITE_P(Gravities, GlmxLeaveSetGravityTest,
                         ::testing::ValuesIn(kLeaveSetGravityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write sequence puts back from its own copy of the snapshot: the page may already have started
// its next one (as the configuration pages do before the sequence reports).
TEST_F(GlmxCalibrationLineTest, AWriteSequencePutsBackWhatItWasGiven) {
    kv::hartsim::GlmxOptions options;
    options.writeProtected = true;
    RunCalibration(options, [&] {
        const float held = Bound<float>("SGCal");
        // Taken while the variables still hold the transmitter's values; that is what a refused
        // write goes back to.
        GlmxBoundSnapshot before({"SGCal", "SGSer"});
        GlmxWriteSequence writes(before);
        // Emptied on purpose: if the sequence kept a reference instead of a copy, it would find
        // nothing to put back.
        before = GlmxBoundSnapshot();
        SetBound("SGCal", held + 1.0f);
        // Send returns false for a refused command. The names passed with it are the variables
        // that 135 carries and that are put back in that case.
        EXPECT_FALSE(writes.Send(135, {"SGCal", "SGSer"}));
        EXPECT_EQ(Bound<float>("SGCal"), held);
        EXPECT_EQ(writes.Refused(), CommandList{135});
    });
}

// The change test compares the gravity texts in double precision: a loaded 0.800 is a change.
TEST_F(GlmxCalibrationLineTest, TheChangeTestFollowsTheBoundValues) {
    RunCalibration({}, [&] {
        // The text "0.800" read as a double is 0.8, while the bound float widened to double is
        // about 0.80000001. The two differ, so an unedited page already counts as modified.
        ASSERT_EQ(m_paramView.shown.sgLowerSer, "0.800");
        EXPECT_TRUE(m_parameters.IsModified());
        // 0.5 and 1.0 have exact binary forms, so text and float agree after the reload and the
        // page counts as unchanged. The edits below start from this state.
        for (const auto& [name, value] :
             {std::pair{"SGLowerSer", 0.5f}, std::pair{"SGUpperSer", 1.0f},
              std::pair{"SGSer", 1.0f}}) {
            SetBound(name, value);
        }
        m_parameters.LoadDeviceValues();
        EXPECT_FALSE(m_parameters.IsModified());
        m_paramView.shown.damping += 1.0f;
        EXPECT_TRUE(m_parameters.IsModified());
        // Reloading drops the edited damping, so the next change is tested on its own.
        m_parameters.LoadDeviceValues();
        m_paramView.shown.levelUnit = "ft";
        EXPECT_TRUE(m_parameters.IsModified());
        // The change test reads the fields quietly; only the checks report a refused entry.
        m_paramView.reports.clear();
        (void)m_parameters.IsModified();
        (void)m_parameters.ValidateEntries();
        // In the order of the two calls above: the change test reads quietly, the validation reads
        // with reporting on.
        EXPECT_EQ(m_paramView.reports, (std::vector<bool>{false, true}));
        m_parameters.EnableControls(false);
        // Once disabled, the page reports no change, whatever its fields hold.
        EXPECT_FALSE(m_parameters.IsModified());
    });
}

// ---------------------------------------------------------------------------------------------
// The checks of the Calibration Parameters page, in their order: the first failure wins

GlmxCalParameters ValidParameters() {
    // A set that passes all the checks. Each case alters a fresh copy, so a message can come from
    // the altered values alone.
    GlmxCalParameters v;
    v.lowLevel = 0.0f;
    v.highLevel = 14.0f;
    v.levelUnit = "in";
    v.zeroShift = 0.0f;
    v.reducedSpan = 0.0f;
    v.damping = 1.0f;
    v.lowCurrent = 4.0f;
    v.highCurrent = 20.0f;
    v.sgLowerSer = "0.800";
    v.sgUpperSer = "1.000";
    v.sgSer = "1.000";
    return v;
}

// `change` is a function and not a single value, so that a case can break several limits at once
// and show which check comes first.
struct ValidationCase {
    const char* name;
    std::function<void(GlmxCalParameters&)> change;
    const char* symbol;  // nullptr: the values pass
};

const ValidationCase kValidationCases[] = {
    {"Valid", [](GlmxCalParameters&) {}, nullptr},
    {"NegativeLowService", [](GlmxCalParameters& v) { v.sgLowerSer = "-0.1"; }, "sLEV203"},
    {"LowServiceAboveHigh", [](GlmxCalParameters& v) { v.sgLowerSer = "1.1"; }, "sLEV203"},
    {"HighServiceAboveTen", [](GlmxCalParameters& v) { v.sgUpperSer = "10.5"; }, "sLEV204"},
    {"ServiceGravityAtLowest", [](GlmxCalParameters& v) { v.sgSer = "0.001"; }, "sLEV202"},
    {"ServiceGravityJustAbove", [](GlmxCalParameters& v) { v.sgSer = "0.0011"; }, nullptr},
    {"ServiceGravityAboveTen", [](GlmxCalParameters& v) { v.sgSer = "10.01"; }, "sLEV202"},
    {"ServiceGravityTen", [](GlmxCalParameters& v) { v.sgSer = "10"; }, nullptr},
    {"NegativeDamping", [](GlmxCalParameters& v) { v.damping = -0.1f; }, "sLEV205"},
    {"DampingAbove32", [](GlmxCalParameters& v) { v.damping = 32.5f; }, "sLEV205"},
    {"LowCurrentLowest", [](GlmxCalParameters& v) { v.lowCurrent = 3.8f; }, nullptr},
    {"LowCurrentBelow", [](GlmxCalParameters& v) { v.lowCurrent = 3.79f; }, "sLEV206"},
    {"LowCurrentAboveHigh", [](GlmxCalParameters& v) { v.lowCurrent = 20.1f; }, "sLEV206"},
    {"HighCurrentHighest", [](GlmxCalParameters& v) { v.highCurrent = 20.5f; }, nullptr},
    {"HighCurrentAbove", [](GlmxCalParameters& v) { v.highCurrent = 20.51f; }, "sLEV207"},
    {"LowLevelBelow", [](GlmxCalParameters& v) { v.lowLevel = -10000.0f; }, "sLEV208"},
    {"LowLevelAboveHigh", [](GlmxCalParameters& v) { v.lowLevel = 15.0f; }, "sLEV208"},
    {"HighLevelAbove", [](GlmxCalParameters& v) { v.highLevel = 10000.0f; }, "sLEV209"},
    {"ZeroShiftLowest", [](GlmxCalParameters& v) { v.zeroShift = -9999.9f; }, nullptr},
    {"ZeroShiftAbove", [](GlmxCalParameters& v) { v.zeroShift = 10000.0f; }, "sLEV210"},
    {"ReducedSpan99", [](GlmxCalParameters& v) { v.reducedSpan = 99.0f; }, nullptr},
    {"ReducedSpanAbove", [](GlmxCalParameters& v) { v.reducedSpan = 99.5f; }, "sLEV211"},
    {"NegativeReducedSpan", [](GlmxCalParameters& v) { v.reducedSpan = -1.0f; }, "sLEV211"},
    // Several failures: the first check in the order wins.
    {"ServiceBeforeDamping",
     [](GlmxCalParameters& v) {
         // 0 breaks the gravity limit and 40 the damping limit; sLEV202 shows that the gravities
         // are checked before the damping.
         v.sgSer = "0";
         v.damping = 40.0f;
     },
     "sLEV202"},
    {"CurrentBeforeLevelAndSpan",
     [](GlmxCalParameters& v) {
         // 21 is above the highest current, 10000 above the highest level and 100 above the
         // largest reduced span. The current's message wins, so the currents come before both
         // others.
         v.highCurrent = 21.0f;
         v.highLevel = 10000.0f;
         v.reducedSpan = 100.0f;
     },
     "sLEV207"},
    {"LevelServiceBeforeInterface",
     [](GlmxCalParameters& v) {
         // Both gravities are above 10, and the result is sLEV204, the message of the interface
         // pair's high one. The pair is therefore checked before sgSer.
         v.sgUpperSer = "11";
         v.sgSer = "11";
     },
     "sLEV204"},
};

TEST(GlmxCalParametersValidationTest, TheFirstFailingCheckGivesTheMessage) {
    for (const ValidationCase& c : kValidationCases) {
        SCOPED_TRACE(c.name);
        GlmxCalParameters values = ValidParameters();
        c.change(values);
        const std::optional<const char*> problem = CalParametersProblem(values);
        if (c.symbol == nullptr) {
            // The streamed text is evaluated when the expectation fails, and in that case the
            // optional holds a value, so reading it is valid.
            EXPECT_FALSE(problem.has_value()) << *problem;
        } else {
            ASSERT_TRUE(problem.has_value());
            EXPECT_STREQ(*problem, c.symbol);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Calibration Tools

struct CurrentCase {
    const char* name;
    float current;
    bool sent;
};

// Both ends belong to the range: 3.6 and 23.0 are sent, 3.59 and 23.01 are refused.
const CurrentCase kCurrentCases[] = {
    {"Highest", 23.0f, true},
    {"AboveHighest", 23.01f, false},
    {"Lowest", 3.6f, true},
    {"BelowLowest", 3.59f, false},
};

class GlmxSetCurrentTest : public GlmxCalibrationLineTest,
                           public ::testing::WithParamInterface<CurrentCase> {};

TEST_P(GlmxSetCurrentTest, SendsCurrentsInsideTheLoopsRangeOnly) {
    const CurrentCase& c = GetParam();
    RunCalibration({}, [&] {
        // A marker: for a refused current the bound FixedSignal must still be 12, so the check has
        // to come before the store.
        SetBound("FixedSignal", 12.0f);
        m_toolsView.shown.current = c.current;
        m_tools.OnSetCurrent();
        if (c.sent) {
            EXPECT_EQ(Commands(), CommandList{40});
            EXPECT_EQ(Bound<float>("FixedSignal"), c.current);
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_TRUE(Frames().empty());
            EXPECT_EQ(Bound<float>("FixedSignal"), 12.0f);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Rc("sCL3_100")});
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Range, GlmxSetCurrentTest, ::testing::ValuesIn(kCurrentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlmxCouplingTextTest, ShowsTheOffsetFromMidScale) {
    const struct {
        std::int32_t counts;
        const char* text;
    } cases[] = {{1048560, "0.00"},
                 {1048560 + 20971, "1.00"},
                 {1048560 - 20971, "-1.00"},
                 {1048560 + 104856, "5.00"}};
    // One percent is a hundredth of twice the mid-scale count: 2 * 1048560 / 100 = 20971.2. An
    // offset of 20971 gives 0.99999, shown as 1.00, and 104856 gives exactly 5.00. Below mid-scale
    // the sign is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        EXPECT_EQ(CouplingText(c.counts), c.text);
    }
}

struct CouplingCase {
    const char* name;
    std::int32_t coupling;
    const char* text;
};

const CouplingCase kCouplingCases[] = {{"MidScale", 0, "0.00"}, {"OnePercent", 20971, "1.00"}};

class GlmxCouplingTest : public GlmxCalibrationLineTest,
                         public ::testing::WithParamInterface<CouplingCase> {};

// The monitor: on with its lamp and timer 6 at 1500 ms, each tick reads 170, leaving the page
// stops it and clears the reading; coming back does not restart it.
TEST_P(GlmxCouplingTest, TheMonitorReadsWhileItsLampIsLit) {
    const CouplingCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.coupling = c.coupling;
    RunCalibration(options, [&] {
        m_tools.OnCouplingMethod();
        EXPECT_TRUE(m_toolsView.lit);
        EXPECT_EQ(m_toolsView.timerId, kCouplingTimer);
        EXPECT_EQ(m_toolsView.timerPeriod, kCouplingPeriod);
        m_tools.OnTimer();
        EXPECT_EQ(Commands(), CommandList{170});
        EXPECT_EQ(m_toolsView.coupling, c.text);
        // A tick without an answer shows no reading rather than the last one.
        m_line.ScriptFaults(0, std::vector<Fault>(kCommandTries, {FaultKind::NoReply}));
        // All tries of this tick are lost. An old figure left on the page would look like a fresh
        // measurement, so the text is emptied.
        m_tools.OnTimer();
        EXPECT_EQ(m_toolsView.coupling, "");
        EXPECT_TRUE(m_tools.OnKillActive());
        EXPECT_FALSE(m_toolsView.lit);
        EXPECT_EQ(m_toolsView.timerId, 0);
        EXPECT_EQ(m_toolsView.coupling, "");
        ClearWire();
        // Activating the page must not resume the monitor. The tick after it stands for one that
        // arrives late: with the monitor off it sends nothing.
        m_tools.OnSetActive();
        m_tools.OnTimer();
        EXPECT_EQ(m_toolsView.timerId, 0);
        EXPECT_TRUE(Frames().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Offsets, GlmxCouplingTest, ::testing::ValuesIn(kCouplingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxCalibrationLineTest, FixedCurrentsAndTrims) {
    RunCalibration({}, [&] {
        // Drives the loop to 4 mA with command 40 and presets the reading with 4.0, which the user
        // then replaces by what the meter in the loop shows.
        m_tools.OnFourMa();
        EXPECT_EQ(m_toolsView.shown.fourMaReading, 4.0f);
        m_toolsView.shown.fourMaReading = 4.02f;
        // The measured 4.02 goes out as MeasuredSignal with 45, the HART zero trim. The gain trim
        // below does the same at 20 mA with 46.
        m_tools.OnSetZero();
        EXPECT_EQ(Bound<float>("MeasuredSignal"), 4.02f);
        m_tools.OnTwentyMa();
        EXPECT_EQ(m_toolsView.shown.twentyMaReading, 20.0f);
        m_toolsView.shown.twentyMaReading = 19.97f;
        m_tools.OnSetGain();
        EXPECT_EQ(Bound<float>("MeasuredSignal"), 19.97f);
        // Sends 40 once more with a current of 0, which in HART ends the fixed current mode and
        // returns the output to the measurement. That is the fifth command in the list below.
        m_tools.StopFixedCurrent();
        EXPECT_EQ(Commands(), (CommandList{40, 45, 40, 46, 40}));
        EXPECT_EQ(Bound<float>("FixedSignal"), 0.0f);
        EXPECT_TRUE(BoxTexts().empty());
    });
}

// ---------------------------------------------------------------------------------------------
// The set-range reply check, by status and whole response code

class GlmxRangeResponseTest : public ::testing::Test {
protected:
    // Needs the program's texts but no line: the reply block is filled by hand in the test.
    void SetUp() override {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sUTIL10").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
    }
};

TEST_F(GlmxRangeResponseTest, ComparesTheWholeResponseCode) {
    kv::platform::ScriptedNotifier notifier;
    // The code is compared as a whole and not by its bits: 26 contains the bits of 16, 8 and 2,
    // and a bit test would take it for the refusals 10 or 16. With 8 it passes as a warning. A
    // refusal code decides the message even when the status is 0 or -6; without a code, a negative
    // status leads to the failure box.
    const struct {
        const char* name;
        std::int32_t status;
        int code;
        bool taken;
        const char* symbol;  // nullptr: no box; "" the failure box
    } cases[] = {
        {"Success", 1, 0, true, nullptr},
        {"WarningOfAnotherMeaning", 1, 26, true, nullptr},
        {"UpdateFailure", 1, 8, true, nullptr},
        {"WriteProtected", 1, 7, false, "sUTIL10"},
        {"TooHigh", 1, 9, false, "sUTIL11"},
        {"TooLow", 1, 10, false, "sUTIL12"},
        {"SpanTooSmall", 1, 14, false, "sUTIL13"},
        {"WrongMode", 1, 16, false, ""},
        {"Busy", 1, 32, false, ""},
        {"CommandNotImplemented", 1, 64, false, ""},
        {"RefusedReplyLeftUnfinished", 0, 9, false, "sUTIL11"},
        {"RefusedReplyWithoutOutcome", -6, 10, false, "sUTIL12"},
        {"WrongModeLeftUnfinished", 0, 16, false, ""},
        {"TimeOut", -3, 0, false, ""},
        {"ServerBusy", -2, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CmdCtrlBlock block(1, 0);
        block.m_Status = c.status;
        // The response code sits in the upper byte, so 9 becomes 0x0900. The lower byte, the
        // device status in a HART reply, stays 0.
        block.m_RspWord = c.code << 8;
        block.m_Cmd = 37;
        // The notifier keeps the boxes of all cases, so a new one shows as an increase over this
        // count.
        const std::size_t boxes = notifier.Boxes().size();
        EXPECT_EQ(CheckRangeCommandResponse(block), c.taken);
        if (c.symbol == nullptr) {
            EXPECT_EQ(notifier.Boxes().size(), boxes);
            continue;
        }
        ASSERT_EQ(notifier.Boxes().size(), boxes + 1);
        const std::string text = notifier.Boxes().back().text;
        // An empty symbol marks the general failure box. It is recognised by the command number
        // set above, since its wording depends on the failure.
        if (*c.symbol != '\0') {
            EXPECT_EQ(text, Rc(c.symbol));
        } else {
            EXPECT_NE(text.find("37: "), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace kv::glmx::calibration_line_test
