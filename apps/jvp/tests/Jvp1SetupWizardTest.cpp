// Orlent JVP's Setup Wizard over the bound variables: the start (the device's texts without their
// trailing blanks, the air action from bit 1 of "ConfigFlags1", every step input disabled, no
// supply pressure), the step boxes' enabling (a radio ticks "Set Air Action"; the reset box's
// state outlives its step), Apply's checks and questions in one table with the boxes' texts as
// people read them, every set-up text in the program's library, and the runner's request of each
// choice.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Jvp1DataFileFixture.h"
#include "PositionerSetupTextCases.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/Jvp1SetupRun.h"
#include "setup/Jvp1SetupWizard.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::setup_wizard_test {
namespace {

using kv::appkit::PositionerWizardModel;
using kv::appkit::PositionerWizardValues;

// The boxes as people read them.
constexpr char kChooseAStep[] = "Choose at least one step before pressing Apply.";
// Asked as a second box, after the confirmation, when Calibrate Travel or Autotune is ticked. The
// tag, the air action and the report do not bring it up.
constexpr char kValveMoves[] =
    "The valve will move and no longer follow its input signal.\r\nContinue?";
// The confirmation's heading and its lines.
constexpr char kSteps[] = "The following steps will be performed:\r\n";
// The lines that follow stand in the confirmation in a fixed order: tag, air action, travel,
// autotune, report. Confirmation() does not sort, so a caller has to list them in that order.
constexpr char kTagStep[] = " - Set Tag and Descriptor\r\n";
constexpr char kAirStep[] = " - Set Air Action\r\n";
constexpr char kTravelStep[] = " - Calibrate Travel\r\n";
constexpr char kTuneStep[] = " - Autotune\r\n";
constexpr char kReportStep[] = " - Create report & backup\r\n";

// The confirmation of `lines` in turn.
std::string Confirmation(std::initializer_list<const char*> lines) {
    std::string text = kSteps;
    for (const char* line : lines) {
        text += line;
    }
    return text;
}

// Each test gets a notifier of its own and bound variables set to known values, so the wizard's
// start can be compared with exact texts. The wizard itself is made inside WithWizard, after a
// test has had its chance to change the variables.
class Jvp1SetupWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The box texts come from this library, so it is loaded before any wizard exists. A failed
        // ASSERT here makes the test framework skip the test body.
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        // The reset has to come before the values below are set, since the bound variables are
        // shared by the whole program.
        ResetJvp1();
        test::SetText("Tag", "FV-7");
        test::SetText("Descriptor", "FEED");
        test::SetText("Message", "LINE 4");
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x02);  // air to close
    }
    void TearDown() override {
        // The variables and the text library outlive the fixture object, so both are put back here
        // and the next test does not inherit them.
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }

    // The wizard over the bound variables, started.
    void WithWizard(const std::function<void(PositionerWizardModel&)>& body) {
        // The links, the device and the model live on this function's stack. The body must not
        // keep the wizard's reference beyond its own call.
        kv::appkit::BoundStoreLinks links;
        links.store = &Jvp1().parameters;
        kv::appkit::BoundStoreSetupDevice device(links);
        PositionerWizardModel model(device, Jvp1WizardOptions());
        // The device's texts and the air action are read at this call, so the body sees a dialog
        // that has already started. A variable changed later needs a new wizard.
        model.OnInitDialog();
        body(model);
    }
    // The notifier keeps the boxes of all the cases in a test. A caller notes the count before its
    // action and passes it as `first`; when no box was added since, the result is empty.
    std::vector<std::string> BoxesFrom(std::size_t first) const {
        std::vector<std::string> texts;
        const auto boxes = m_notifier.Boxes();
        for (std::size_t i = first; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        return texts;
    }

    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(Jvp1SetupWizardTest, StartsFromTheDeviceWithEveryStepInputDisabled) {
    WithWizard([](PositionerWizardModel& wizard) {
        const PositionerWizardValues& v = wizard.Values();
        EXPECT_EQ(v.tag, "FV-7");
        EXPECT_EQ(v.descriptor, "FEED");
        EXPECT_EQ(v.message, "LINE 4");
        EXPECT_EQ(v.airAction, 1) << "bit 1 set: Air-to-Close";
        // One expectation covers the six ticks: a single box ticked at the start makes the whole
        // expression true and fails it.
        EXPECT_FALSE(v.setTag || v.setAirAction || v.resetToDefaults || v.calibrateTravel ||
                     v.autoTune || v.reportAndBackup);
        EXPECT_FALSE(wizard.Enables().texts);
        EXPECT_FALSE(wizard.Enables().radios);
        EXPECT_FALSE(wizard.Enables().reset);
        EXPECT_FALSE(wizard.Enables().supply);
        EXPECT_FALSE(wizard.Options().supplyShown);
        EXPECT_EQ(wizard.Options().helpTopic, 417);
    });
    // 0xFD has each bit set but bit 1, so the air action has to come from that bit alone. A test
    // for a value other than zero would still give 1 here.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0xFD);
    WithWizard([](PositionerWizardModel& wizard) {
        EXPECT_EQ(wizard.Values().airAction, 0) << "bit 1 clear: Air-to-Open";
    });
}

TEST_F(Jvp1SetupWizardTest, StepBoxesEnableTheirInputsAndARadioTicksTheAirAction) {
    WithWizard([](PositionerWizardModel& wizard) {
        // The handlers are called by hand after the value is changed, in the order a dialog would
        // do it: first the box's new state, then its click.
        wizard.Values().setTag = true;
        wizard.OnSetTagAndDescriptor();
        EXPECT_TRUE(wizard.Enables().texts);
        wizard.Values().setTag = false;
        wizard.OnSetTagAndDescriptor();
        EXPECT_FALSE(wizard.Enables().texts);

        wizard.Values().airAction = 0;
        // The test has not ticked Set Air Action itself, so the tick expected below can only come
        // from the radio's handler.
        wizard.OnAirActionRadio();
        EXPECT_TRUE(wizard.Values().setAirAction);
        EXPECT_TRUE(wizard.Enables().radios);
        EXPECT_TRUE(wizard.Enables().reset);
        wizard.Values().resetToDefaults = true;
        // Unticking the step disables the reset box but must not clear it. The runner's request
        // further down relies on the same rule.
        wizard.Values().setAirAction = false;
        wizard.OnSetAirAction();
        EXPECT_FALSE(wizard.Enables().radios);
        EXPECT_FALSE(wizard.Enables().reset);
        EXPECT_TRUE(wizard.Values().resetToDefaults) << "the box keeps its state";
    });
}

// The first five flags stand in the order of the confirmation's lines. They are all plain bools,
// so a swapped pair would still compile and test another step.
PositionerWizardValues Ticked(bool tag, bool air, bool travel, bool tune, bool report,
                              bool reset = false) {
    PositionerWizardValues v;
    v.setTag = tag;
    v.setAirAction = air;
    v.calibrateTravel = travel;
    v.autoTune = tune;
    v.reportAndBackup = report;
    v.resetToDefaults = reset;
    // The air action is always set to 0, Air-to-Open, whether or not its step is ticked. A case
    // that needs Air-to-Close changes it afterwards.
    v.airAction = 0;
    return v;
}

// `ends` is OnOK's result, true when the dialog closes to run the steps. An empty `confirmation`
// also means that the single box expected is the one asking for a step.
struct ApplyCase {
    const char* name;
    PositionerWizardValues values;
    std::vector<int> answers;  // the boxes' answers in turn
    bool ends;
    std::string confirmation;  // empty: none asked
    bool valveQuestion;
};

TEST_F(Jvp1SetupWizardTest, ApplyChecksAndConfirms) {
    // The reset is not a step: alone it counts as nothing ticked, and with the air action it adds
    // no line. Cancelling either question keeps the dialog open, as the third false result with a
    // confirmation and the last case show.
    const ApplyCase cases[] = {
        {"nothing ticked", Ticked(false, false, false, false, false), {IDOK}, false, "", false},
        {"the reset alone is nothing",
         Ticked(false, false, false, false, false, true),
         {IDOK},
         false,
         "",
         false},
        {"report alone",
         Ticked(false, false, false, false, true),
         {IDOK},
         true,
         Confirmation({kReportStep}),
         false},
        {"tag and air action",
         Ticked(true, true, false, false, false, true),
         {IDOK},
         true,
         Confirmation({kTagStep, kAirStep}),
         false},
        {"confirmation cancelled",
         Ticked(true, false, false, false, true),
         {IDCANCEL},
         false,
         Confirmation({kTagStep, kReportStep}),
         false},
        {"travel asks before the valve moves",
         Ticked(false, false, true, false, false),
         {IDOK, IDOK},
         true,
         Confirmation({kTravelStep}),
         true},
        {"autotune asks before the valve moves",
         Ticked(false, false, false, true, false),
         {IDOK, IDOK},
         true,
         Confirmation({kTuneStep}),
         true},
        {"every step, the valve question cancelled",
         Ticked(true, true, true, true, true),
         {IDOK, IDCANCEL},
         false,
         Confirmation({kTagStep, kAirStep, kTravelStep, kTuneStep, kReportStep}),
         true},
    };
    // Each case has a new wizard but the same notifier, so the number of answers has to match the
    // number of boxes. One left over would be given to the next case.
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        WithWizard([&](PositionerWizardModel& wizard) {
            // The values are replaced as a whole and no box handler runs, so OnOK has to decide
            // from the ticks and not from which inputs are enabled.
            wizard.Values() = c.values;
            for (const int answer : c.answers) {
                m_notifier.QueueAnswer(answer);
            }
            // Taken before OnOK so that the boxes of earlier cases are left out of the comparison.
            const std::size_t before = m_notifier.Boxes().size();
            EXPECT_EQ(wizard.OnOK(), c.ends);
            std::vector<std::string> expected;
            if (c.confirmation.empty()) {
                expected.push_back(kChooseAStep);
            } else {
                expected.push_back(c.confirmation);
                EXPECT_EQ(wizard.Confirmation(), c.confirmation);
            }
            // Added last because the order of the list is compared too: the steps are confirmed
            // first, then the valve's movement.
            if (c.valveQuestion) {
                expected.push_back(kValveMoves);
            }
            EXPECT_EQ(BoxesFrom(before), expected);
        });
    }
    // Checked once after the loop, since the count covers the boxes of all the cases.
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

// The wizard's and the runner's boxes take their words from the program's text library, which
// takes them from the positioners' shared set-up texts.
TEST_F(Jvp1SetupWizardTest, EveryTextOfTheWizardAndTheRunnerIsInTheProgramsLibrary) {
    // The shared check needs the "jvp" texts that SetUp loaded, which is why this test uses the
    // fixture.
    kv::appkit::test::ExpectPositionerSetupTexts();
}

// A plain TEST is enough, because the request is built from the values passed in and needs no
// wizard or fixture.
TEST(Jvp1WizardRequest, HandsEachChoiceToTheRunner) {
    struct RequestCase {
        const char* name;
        PositionerWizardValues values;
        std::vector<int> codes;
    };
    PositionerWizardValues all = Ticked(true, true, true, true, true, true);
    all.tag = "T1";
    all.descriptor = "D";
    all.message = "M";
    // The one case with Air-to-Close, so that the inverted flag in the request is seen with both
    // values.
    PositionerWizardValues closeOnly = Ticked(false, true, false, false, false);
    closeOnly.airAction = 1;
    // The reset box unticked with its step still carries its state to the runner.
    PositionerWizardValues resetWithoutStep = Ticked(false, false, true, false, false, true);
    // The air action alone gives task 2 and travel alone gives task 4. The reset is ticked in the
    // first and third cases and adds no code of its own.
    const RequestCase cases[] = {
        {"every step", all, {1, 2, 4, 5, kv::appkit::kProcReportAndBackup}},
        {"air to close alone", closeOnly, {2}},
        {"reset kept without its step", resetWithoutStep, {4}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kv::appkit::ProcedureRequest r = Jvp1WizardRequest(c.values);
        EXPECT_EQ(r.setTag, c.values.setTag);
        EXPECT_EQ(r.tag, c.values.tag);
        EXPECT_EQ(r.descriptor, c.values.descriptor);
        EXPECT_EQ(r.message, c.values.message);
        EXPECT_EQ(r.airAction, c.values.setAirAction);
        // The two count in opposite senses: airAction 0 (Air-to-Open) gives airToOpen 1, and
        // airAction 1 gives 0.
        EXPECT_EQ(r.airToOpen, 1 - c.values.airAction);
        EXPECT_EQ(r.defaults, c.values.resetToDefaults);
        EXPECT_EQ(r.findStops, c.values.calibrateTravel);
        EXPECT_EQ(r.autoTune, c.values.autoTune);
        EXPECT_EQ(r.reportAndBackup, c.values.reportAndBackup);
        std::vector<int> codes;
        // The codes are collected in list order, so the comparison also fixes the order in which
        // the tasks run.
        for (const auto& row : kv::appkit::ProcedureTaskList(r)) {
            codes.push_back(row.code);
        }
        EXPECT_EQ(codes, c.codes);
    }
    const kv::appkit::SetupTexts texts = Jvp1WizardRunTexts();
    EXPECT_EQ(texts.caption, "Setup Wizard");
    EXPECT_EQ(texts.title, "Setup Wizard Progress");
    EXPECT_EQ(texts.done, "Setup Wizard Complete");
    EXPECT_EQ(texts.failed, "Setup Wizard Complete - Failed");
}

}  // namespace
}  // namespace kv::jvp::setup_wizard_test
