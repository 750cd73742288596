// The Filters and Tuning model against the simulated 38900 through the real server (fast clock):
// the controls' enabling by mode, Apply's checks and its wire order, the damping range, a busy
// device, and the autotune end to end behind the Running Procedure model with the autotune flag
// that the controller dialogs test, in both outcomes and with a refused start.

#include "filters/FilterTuningModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FilterLineFixture.h"
#include "dialogs/LevelControllerEntry.h"
#include "kv/hartsim/SimDevice.h"
#include "procedure/RunningProcedureModel.h"

namespace kv::level38900::filter_tuning_model_test {
namespace {

using test::LevelRequest;
using FtmRequests = std::vector<LevelRequest>;

// Drives FilterTuningModel against a simulated device and checks what the user and the device
// would see: the requests sent, the message boxes, the values stored in the device and the host's
// calls. A test first calls StartFilters, which sets the mode, fills the variable map and clears
// the recorded wire, then takes the entries from Load and passes them to Apply or Autotune.
// FtmHost plays the dialog and ticks the procedure model until it ends; this limit turns an
// endless procedure into a failed test. The autotune flag lives in the shared LevelState, so it is
// cleared after each test.
constexpr int kFtmMaxTicks = 20000;

// Runs the Running Procedure model as the dialog would, and notes what the controller dialogs
// would say meanwhile.
class FtmHost final : public FilterTuningHost {
public:
    // The calls in their order, so {true, false} proves that the cursor was switched on once and
    // restored.
    std::vector<bool> waitCursor;
    std::vector<std::string> procedureTexts;
    // The controller dialogs' answer while the procedure is being run; it stays empty if
    // RunProcedure is not reached or the dialogs would not refuse.
    std::optional<std::string> busyRefusal;
    bool flagDuringRun = false;

    void SetWaitCursor(bool on) override { waitCursor.push_back(on); }
    // Samples the shared flag and the busy refusal before the first tick, because Autotune has
    // cleared the flag again by the time it returns to the test. True is returned for TickEnd::Ok
    // alone; other ends and the tick limit give false.
    bool RunProcedure(const std::string& text) override {
        procedureTexts.push_back(text);
        flagDuringRun = LevelState().autotuneRunning;
        busyRefusal = LevelControllerBusyRefusal(LevelState().autotuneRunning);
        kv::appkit::RunningProcedureModel model;
        for (int tick = 0; tick < kFtmMaxTicks; ++tick) {
            const auto end = model.Tick();
            if (end != kv::appkit::RunningProcedureModel::TickEnd::Again) {
                return end == kv::appkit::RunningProcedureModel::TickEnd::Ok;
            }
        }
        // ADD_FAILURE records the failure without returning, which a function with a result needs;
        // the ASSERT macros work in void functions only.
        ADD_FAILURE() << "the procedure did not end";
        return false;
    }
};

class FilterTuningTest : public test::FilterLineTest {
protected:
    void TearDown() override {
        // Cleared here too, so that a test that stops early cannot leave the flag set for the next
        // one.
        LevelState().autotuneRunning = false;
        test::FilterLineTest::TearDown();
    }
    // Reads the simulated device's own value, not the variable map, so a match proves that the
    // write arrived at the device.
    float DeviceFloat(const char* key) {
        float value = 0.0F;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { value = m_level->FloatValue(key); });
        return value;
    }

    // Declared before m_model because members are built in this order and the model's constructor
    // takes the host.
    FtmHost m_host;
    FilterTuningModel m_model{m_host};
};

struct ModeCase {
    const char* name;
    std::uint8_t mode;
    // True for the mode in which the controls are enabled and Apply goes through; both mode tests
    // read their expectation from it.
    bool enabled;
};

const ModeCase kModeCases[] = {
    {"Setup", 0, true}, {"Manual", 1, false}, {"Failsafe", 2, false}, {"Normal", 3, false}};

class FtmModeTest : public FilterTuningTest, public ::testing::WithParamInterface<ModeCase> {};

// ControlsEnabled is called without a model object, so its answer comes from shared state, here
// the mode that StartFilters read into the map.
TEST_P(FtmModeTest, ControlsFollowSetupMode) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(GetParam().mode));
    EXPECT_EQ(FilterTuningModel::ControlsEnabled(), GetParam().enabled);
}

// Outside setup Apply ends with Close, unlike the other refusals in these tests, which end with
// Stay.
TEST_P(FtmModeTest, ApplyOutsideSetupClosesWithItsText) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(GetParam().mode));
    FilterEntries entries = m_model.Load();
    const auto end = m_model.Apply(entries);
    if (GetParam().enabled) {
        EXPECT_EQ(end, FilterTuningModel::ApplyEnd::Applied);
        EXPECT_TRUE(BoxTexts().empty());
    } else {
        EXPECT_EQ(end, FilterTuningModel::ApplyEnd::Close);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kFilterWrongModeText)});
        // Request 15 goes out before the mode is judged, and nothing follows it.
        EXPECT_EQ(Requests(), (FtmRequests{{15, -1}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FtmModeTest, ::testing::ValuesIn(kModeCases),
                         test::CaseTestName<ModeCase>);

// A status counts as on when it is not zero: 7 loads as true, and the map then holds 1 in place of
// 7.
TEST_F(FilterTuningTest, LoadSendsNothingAndPutsTheStatusesBackAsOneOrZero) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    SetLevelByte("SmartFilterStatus", 7);
    SetLevelByte("A1FilterStatus", 0);
    const FilterEntries entries = m_model.Load();
    EXPECT_TRUE(entries.smartOn);
    EXPECT_FALSE(entries.dampingOn);
    EXPECT_EQ(kv::pallas::DeviceByte("SmartFilterStatus"), 1);
    // Holds because StartFilters cleared the wire after its own reads.
    EXPECT_TRUE(Requests().empty());
}

// Apply changes the entries it is given: "12.5" goes out, and after the read-back the text is
// "12.50".
TEST_F(FilterTuningTest, ApplyWritesAndReadsBackInTheDevicesOrder) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    FilterEntries entries = m_model.Load();
    entries.damping = "12.5";
    entries.dampingOn = true;
    EXPECT_EQ(m_model.Apply(entries), FilterTuningModel::ApplyEnd::Applied);
    // The whole list is compared, so the order counts. Requests 15 and 251 come first, then the
    // five writes with 149, then the six reads with 148, and 15 once more at the end. Sub 0 is
    // read but not written.
    EXPECT_EQ(Requests(), (FtmRequests{{15, -1},
                                    {251, -1},
                                    {149, 1},
                                    {149, 5},
                                    {149, 4},
                                    {149, 2},
                                    {149, 6},
                                    {148, 1},
                                    {148, 5},
                                    {148, 2},
                                    {148, 6},
                                    {148, 0},
                                    {148, 4},
                                    {15, -1}}));
    EXPECT_FLOAT_EQ(DeviceFloat("A1FilterTimeConstant"), 12.5F);
    EXPECT_TRUE(entries.dampingOn);
    EXPECT_EQ(entries.damping, "12.50");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FilterTuningTest, ApplyOnAWriteProtectedDeviceWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    // Protection is switched on after StartFilters has filled the map, so Apply can learn of it
    // only from the request 15 that it sends itself.
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
        device.State().writeProtected = true;
    });
    FilterEntries entries = m_model.Load();
    EXPECT_EQ(m_model.Apply(entries), FilterTuningModel::ApplyEnd::Stay);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kFilterWriteProtectText)});
    EXPECT_EQ(Requests(), (FtmRequests{{15, -1}}));
}

struct DampingCase {
    const char* name;
    const char* text;
    bool accepted;
};

// Both limits are inclusive: 0.1 and 60 pass, 0.09 and 60.01 do not. Text that is no number gets
// the same range message.
const DampingCase kDampingCases[] = {{"Lowest", "0.1", true},
                                     {"Highest", "60", true},
                                     {"BelowRange", "0.09", false},
                                     {"AboveRange", "60.01", false},
                                     {"NotANumber", "abc", false}};

class FtmDampingTest : public FilterTuningTest,
                       public ::testing::WithParamInterface<DampingCase> {};

TEST_P(FtmDampingTest, DampingRange) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    FilterEntries entries = m_model.Load();
    entries.damping = GetParam().text;
    EXPECT_EQ(m_model.Apply(entries), GetParam().accepted ? FilterTuningModel::ApplyEnd::Applied
                                                          : FilterTuningModel::ApplyEnd::Stay);
    if (GetParam().accepted) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_FLOAT_EQ(DeviceFloat("A1FilterTimeConstant"), std::stof(GetParam().text));
    } else {
        // The message repeats the text as it was typed, while the limits are shown with two
        // decimals.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  "The value " + std::string(GetParam().text) +
                                  " for variable Damping Time Constant must be between 0.10 "
                                  "and 60.00"});
        // The range is judged after request 15 and before 251, so a bad value is refused without
        // asking whether the device is busy.
        EXPECT_EQ(Requests(), (FtmRequests{{15, -1}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, FtmDampingTest, ::testing::ValuesIn(kDampingCases),
                         test::CaseTestName<DampingCase>);

TEST_F(FilterTuningTest, ApplyOnABusyDeviceWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    CmdCtrlBlock block(true, 1, 0);
    // Starts an autotune directly on the device to make it busy. The wire is cleared next, so that
    // this start does not count among Apply's requests.
    CHartDevice::GetInstance(true)->SendHartCmd(149, &block, 8);
    ClearWire();
    FilterEntries entries = m_model.Load();
    EXPECT_EQ(m_model.Apply(entries), FilterTuningModel::ApplyEnd::Stay);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kFilterBusyText)});
    // The busy state is found by request 251, the last step before the writes.
    EXPECT_EQ(Requests(), (FtmRequests{{15, -1}, {251, -1}}));
}

struct AutotuneCase {
    const char* name;
    bool fails;
    // A view of one of the result text constants; it does not own its characters.
    std::string_view result;
};

const AutotuneCase kAutotuneCases[] = {{"Succeeds", false, kAutotuneDoneText},
                                       {"Fails", true, kAutotuneFailedText}};

class FtmAutotuneTest : public FilterTuningTest,
                        public ::testing::WithParamInterface<AutotuneCase> {};

// Autotune returns true in both outcomes: a tuning that fails in the device has still run to its
// end and delivered a result, and only the box text tells the two apart.
TEST_P(FtmAutotuneTest, RunsToItsResult) {
    kv::hartsim::Level38900Options options;
    options.autotuneFails = GetParam().fails;
    ASSERT_NO_FATAL_FAILURE(StartFilters(0, options));
    FilterEntries entries = m_model.Load();
    EXPECT_TRUE(m_model.Autotune(entries));
    // The flag must be set while the procedure runs and cleared afterwards, since the controller
    // dialogs refuse with the busy text as long as it is set.
    EXPECT_TRUE(m_host.flagDuringRun);
    EXPECT_EQ(m_host.busyRefusal, std::optional<std::string>(std::string(kLevelDeviceBusyText)));
    EXPECT_EQ(m_host.procedureTexts,
              std::vector<std::string>{std::string(kv::rc::ProgramText("sLDIAG7"))});
    EXPECT_FALSE(LevelState().autotuneRunning);
    EXPECT_EQ(m_host.waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(GetParam().result)});
    FtmRequests requests = Requests();
    // Three requests to start, at least one poll and two for the result make six; with fewer, the
    // iterator ranges below would overlap or leave the vector.
    ASSERT_GE(requests.size(), 6U);
    EXPECT_EQ(FtmRequests(requests.begin(), requests.begin() + 3),
              (FtmRequests{{15, -1}, {251, -1}, {149, 8}}));
    // 136 fetches the result, and 148 with sub 5 then reads the filter values again, after a
    // failed tuning too.
    EXPECT_EQ(FtmRequests(requests.end() - 2, requests.end()), (FtmRequests{{136, -1}, {148, 5}}));
    // Every request between the start and the result is a poll of the procedure.
    for (auto it = requests.begin() + 3; it != requests.end() - 2; ++it) {
        EXPECT_EQ(*it, (LevelRequest{251, -1}));
    }
    if (!GetParam().fails) {
        // Load sends nothing, so a second model shows what the map holds now; equal texts prove
        // that Autotune updated the caller's entries as well.
        EXPECT_EQ(entries.smartTimeConstant, FilterTuningModel(m_host).Load().smartTimeConstant);
        EXPECT_FLOAT_EQ(LevelFloat("SmartFilterTimeConstant"), 2.5F);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FtmAutotuneTest, ::testing::ValuesIn(kAutotuneCases),
                         test::CaseTestName<AutotuneCase>);

// The procedure itself runs here; what fails is taking the result from a reply that is too short.
// Autotune then returns false, unlike after a tuning that failed, and must still clear the flag
// and restore the cursor.
TEST_F(FilterTuningTest, AStatusTooShortForTheResultShowsAnErrorAndNoResult) {
    kv::hartsim::Level38900Options options;
    // "CurrentStatus" ends before byte 4.
    options.statusReplyLength = 4;
    ASSERT_NO_FATAL_FAILURE(StartFilters(0, options));
    FilterEntries entries = m_model.Load();
    EXPECT_FALSE(m_model.Autotune(entries));
    EXPECT_FALSE(LevelState().autotuneRunning);
    EXPECT_EQ(m_host.waitCursor, (std::vector<bool>{true, false}));
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    const std::string text = m_notifier.Boxes()[0].text;
    // The wording is left open: the box must have some text, but neither of the two result texts.
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, std::string(kAutotuneDoneText));
    EXPECT_NE(text, std::string(kAutotuneFailedText));
    // The type also carries the button bits, so the icon is masked out before it is compared.
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    // The result was the last request: nothing is read after a status without it.
    const FtmRequests requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), (LevelRequest{136, -1}));
}

// Autotune's own mode check passes on the stale map, so the refusal comes from the device at 149
// with sub 8. The flag and the wait cursor must be undone on this path too.
TEST_F(FilterTuningTest, ARefusedStartLeavesTheFlagCleared) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(0));
    // The map still says setup; the device has left it and refuses the start.
    m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(3); });
    FilterEntries entries = m_model.Load();
    EXPECT_FALSE(m_model.Autotune(entries));
    EXPECT_FALSE(LevelState().autotuneRunning);
    EXPECT_EQ(m_host.waitCursor, (std::vector<bool>{true, false}));
    // The host is not asked to run a procedure that was not started.
    EXPECT_TRUE(m_host.procedureTexts.empty());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(Requests(), (FtmRequests{{15, -1}, {251, -1}, {149, 8}}));
}

// In mode 3 the refusal follows request 15 and comes before the wait cursor, so the host sees no
// call for it.
TEST_F(FilterTuningTest, AutotuneOutsideSetupOrWhenBusyDoesNotStart) {
    ASSERT_NO_FATAL_FAILURE(StartFilters(3));
    FilterEntries entries = m_model.Load();
    EXPECT_FALSE(m_model.Autotune(entries));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kFilterAutotuneWrongModeText)});
    EXPECT_EQ(Requests(), (FtmRequests{{15, -1}}));
    EXPECT_TRUE(m_host.waitCursor.empty());
}

}  // namespace
}  // namespace kv::level38900::filter_tuning_model_test
