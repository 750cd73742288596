// The procedure step dialog's rules over a step table of its own: which step runs, what the
// lines show, when the edit, the combo box and Cancel are there, and what an action is handed.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "maintenance/ProcedureStepModel.h"
#include "maintenance/ProcedureSteps.h"

namespace kv::pallas {
namespace procedure_step_model_test {

// What the recording action was handed, one entry a call.
std::vector<ProcedureStepArgs_t> g_stepCalls;

// Stores a copy of the arguments so that the test can look at them after Continue has returned.
// The userData pointer is copied as a pointer, which is why the test can compare it with its own
// address.
int RecordStep(ProcedureStepArgs_t* args) {
    g_stepCalls.push_back(*args);
    return 1;
}

// The texts come in two sets around the action: the caption, then clue and status before it runs,
// then clue and status after it. Step 2 alone has an action, so one run through the table adds one
// entry to g_stepCalls.
std::array<ProcedureStep_t, 3> MakeSteps() {
    return {{
        {"T1", "clue 1", "", nullptr, "clue 1", ""},
        {"T2", "clue 2", "running", RecordStep, "done 2", "after 2"},
        {"T3", "clue 3", "", nullptr, "clue 3", ""},
    }};
}

class ProcedureStepModelTest : public ::testing::Test {
protected:
    // The list is global and outlives each test, so entries of an earlier test would spoil the
    // counts.
    void SetUp() override { g_stepCalls.clear(); }
    std::array<ProcedureStep_t, 3> m_steps = MakeSteps();
};

TEST_F(ProcedureStepModelTest, TheEditShowsOnStep1OnlyAndStep2ReadsWhatWasTyped) {
    ProcedureStepModel model;
    model.SetSteps(m_steps);
    model.SetEditShown(true);
    // The value does not matter; the address serves as a pointer the action must get back
    // unchanged.
    int marker = 0;
    model.SetUserData(&marker);
    model.Start();
    EXPECT_TRUE(model.View().editVisible);

    // Twelve characters go in and the action gets the first ten, "secret1234".
    model.SetEditText("secret1234567");
    ASSERT_TRUE(model.Continue());

    EXPECT_FALSE(model.View().editVisible);
    // The action runs inside the Continue that enters step 2, so its record is there as soon as
    // the call returns.
    ASSERT_EQ(g_stepCalls.size(), 1U);
    EXPECT_EQ(g_stepCalls[0].editText, "secret1234") << "the edit takes ten characters";
    EXPECT_EQ(g_stepCalls[0].userData, &marker);
}

TEST_F(ProcedureStepModelTest, TheComboShowsOnStep2OnlyWhenAsked) {
    struct ComboCase {
        const char* name;
        bool shownOnStep2;
        std::vector<bool> visibleByStep;  // steps 1, 2, 3
    };
    const ComboCase cases[] = {
        {"shown", true, {false, true, false}},
        {"hidden", false, {false, false, false}},
    };
    // Each case walks the whole table and notes the combo's visibility once a step: first after
    // Start, then after each Continue that succeeds. Three steps give three values, and the third
    // Continue returns false and ends the loop.
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcedureStepModel model;
        model.SetSteps(m_steps);
        model.SetComboShownOnStep2(c.shownOnStep2);
        model.Start();
        std::vector<bool> visible{model.View().comboVisible};
        // Selected while step 1 is still showing, so that step 2's action finds the selection when
        // it runs.
        model.SetComboSelection(1);
        while (model.Continue()) {
            visible.push_back(model.View().comboVisible);
        }
        EXPECT_EQ(visible, c.visibleByStep);
    }
    // Two cases ran and each reached step 2 once. Nothing clears the list between them, so the
    // first entry belongs to the case with the combo shown.
    ASSERT_EQ(g_stepCalls.size(), 2U);
    EXPECT_EQ(g_stepCalls[0].comboSelection, 1);
}

TEST_F(ProcedureStepModelTest, StepsShowTheirTextsAndTheActionsOutcome) {
    ProcedureStepModel model;
    model.SetSteps(m_steps);
    std::vector<ProcedureStepView> shown;
    // Keeps a copy of every view the model shows. The state during step 2's action is gone by the
    // time Continue returns, so it can be seen only here.
    model.SetShowState([&](const ProcedureStepView& view) { shown.push_back(view); });
    model.Start();
    ASSERT_TRUE(model.Continue());

    // Before step 2's action: its clue and status, both buttons off; after it: the outcome.
    ASSERT_GE(shown.size(), 4U);
    const ProcedureStepView& before = shown[2];
    EXPECT_EQ(before.caption, "T2");
    EXPECT_EQ(before.clue, "clue 2");
    EXPECT_EQ(before.status, "running");
    EXPECT_FALSE(before.continueEnabled);
    EXPECT_FALSE(before.cancelEnabled);
    // View now gives the state after the action: the second set of texts, with Continue enabled
    // again.
    EXPECT_EQ(model.View().clue, "done 2");
    EXPECT_EQ(model.View().status, "after 2");
    EXPECT_TRUE(model.View().continueEnabled);
}

TEST_F(ProcedureStepModelTest, CancelIsOffOnTheLastStepOnlyWhenAskedAndContinueThenCloses) {
    for (const bool noCancel : {true, false}) {
        SCOPED_TRACE(noCancel ? "noCancelOnLastStep" : "cancelThroughout");
        ProcedureStepModel model;
        model.SetSteps(m_steps);
        model.SetNoCancelOnLastStep(noCancel);
        model.Start();
        EXPECT_TRUE(model.View().cancelEnabled);
        ASSERT_TRUE(model.Continue());
        EXPECT_TRUE(model.View().cancelEnabled);
        ASSERT_TRUE(model.Continue());
        // Steps count from 1, so Start and two Continues end on step 3, the last of this table.
        EXPECT_EQ(model.CurrentStep(), 3);
        EXPECT_EQ(model.View().cancelEnabled, !noCancel);
        EXPECT_FALSE(model.Continue()) << "after the last step the dialog closes";
    }
}

// Pins what SetupFor returns for each procedure, so a change to a step table or an option shows up
// here. Factory reset is the one with an edit, masked by '*', and disconnect the one with a combo
// box.
TEST(ProcedureSetupTest, EachProcedureHasItsTableAndOptions) {
    struct SetupCase {
        Procedure procedure;
        std::size_t steps;
        bool edit;
        // Zero where there is no edit to mask.
        char password;
        bool noCancel;
        bool combo;
        bool page;
    };
    const SetupCase cases[] = {
        {Procedure::MasterReset, 4, false, 0, true, false, false},
        {Procedure::SelfTest, 4, false, 0, true, false, false},
        {Procedure::FactoryReset, 2, true, '*', false, false, true},
        {Procedure::Disconnect, 3, false, 0, true, true, true},
        {Procedure::Advertise, 2, false, 0, false, false, true},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.procedure));
        const ProcedureSetup setup = SetupFor(c.procedure);
        EXPECT_EQ(setup.steps.size(), c.steps);
        EXPECT_EQ(setup.showEdit, c.edit);
        EXPECT_EQ(setup.passwordChar, c.password);
        EXPECT_EQ(setup.noCancelOnLastStep, c.noCancel);
        EXPECT_EQ(setup.showComboOnStep2, c.combo);
        EXPECT_EQ(setup.pageAsUserData, c.page);
    }
}

}  // namespace procedure_step_model_test
}  // namespace kv::pallas
