// The Check page's read-outs from the device variables: the computed texts (integer division
// truncating toward zero), the level with its unit, the output elements and the calibration
// ranges with "N/A" at their limits.

#include "check/CheckReadouts.h"

#include <gtest/gtest.h>

#include <string>

#include "LevelLineFixture.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"

namespace kv::level38900::check_readouts_test {
namespace {

constexpr std::uint8_t kInchesCode = 47;

class CheckReadoutsTest : public test::LevelLineTest {
protected:
    void SetUp() override {
        test::LevelLineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartLevel({}, true));
    }
    // Changes one element and leaves the others, then marks the variable as initialized. A missing
    // variable ends only this function, so callers need ASSERT_NO_FATAL_FAILURE to stop as well.
    static void SetElement(const char* name, int index, const char* text) {
        CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->UpdateAt(index, text);
        variable->SetInitialized(true);
    }
    // Builds the whole list anew at each call, so it reflects the variables as they are now. An
    // unknown control is recorded as a failure and gives an empty text, which lets the remaining
    // cases still run.
    static std::string Shown(int control) {
        for (const CheckReadout& readout : CheckReadoutTexts()) {
            if (readout.control == control) {
                return readout.text;
            }
        }
        ADD_FAILURE() << "no read-out for control " << control;
        return {};
    }
};

TEST_F(CheckReadoutsTest, ShowsTheComputedAndLimitedTexts) {
    // The temperatures are divided by 256: 6400 gives 25, and -511 gives -1 where rounding down
    // would give -2. For the calibration ranges the limit itself counts as "N/A": -5000000 and
    // below, or 5000000, while 4999999 is still shown.
    struct {
        const char* variable;
        // Matters for AOpreTC, where element 1 feeds 1136 and 1168 and element 0 feeds 1137 and
        // 1143, once divided with a unit and once as the plain number.
        int element;
        const char* value;
        int control;
        std::string expected;
    } const cases[] = {
        {"TMP100 Main", 0, "6400", 1107, "25 DegC"},
        {"TMP100 Main", 0, "-6400", 1107, "-25 DegC"},
        {"TMP100 Main", 0, "-100", 1107, "0 DegC"},
        {"TMP100 Sensor", 0, "-511", 1108, "-1 DegC"},
        {"Loop Current TC", 0, "12345", 1133, "12 mA"},
        {"V Loop TC", 0, "2399", 1135, "23 V"},
        {"AOpreTC", 1, "20999", 1136, "20 mA"},
        {"AOpreTC", 0, "3999", 1137, "3 mA"},
        {"AOpreTC", 1, "20999", 1168, "20999"},
        {"AOpreTC", 0, "3999", 1143, "3999"},
        {"RawAO", 0, "3200", 1102, "3200"},
        {"RawAO", 1, "4100", 1103, "4100"},
        {"CalibLRV", 0, "-5000000", 6051, "N/A"},
        {"CalibLRV", 0, "-5000001", 6051, "N/A"},
        {"CalibLRV", 0, "-4999999", 6051, "-4999999"},
        {"CalibURV", 0, "4999999", 5052, "4999999"},
        {"CalibURV", 0, "5000000", 5052, "N/A"},
        {"SGmeterLRV", 0, "-5000000", 6053, "N/A"},
        {"SGmeterLRV", 0, "0", 6053, "0"},
        {"SGmeterURV", 0, "5000000", 5054, "N/A"},
        {"SGmeterURV", 0, "-7", 5054, "-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.value);
        ASSERT_NO_FATAL_FAILURE(SetElement(c.variable, c.element, c.value));
        EXPECT_EQ(Shown(c.control), c.expected);
    }
}

TEST_F(CheckReadoutsTest, ShowsTheIntegerLevelWithItsUnitName) {
    SetLevelByte("PV_Units", kInchesCode);
    SetLevelFloat("Position", 45.8F);
    EXPECT_EQ(Shown(1051), "45 " + kv::devframework::FormatUnitsCode(kInchesCode));
    // Truncated toward zero, -0.7 becomes 0, with no minus sign and not -1.
    SetLevelFloat("Position", -0.7F);
    EXPECT_EQ(Shown(1051), "0 " + kv::devframework::FormatUnitsCode(kInchesCode));
}

TEST_F(CheckReadoutsTest, ShowsTheValuesAndTheDisplayNamesOfTheExchange) {
    kv::pallas::SetDeviceNumber("TMP100 Main", 6400);
    kv::pallas::SetDeviceNumber("AMROutput", 1234);
    EXPECT_EQ(Shown(1106), "6400");
    EXPECT_EQ(Shown(1067), "1234");
    EXPECT_EQ(Shown(1654), kv::pallas::DeviceValue("CalibLRV")->GetDisplayName());
    // Pins the wording itself, since the comparison above would also pass if both sides were
    // empty.
    EXPECT_EQ(Shown(1654), "Calibrated LRV");
}

}  // namespace
}  // namespace kv::level38900::check_readouts_test
