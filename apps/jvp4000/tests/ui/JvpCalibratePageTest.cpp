// The Calibrate page of Orlent JVp4000 against the simulated positioner through the real
// server: the gain checks before Apply, a write the device did not take (lost, busy, refused)
// kept as a change, the open stop adjustment's range, Run Auto Tune's refusals, its supply
// pressure and aggressiveness entries, the runner's request (a fake runner) and what follows
// its result, the enabling of the controls, and a picture of the page.

#include "calibrate/CQ2Cal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "Screenshots.h"
#include "calibrate/JvpTaskRunner.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/JvpDialogHelp.h"
#include "dialogs/DialogBase.h"
#include "helpers/NumericEntry.h"
#include "maintenance/DeviceValues.h"
#include "maintenance/PositionerProcedures.h"
#include "ui/PropertySheet.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp4000::jvp_calibrate_page_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using kv::pallas::DeviceNumber;
using kv::pallas::SetDeviceNumber;

// OpenCalibrate adds a plain Monitor page first, so the page under test has index 1 and index 0 is
// there to leave to.
constexpr int kCalibratePageIndex = 1;
constexpr char kOpenStopRefused[] = "Open Stop Adjustment must between 60% and 100%";
constexpr char kOpenStopSet[] = "Open Stop Adjustment was set successfully.";

// Records the request before anything else, then runs duringRun, then returns the outcome held in
// its fields. The fields keep their values from one run to the next, so a test with several cases
// sets again whatever the case depends on.
class CalFakeRunner final : public JvpTaskRunner {
public:
    kv::pallas::TaskRun RunSetupTask(const SetupTaskRequest& request) override {
        requests.push_back(request);
        // Most tests leave the hook empty, and calling an empty std::function throws
        // std::bad_function_call.
        if (duringRun) {
            duringRun();
        }
        return {result, end, tuningSent, tuningPutBack};
    }
    std::vector<SetupTaskRequest> requests;
    std::function<void()> duringRun;  // what the run leaves in the variables
    int result = IDOK;
    kv::appkit::TaskEnd end = kv::appkit::TaskEnd::Finished;
    bool tuningSent = true;
    bool tuningPutBack = false;
};

class JvpCalibratePageTest : public test::JvpLineTest {
protected:
    // Brings the page up in the state the tests start from. The variables are set before the page
    // exists, so its first display already has them. An ASSERT in here ends only this helper,
    // which is why each test wraps the call in ASSERT_NO_FATAL_FAILURE.
    void OpenCalibrate(int userLevel = 9) {
        ASSERT_NO_FATAL_FAILURE(StartJvp(false));
        kv::appkit::Shell().launch.userLevel = userLevel;
        // Later expectations rest on these values: P 120 is what a refused Apply must leave, 95
        // shows as "95.0", and BETA 2 differs from the 5 typed later. A selector of 0 and
        // unprotected position limits keep Run Auto Tune from being refused unless a test changes
        // them. Pressure unit 6 is psi, as the supply pressure cases show.
        const std::pair<const char*, double> values[] = {
            {"PIDData P", 120},        {"PIDData I", 30},        {"PIDData D", 8},
            {"PIDData PADJ", 15},      {"PIDData DEADZONE", 40}, {"PIDData BETA", 2},
            {"PIDData NONLIN1", 4},    {"PIDData POS_COMP", 9},  {"Damping", 0},
            {"PIDData Selector", 0},   {"adj_OpenStopAdj", 95},  {"Pressure Units", 6},
            {"Position Limits Protected", 0},
        };
        for (const auto& [name, value] : values) {
            SetDeviceNumber(name, value);
        }
        // The option configuration, as the Monitor's start reads it.
        constexpr int kReadOptionConfig = 200;
        kv::pallas::DeviceObjectPositioner device;
        ASSERT_EQ(device.Send(kReadOptionConfig, -1), 1);
        m_sheet = std::make_unique<kv::ui::PropertySheet>(QStringLiteral("Orlent JVp4000"));
        m_sheet->AddPage(new kv::ui::PropertyPage(QStringLiteral("Monitor")));
        m_page = new CQ2Cal;
        // The runner is in place before the page joins the sheet, so no command of the page can
        // reach another one.
        m_page->SetRunner(&m_runner);
        m_sheet->AddPage(m_page);
        m_sheet->resize(760, 560);
        m_sheet->show();
        m_sheet->Create();
        ASSERT_TRUE(m_sheet->SetActivePage(kCalibratePageIndex));
        // Editing is switched on by hand here, because the tests type into the entries straight
        // after this.
        m_page->EnableControls(true);
        // Drops the traffic of opening, so that Sent() and Commands() report only what a test
        // itself causes.
        ClearWire();
    }
    // The sheet and its pages go first, while the base fixture's line and server still stand.
    // m_page must not be used after this.
    void TearDown() override {
        m_sheet.reset();
        test::JvpLineTest::TearDown();
    }
    template <class T>
    T* CalChild(int id) {
        // Finds the control by its object name, built from the id. findChild gives null when no
        // child of type T has that name, and the callers use the result unchecked, so the id and
        // the type must both fit the page.
        return m_page->findChild<T*>(kv::dialogs::ControlName(id));
    }
    void SetCalEntry(int id, const char* text) {
        CalChild<QLineEdit>(id)->setText(QString::fromUtf8(text));
    }
    // Gives an empty string when no box was shown, so a comparison fails plainly instead of
    // calling back() on an empty vector. The last box may stem from an earlier step, so tests that
    // need a new one also compare the number of boxes.
    std::string LastBox() {
        const auto boxes = m_notifier.Boxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    bool Sent(int command) {
        // One local copy supplies both iterators, so they belong to the same vector. Position and
        // number of the command do not matter here; tests that care look at Commands() themselves.
        const std::vector<int> commands = Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
    // Answers the next Input Value dialog with `text` through its OK.
    static void QueueCalInput(kv::ui::ScriptedModalRunner& runner, const char* text) {
        runner.QueueResult(IDOK, [text](QDialog& d) {
            d.findChild<QLineEdit*>(kv::dialogs::ControlName(CInputValueDlg::kIdValue))
                ->setText(QString::fromUtf8(text));
            d.accept();
        });
    }

    // Slot 0's set as the variables hold it, what the page's read of the device leaves there.
    static kv::pallas::TuningSnapshot ReadSlotZero() {
        kv::pallas::TuningSnapshot set;
        for (const char* name : kv::pallas::kTuningSet) {
            set[name] = DeviceNumber(name);
        }
        return set;
    }

    // Declared before m_sheet on purpose: members are destroyed in reverse order, so the runner
    // outlives the page that holds a pointer to it.
    CalFakeRunner m_runner;
    std::unique_ptr<kv::ui::PropertySheet> m_sheet;
    CQ2Cal* m_page = nullptr;
};

// Each refused entry must leave both the wire and the stored variables alone. The accepted case
// comes last because it replaces the stored P of 120 that the refusals are checked against.
TEST_F(JvpCalibratePageTest, ApplyChecksTheGainsBeforeAnythingIsWritten) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct GainCase {
        const char* name;
        const char* p;
        const char* padj;
        std::string refusal;  // empty: accepted and written
    };
    // P and PADJ must add up to at least 10: 5 + 4 = 9 is refused, while 5 + 5 = 10 is written. P
    // of 5001 is refused with a message of its own although the sum is large enough, and an entry
    // that is no number gets the general integer message.
    const GainCase cases[] = {
        {"sum9", "5", "4", std::string(kv::rc::ProgramText("sCL2_18"))},
        {"p5001", "5001", "0", std::string(kv::rc::ProgramText("sCL2_3"))},
        {"padjNoNumber", "120", "x", kv::devframework::kIntegerEntryMessage},
        {"sum10", "5", "5", ""},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        SetCalEntry(CQ2Cal::kIdP, c.p);
        SetCalEntry(CQ2Cal::kIdPadj, c.padj);
        m_page->OnCommand(CQ2Cal::kIdApply);
        // 173 is the command that writes the PID set, so it must go out exactly when the entries
        // are accepted.
        EXPECT_EQ(Sent(173), c.refusal.empty());
        if (c.refusal.empty()) {
            EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore);
            EXPECT_EQ(DeviceNumber("PIDData P"), 5.0);
            EXPECT_EQ(DeviceNumber("PIDData PADJ"), 5.0);
            // Once the write has succeeded there is no change left, so Apply is disabled again.
            EXPECT_FALSE(CalChild<QPushButton>(CQ2Cal::kIdApply)->isEnabled());
        } else {
            EXPECT_EQ(LastBox(), c.refusal);
            EXPECT_EQ(DeviceNumber("PIDData P"), 120.0) << "nothing was stored";
        }
    }
}

// SetActivePage reports false when the page refuses to be left, and the sheet then stays where it
// was. Both cases use the same bad sum, 5 + 4 = 9, so only the editable state can make the
// difference.
TEST_F(JvpCalibratePageTest, LeavingThePageChecksTheGainsOnlyWhileEditable) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct LeaveCase {
        const char* name;
        bool editable;
        bool wantLeft;
    };
    const LeaveCase cases[] = {{"editableRefused", true, false}, {"notEditable", false, true}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for cases that follow a successful leave; after a refused one the page is still
        // active and this changes nothing.
        ASSERT_TRUE(m_sheet->SetActivePage(kCalibratePageIndex));
        m_page->EnableControls(c.editable);
        SetCalEntry(CQ2Cal::kIdP, "5");
        SetCalEntry(CQ2Cal::kIdPadj, "4");
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        EXPECT_EQ(m_sheet->SetActivePage(0), c.wantLeft);
        EXPECT_EQ(m_sheet->GetActiveIndex() == kCalibratePageIndex, !c.wantLeft);
        if (!c.wantLeft) {
            EXPECT_EQ(LastBox(), std::string(kv::rc::ProgramText("sCL2_18")));
        } else {
            EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore);
        }
    }
}

// Each fault goes through two Applies: the first fails and must keep the entry, the modified flag
// and the enabled button, and the second meets a clean line and must write the same entry.
TEST_F(JvpCalibratePageTest, WriteTheDeviceDidNotTakeStaysAChangeAndIsWrittenAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct WriteFault {
        const char* name;
        Fault fault;
        std::size_t frames;  // every try of the one write: the script holds no more
    };
    // The server tries a request three times when no answer or a busy one comes back.
    const WriteFault faults[] = {
        {"lostReply", Fault{FaultKind::NoReply}, 3},
        {"busy", Fault{FaultKind::Busy}, 3},
        {"refused", Fault{FaultKind::ResponseCode, 16, 0}, 3},
    };
    // Raised before use, so the entries are 151, 152 and 153. Each differs from the value the
    // round before has written, which makes it a real change again.
    int p = 150;
    for (const auto& [name, fault, frames] : faults) {
        SCOPED_TRACE(name);
        const std::string entry = std::to_string(++p);
        SetCalEntry(CQ2Cal::kIdP, entry.c_str());
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        // Exactly as many faults as there are tries. One fewer and the last try would succeed; one
        // more and the leftover would spoil the second Apply below.
        m_line.ScriptFaults(0, std::vector<Fault>(frames, fault));
        m_page->OnCommand(CQ2Cal::kIdApply);
        // Only asks for at least one new box, since the number of boxes a failure brings is not
        // the point here.
        EXPECT_GT(m_notifier.Boxes().size(), boxesBefore) << "the failure was reported";
        EXPECT_TRUE(CalChild<QPushButton>(CQ2Cal::kIdApply)->isEnabled())
            << "not shown as written";
        EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdP)->text().toStdString(), entry);
        EXPECT_TRUE(m_page->IsModified());

        // Without this, the 173 of the failed Apply could pass for the one the second Apply has to
        // send.
        ClearWire();
        m_page->OnCommand(CQ2Cal::kIdApply);
        EXPECT_TRUE(Sent(173)) << "the kept entries are written on the next Apply";
        EXPECT_FALSE(CalChild<QPushButton>(CQ2Cal::kIdApply)->isEnabled());
        EXPECT_FALSE(m_page->IsModified());
    }
}

// The open stop has its own button and its own command, 167, and does not go through Apply.
// Success and refusal both end in a box, so the text is checked for every entry.
TEST_F(JvpCalibratePageTest, OpenStopAdjustmentTakes60To100) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct OpenStopCase {
        const char* entry;
        const char* shownAfter;  // null: refused
    };
    // Both limits are included: 60 and 100 pass, 59.9 and 100.1 do not. An empty entry gets the
    // same refusal as one out of range. An accepted entry is shown again with one decimal, so "60"
    // becomes "60.0".
    const OpenStopCase cases[] = {
        {"60", "60.0"}, {"100", "100.0"}, {"59.9", nullptr}, {"100.1", nullptr}, {"", nullptr},
    };
    for (const OpenStopCase& c : cases) {
        SCOPED_TRACE(c.entry);
        ClearWire();
        SetCalEntry(CQ2Cal::kIdOpenStop, c.entry);
        m_page->OnCommand(CQ2Cal::kIdSetOpenStop);
        EXPECT_EQ(Sent(167), c.shownAfter != nullptr);
        EXPECT_EQ(LastBox(), c.shownAfter != nullptr ? kOpenStopSet : kOpenStopRefused);
        if (c.shownAfter != nullptr) {
            EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdOpenStop)->text().toStdString(),
                      c.shownAfter);
        }
    }
}

// No answer and no dialog input is queued, because the refusal has to come before the question
// about the moving valve and before the entries.
TEST_F(JvpCalibratePageTest, AutoTuneRefusalsSendNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct RefusalCase {
        const char* variable;
        double value;
        const char* message;
    };
    const RefusalCase cases[] = {
        {"PIDData Selector", 2, "Auto tune is disabled when the selected PID slot is other than 0."},
        {"Position Limits Protected", 1,
         "You must turn off or override software limit stops\r\nbefore running Autotune"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.variable);
        ClearWire();
        SetDeviceNumber(c.variable, c.value);
        m_page->OnCommand(CQ2Cal::kCmdAutoTune);
        // Put back before the checks, so that the next case meets only its own reason for a
        // refusal.
        SetDeviceNumber(c.variable, 0);
        EXPECT_EQ(LastBox(), c.message);
        // Not even the read of slot 0 that precedes a tuning may have gone out.
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_runner.requests.empty());
    }
}

// The supply pressure is entered in the unit the device uses and reaches the runner as typed,
// without conversion: 1.379 bar arrives as 1.379. A refused supply ends the command before the
// aggressiveness is asked for and before the runner is called.
TEST_F(JvpCalibratePageTest, AutoTuneSupplyPressureAndAggressivenessEntries) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct SupplyCase {
        const char* name;
        int units;
        const char* supply;
        const char* aggressiveness;  // null: the supply is refused
        double wantSupply;
        int wantAggressiveness;
        const char* refusal;
    };
    // The range is 20 to 120 psi in each unit: 1.379 bar and 137.9 kPa are the lower limit, 8.274
    // bar the upper. The kPa message shows the limits rounded, so 137.9 is accepted although the
    // text says 138, while 137.8 is refused. Aggressiveness outside -9 to 9 is not refused but
    // brought to the nearest limit: 12 becomes 9, -15 becomes -9, and 3 stays.
    const SupplyCase cases[] = {
        {"psi20", 6, "20", "12", 20.0, 9, nullptr},
        {"psi19.9", 6, "19.9", nullptr, 0, 0,
         "The valid supply pressure range must be between (20, 120) psi"},
        {"bar1.379", 7, "1.379", "-15", 1.379, -9, nullptr},
        {"bar8.274", 7, "8.274", "3", 8.274, 3, nullptr},
        {"kPa137.9", 12, "137.9", "0", 137.9, 0, nullptr},
        {"kPa137.8", 12, "137.8", nullptr, 0, 0,
         "The valid supply pressure range must be between (138, 827) kPa"},
    };
    for (const SupplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog runner for each case, so an input left over from one cannot answer a dialog
        // of the next and Unexpected() counts for this case alone.
        kv::ui::ScriptedModalRunner dialogs;
        SetDeviceNumber("Pressure Units", c.units);
        m_runner.requests.clear();
        m_runner.result = IDCANCEL;
        m_notifier.QueueAnswer(IDOK);  // the valve will move
        QueueCalInput(dialogs, c.supply);
        // With a refused supply only one input is queued, since the second dialog must not open.
        if (c.aggressiveness != nullptr) {
            QueueCalInput(dialogs, c.aggressiveness);
        }
        m_page->OnCommand(CQ2Cal::kCmdAutoTune);
        EXPECT_EQ(dialogs.Unexpected(), 0);
        if (c.refusal != nullptr) {
            EXPECT_EQ(LastBox(), c.refusal);
            EXPECT_TRUE(m_runner.requests.empty());
            continue;
        }
        ASSERT_EQ(m_runner.requests.size(), 1U) << LastBox();
        // Compared as float, so a value that passed through single precision on its way, such as
        // 1.379, still matches.
        EXPECT_FLOAT_EQ(static_cast<float>(m_runner.requests[0].supplyPressure),
                        static_cast<float>(c.wantSupply));
        EXPECT_EQ(DeviceNumber("Tune Aggressiveness"), c.wantAggressiveness);
    }
}

// Checks both sides of the runner call: what the page hands over, and what it writes, shows and
// reports for each way a run can end.
TEST_F(JvpCalibratePageTest, RunnerRequestAndWhatFollowsItsResult) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    using kv::appkit::TaskEnd;
    struct ResultCase {
        const char* name;
        int result;
        TaskEnd end;
        bool tuningSent;     // the run's 189 went out
        bool tuningPutBack;  // the runner put the set from before the tuning back itself
        bool writes;         // the closing 173: the set from before the tuning
    };
    // The page writes the old set back only when the tuning was sent, the runner has not put the
    // set back, and the run ended as Cancelled or Failed. So "cancelled" writes 173, while
    // "cancelled_before_189" differs only in tuningSent and writes nothing. A lost line, a lost
    // end or a device that did not stop also rules the write out.
    const ResultCase cases[] = {
        {"cancelled", IDCANCEL, TaskEnd::Cancelled, true, false, true},
        {"failed", IDCANCEL, TaskEnd::Failed, true, false, true},
        // The runner's end read, judged and wrote back the tuning: the page takes what it read.
        {"finished", IDOK, TaskEnd::Finished, true, false, false},
        // The runner's stop, or its end of a failed tuning, put the set back: written once.
        {"cancelled_runner_put_back", IDCANCEL, TaskEnd::Cancelled, true, true, false},
        {"failed_runner_put_back", IDCANCEL, TaskEnd::Failed, true, true, false},
        // No tuning ran: the positioner still holds its own set.
        {"cancelled_before_189", IDCANCEL, TaskEnd::Cancelled, false, false, false},
        {"failed_before_189", IDCANCEL, TaskEnd::Failed, false, false, false},
        // The runner has told why (its box, or its row): nothing is written over the device,
        // and the page adds no box of its own.
        {"not_stopped", IDCANCEL, TaskEnd::NotStopped, true, false, false},
        {"line_lost", IDCANCEL, TaskEnd::LineLost, true, false, false},
        {"runners_end_lost", IDCANCEL, TaskEnd::EndLost, true, false, false},
    };
    // The tuned P the runner's end leaves in the variables, unlike the device's before the run.
    constexpr double kTunedP = 135;
    kv::pallas::TuningSnapshot readBeforeRun;  // the variables as the run starts
    // Runs inside RunSetupTask, after the page has read slot 0 and before it handles the result.
    // The snapshot therefore holds what the page has just read, and the tuned P replaces it only
    // afterwards. The hook refers to a local of this test, so the runner must not be used once the
    // test body has ended.
    m_runner.duringRun = [&readBeforeRun] {
        readBeforeRun = ReadSlotZero();
        SetDeviceNumber("PIDData P", kTunedP);
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner dialogs;
        m_runner.requests.clear();
        m_runner.result = c.result;
        m_runner.end = c.end;
        m_runner.tuningSent = c.tuningSent;
        m_runner.tuningPutBack = c.tuningPutBack;
        m_notifier.QueueAnswer(IDOK);
        QueueCalInput(dialogs, "30");
        QueueCalInput(dialogs, "0");
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        // Taken anew for each case, because the finished one leaves 135 in the field.
        const QString shownP = CalChild<QLineEdit>(CQ2Cal::kIdP)->text();
        m_page->OnCommand(CQ2Cal::kCmdAutoTune);
        ASSERT_EQ(m_runner.requests.size(), 1U) << LastBox();
        // With slot 0 as the page read it from the device just before the run.
        const SetupTaskRequest want{
            5, "Automatic PID Tuning", "Autotune Complete", "Autotune Failed", 30.0, readBeforeRun};
        EXPECT_EQ(m_runner.requests[0], want);
        const std::vector<int> commands = Commands();
        // Must be fatal: back() below is undefined on an empty vector.
        ASSERT_FALSE(commands.empty());
        // The write-back has to be the last command of the run, so the position counts here and
        // not just its presence.
        EXPECT_EQ(commands.back() == 173, c.writes) << "the PID set is written back";
        // Slot 0 read just before the run, and never again by the page.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 216), 1);
        EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdP)->text(),
                  c.end == TaskEnd::Finished ? QString::number(kTunedP) : shownP)
            << "only a finished tuning reaches the page";
        // Where nothing is written, 173 must be missing from the whole run and not just from its
        // end. The single new box is the question whether the valve may move.
        if (!c.writes) {
            EXPECT_EQ(std::count(commands.begin(), commands.end(), 173), 0) << "nothing written";
            EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore + 1)
                << "only the question: " << LastBox();
        }
        // Clears for the next case; the first one starts from the clean wire OpenCalibrate leaves.
        ClearWire();
    }
}

TEST_F(JvpCalibratePageTest, FindStopsGoesToTheRunnerUnlessPowerIsMarginal) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    bool marginal = false;
    // The page asks through this callback each time the command is given, so changing the local is
    // enough to switch the state between the two rounds.
    m_page->SetMarginalPower([&marginal] { return marginal; });
    for (const bool marginalPower : {true, false}) {
        SCOPED_TRACE(marginalPower);
        marginal = marginalPower;
        m_runner.requests.clear();
        // Queued only when the question will come. In marginal power the refusal precedes it, and
        // the unused answer would go to a later box.
        if (!marginalPower) {
            m_notifier.QueueAnswer(IDOK);  // the valve will move
        }
        m_page->OnCommand(CQ2Cal::kCmdFindStops);
        if (marginalPower) {
            EXPECT_EQ(LastBox(),
                      "Perform Find Stops is  not allowed when device is in marginal power");
            EXPECT_TRUE(m_runner.requests.empty());
            continue;
        }
        ASSERT_EQ(m_runner.requests.size(), 1U) << LastBox();
        // Find Stops is task 4. It needs no supply pressure and no tuning set, so the request
        // carries 0.0 and nullopt, and no entry dialogs are scripted.
        const SetupTaskRequest want{
            4,           "Position Calibration", "Find Stops Complete", "Find Stops Failed", 0.0,
            std::nullopt};
        EXPECT_EQ(m_runner.requests[0], want);
        EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdOpenStop)->text(), QStringLiteral("95.0"));
    }
}

TEST_F(JvpCalibratePageTest, ControlsFollowEditingLevelAndSlot) {
    struct EnableCase {
        const char* name;
        bool on;
        int level;
        int slot;
        bool wantEdits;
        bool wantPadj;
    };
    const EnableCase cases[] = {
        {"editableSlot0", true, 9, 0, true, true},
        {"editableSlot2", true, 9, 2, true, false},
        {"notEditable", false, 9, 0, false, false},
        {"level1", true, 1, 0, false, false},
    };
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Level and slot are set before EnableControls, which works out the state of the controls
        // from them.
        kv::appkit::Shell().launch.userLevel = c.level;
        SetDeviceNumber("PIDData Selector", c.slot);
        m_page->EnableControls(c.on);
        for (const int id : {CQ2Cal::kIdP, CQ2Cal::kIdI, CQ2Cal::kIdD, CQ2Cal::kIdOpenStop}) {
            EXPECT_EQ(CalChild<QLineEdit>(id)->isEnabled(), c.wantEdits) << id;
        }
        for (const int id : {CQ2Cal::kIdSetOpenStop, CQ2Cal::kIdCalibSignal}) {
            EXPECT_EQ(CalChild<QPushButton>(id)->isEnabled(), c.wantEdits) << id;
        }
        EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdPadj)->isEnabled(), c.wantPadj);
    }
    // These two buttons exist on the page but stay hidden, whatever the cases above have enabled.
    for (const int id : {CQ2Cal::kIdCalibPressure, CQ2Cal::kIdLiveTuning}) {
        EXPECT_FALSE(CalChild<QPushButton>(id)->isVisible()) << id;
    }
}

// The dialog changes nothing on the device by itself. A changed parameter comes back to the page
// as a pending change, and only Apply sends it.
TEST_F(JvpCalibratePageTest, AdvancedParametersComeBackForApply) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    struct AdvancedPageCase {
        const char* name;
        const char* beta;  // typed on the opening slot; null: none
        int browseSlot;    // -1: none
        bool wantReminder;
    };
    // Browsing to slot 2 and pressing OK must leave slot 0 selected and nothing to apply. Changing
    // beta from 2 to 5 brings one reminder box and enables Apply. This case comes last because the
    // Apply after the loop writes its change.
    const AdvancedPageCase cases[] = {
        {"anotherSlotThenOk", nullptr, 2, false},
        {"betaChanged", "5", -1, true},
    };
    for (const AdvancedPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ui::ScriptedModalRunner dialogs;
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        dialogs.QueueResult(IDOK, [&c](QDialog& d) {
            if (c.beta != nullptr) {
                d.findChild<QLineEdit*>(kv::dialogs::ControlName(1085))
                    ->setText(QString::fromUtf8(c.beta));
            }
            if (c.browseSlot >= 0) {
                // Calls the slot handler directly. The cast is unchecked and relies on the
                // Advanced command opening this very dialog type.
                static_cast<kv::appkit::CAdvTuningDlg&>(d).OnSelChangeSlot(c.browseSlot);
            }
            // Clicks the real button instead of calling accept(), so the dialog's own OK handling
            // takes part in the test.
            d.findChild<QPushButton*>(kv::dialogs::ControlName(kAdvTuningOkId))->click();
        });
        m_page->OnCommand(CQ2Cal::kIdAdvanced);
        EXPECT_EQ(DeviceNumber("PIDData Selector"), 0.0);
        EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore + (c.wantReminder ? 1 : 0));
        EXPECT_EQ(CalChild<QPushButton>(CQ2Cal::kIdApply)->isEnabled(), c.wantReminder);
    }
    ClearWire();
    m_page->OnCommand(CQ2Cal::kIdApply);
    EXPECT_TRUE(Sent(173));
    EXPECT_EQ(DeviceNumber("PIDData BETA"), 5.0);
}

TEST_F(JvpCalibratePageTest, PageShowsTheDevicesTuning) {
    ASSERT_NO_FATAL_FAILURE(OpenCalibrate());
    // The tag comes from the identity, so this has to be read before the page loads its values.
    ASSERT_NO_FATAL_FAILURE(ReadJvpIdentity());
    m_page->LoadTuningValues();
    EXPECT_FALSE(CalChild<QLineEdit>(1009)->text().isEmpty()) << "the tag";
    EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdP)->text(), QStringLiteral("120"));
    EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdPadj)->text(), QStringLiteral("15"));
    EXPECT_EQ(CalChild<QLineEdit>(CQ2Cal::kIdOpenStop)->text(), QStringLiteral("95.0"));
    // Filling the entries from the device must not count as a change by the user.
    EXPECT_FALSE(m_page->IsModified());
    const QString dir = kv::ui::test::ShotsDir();
    // Saving an image does not create missing directories, so the folder has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(
        kv::ui::test::Render(*m_sheet, 1.0).save(dir + QStringLiteral("/p55a-calibrate.png")));
}

}  // namespace
}  // namespace kv::jvp4000::jvp_calibrate_page_test
