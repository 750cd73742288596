// The Monitor's Setup Wizard of Orlent JVP II XR end to end: the wizard's model with the
// program's options over the bound variables, Apply's supply pressure read (201), then the run of
// all five steps through the real server to the simulated positioner on the fast clock, the pages
// refreshed and the mode read again afterwards; also with a reply lost and busy replies during a
// step, Apply's 201 lost, late, busy or from the wrong address, a line that vanishes during the
// run, and a wizard the user cancels.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "Jvp2xrProcedureLine.h"
#include "kv/hartsim/FaultInjector.h"
#include "monitor/Jvp2xrMonitorCommands.h"
#include "report/Jvp2xrBackupFile.h"
#include "setup/Jvp2xrSetupDevice.h"
#include "setup/Jvp2xrSetupWizard.h"

namespace kv::jvp2xr::test {
namespace {

using kv::appkit::PositionerWizardModel;
using kv::appkit::PositionerWizardValues;
using kv::appkit::ProcedureRequest;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr float kMeasuredSupply = 41.5F;

// Ticks every step: the new texts, air to close, travel calibration, autotune, report & backup.
void ChooseAllSteps(PositionerWizardModel& model) {
    PositionerWizardValues& v = model.Values();
    v.setTag = true;
    v.tag = "FV-202";
    v.descriptor = "WIZARD LINE";
    v.message = "COMMISSIONED";
    v.setAirAction = true;
    v.airAction = kWizardAirToClose;
    v.calibrateTravel = true;
    v.autoTune = true;
    v.reportAndBackup = true;
}

class Jvp2xrSetupWizardLineTest : public Jvp2xrMonitorLine {
protected:
    // Starts the Monitor on the line and runs its Setup Wizard: `choose` ticks the steps in the
    // opened wizard, whose boxes are answered with `answers`; `beforeRun` runs just before the
    // Setup Progress run starts.
    void RunWizard(const std::function<void(PositionerWizardModel&)>& choose,
                   const std::vector<int>& answers, const std::function<void()>& beforeRun = {}) {
        m_run.texts = WizardRunTexts();
        m_run.adjustHooks = [this](kv::appkit::ProcedureHooks& hooks) {
            // The backup file as the program writes it; the report beside it is made.
            hooks.writeBackup = [this] {
                BackupHooks backup;
                backup.createAutoReport = [] { return 1; };
                const BackupOutcome outcome = WriteBackupFile(backup);
                backupPath = outcome.path;
                return std::pair{outcome.written, outcome.reported};
            };
        };
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            Tick(monitor, 4);  // a poll reply: "TV" holds the measured supply
            Jvp2xrMonitorCommands commands(monitor, m_view);
            Jvp2xrSetupWizard wizard(
                [&](PositionerWizardModel& model) {
                    if (++asks == 1 && clickAgainWhileOpen) {
                        commands.OnSetupWizard();
                    }
                    model.OnInitDialog();
                    opened = model.Values();
                    supplyEditable = model.Enables().supply;
                    choose(model);
                    for (const int answer : answers) {
                        m_notifier.QueueAnswer(answer);
                    }
                    return model.OnOK();
                },
                [&](const ProcedureRequest& request) {
                    ran = request;
                    activeDuringRun = Monitor().wizardActive;
                    if (beforeRun) {
                        beforeRun();
                    }
                    result = runTasks ? m_run.Run(commands, request) : IDCANCEL;
                    return result;
                });
            commands.SetWizardActions(&wizard);
            // The sheet's pages have read the configuration by now.
            ASSERT_EQ(Jvp2xrMonitorModel::SendWaited(210), 1);
            ClearWire();
            m_view.calls.clear();
            commands.OnSetupWizard();
            // What the device holds now, read back into emptied variables.
            const std::vector<int> sent = Commands();
            for (const char* name : {"Tag", "Descriptor", "Message"}) {
                Jvp2xrSetupDevice().SetText(name, "");
            }
            if (Jvp2xrMonitorModel::SendWaited(13) == 1 &&
                Jvp2xrMonitorModel::SendWaited(12) == 1) {
                readBack.tag = Trimmed(Jvp2xr().parameters.Text("Tag"));
                readBack.descriptor = Trimmed(Jvp2xr().parameters.Text("Descriptor"));
                readBack.message = Trimmed(Jvp2xr().parameters.Text("Message"));
            }
            afterWizard = sent;
        });
    }

    // The rows in use and the summary row after them.
    std::vector<std::string> Statuses() const {
        return kv::appkit::test::RowStatuses(
            m_run.rows, ran ? kv::appkit::ProcedureTaskList(*ran).size() + 1 : 0);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    long Count(int command, bool mergeRepeats = true) {
        const std::vector<int> sent = Commands(mergeRepeats);
        return std::count(sent.begin(), sent.end(), command);
    }
    // The position of the first `command` on the wire, or -1.
    long FirstAt(int command) {
        const std::vector<int> sent = Commands();
        const auto at = std::find(sent.begin(), sent.end(), command);
        return at == sent.end() ? -1 : at - sent.begin();
    }
    static std::string Trimmed(std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::uint32_t DeviceNumber(const char* name) {
        std::uint32_t value = 0;
        Device([&](kv::hartsim::Jvp2XrModel& m) { value = m.Table().Number(name); });
        return value;
    }
    float DeviceFloat(const char* name) {
        float value = 0.0F;
        Device([&](kv::hartsim::Jvp2XrModel& m) { value = m.Table().Float(name); });
        return value;
    }
    // From the run's start: requests answered normally, then `fault` once.
    void FaultAfter(std::size_t good, Fault fault) {
        std::vector<Fault> script(good, Fault{});
        script.push_back(fault);
        m_line.ScriptFaults(0, script);
    }
    void MeasureSupply(float psi) {
        Device([psi](kv::hartsim::Jvp2XrModel& m) { m.Table().SetFloat("SupplyPresF", psi); });
    }

    // The last step's backup file goes to the temporary folder: the test's own.
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    bool m_tempMade = std::filesystem::create_directories(m_temp);
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    LineRun m_run{m_clock, [this] { return LineSpeedUp(); }};
    PositionerWizardValues opened;
    bool supplyEditable = true;
    std::optional<ProcedureRequest> ran;
    bool activeDuringRun = false;
    bool runTasks = true;  // false: the run's request is only recorded
    bool clickAgainWhileOpen = false;
    int asks = 0;
    int result = 0;
    std::string backupPath;
    struct {
        std::string tag, descriptor, message;
    } readBack;
    std::vector<int> afterWizard;  // the requests up to the end of the Setup Wizard
};

TEST_F(Jvp2xrSetupWizardLineTest, AllFiveStepsRunAndTheSheetIsRefreshed) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    MeasureSupply(kMeasuredSupply);
    RunWizard(ChooseAllSteps, {IDOK, IDOK});

    // The start: the device's texts, air to open, the measured supply not the user's.
    EXPECT_EQ(opened.airAction, kWizardAirToOpen);
    EXPECT_EQ(opened.supplyPressure, "41.5");
    EXPECT_FALSE(supplyEditable);
    EXPECT_EQ(opened.unitName, "psi");
    // Apply: the confirmation and the move question, and 201 before the run.
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2U) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find(std::string(kv::rc::ProgramText("sWiz5"))), std::string::npos);
    EXPECT_EQ(boxes[1], std::string(kv::rc::ProgramText("sCMON1b")));
    EXPECT_EQ(FirstAt(201), 0) << ::testing::PrintToString(Commands());
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->airToOpen, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(ran->supplyPressure), kMeasuredSupply);
    EXPECT_TRUE(activeDuringRun);

    // The run: every row finished, the summary green.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Finished", "Finished", "Finished", "Finished",
                                                    "Finished", "Setup Wizard Complete"}));
    std::vector<std::string> names;
    for (std::size_t row = 0; row < 6; ++row) {
        names.push_back(m_run.rows[row].name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Set Tag and Descriptor", "Set Air Action", "Find Stops",
                                        "AutoTune", "Create Report & Backup", ""}));
    // On the device: the texts upper-cased, air to close, tuned with the measured supply.
    EXPECT_EQ(readBack.tag, "FV-202");
    EXPECT_EQ(readBack.descriptor, "WIZARD LINE");
    EXPECT_EQ(readBack.message, "COMMISSIONED");
    EXPECT_EQ(DeviceNumber("ConfigFlags1") & 0x02U, 0U);
    EXPECT_FLOAT_EQ(DeviceFloat("SupplyPres"), kMeasuredSupply);
    EXPECT_EQ(m_model->Mode(), 3) << "back in the mode it started in";
    // The backup file of the last step, with the new tag.
    ASSERT_FALSE(backupPath.empty());
    std::ifstream backup(backupPath);
    std::stringstream content;
    content << backup.rdbuf();
    EXPECT_NE(content.str().find("FV-202"), std::string::npos) << backupPath;

    // Afterwards: the pages refreshed, then the mode read again; the Monitor follows it again.
    const auto refreshed = std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages");
    EXPECT_NE(refreshed, m_view.calls.end()) << ::testing::PrintToString(m_view.calls);
    ASSERT_FALSE(afterWizard.empty());
    EXPECT_EQ(afterWizard.back(), 249) << ::testing::PrintToString(afterWizard);
    EXPECT_FALSE(Monitor().wizardActive);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(Jvp2xrSetupWizardLineTest, ALostReplyDuringTheTagWriteIsRetried) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    const auto choose = [](PositionerWizardModel& model) {
        model.Values().setTag = true;
        model.Values().tag = "FV-303";
        model.Values().reportAndBackup = true;
    };
    // The run's stop (253) and idle check (251), then the tag write goes unheard once.
    RunWizard(choose, {IDOK}, [this] { FaultAfter(2, Fault{FaultKind::NoReply}); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Finished", "Finished", "Setup Wizard Complete"}));
    EXPECT_EQ(Count(18, false), 2) << ::testing::PrintToString(Commands(false));
    EXPECT_EQ(readBack.tag, "FV-303");
    EXPECT_EQ(Count(201), 0) << "no autotune: no supply read";
    EXPECT_FALSE(Monitor().wizardActive);
}

struct BusyCase {
    const char* name;
    std::size_t busyReplies;
    long tagWrites;  // on the wire, the server's tries included
    std::vector<std::string> statuses;
    int result;
    const char* tag;  // what the device holds afterwards
};

class Jvp2xrSetupWizardBusyTest : public Jvp2xrSetupWizardLineTest,
                                  public ::testing::WithParamInterface<BusyCase> {};

TEST_P(Jvp2xrSetupWizardBusyTest, TheTagWriteMeetsABusyDevice) {
    const BusyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    const auto choose = [](PositionerWizardModel& model) {
        model.Values().setTag = true;
        model.Values().tag = "FV-404";
        model.Values().setAirAction = true;
        model.Values().airAction = kWizardAirToClose;
    };
    // After the run's stop (253) and idle check (251), the tag write is answered busy.
    RunWizard(choose, {IDOK}, [&] {
        std::vector<Fault> script(2, Fault{});
        script.resize(2 + c.busyReplies, Fault{FaultKind::Busy});
        m_line.ScriptFaults(0, script);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(readBack.tag, c.tag);
    EXPECT_EQ(Count(18, false), c.tagWrites) << ::testing::PrintToString(Commands(false));
    // The air action step after it still ran.
    EXPECT_EQ(DeviceNumber("ConfigFlags1") & 0x02U, 0U);
    EXPECT_FALSE(Monitor().wizardActive);
    EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"),
              m_view.calls.end());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Jvp2xrSetupWizardBusyTest,
    ::testing::Values(
        BusyCase{
            "OnceRetried", 1, 2, {"Finished", "Finished", "Setup Wizard Complete"}, IDOK, "FV-404"},
        BusyCase{"Throughout",
                 8,
                 3,
                 {"Failed", "Finished", "Setup Wizard Failed or Cancelled"},
                 IDCANCEL,
                 "JVP2XR"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SupplyReadCase {
    const char* name;
    std::vector<Fault> faults;  // on Apply's 201 and its tries
    float supply;               // what the run tunes with
};

class Jvp2xrWizardSupplyReadTest : public Jvp2xrSetupWizardLineTest,
                                   public ::testing::WithParamInterface<SupplyReadCase> {};

TEST_P(Jvp2xrWizardSupplyReadTest, OnlyAnAnsweredReadIsTuned) {
    const SupplyReadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    MeasureSupply(kMeasuredSupply);
    runTasks = false;
    const auto choose = [&](PositionerWizardModel& model) {
        model.Values().autoTune = true;
        m_line.ScriptFaults(0, c.faults);
    };
    // The confirmation, the server's error box of a read that failed, the move question.
    m_notifier.QueueAnswer(IDOK);
    RunWizard(choose, {IDOK, IDOK, IDOK});
    ASSERT_TRUE(ran.has_value());
    EXPECT_FLOAT_EQ(static_cast<float>(ran->supplyPressure), c.supply);
    EXPECT_FLOAT_EQ(Jvp2xr().parameters.Value<float>("SupplyPres"), c.supply);
    EXPECT_GE(Count(201, false), 1) << ::testing::PrintToString(Commands(false));
    EXPECT_EQ(BoxTexts().back(), std::string(kv::rc::ProgramText("sCMON1b")));
    EXPECT_FALSE(Monitor().wizardActive);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Jvp2xrWizardSupplyReadTest,
    ::testing::Values(
        SupplyReadCase{"LostOnceRetried", {Fault{FaultKind::NoReply}}, kMeasuredSupply},
        // A delayed answer is not waited for: "Pres3" is not filled, the range decides.
        SupplyReadCase{"Late", {Fault{FaultKind::Delayed}}, 30.0F},
        SupplyReadCase{"Lost", std::vector<Fault>(3, Fault{FaultKind::NoReply}), 30.0F},
        SupplyReadCase{"Busy", std::vector<Fault>(3, Fault{FaultKind::Busy}), 30.0F},
        SupplyReadCase{"WrongAddress", std::vector<Fault>(3, Fault{FaultKind::WrongAddress}),
                       30.0F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp2xrSetupWizardLineTest, AVanishedLineEndsTheRunAndTheMonitorFollowsTheDeviceAgain) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    bool cut = false;
    m_run.afterTick = [&](kv::appkit::SetupRunner&) {
        if (!cut && Count(180) > 0) {
            cut = true;
            LoseLine();
        }
    };
    RunWizard(ChooseAllSteps, {IDOK, IDOK});
    EXPECT_TRUE(cut);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Statuses().back(), "Lost Communications - all canceled");
    EXPECT_FALSE(Monitor().wizardActive);
    EXPECT_NE(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"),
              m_view.calls.end());
    EXPECT_EQ(readBack.tag, "") << "nothing read back from a gone line";
}

TEST_F(Jvp2xrSetupWizardLineTest, ACancelledWizardRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    // The button again while the wizard is open opens no second one.
    clickAgainWhileOpen = true;
    // Nothing chosen, then the user gives up: Apply never ends the wizard.
    RunWizard([](PositionerWizardModel&) {}, {IDOK});
    EXPECT_EQ(asks, 1);
    EXPECT_FALSE(ran.has_value());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sWiz2"))});
    EXPECT_TRUE(afterWizard.empty()) << ::testing::PrintToString(afterWizard);
    EXPECT_FALSE(Monitor().wizardActive);
    EXPECT_EQ(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"),
              m_view.calls.end());
}

// A run that ends by a failed server call (thrown) still lets the Monitor follow the device and
// lets the button open the wizard again.
TEST_F(Jvp2xrSetupWizardLineTest, AThrownRunClearsTheWizardFlags) {
    class ThrowingRun final : public SetupWizardActions {
    public:
        int asks = 0;
        bool AskSetupWizard(const std::string& /*unitName*/) override {
            ++asks;
            EXPECT_TRUE(Monitor().wizardActive);
            return true;
        }
        void RunSetupWizard() override { throw std::runtime_error("server call failed"); }
    } actions;
    Jvp2xrMonitorModel monitor(m_view);
    Jvp2xrMonitorCommands commands(monitor, m_view);
    commands.SetWizardActions(&actions);
    EXPECT_THROW(commands.OnSetupWizard(), std::runtime_error);
    EXPECT_FALSE(Monitor().wizardActive);
    EXPECT_EQ(std::find(m_view.calls.begin(), m_view.calls.end(), "RefreshPages"),
              m_view.calls.end());
    EXPECT_THROW(commands.OnSetupWizard(), std::runtime_error);
    EXPECT_EQ(actions.asks, 2);
}

}  // namespace
}  // namespace kv::jvp2xr::test
