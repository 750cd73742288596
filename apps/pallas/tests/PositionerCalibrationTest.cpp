// The Maintenance page family's sensor calibrations against the simulated adapter through the
// real server on the fast clock: the pressure zero calibration's request and outcome, also when
// the reply is lost, the device is busy or refuses the command; the signal calibration, whose
// raw-signal read is the adapter's password-guarded factory reset, ends at the raw-signal check.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/PositionerProcedures.h"

namespace kv::pallas {
namespace positioner_calibration_test {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kCalibrate = 185;
constexpr int kReadPressures = 201;
constexpr int kReadRaw = 141;

class PositionerCalibrationTest : public test::PallasLineTest {
protected:
    void SetUp() override {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        ASSERT_NO_FATAL_FAILURE(Start(setup));
        m_hooks.ask = [this](const std::string& text, unsigned type) {
            asked.push_back(text);
            return (type & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
        };
        ClearWire();
    }

    DeviceObjectPositioner m_device;
    PositionerHooks m_hooks;
    std::vector<std::string> asked;
};

TEST_F(PositionerCalibrationTest, PressureZeroSendsZeroForAllSensorsAndReportsTheOutcome) {
    struct ZeroCase {
        const char* name;
        std::vector<Fault> faults;  // met by 185's tries
        bool done;
    };
    const Fault lost{FaultKind::NoReply};
    const Fault busy{FaultKind::Busy};
    const Fault refused{FaultKind::ResponseCode, 16, 0};  // access restricted
    const ZeroCase cases[] = {
        {"done", {}, true},
        {"replyLost", {lost, lost, lost}, false},
        {"busy", {busy, busy, busy}, false},
        {"errorStatus", {refused, refused, refused}, false},
    };
    // The model's pressures (psi): only the readings outside +-3 psi are listed.
    const std::string failed =
        "Calibration failed. \r\n\r\nA pressure sensor may not be in proper range (-3 psi to "
        "+3 psi).\r\nPlease check and try again.\r\n\r\nActuator Pressure 1 = 22.500\r\nSupply "
        "Pressure = 40.000\r\nIP Pressure = 9.000\r\n";
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        ClearWire();
        m_line.ScriptFaults(0, c.faults);
        PositionerProcedures procedures(m_device, m_hooks);

        EXPECT_EQ(procedures.CalibratePressureZero(), c.done);

        ASSERT_EQ(asked.size(), 2U);
        EXPECT_EQ(asked[1], c.done ? std::string(kv::rc::ProgramText("sCL5_84")) : failed);
        const std::vector<int> want =
            c.done ? std::vector<int>{kCalibrate} : std::vector<int>{kCalibrate, kReadPressures};
        EXPECT_EQ(SentCommands(), want);
        // Calibration Type 0 (zero), Calibration Sensor 1 (the pressures), the value 0.0F.
        EXPECT_EQ(LastRequestData(kCalibrate), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0}));
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "the quiet block shows no error box";
    }
}

TEST_F(PositionerCalibrationTest, PressureZeroAskedNoSendsNothing) {
    m_hooks.ask = [this](const std::string& text, unsigned) {
        asked.push_back(text);
        return IDNO;
    };
    EXPECT_FALSE(PositionerProcedures(m_device, m_hooks).CalibratePressureZero());
    EXPECT_EQ(asked.size(), 1U);
    EXPECT_TRUE(Wire().empty());
}

// On the adapter 141 is the factory reset: the calibration's raw-signal read goes out without
// the password bytes, the adapter refuses it and nothing is reset or calibrated.
TEST_F(PositionerCalibrationTest, SignalCalibrationOnTheAdapterEndsAtTheRawSignal) {
    struct SignalCase {
        const char* name;
        double value;
        bool high;
    };
    const std::string tag = VariableText("Tag");
    for (const SignalCase& c : {SignalCase{"low", 4.0, false}, SignalCase{"high", 20.0, true}}) {
        SCOPED_TRACE(c.name);
        asked.clear();
        ClearWire();
        const std::size_t boxesBefore = m_notifier.Boxes().size();
        m_hooks.signalEntry = [&c] {
            return std::optional<PositionerHooks::SignalEntry>({c.value, c.high});
        };

        EXPECT_FALSE(PositionerProcedures(m_device, m_hooks).OnCalibSignal());

        EXPECT_EQ(SentCommands(), std::vector<int>{kReadRaw});
        EXPECT_TRUE(LastRequestData(kReadRaw).empty()) << "no password bytes go out";
        ASSERT_EQ(asked.size(), 2U);
        EXPECT_EQ(asked[0], std::string(kv::rc::ProgramText("sCL5_85")));
        EXPECT_EQ(asked[1], std::string(kv::rc::ProgramText("sSIG8")));
        EXPECT_EQ(m_notifier.Boxes().size(), boxesBefore + 1) << "the refused read in the device's box";
    }
    EXPECT_EQ(VariableText("Tag"), tag);
}

}  // namespace positioner_calibration_test
}  // namespace kv::pallas
