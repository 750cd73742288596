// Orlent JVp4000's Setup Wizard: Apply's checks in their order with each message (one table),
// the start against the simulated positioner (texts, air action, "AutoTuneFlag", the supply
// pressure of 170/189, also when the line loses the reply), and the results as the run request.

#include "monitor/JvpSetupWizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "JvpLineFixture.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "setup/DeviceObjectSetup.h"
#include "setup/PositionerWizardModel.h"
#include "setup/SetupMeasurements.h"
#include "setup/tests/MapSetupDevice.h"

namespace kv::jvp4000::jvp_setup_wizard_test {
namespace {

using kv::appkit::PositionerWizardModel;
using kv::appkit::PositionerWizardValues;

// The variables Apply reads; nothing is sent.
using WizardValuesDevice = kv::appkit::test::MapSetupDevice;

// A box as the table writes it: parts joined by '|', a part without a blank a text symbol.
std::string Expand(const std::string& box) {
    // Cuts the box at each '|' and looks up the parts that are symbols. "sWiz3|sWiz51|" gives
    // "sWiz3", "sWiz51" and an empty last part, so two texts are joined; a box without '|', such
    // as "sCMON1b", is one part.
    std::string text;
    std::size_t from = 0;
    // The test is <= so that the part after a trailing '|' is visited too: from equals the size,
    // the part is empty, and from = to + 1 then ends the loop. An empty box makes one such pass
    // and gives an empty text.
    while (from <= box.size()) {
        std::size_t to = box.find('|', from);
        if (to == std::string::npos) {
            to = box.size();
        }
        const std::string part = box.substr(from, to - from);
        // The blank decides, so a literal of one word would be looked up by mistake; a literal in
        // the table needs at least one blank. The empty part is kept away from the lookup.
        const bool symbol = !part.empty() && part.find(' ') == std::string::npos;
        text += symbol ? std::string(kv::rc::ProgramText(part.c_str())) : part;
        from = to + 1;
    }
    return text;
}

// One row of the table, filled in member order. Rows leave off closes when the dialog is to stay
// open, since a missing last member keeps its default of false.
struct ApplyCase {
    const char* name;
    std::function<void(PositionerWizardValues&)> choose;
    // Laid over the base values in the test, so a row names just the variable that differs, as
    // {"PIDData Selector", 2}.
    std::map<std::string, double> device;  // beside PID slot 0, limits off, psi
    bool marginalPower = false;
    bool supplyEditable = true;
    // Used up in the order the boxes appear, one for each entry of boxes. {IDOK, IDCANCEL}
    // confirms the list of steps and then refuses the valve move.
    std::vector<int> answers;  // of every box, in order
    std::vector<std::string> boxes;
    bool closes = false;
};

void Report(PositionerWizardValues& v) {
    v.reportAndBackup = true;
}
void Travel(PositionerWizardValues& v) {
    v.calibrateTravel = true;
}
// Gives back the choice as a function, because the row needs its own supply text. The pointer is
// captured by value, and the callers pass string literals, so it is still valid when the test runs
// the function later.
auto Tune(const char* supply) {
    return [supply](PositionerWizardValues& v) {
        v.autoTune = true;
        v.supplyPressure = supply;
    };
}

class JvpSetupWizardApplyTest : public ::testing::TestWithParam<ApplyCase> {
protected:
    // Runs once before the first case. The program texts are shared by the whole process, so they
    // are loaded only if nobody has done so yet; Expand needs them for its symbols.
    static void SetUpTestSuite() {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvptmr", error)) << error;
        }
    }
};

// The rows pin the order of the checks: travel in marginal power is refused before the
// confirmation, then comes the confirmation, then the slot, limit and supply checks of a tuning,
// and last the question about the move. A refused row ends its box list at the check that stopped
// it.
std::vector<ApplyCase> ApplyCases() {
    // Boxes are written as parts joined by '|'; a part without a blank is a text symbol.
    const std::string heading = "sWiz3|";
    // Starts with a blank, which also makes it a literal for Expand. It stands last in the
    // confirmation, after the steps that come from symbols.
    const std::string report = " - Create report & backup\r\n";
    const std::string psi = "The valid supply pressure range must be between (20, 120) psi";
    // The same range as in psi, converted: 20 x 0.06895 is 1.379 and 120 x 0.06895 is 8.274. So
    // "30" passes in psi and is refused in bar, while "1.379" itself is still accepted.
    const std::string bar = "The valid supply pressure range must be between (1.379, 8.274) bar";
    const std::string move = "sCMON1b";
    return {
        {"NothingChosen", [](PositionerWizardValues&) {}, {}, false, true, {IDOK}, {"sWiz2"}},
        {"OnlyReportClosesAfterTheConfirmation",
         Report,
         {},
         false,
         true,
         {IDOK},
         {heading + report},
         true},
        {"ARefusedConfirmationStays", Report, {}, false, true, {IDCANCEL}, {heading + report}},
        {"TheResetAloneIsAStep",
         [](PositionerWizardValues& v) { v.resetToDefaults = true; },
         {},
         false,
         true,
         {IDOK},
         {heading + "sWiz51|"},
         true},
        {"AllStepsInOrder",
         [](PositionerWizardValues& v) {
             // Travel and tuning both move the valve, yet the row expects a single move question
             // after the confirmation: two boxes for five steps.
             v.setTag = v.resetToDefaults = v.calibrateTravel = v.autoTune = true;
             v.reportAndBackup = true;
             // Within 20 to 120 psi, so the supply check adds no box of its own.
             v.supplyPressure = "30.0";
         },
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz4|" + "sWiz51|" + "sWiz6|" + "sWiz7|" + report, move},
         true},
        {"TravelInMarginalPowerIsRefusedFirst",
         [](PositionerWizardValues& v) { v.calibrateTravel = v.reportAndBackup = true; },
         {},
         true,
         true,
         {IDOK},
         {"Perform Find Stops is  not allowed when device is in marginal power"}},
        {"MarginalPowerLetsOtherStepsRun",
         Report,
         {},
         true,
         true,
         {IDOK},
         {heading + report},
         true},
        {"TravelAsksBeforeTheValveMoves",
         Travel,
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz6|", move},
         true},
        {"TravelWithTheMoveRefusedStays",
         Travel,
         {},
         false,
         true,
         {IDOK, IDCANCEL},
         {heading + "sWiz6|", move}},
        {"TuneWithSlot2IsRefusedAfterTheConfirmation",
         Tune("30"),
         {{"PIDData Selector", 2}},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", "Auto tune is disabled when the selected PID slot is other than 0."}},
        {"TuneWithProtectedLimits",
         Tune("30"),
         {{"Position Limits Protected", 1}},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|",
          "You must turn off or override software limit stops\r\nbefore running Autotune"}},
        {"TuneWithLimitsNotProtected",
         Tune("30"),
         {{"Position Limits Protected", 2}},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", move},
         true},
        {"TuneWithTheMoveRefusedStays",
         Tune("30"),
         {},
         false,
         true,
         {IDOK, IDCANCEL},
         {heading + "sWiz7|", move}},
        {"TheHighestSupplyPressure",
         Tune("120"),
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", move},
         true},
        {"ASupplyPressureAboveTheRange",
         Tune("120.5"),
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", psi}},
        {"ASupplyPressureBelowTheRange",
         Tune("0"),
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", psi}},
        {"ASupplyPressureThatIsNoNumber",
         Tune("3O"),
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", psi}},
        {"AnEmptySupplyPressure",
         Tune(""),
         {},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", psi}},
        {"TheLowestBarSupplyPressure",
         Tune("1.379"),
         {{"Pressure Units", 7}},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", move},
         true},
        {"ThirtyBarIsAboveTheRange",
         Tune("30"),
         {{"Pressure Units", 7}},
         false,
         true,
         {IDOK, IDOK},
         {heading + "sWiz7|", bar}},
        {"TheDevicesSupplyPressureIsNotChecked",
         Tune("anything"),
         {},
         false,
         false,
         {IDOK, IDOK},
         {heading + "sWiz7|", move},
         true},
    };
}

// Runs one row through the model: device values, dialog start, choices, then OnOK with the answers
// queued. The boxes shown are then compared with the row's, and the device must have received no
// command.
TEST_P(JvpSetupWizardApplyTest, ChecksInOrder) {
    const ApplyCase& c = GetParam();
    WizardValuesDevice device;
    // A base on which no check objects: slot 0, limits not protected, and units 6, which this test
    // pairs with psi. The row's own values are written afterwards so that they win.
    device.values = {
        {"PIDData Selector", 0}, {"Position Limits Protected", 0}, {"Pressure Units", 6}};
    for (const auto& [name, value] : c.device) {
        device.values[name] = value;
    }
    kv::appkit::PositionerWizardOptions options = JvpWizardOptions([&] { return c.marginalPower; });
    // Takes the place of the step that reads the device when the dialog opens, so nothing is sent.
    // Its result tells whether the supply pressure can be typed; with false the range is not
    // checked, and "anything" passes.
    options.open = [&](kv::appkit::SetupDevice&, PositionerWizardValues&) {
        return c.supplyEditable;
    };
    PositionerWizardModel model(device, options);
    // The name must agree with the units code the row sets, 7 for bar and otherwise psi, or the
    // text and the range would speak of different units.
    model.Values().unitName = device.values["Pressure Units"] == 7 ? "bar" : "psi";
    model.OnInitDialog();
    // Choices are made after OnInitDialog, as a user would make them, so that the start of the
    // dialog cannot overwrite them.
    c.choose(model.Values());
    const PositionerWizardValues before = model.Values();
    // The notifier is not handed to the model; it receives the boxes by being there. It therefore
    // has to exist, with its answers queued, before OnOK runs.
    kv::platform::ScriptedNotifier notifier;
    for (const int answer : c.answers) {
        notifier.QueueAnswer(answer);
    }

    EXPECT_EQ(model.OnOK(), c.closes);

    std::vector<std::string> boxes;
    for (const auto& box : notifier.Boxes()) {
        boxes.push_back(box.text);
        EXPECT_EQ(box.caption, kJvpTitle);
    }
    // The symbols are expanded here and not in the table, because the table is built when the
    // tests are registered, before SetUpTestSuite has loaded the texts.
    std::vector<std::string> expected;
    for (const std::string& box : c.boxes) {
        expected.push_back(Expand(box));
    }
    // Comparing whole lists checks the number and the order of the boxes as well as their texts,
    // so an extra question fails the row too.
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(notifier.Unexpected(), 0);
    EXPECT_TRUE(device.sent.empty()) << "Apply sends nothing";
    // A refusal keeps every choice.
    EXPECT_EQ(model.Values().supplyPressure, before.supplyPressure);
    EXPECT_EQ(model.Values().autoTune, before.autoTune);
    EXPECT_EQ(model.Values().calibrateTravel, before.calibrateTravel);
}

INSTANTIATE_TEST_SUITE_P(Cases, JvpSetupWizardApplyTest, ::testing::ValuesIn(ApplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// First of two steps from dialog to runner: the dialog's values become a WizardRequest. The supply
// pressure changes from text to number on the way, "35.5" to 35.5.
TEST(JvpSetupWizardRequestTest, TheChoicesBecomeTheRunRequest) {
    PositionerWizardValues values;
    values.setTag = true;
    values.tag = "FV-101";
    values.descriptor = "FEED VALVE";
    values.message = "LINE 4";
    values.resetToDefaults = true;
    values.calibrateTravel = true;
    values.autoTune = true;
    values.reportAndBackup = true;
    values.supplyPressure = "35.5";
    // A valid radio index, while setAirAction is left untouched. The index alone must not turn
    // into a request to write the air action.
    values.airAction = 0;

    const WizardRequest request = WizardRunRequest(values);

    EXPECT_TRUE(request.setTag);
    EXPECT_EQ(request.tag, "FV-101");
    EXPECT_EQ(request.descriptor, "FEED VALVE");
    EXPECT_EQ(request.message, "LINE 4");
    EXPECT_TRUE(request.defaults);
    EXPECT_FALSE(request.airAction) << "the radios only show the device's air action";
    EXPECT_TRUE(request.findStops);
    EXPECT_TRUE(request.autoTune);
    EXPECT_TRUE(request.reportAndBackup);
    EXPECT_DOUBLE_EQ(request.supplyPressure, 35.5);
    // Values without a choice must give a request without steps, or a run would move the valve or
    // reset the device unasked.
    EXPECT_FALSE(WizardRunRequest(PositionerWizardValues{}).findStops);
    EXPECT_FALSE(WizardRunRequest(PositionerWizardValues{}).defaults);
}

// Second step: the WizardRequest becomes the request the set-up runner works from, with the
// wizard's own titles. The one choice "defaults" sets two fields there, reset and resetToDefaults,
// so both are checked.
TEST(JvpSetupWizardRequestTest, TheRunRequestOfTheRunner) {
    WizardRequest wizard;
    wizard.setTag = true;
    wizard.tag = "FV-101";
    wizard.descriptor = "FEED VALVE";
    wizard.message = "LINE 4";
    wizard.defaults = true;
    wizard.findStops = true;
    wizard.autoTune = true;
    wizard.reportAndBackup = true;
    wizard.supplyPressure = 35.5;

    const JvpSetupRequest request = WizardSetupRequest(wizard);

    EXPECT_EQ(request.title, "Setup Wizard");
    EXPECT_EQ(request.heading, "Setup Wizard Progress");
    EXPECT_EQ(request.done, "Setup Wizard Complete");
    EXPECT_EQ(request.failed, "Setup Wizard Failed or Cancelled");
    EXPECT_TRUE(request.setTag);
    EXPECT_EQ(request.tag, "FV-101");
    EXPECT_EQ(request.descriptor, "FEED VALVE");
    EXPECT_EQ(request.message, "LINE 4");
    EXPECT_TRUE(request.reset);
    EXPECT_TRUE(request.resetToDefaults);
    EXPECT_TRUE(request.findStops);
    EXPECT_TRUE(request.autoTune);
    EXPECT_TRUE(request.reportAndBackup);
    EXPECT_DOUBLE_EQ(request.supplyPressure, 35.5);
    // The wizard offers none of these three tests, so they must stay off even when all its steps
    // are chosen.
    EXPECT_FALSE(request.standardSignature || request.stepTest || request.rampTest);
    // Nothing but the report: no reset, no tuning.
    WizardRequest report;
    report.reportAndBackup = true;
    const JvpSetupRequest alone = WizardSetupRequest(report);
    EXPECT_FALSE(alone.reset || alone.resetToDefaults || alone.setTag || alone.findStops ||
                 alone.autoTune);
}

// The start against the simulated positioner.
class JvpSetupWizardOpenTest : public test::JvpLineTest {
protected:
    // The folder is made first because the profile file cannot be written into one that does not
    // exist. A failed ASSERT here leaves just this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void WriteAutoTuneFlag(const char* flag) {
        std::filesystem::create_directories(kv::devframework::GetSettingsPath().parent_path());
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kJvpSection, "AutoTuneFlag", flag,
                                                            kv::devframework::GetSettingsPath()));
    }
    // Builds and starts a new model at each call, so a test can change a variable or the settings
    // file and open the dialog again. The power is never marginal here.
    PositionerWizardModel Open() {
        PositionerWizardModel model(m_device, JvpWizardOptions([] { return false; }));
        model.OnInitDialog();
        return model;
    }
    // A member of the fixture, so that it outlives the models Open returns to the test body.
    kv::appkit::DeviceObjectSetup m_device;
};

TEST_F(JvpSetupWizardOpenTest, TextsWithoutTrailingBlanksAndTheDevicesSupplyPressure) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    m_device.SetText("Tag", "FV-101  ");
    m_device.SetText("Descriptor", "FEED VALVE      ");
    m_device.SetText("Message", "  LINE 4   ");
    m_device.Set("Air Action", 1);
    // Set to 0 so that the 45.0 expected below can only come from the reply to 170, not from a
    // value that was already there.
    m_device.Set("Default Supply Pressure", 0.0);
    // Drops what the start itself sent, so that Commands() lists just what Open sends.
    ClearWire();

    const PositionerWizardModel model = Open();

    EXPECT_EQ(Commands(), std::vector<int>{170});
    const PositionerWizardValues& v = model.Values();
    EXPECT_EQ(v.tag, "FV-101");
    EXPECT_EQ(v.descriptor, "FEED VALVE");
    EXPECT_EQ(v.message, "  LINE 4");
    EXPECT_EQ(v.airAction, 0) << "air to open";
    EXPECT_EQ(v.supplyPressure, "45.0") << "the simulated positioner's default supply pressure";
    EXPECT_FALSE(model.Enables().texts);
    EXPECT_FALSE(model.Enables().radios);
    EXPECT_TRUE(model.Enables().reset);
    // Every choice starts clear.
    EXPECT_FALSE(v.setTag || v.resetToDefaults || v.calibrateTravel || v.autoTune ||
                 v.reportAndBackup || v.setAirAction);
}

TEST_F(JvpSetupWizardOpenTest, TheAirActionByte) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    // Byte 1 selects the first radio and byte 0 the second, the reverse of the numbers; any other
    // byte, here 2, selects neither and gives -1.
    for (const auto& [byte, index] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {2, -1}}) {
        m_device.Set("Air Action", byte);
        EXPECT_EQ(Open().Values().airAction, index) << byte;
    }
}

TEST_F(JvpSetupWizardOpenTest, AutoTuneFlagDecidesWhetherTheSupplyPressureIsTyped) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(true));
    // An entry left by an earlier test would decide the first check, so the file goes first.
    // Removing a file that is not there is no error.
    std::filesystem::remove(kv::devframework::GetSettingsPath());
    EXPECT_TRUE(Open().Enables().supply) << "no entry: 1";
    for (const auto& [flag, editable] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"2", false}, {"3", false}, {"0", true}}) {
        // Rewrites the same entry at each pass, which shows that the flag is read again whenever
        // the dialog opens. "2" and "3" lock the supply pressure, "0" and "1" leave it to be
        // typed.
        ASSERT_NO_FATAL_FAILURE(WriteAutoTuneFlag(flag));
        EXPECT_EQ(Open().Enables().supply, editable) << flag;
    }
}

// A 170/189 the line spoils four times (the server's tries): no box, the last value read.
class JvpSetupWizardNoisyOpenTest : public JvpSetupWizardOpenTest,
                                    public ::testing::WithParamInterface<kv::hartsim::FaultKind> {};

TEST_P(JvpSetupWizardNoisyOpenTest, KeepsTheLastKnownSupplyPressure) {
    ASSERT_NO_FATAL_FAILURE(StartJvp(false));
    // Stands for the value of an earlier read. It differs from the simulator's 45.0, so a read
    // that got through after all would be noticed.
    m_device.Set("Default Supply Pressure", 33.3);
    const kv::hartsim::Fault fault{GetParam()};
    // One fault for each try. With three, the fourth try would succeed and bring the simulator's
    // value instead of 33.3.
    m_line.ScriptFaults(0, {fault, fault, fault, fault});
    kv::platform::ScriptedNotifier notifier;

    const PositionerWizardModel model = Open();

    EXPECT_EQ(model.Values().supplyPressure, "33.3");
    EXPECT_TRUE(notifier.Boxes().empty()) << "the read shows no error";
}

INSTANTIATE_TEST_SUITE_P(Faults, JvpSetupWizardNoisyOpenTest,
                         ::testing::Values(kv::hartsim::FaultKind::NoReply,
                                           kv::hartsim::FaultKind::Busy,
                                           kv::hartsim::FaultKind::WrongAddress),
                         [](const auto& info) {
                             // The kind becomes part of the test's name, so a failure tells at
                             // once which fault caused it; names must differ within the suite.
                             return std::string(kv::hartsim::FaultKindName(info.param));
                         });

}  // namespace
}  // namespace kv::jvp4000::jvp_setup_wizard_test
