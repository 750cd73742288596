// Orlent JVP's Setup Wizard over the bound variables: the start (the device's texts without their
// trailing blanks, the air action from bit 1 of "ConfigFlags1", every step input disabled, no
// supply pressure), the step boxes' enabling (a radio ticks "Set Air Action"; the reset box's
// state outlives its step), Apply's checks and questions in one table, the confirmation text, and
// the runner's request of each choice.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Jvp1DataFileFixture.h"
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

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

class Jvp1SetupWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        ResetJvp1();
        test::SetText("Tag", "FV-7");
        test::SetText("Descriptor", "FEED");
        test::SetText("Message", "LINE 4");
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x02);  // air to close
    }
    void TearDown() override {
        ResetJvp1();
        kv::rc::SetProgramTexts(nullptr);
    }

    // The wizard over the bound variables, started.
    void WithWizard(const std::function<void(PositionerWizardModel&)>& body) {
        kv::appkit::BoundStoreLinks links;
        links.store = &Jvp1().parameters;
        kv::appkit::BoundStoreSetupDevice device(links);
        PositionerWizardModel model(device, Jvp1WizardOptions());
        model.OnInitDialog();
        body(model);
    }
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
        EXPECT_FALSE(v.setTag || v.setAirAction || v.resetToDefaults || v.calibrateTravel ||
                     v.autoTune || v.reportAndBackup);
        EXPECT_FALSE(wizard.Enables().texts);
        EXPECT_FALSE(wizard.Enables().radios);
        EXPECT_FALSE(wizard.Enables().reset);
        EXPECT_FALSE(wizard.Enables().supply);
        EXPECT_FALSE(wizard.Options().supplyShown);
        EXPECT_EQ(wizard.Options().helpTopic, 417);
    });
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0xFD);
    WithWizard([](PositionerWizardModel& wizard) {
        EXPECT_EQ(wizard.Values().airAction, 0) << "bit 1 clear: Air-to-Open";
    });
}

TEST_F(Jvp1SetupWizardTest, StepBoxesEnableTheirInputsAndARadioTicksTheAirAction) {
    WithWizard([](PositionerWizardModel& wizard) {
        wizard.Values().setTag = true;
        wizard.OnSetTagAndDescriptor();
        EXPECT_TRUE(wizard.Enables().texts);
        wizard.Values().setTag = false;
        wizard.OnSetTagAndDescriptor();
        EXPECT_FALSE(wizard.Enables().texts);

        wizard.Values().airAction = 0;
        wizard.OnAirActionRadio();
        EXPECT_TRUE(wizard.Values().setAirAction);
        EXPECT_TRUE(wizard.Enables().radios);
        EXPECT_TRUE(wizard.Enables().reset);
        wizard.Values().resetToDefaults = true;
        wizard.Values().setAirAction = false;
        wizard.OnSetAirAction();
        EXPECT_FALSE(wizard.Enables().radios);
        EXPECT_FALSE(wizard.Enables().reset);
        EXPECT_TRUE(wizard.Values().resetToDefaults) << "the box keeps its state";
    });
}

PositionerWizardValues Ticked(bool tag, bool air, bool travel, bool tune, bool report,
                              bool reset = false) {
    PositionerWizardValues v;
    v.setTag = tag;
    v.setAirAction = air;
    v.calibrateTravel = travel;
    v.autoTune = tune;
    v.reportAndBackup = report;
    v.resetToDefaults = reset;
    v.airAction = 0;
    return v;
}

struct ApplyCase {
    const char* name;
    PositionerWizardValues values;
    std::vector<int> answers;  // the boxes' answers in turn
    bool ends;
    std::string confirmation;  // empty: none asked
    bool valveQuestion;
};

TEST_F(Jvp1SetupWizardTest, ApplyChecksAndConfirms) {
    const std::string wiz3 = Rc("sWiz3");
    const std::string report = " - Create report & backup\r\n";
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
         wiz3 + report,
         false},
        {"tag and air action",
         Ticked(true, true, false, false, false, true),
         {IDOK},
         true,
         wiz3 + Rc("sWiz4") + Rc("sWiz5"),
         false},
        {"confirmation cancelled",
         Ticked(true, false, false, false, true),
         {IDCANCEL},
         false,
         wiz3 + Rc("sWiz4") + report,
         false},
        {"travel asks before the valve moves",
         Ticked(false, false, true, false, false),
         {IDOK, IDOK},
         true,
         wiz3 + Rc("sWiz6"),
         true},
        {"autotune asks before the valve moves",
         Ticked(false, false, false, true, false),
         {IDOK, IDOK},
         true,
         wiz3 + Rc("sWiz7"),
         true},
        {"every step, the valve question cancelled",
         Ticked(true, true, true, true, true),
         {IDOK, IDCANCEL},
         false,
         wiz3 + Rc("sWiz4") + Rc("sWiz5") + Rc("sWiz6") + Rc("sWiz7") + report,
         true},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        WithWizard([&](PositionerWizardModel& wizard) {
            wizard.Values() = c.values;
            for (const int answer : c.answers) {
                m_notifier.QueueAnswer(answer);
            }
            const std::size_t before = m_notifier.Boxes().size();
            EXPECT_EQ(wizard.OnOK(), c.ends);
            std::vector<std::string> expected;
            if (c.confirmation.empty()) {
                expected.push_back(Rc("sWiz2"));
            } else {
                expected.push_back(c.confirmation);
                EXPECT_EQ(wizard.Confirmation(), c.confirmation);
            }
            if (c.valveQuestion) {
                expected.push_back(Rc("sCMON1b"));
            }
            EXPECT_EQ(BoxesFrom(before), expected);
        });
    }
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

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
    PositionerWizardValues closeOnly = Ticked(false, true, false, false, false);
    closeOnly.airAction = 1;
    // The reset box unticked with its step still carries its state to the runner.
    PositionerWizardValues resetWithoutStep = Ticked(false, false, true, false, false, true);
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
        EXPECT_EQ(r.airToOpen, 1 - c.values.airAction);
        EXPECT_EQ(r.defaults, c.values.resetToDefaults);
        EXPECT_EQ(r.findStops, c.values.calibrateTravel);
        EXPECT_EQ(r.autoTune, c.values.autoTune);
        EXPECT_EQ(r.reportAndBackup, c.values.reportAndBackup);
        std::vector<int> codes;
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
