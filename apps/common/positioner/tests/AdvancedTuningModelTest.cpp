// The Advanced Tuning dialog's rules without a display: the ten checks in order with their edges,
// browsing the slots through the per-slot variables, editing only on slot 0, and the closing
// step that gives every current variable its opening value back.

#include "positioner/AdvancedTuningModel.h"

#include <gtest/gtest.h>

#include "positioner/tests/MapTuningVariables.h"

#include <map>
#include <string>

namespace kv::appkit {
namespace advanced_tuning_model_test {

using test::MapTuningVariables;

// Baseline that passes every check, so a case that changes one or two fields fails for those
// fields alone. Its values also match the unsuffixed PID variables that
// AdvancedTuningSlotsTest::SetUp stores; the dead zone 0.5 corresponds to 81 there, since 0.5 x
// 163.84 = 81.92 is truncated. Changing a number here means changing it there too.
TuningValues AcceptedTuning() {
    TuningValues v;
    v.p = 100;
    v.i = 20;
    v.d = 10;
    v.padj = 0;
    v.deadZone = 0.5;
    v.beta = 0;
    v.boost = 5;
    v.positionCompensation = 10;
    v.strokeTime = 0;
    return v;
}

TEST(AdvancedTuningModelTest, ChecksTheSetInOrder) {
    struct CheckCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TuningValues&);
        // No value means the set is accepted.
        std::optional<TuningCheckFailure> want;
    };
    // Boost is the one failure expected with a literal text and a null symbol; the other cases
    // name a program text symbol.
    const TuningCheckFailure boost{nullptr, "Boost must be between 0 and 20"};
    const CheckCase cases[] = {
        {"accepted", [](TuningValues&) {}, std::nullopt},
        {"pLowEdge",
         [](TuningValues& v) {
             // P may be 0 only because PADJ lifts the sum: P + PADJ must reach 10, otherwise the
             // small gain check would answer with sCL2_18.
             v.p = 0;
             v.padj = 10;
         },
         std::nullopt},
        {"pHighEdge", [](TuningValues& v) { v.p = 5000; }, std::nullopt},
        {"pBelow", [](TuningValues& v) { v.p = -1; }, TuningCheckFailure{"sCL2_3"}},
        {"pAbove", [](TuningValues& v) { v.p = 5001; }, TuningCheckFailure{"sCL2_3"}},
        {"iEdges", [](TuningValues& v) { v.i = 1000; }, std::nullopt},
        {"iAbove", [](TuningValues& v) { v.i = 1001; }, TuningCheckFailure{"sCL2_4"}},
        {"iBelow", [](TuningValues& v) { v.i = -1; }, TuningCheckFailure{"sCL2_4"}},
        {"dEdge", [](TuningValues& v) { v.d = 200; }, std::nullopt},
        {"dAbove", [](TuningValues& v) { v.d = 201; }, TuningCheckFailure{"sCL2_5"}},
        {"padjEdges", [](TuningValues& v) { v.padj = 3000; }, std::nullopt},
        {"padjLowEdge",
         [](TuningValues& v) {
             // PADJ at its lower edge needs a large P, as 3010 - 3000 leaves exactly the smallest
             // accepted sum of 10.
             v.p = 3010;
             v.padj = -3000;
         },
         std::nullopt},
        {"padjBelow", [](TuningValues& v) { v.padj = -3001; }, TuningCheckFailure{"sCL2_6"}},
        {"padjAbove", [](TuningValues& v) { v.padj = 3001; }, TuningCheckFailure{"sCL2_6"}},
        {"gainFive",
         [](TuningValues& v) {
             v.p = 5;
             v.padj = 5;
         },
         std::nullopt},
        {"gainTooSmall",
         [](TuningValues& v) {
             // 5 + 4 = 9 is one below the limit, although both values are within their own ranges.
             v.p = 5;
             v.padj = 4;
         },
         TuningCheckFailure{"sCL2_18"}},
        {"betaEdges", [](TuningValues& v) { v.beta = -9; }, std::nullopt},
        {"betaAbove", [](TuningValues& v) { v.beta = 10; }, TuningCheckFailure{"sCL2_7"}},
        {"boostEdge", [](TuningValues& v) { v.boost = 20; }, std::nullopt},
        {"boostAbove", [](TuningValues& v) { v.boost = 21; }, boost},
        {"deadZoneEdge", [](TuningValues& v) { v.deadZone = 5.0; }, std::nullopt},
        {"deadZoneAbove", [](TuningValues& v) { v.deadZone = 5.01; }, TuningCheckFailure{"sCL2_8"}},
        {"deadZoneNegative", [](TuningValues& v) { v.deadZone = -0.01; },
         TuningCheckFailure{"sCL2_8"}},
        {"posCompEdges", [](TuningValues& v) { v.positionCompensation = 2; }, std::nullopt},
        {"posCompBelow", [](TuningValues& v) { v.positionCompensation = 1; },
         TuningCheckFailure{"sCL2_9"}},
        {"posCompAbove", [](TuningValues& v) { v.positionCompensation = 21; },
         TuningCheckFailure{"sCL2_9"}},
        {"strokeTimeEdge", [](TuningValues& v) { v.strokeTime = 250; }, std::nullopt},
        {"strokeTimeAbove", [](TuningValues& v) { v.strokeTime = 251; },
         TuningCheckFailure{"sCL2_10a"}},
        // The first failing check speaks: P before the small gain, beta before the boost.
        {"firstWins",
         [](TuningValues& v) {
             // Three rules are broken at once: P is negative, the sum -1 + 0 is below 10 and beta
             // is above 9. Only the P text may come back.
             v.p = -1;
             v.beta = 10;
         },
         TuningCheckFailure{"sCL2_3"}},
        {"betaBeforeBoost",
         [](TuningValues& v) {
             v.beta = 10;
             v.boost = 30;
         },
         TuningCheckFailure{"sCL2_7"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's change from reaching the next.
        TuningValues v = AcceptedTuning();
        c.change(v);
        EXPECT_EQ(test::CheckText(ValidateTuning(v)), test::CheckText(c.want));
    }
}

TEST(AdvancedTuningModelTest, DeadZoneTextIsItsLeadingNumber) {
    struct TextCase {
        const char* text;
        double want;
    };
    const TextCase cases[] = {{"5.00", 5.0}, {"5.01", 5.01},  {"", 0.0},
                              {"abc", 0.0},  {" 1.25", 1.25}, {"2.5x", 2.5}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(DeadZoneFromText(c.text), c.want);
    }
    // An empty entry therefore counts as a dead zone of 0, which is an accepted value and not an
    // error.
    TuningValues v = AcceptedTuning();
    v.deadZone = DeadZoneFromText("");
    EXPECT_FALSE(ValidateTuning(v).has_value());
}

class AdvancedTuningSlotsTest : public ::testing::Test {
protected:
    // The variables start on slot 3, with one set of current values and a different set under the
    // slot 0 names, so a test can tell which set was read. No slot 3 names exist, and a missing
    // variable reads as 0. I_0 is larger than one byte and the two boost spellings hold different
    // numbers on purpose.
    void SetUp() override {
        m_vars.values = {
            {"PIDData Selector", 3},    {"PIDData P", 100},          {"PIDData I", 20},
            {"PIDData D", 10},          {"PIDData PADJ", 0},         {"PIDData DEADZONE", 81},
            {"PIDData BETA", 0},        {"PIDData NONLIN1", 5},      {"PIDData POS_COMP", 10},
            {"PIDData P_0", 250},       {"PIDData I_0", 300},        {"PIDData D_0", 7},
            {"PIDData PADJ_0", -40},    {"PIDData DEADZONE_0", 163}, {"PIDData BETA_0", -3},
            {"PIDData POS_COMP_0", 12}, {"PIDData NOLIN1_0", 9},     {"PIDData NONLIN1_0", 99}};
        // Snapshot for tests that expect no variable to change.
        m_opening = m_vars.values;
    }
    MapTuningVariables m_vars;
    std::map<std::string, double> m_opening;
};

TEST_F(AdvancedTuningSlotsTest, OpeningOnAnotherSlotDisablesEditingUntilSlotZero) {
    AdvancedTuningModel model(m_vars, AcceptedTuning(), true);
    EXPECT_EQ(model.Slot(), 3);
    // Being opened as editable is not enough; the shown slot must be 0 as well.
    EXPECT_FALSE(model.EditsEnabled());
    ASSERT_TRUE(model.SelectSlot(0));
    EXPECT_TRUE(model.EditsEnabled());
    // Choosing a slot also writes it to the device's selector, which is why closing has to put the
    // selector back.
    EXPECT_EQ(m_vars.values["PIDData Selector"], 0);
    const TuningValues& v = model.Values();
    EXPECT_EQ(v.p, 250);
    EXPECT_EQ(v.i, 44);  // one byte of 300
    EXPECT_EQ(v.d, 7);
    EXPECT_EQ(v.padj, -40);
    // Half a count is added before converting: (163 + 0.5) x 25 / 4096 is about 0.998 %. Storing
    // that multiplies by 163.84 and truncates 163.5 to 163, so the count survives the round trip.
    EXPECT_DOUBLE_EQ(v.deadZone, 163.5 * 0.006103515625);
    EXPECT_EQ(v.beta, -3);
    EXPECT_EQ(v.positionCompensation, 12);
    EXPECT_EQ(v.boost, 9);  // from "PIDData NOLIN1_0", not "PIDData NONLIN1_0"
}

TEST_F(AdvancedTuningSlotsTest, ChoosingTheShownSlotChangesNothing) {
    AdvancedTuningModel model(m_vars, AcceptedTuning(), true);
    EXPECT_FALSE(model.SelectSlot(3));
    // A reread of slot 3 would show here as zeros, because the map has no variables for that slot.
    EXPECT_EQ(model.Values(), AcceptedTuning());
    EXPECT_EQ(m_vars.values, m_opening);
}

TEST_F(AdvancedTuningSlotsTest, ClosingGivesEveryVariableItsOpeningValue) {
    struct CloseCase {
        const char* name;
        bool editable;
        int lastSlot;
        // Expected Editable() after Close: true only when the dialog was opened editable and
        // closed on slot 0.
        bool wantEditable;
    };
    const CloseCase cases[] = {
        {"closedOnSlotZero", true, 0, true},
        {"closedOnSlotThree", true, 3, false},
        {"closedOnSlotFive", true, 5, false},
        {"neverEditable", false, 0, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so the variables left by the previous case are reset
        // by hand.
        SetUp();
        // The opening slot becomes 0 instead of the fixture's 3, and 0 is what the selector must
        // return to.
        m_vars.values["PIDData Selector"] = 0;
        TuningValues opening = AcceptedTuning();
        opening.deadZone = 0.5;
        AdvancedTuningModel model(m_vars, opening, c.editable);
        // Leaving slot 0 first makes the later choice of slot 0 a real change; choosing the slot
        // already shown does nothing.
        model.SelectSlot(3);
        model.SelectSlot(c.lastSlot);
        m_vars.values["PIDData P"] = 777;  // a slot's read may have moved the current ones
        // The variables are given back by this explicit call, and that includes the case that was
        // never editable.
        model.Close();
        EXPECT_EQ(model.Editable(), c.wantEditable);
        EXPECT_EQ(m_vars.values["PIDData Selector"], 0);
        EXPECT_EQ(m_vars.values["PIDData P"], 100);
        EXPECT_EQ(m_vars.values["PIDData DEADZONE"], 81);  // trunc(0.5 x 163.84)
        EXPECT_EQ(m_vars.values["PIDData NONLIN1"], 5);
        EXPECT_EQ(m_vars.values["PIDData POS_COMP"], 10);
        EXPECT_EQ(m_vars.values["PIDData I"], 20);
        EXPECT_EQ(m_vars.values["PIDData D"], 10);
        EXPECT_EQ(m_vars.values["PIDData PADJ"], 0);
        EXPECT_EQ(m_vars.values["PIDData BETA"], 0);
    }
}

}  // namespace advanced_tuning_model_test
}  // namespace kv::appkit
