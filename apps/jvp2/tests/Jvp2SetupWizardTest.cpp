// Orlent JVP2's Setup Wizard over the bound variables of a started Monitor (simulated JVP2): the
// start (the device's texts and air action, the unit's default supply pressure, editable), Apply's
// questions (nothing ticked, the confirmation, the question before the valve moves only with
// travel calibration or autotune), no frame sent by the wizard, the choices handed to the runner
// (the supply pressure as atof reads any text) and the Monitor's Setup Wizard with the runner's
// request of all five tasks.

#include <gtest/gtest.h>

#include "Jvp2MonitorFixture.h"
#include "PositionerSetupTextCases.h"
#include "helpers/Jvp2Bound.h"
#include "setup/BoundStoreSetupDevice.h"
#include "setup/Jvp2SetupRun.h"
#include "setup/Jvp2SetupWizard.h"

namespace kv::jvp2::test {
namespace {

using kv::appkit::PositionerWizardModel;
using kv::appkit::PositionerWizardValues;

// A model lives for one WithWizard call, so ticks and texts set in one body do not reach the next.
// Bound variables and the notifier belong to the fixture and do carry over, which is why the loops
// below set or count them anew.
class Jvp2SetupWizardTest : public Jvp2MonitorLine {
protected:
    // The wizard over the bound variables, started.
    void WithWizard(const std::function<void(PositionerWizardModel&)>& body) {
        kv::appkit::BoundStoreSetupDevice device(Jvp2DeviceLinks());
        PositionerWizardModel model(device, Jvp2WizardOptions());
        // The unit name stays psi whatever units code is bound, so the different default supply
        // texts below follow PresUnits and not this name.
        model.Values().unitName = "psi";
        model.OnInitDialog();
        body(model);
    }
    std::size_t Shown() const { return m_notifier.Boxes().size(); }
};

TEST_F(Jvp2SetupWizardTest, StartsFromTheDeviceWithTheUnitsDefaultSupply) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        struct UnitCase {
            std::uint8_t units;
            const char* supply;
        };
        // Code 7 gives 2.0, 12 gives 200.0 and 6 gives 30.0; 99 expects the same 30.0 as 6.
        for (const UnitCase c : {UnitCase{7, "2.0"}, UnitCase{12, "200.0"}, UnitCase{6, "30.0"},
                                 UnitCase{99, "30.0"}}) {
            SCOPED_TRACE(c.supply);
            SetBound<std::uint8_t>("PresUnits", c.units);
            // Clearing after the line has started leaves Commands() with the wizard's frames
            // alone, so the emptiness check at the end of the loop body is about the wizard.
            ClearWire();
            WithWizard([&](PositionerWizardModel& wizard) {
                EXPECT_EQ(wizard.Values().supplyPressure, c.supply);
                EXPECT_TRUE(wizard.Enables().supply);
                EXPECT_FALSE(wizard.Enables().texts);
                EXPECT_FALSE(wizard.Enables().radios);
                EXPECT_EQ(wizard.Values().tag, "JVP2");
                EXPECT_EQ(wizard.Values().airAction, 0) << "the simulated JVP2 is air to open";
            });
            EXPECT_TRUE(Commands().empty()) << "the wizard reads nothing from the device";
        }
        // With the flags byte at 0 the same start selects radio 1 instead of 0, so the air action
        // comes from ConfigFlags1 when the wizard opens.
        SetBound<std::uint8_t>("ConfigFlags1", 0);
        WithWizard([](PositionerWizardModel& wizard) { EXPECT_EQ(wizard.Values().airAction, 1); });
    });
}

struct ApplyCase {
    const char* name;
    PositionerWizardValues values;
    std::vector<int> answers;  // the boxes' answers in turn
    bool ends;
    std::vector<std::string> boxes;  // resource symbols, "confirm" for the confirmation
};

// The supply text in these values is no number, so a case that ends with true also shows that OnOK
// does not refuse the text. The reset tick defaults to off and is no step by itself.
PositionerWizardValues Ticked(bool tag, bool air, bool travel, bool tune, bool report,
                              bool reset = false) {
    PositionerWizardValues v;
    v.setTag = tag;
    v.setAirAction = air;
    v.calibrateTravel = travel;
    v.autoTune = tune;
    v.reportAndBackup = report;
    v.resetToDefaults = reset;
    v.supplyPressure = "not a number";
    return v;
}

TEST_F(Jvp2SetupWizardTest, ApplyAsksOnlyTheWizardsQuestions) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        // The second question, sCMON1b, appears for travel calibration or autotune; tag, air
        // action and report stop at the confirmation. With all five ticked and the answers OK then
        // Cancel, both boxes are shown and OnOK still returns false. With nothing ticked sWiz2 is
        // the single box, and its OK does not end the dialog.
        const ApplyCase cases[] = {
            {"nothing ticked", Ticked(false, false, false, false, false), {IDOK}, false, {"sWiz2"}},
            {"reset alone is no step",
             Ticked(false, false, false, false, false, true),
             {IDOK},
             false,
             {"sWiz2"}},
            {"report alone", Ticked(false, false, false, false, true), {IDOK}, true, {"confirm"}},
            {"tag and air action",
             Ticked(true, true, false, false, false),
             {IDOK},
             true,
             {"confirm"}},
            {"confirmation cancelled",
             Ticked(true, false, false, false, true),
             {IDCANCEL},
             false,
             {"confirm"}},
            {"travel asks before the valve moves",
             Ticked(false, false, true, false, false),
             {IDOK, IDOK},
             true,
             {"confirm", "sCMON1b"}},
            {"autotune with any supply text",
             Ticked(false, false, false, true, false),
             {IDOK, IDOK},
             true,
             {"confirm", "sCMON1b"}},
            {"the last question cancelled",
             Ticked(true, true, true, true, true),
             {IDOK, IDCANCEL},
             false,
             {"confirm", "sCMON1b"}},
        };
        for (const ApplyCase& c : cases) {
            SCOPED_TRACE(c.name);
            ClearWire();
            WithWizard([&](PositionerWizardModel& wizard) {
                wizard.Values() = c.values;
                // Answers are queued before OnOK because it shows its boxes while it runs; the
                // first one goes to the confirmation or to sWiz2.
                for (const int answer : c.answers) {
                    m_notifier.QueueAnswer(answer);
                }
                const std::size_t before = Shown();
                EXPECT_EQ(wizard.OnOK(), c.ends);
                std::vector<std::string> expected;
                for (const std::string& box : c.boxes) {
                    // The confirmation is composed from the ticks, so its text comes from the
                    // model itself; the other names are looked up as resource symbols.
                    expected.push_back(box == "confirm" ? wizard.Confirmation() : Rc(box.c_str()));
                }
                EXPECT_EQ(BoxesFrom(m_notifier, before), expected);
            });
            EXPECT_TRUE(Commands().empty()) << "no frame sent";
        }
    });
}

TEST_F(Jvp2SetupWizardTest, ConfirmationListsTheChosenSteps) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        WithWizard([&](PositionerWizardModel& wizard) {
            // A ticked step adds one line that starts with blank, dash, blank and ends with CR LF,
            // in this fixed order. An unticked step leaves no gap, as the single Autotune line
            // further down shows.
            wizard.Values() = Ticked(true, true, true, true, true);
            EXPECT_EQ(wizard.Confirmation(),
                      "The following steps will be performed:\r\n"
                      " - Set Tag and Descriptor\r\n"
                      " - Set Air Action\r\n"
                      " - Calibrate Travel\r\n"
                      " - Autotune\r\n"
                      " - Create report & backup\r\n");
            wizard.Values() = Ticked(false, false, false, true, false);
            EXPECT_EQ(wizard.Confirmation(),
                      "The following steps will be performed:\r\n - Autotune\r\n");
        });
    });
}

// The wizard's and the runner's boxes take their words from the program's text library, which
// takes them from the positioners' shared set-up texts.
TEST_F(Jvp2SetupWizardTest, EveryTextOfTheWizardAndTheRunnerIsInTheProgramsLibrary) {
    kv::appkit::test::ExpectPositionerSetupTexts();
}

TEST(Jvp2WizardRequest, HandsOnTheSupplyAsAtofReadsIt) {
    struct SupplyCase {
        const char* text;
        float value;
    };
    // atof reads the longest numeric start: 45.5psi gives 45.5, 1e1 gives 10, and an empty text or
    // abc gives 0 without an error.
    for (const SupplyCase c :
         {SupplyCase{"30.0", 30.0F}, SupplyCase{"", 0.0F}, SupplyCase{"abc", 0.0F},
          SupplyCase{"45.5psi", 45.5F}, SupplyCase{"1e1", 10.0F}}) {
        SCOPED_TRACE(c.text);
        PositionerWizardValues values = Ticked(true, true, true, true, true, true);
        values.supplyPressure = c.text;
        // Radio index and request flag run opposite ways: index 0 becomes airToOpen 1.
        values.airAction = 0;
        values.tag = "T1";
        const kv::appkit::ProcedureRequest request = Jvp2WizardRequest(values);
        EXPECT_EQ(request.airToOpen, 1) << "radio Air-to-Open";
        EXPECT_TRUE(request.defaults);
        EXPECT_EQ(request.tag, "T1");
        // The expected floats 30, 0, 45.5 and 10 are exact in binary, so widening them to double
        // adds no rounding error to the comparison.
        EXPECT_DOUBLE_EQ(request.supplyPressure, c.value);
        const std::vector<kv::appkit::SetupTask> rows = kv::appkit::ProcedureTaskList(request);
        std::vector<int> codes;
        for (const auto& row : rows) {
            codes.push_back(row.code);
        }
        // Five ticked steps give five rows in this order; the reset tick shows up as
        // request.defaults and not as a sixth row.
        EXPECT_EQ(codes, (std::vector<int>{1, 2, 4, 5, 12}));
    }
    const kv::appkit::SetupTexts texts = Jvp2WizardRunTexts();
    EXPECT_EQ(texts.caption, "Setup Wizard");
    EXPECT_EQ(texts.title, "Setup Wizard Progress");
    EXPECT_EQ(texts.done, "Setup Wizard Complete");
    EXPECT_EQ(texts.failed, "Setup Wizard Complete - Failed");
}

}  // namespace
}  // namespace kv::jvp2::test
