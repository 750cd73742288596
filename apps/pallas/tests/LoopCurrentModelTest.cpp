/*
 * Drives the loop current model against the simulated adapter: entries go out with ApplyToDevice,
 * come back through ReadFromDevice and Show, and are compared both as shown text and as requests
 * on the wire. Show works from the configuration variables, so the tests overwrite those with
 * SetConfigNumber to prove that a later value really came from the adapter. The fixture reads the
 * device before each test, so every test starts from the adapter's own values.
 */
#include "configure/LoopCurrentModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigureLineTest.h"
#include "configure/ConfigureValues.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace loop_current_model_test {

TEST(LoopCurrentCellRule, OnlyNumbersPass) {
    struct Case {
        const char* text;
        bool number;
    };
    // Zero is the edge of the rule: "0" and "0.0" pass, but "-0" and ".0" do not. Blanks before or
    // after a number are accepted, blanks alone are not.
    const Case cases[] = {
        {"0", true},      {"0.0", true},   {"12.5 ", true}, {" \t7", true},  {"-3.25", true},
        {"1e3", true},    {"-0", false},   {"", false},     {"0abc", false}, {"abc", false},
        {".0", false},    {"12.5x", false}, {"  ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLutNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

class LoopCurrentModelTest : public test::ConfigureLineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDevice(test::PallasVariant::Pallas, false));
        ASSERT_TRUE(m_model.ReadFromDevice());
        // Drops the requests of the read above, so that each test sees only its own on the wire.
        ClearWire();
    }
    LoopCurrentModel m_model;
};

TEST_F(LoopCurrentModelTest, TheTableRoundTripsThroughTheEightWritesAndReads) {
    LoopCurrentEntries entries = m_model.Show();
    // Row 0 becomes "4.00" and "-10.00", row 1 "4.50" and "-6.75". The steps are multiples of
    // 0.25, which two decimals and a binary float both hold exactly, so the texts can be compared
    // after the round trip.
    for (std::size_t r = 0; r < kLutRows; ++r) {
        entries.lut[r][0] = kv::hartcmds::StringPrintf("%0.2f", 4.0 + 0.5 * static_cast<double>(r));
        entries.lut[r][1] = kv::hartcmds::StringPrintf("%0.2f", -10.0 + 3.25 * static_cast<double>(r));
    }
    ASSERT_TRUE(m_model.ApplyToDevice(entries));
    EXPECT_EQ(Commands(), (std::vector<int>{34, 35, 44, 47, 171, 177, 177, 177, 177, 177, 177,
                                            177, 177}));
    EXPECT_EQ(FirstBytesOf(177), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Forget the values here, then read them back from the adapter.
    for (std::size_t r = 1; r <= kLutRows; ++r) {
        // The variables' names count rows from 1, while entries.lut counts from 0.
        SetConfigNumber("pv_lookup_ma_value" + std::to_string(r), 0);
        SetConfigNumber("pv_lookup_eng_value" + std::to_string(r), 0);
    }
    ClearWire();
    ASSERT_TRUE(m_model.ReadFromDevice());
    EXPECT_EQ(Commands(), (std::vector<int>{15, 170, 176, 176, 176, 176, 176, 176, 176, 176}));
    const LoopCurrentEntries back = m_model.Show();
    EXPECT_EQ(back.lut, entries.lut);
}

TEST_F(LoopCurrentModelTest, UnitsModeAndValuesAreWrittenAndShown) {
    LoopCurrentEntries entries = m_model.Show();
    entries.pvUnitRow = 0;  // the first row of the unit table
    entries.linearization = 1;
    entries.values[0] = "2.5";
    ASSERT_TRUE(m_model.ApplyToDevice(entries));
    EXPECT_EQ(LastRequestData(47), std::vector<std::uint8_t>{4}) << "Special Curve is written as 4";
    // Without this the 1 shown below could be the value left over from the apply instead of the
    // one read back.
    SetConfigNumber("Transfer Function", 0);
    ASSERT_TRUE(m_model.ReadFromDevice());
    const LoopCurrentEntries back = m_model.Show();
    EXPECT_EQ(back.pvUnitRow, 0);
    EXPECT_EQ(back.linearization, 1);
    EXPECT_EQ(back.values[0], "2.50");
}

TEST_F(LoopCurrentModelTest, AUnitOutsideTheTableIsShownEmptyAndWrittenBackUnchanged) {
    SetConfigNumber("pv_Units", 254);
    LoopCurrentEntries entries = m_model.Show();
    // Row -1 stands for a unit code with no row; applying it leaves the variable alone, so 254
    // goes out again.
    EXPECT_EQ(entries.pvUnitRow, -1);
    ASSERT_TRUE(m_model.ApplyToDevice(entries));
    EXPECT_EQ(LastRequestData(44), std::vector<std::uint8_t>{254});
}

TEST_F(LoopCurrentModelTest, ALoopValueThatIsNotANumberIsRefusedBeforeAnythingIsSent) {
    LoopCurrentEntries entries = m_model.Show();
    entries.values[3] = "high";
    EXPECT_FALSE(m_model.ApplyToDevice(entries));
    EXPECT_TRUE(Wire().empty());
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, "Please enter a number.");
}

TEST_F(LoopCurrentModelTest, AFailedReadIsToldAndTheVariablesAreShown) {
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    EXPECT_FALSE(m_model.ReadFromDevice());
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    // The server may repeat the unanswered request, so the check is on the command and not on how
    // many were sent.
    for (const test::WireRequest& r : Wire()) {
        EXPECT_EQ(r.command, 15) << "the reads end at the failed command";
    }
}

}  // namespace loop_current_model_test
}  // namespace kv::pallas
