/*
 * Checks the communication status page from its pure text and lamp functions up to a whole read
 * cycle against the simulated adapter. The first tests turn status bits, duty cycle bytes and mode
 * numbers into lamps and texts without a device. The later ones start the line, run ReadCycle, and
 * compare three records: the requests on the wire, what the recording view was given, and the
 * boxes the notifier holds. The line has to be started before a cycle runs.
 */
#include "status/CommunicationModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas {
namespace communication_model_test {

struct LampCase {
    const char* name;
    std::uint32_t joinStatus;
    std::vector<int> litBits;
};

class JoinLampTest : public ::testing::TestWithParam<LampCase> {};

TEST_P(JoinLampTest, EachLampFollowsItsBit) {
    const LampCase& c = GetParam();
    const std::array<bool, kJoinLamps> lit = JoinLampStates(c.joinStatus);
    std::vector<int> bits;
    // The lit lamps are turned back into bit numbers through the lamp table, since a lamp's index
    // is not its bit number: bit 1 has no lamp. The comparison also fixes the table's order,
    // because the bits are collected in it.
    for (std::size_t k = 0; k < lit.size(); ++k) {
        if (lit[k]) {
            bits.push_back(JoinLamps()[k].bit);
        }
    }
    EXPECT_EQ(bits, c.litBits);
}

// 0x079D is 0111 1001 1101 in binary, so bits 0, 2, 3, 4, 7, 8, 9 and 10 are set and 5 and 6 are
// clear. 0xF800 sets bits 11 to 15 only, none of which lights a lamp.
const LampCase kLampCases[] = {
    {"BitOneHasNoLamp", 0x0002, {}},
    {"RetryingAndFailed", 0x0060, {5, 6}},
    {"Joined", 0x079D, {0, 2, 3, 4, 7, 8, 9, 10}},
    {"HighBitsIgnored", 0xF800, {}},
};

INSTANTIATE_TEST_SUITE_P(Lamps, JoinLampTest, ::testing::ValuesIn(kLampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommunicationTextsTest, LampColoursModesAndDutyCycle) {
    EXPECT_EQ(JoinLamps()[4].label, std::string("Join Retrying"));
    EXPECT_EQ(JoinLamps()[4].colour, 0xFFFF00U) << "yellow";
    EXPECT_EQ(JoinLamps()[5].label, std::string("Join Failed"));
    EXPECT_EQ(JoinLamps()[5].colour, 0xFF0000U) << "red";
    EXPECT_EQ(JoinLamps()[0].colour, 0x00FF00U) << "green";
    EXPECT_EQ(DutyCycleText(255), "100.0");
    EXPECT_EQ(DutyCycleText(0), "0.0");
    // The byte is a share of 255 in percent with one decimal: 26 / 255 is 10.196 %, shown as 10.2.
    EXPECT_EQ(DutyCycleText(26), "10.2");
    EXPECT_EQ(WirelessModeText(4), "Operational");
    EXPECT_EQ(WirelessModeText(6), "Deep sleep");
    // A mode number without a text of its own is shown as the plain number.
    EXPECT_EQ(WirelessModeText(7), "7");
    EXPECT_EQ(JoinModeText(2), "Attempt to join immediately on powerup or reset");
    EXPECT_EQ(JoinModeText(3), "3");
}

class RecordingCommunicationView final : public CommunicationView {
public:
    void ShowValues(const CommunicationValues& v) override { shown.push_back(v); }
    void SetReadTimer(bool running) override { timers.push_back(running); }
    std::vector<CommunicationValues> shown;
    std::vector<bool> timers;
};

class CommunicationModelTest : public test::PallasLineTest {
protected:
    // Finds the label's index in the field table and takes the same index from the values shown
    // last, so both must keep one order. The view must have been shown something before the call,
    // as back() needs an element.
    std::string Field(const char* label) const {
        for (std::size_t f = 0; f < CommunicationFields().size(); ++f) {
            if (std::string(CommunicationFields()[f].label) == label) {
                return m_view.shown.back().fields.at(f);
            }
        }
        ADD_FAILURE() << label;
        return {};
    }

    // The view stands before the model because the model is constructed with a reference to it.
    RecordingCommunicationView m_view;
    CommunicationModel m_communication{m_view};
};

TEST_F(CommunicationModelTest, TheReadCycleShowsTheDevicesValues) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    ClearWire();
    m_communication.ReadCycle();
    EXPECT_EQ(Wire(), (std::vector<test::WireRequest>{{31, 779}, {174, -1}, {95, -1}, {150, -1}}));
    ASSERT_EQ(m_view.shown.size(), 1U);
    EXPECT_EQ(m_view.shown[0].fields.size(), static_cast<std::size_t>(kCommunicationFields));
    EXPECT_EQ(Field("Join Duty Cycle"), "10.2");
    EXPECT_EQ(Field("Join Attempts"), "1");
    EXPECT_NE(Field("Generated packets"), "0");
    EXPECT_NE(Field("STX Count"), "0");
    EXPECT_NE(Field("STX Sent"), "0");
    // The timer is stopped for the cycle and started again after it.
    EXPECT_EQ(m_view.timers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(CommunicationModelTest, AFailingDeviceShowsOneBoxPerCycle) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0);
    ClearWire();
    m_communication.ReadCycle();
    EXPECT_EQ(Wire(), (std::vector<test::WireRequest>{{31, 779}})) << "the cycle ends at once";
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
    m_communication.ReadCycle();
    // The fault ends before the checks, so a failed assertion cannot leave the line silent during
    // teardown.
    m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 2U);
    EXPECT_EQ(m_notifier.Boxes()[1].type, MB_OK | MB_ICONERROR);
    // A failed cycle still shows the fields and restarts the timer, so two failed cycles give two
    // shows and two stop and start pairs.
    EXPECT_EQ(m_view.shown.size(), 2U) << "the fields show what the variables hold";
    EXPECT_EQ(m_view.timers, (std::vector<bool>{false, true, false, true}));
}

TEST_F(CommunicationModelTest, ABusyDeviceEndsTheCycleWithItsStatusText) {
    ASSERT_NO_FATAL_FAILURE(Start(test::PallasVariant::Pallas, false));
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 1.0);
    m_communication.ReadCycle();
    m_line.SetFaultRate(kv::hartsim::FaultKind::Busy, 0.0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_FALSE(m_notifier.Boxes()[0].text.empty());
}

}  // namespace communication_model_test
}  // namespace kv::pallas
