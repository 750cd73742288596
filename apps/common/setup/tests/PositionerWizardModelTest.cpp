// The positioner wizard's model in the form of the programs whose second step is "Set Air
// Action": the air action step enables the radios and the reset box (a radio click may tick
// it), the reset box alone is no step, and without the program's checks Apply goes from the
// confirmation straight to the question before the valve moves.

#include "setup/PositionerWizardModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "setup/tests/MapSetupDevice.h"

namespace kv::appkit {
namespace positioner_wizard_model_test {
namespace {

// The two tests that click a radio differ only in `radioTicks`; every other option is the same for
// all models here. The caption is compared literally with each box in the Apply test, so the two
// strings must change together.
PositionerWizardOptions AirActionStepOptions(bool radioTicks) {
    PositionerWizardOptions options;
    options.caption = "Orlent Test";
    options.airActionStep = true;
    options.radioTicksAirAction = radioTicks;
    return options;
}

TEST(PositionerWizardModelTest, TheAirActionStepEnablesTheRadiosAndTheReset) {
    test::MapSetupDevice device;
    // The padded texts must be in the map before OnInitDialog reads them. "PV-7" and "M" are
    // expected back, so the trailing blanks have to be dropped on loading.
    device.texts = {{"Tag", "PV-7    "}, {"Descriptor", ""}, {"Message", "M  "}};
    PositionerWizardModel model(device, AirActionStepOptions(true));
    model.OnInitDialog();
    EXPECT_EQ(model.Values().tag, "PV-7");
    EXPECT_EQ(model.Values().message, "M");
    EXPECT_FALSE(model.Enables().radios);
    EXPECT_FALSE(model.Enables().reset);
    EXPECT_TRUE(model.Enables().supply) << "no start part: the entry is the user's";

    model.OnAirActionRadio();
    EXPECT_TRUE(model.Values().setAirAction) << "a radio click ticks the step";
    EXPECT_TRUE(model.Enables().radios);
    EXPECT_TRUE(model.Enables().reset);

    // The reset is ticked while its box is still enabled and the step is cleared afterwards, so
    // the last check tells disabling a box apart from clearing it. Writing to Values() stands for
    // the user's click, and the handler call then brings the enables up to date.
    model.Values().resetToDefaults = true;
    model.Values().setAirAction = false;
    model.OnSetAirAction();
    EXPECT_FALSE(model.Enables().radios);
    EXPECT_FALSE(model.Enables().reset);
    EXPECT_TRUE(model.Values().resetToDefaults) << "a disabled box keeps its state";

    // With the option off, the same click leaves the step unticked, and the radios therefore stay
    // disabled.
    PositionerWizardModel plain(device, AirActionStepOptions(false));
    plain.OnInitDialog();
    plain.OnAirActionRadio();
    EXPECT_FALSE(plain.Values().setAirAction);
    EXPECT_FALSE(plain.Enables().radios);
}

TEST(PositionerWizardModelTest, ApplyWithTheAirActionStep) {
    struct Case {
        const char* name;
        bool setAirAction, reset, autoTune;
        std::vector<int> answers;
        std::size_t boxes;
        bool closes;
    };
    // `answers` are consumed in the order the boxes open. In the last row IDOK accepts the
    // confirmation and IDCANCEL refuses the move, giving two boxes and a wizard that stays open.
    // In the first row even IDOK does not close it, since no step was chosen.
    const Case cases[] = {
        {"the reset alone is no step", false, true, false, {IDOK}, 1, false},
        {"the air action alone closes after the confirmation", true, false, false, {IDOK}, 1, true},
        {"autotune asks before the valve moves", false, false, true, {IDOK, IDOK}, 2, true},
        {"a refused move stays", false, false, true, {IDOK, IDCANCEL}, 2, false},
    };
    for (const Case& c : cases) {
        test::MapSetupDevice device;
        PositionerWizardModel model(device, AirActionStepOptions(true));
        model.OnInitDialog();
        model.Values().setAirAction = c.setAirAction;
        model.Values().resetToDefaults = c.reset;
        model.Values().autoTune = c.autoTune;
        // Two rows must close despite this entry, which shows that Apply does not check the supply
        // pressure in this form.
        model.Values().supplyPressure = "not a number";
        kv::platform::ScriptedNotifier notifier;
        for (const int answer : c.answers) {
            notifier.QueueAnswer(answer);
        }
        EXPECT_EQ(model.OnOK(), c.closes) << c.name;
        EXPECT_EQ(notifier.Boxes().size(), c.boxes) << c.name;
        EXPECT_EQ(notifier.Unexpected(), 0) << c.name;
        // Closing the wizard must not command the device either: `sent` records quiet and canned
        // sends too, so an empty list rules out all three kinds.
        EXPECT_TRUE(device.sent.empty()) << c.name;
        for (const auto& box : notifier.Boxes()) {
            EXPECT_EQ(box.caption, "Orlent Test") << c.name;
        }
    }
}

TEST(PositionerWizardModelTest, TheConfirmationListsTheChosenStepsInOrder) {
    test::MapSetupDevice device;
    PositionerWizardModel model(device, AirActionStepOptions(false));
    // The flag is flipped on one model, so Confirmation has to build its text from the current
    // values at each call.
    model.Values().reportAndBackup = true;
    EXPECT_NE(model.Confirmation().find(kWizardReportLine), std::string::npos);
    model.Values().reportAndBackup = false;
    EXPECT_EQ(model.Confirmation().find(kWizardReportLine), std::string::npos);
    // Nothing else has been ticked and OnInitDialog was not called, so this also pins that a new
    // model starts with no step chosen.
    EXPECT_FALSE(model.AnyStep());
    model.Values().calibrateTravel = true;
    EXPECT_TRUE(model.AnyStep());
}

}  // namespace
}  // namespace positioner_wizard_model_test
}  // namespace kv::appkit
