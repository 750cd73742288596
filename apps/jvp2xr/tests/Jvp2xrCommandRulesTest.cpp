/*
 * Checks two rule functions by table: one that fixes up the bound variables after a command's
 * reply, and one that tells whether the device supports a command. No line is started; the tests
 * write device bytes and program globals directly, call the function with a command number, and
 * look at what is left in the globals, the returned number or the settings file. Everything goes
 * through the one global state behind Jvp2xr() and BoundBytes, so it is reset before a case sets
 * its own values.
 */
#include "helpers/Jvp2xrCommandRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "ScratchEnvironment.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::jvp2xr_command_rules_test {
namespace {

namespace df = kv::devframework;

// The settings path is program-wide state too, so the fixture sets it along with the globals.
class Jvp2xrCommandRulesTest : public ::testing::Test {
protected:
    // m_scratch is a member, so it is already built when this body asks for the default settings
    // path. The folder is made before the path is set; Param3 and the command 200 test then reach
    // the same file through GetSettingsPath.
    Jvp2xrCommandRulesTest() {
        ResetJvp2xr();
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        df::SetSettingsPath(df::DefaultSettingsPath());
    }
    // The body of a destructor runs before the members go, so the globals are reset while
    // m_scratch still exists.
    ~Jvp2xrCommandRulesTest() override { ResetJvp2xr(); }

    kv::hartio::test::ScratchEnvironment m_scratch;
};

// Copies the raw bytes because BoundBytes gives a byte pointer, whatever type the variable has.
// The name must belong to a variable that holds a float, or the copy overwrites its neighbours.
void SetFloat(const char* name, float value) {
    std::memcpy(BoundBytes(name), &value, sizeof value);
}

float GetFloat(const char* name) {
    float value = 0.0f;
    std::memcpy(&value, BoundBytes(name), sizeof value);
    return value;
}

std::string Param3() {
    return kv::platform::GetPrivateProfileString("JVP2XR", "PARAM3", "<none>",
                                                 df::GetSettingsPath());
}

// `before` plays the part of the reply that filled the variables, and `check` reads what the
// fix-up made of them.
struct PostProcessCase {
    const char* name;
    unsigned command;
    std::function<void(Jvp2xrGlobals&)> before;
    std::function<void(Jvp2xrGlobals&)> check;
};

TEST_F(Jvp2xrCommandRulesTest, PostProcessCommandDataFixesUpTheBoundVariables) {
    const std::array<std::uint8_t, 20> compacted{10,  20,  255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255, 255,
                                                 255, 255, 255, 255, 255, 255};
    const PostProcessCase cases[] = {
        {"0 behind a multiplexer of type 5", 0,
         [](Jvp2xrGlobals& g) {
             // 0x4A shifted right by three bits is 9, the value the command 11 case expects. Here
             // the expected value follows the device type instead: 1 for 202 and, in the next
             // case, 5 for 206.
             g.boundValues.HWRev = 0x4A;
             g.frameworkGlobals.ConnectionState = 2;
             g.frameworkGlobals.MuxType = 5;
             *BoundBytes("DeviceType") = 202;
         },
         [](Jvp2xrGlobals& g) { EXPECT_EQ(g.boundValues.HWRev, 1); }},
        {"0 behind a multiplexer of type 5, device type 206", 0,
         [](Jvp2xrGlobals& g) {
             g.boundValues.HWRev = 0x4A;
             g.frameworkGlobals.ConnectionState = 2;
             g.frameworkGlobals.MuxType = 5;
             *BoundBytes("DeviceType") = 206;
         },
         [](Jvp2xrGlobals& g) { EXPECT_EQ(g.boundValues.HWRev, 5); }},
        {"11 on the modem masks the device id", 11,
         [](Jvp2xrGlobals& g) {
             g.boundValues.HWRev = 0x4A;
             // Only the low 24 bits stay: 0xFF123456 becomes 0x123456.
             g.boundValues.DeviceID = 0xFF123456;
         },
         [](Jvp2xrGlobals& g) {
             EXPECT_EQ(g.boundValues.HWRev, 9);
             EXPECT_EQ(g.boundValues.DeviceID, 0x123456U);
         }},
        {"3 without a pressure sensor", 3,
         [](Jvp2xrGlobals&) {
             // 0xFC has bits 0 and 1 clear, which counts as no sensor, so the pressure is zeroed.
             // The next case sets bit 1 alone (0x02), and that is enough to keep 42.5.
             BoundBytes("OptionConfig")[0] = 0xFC;
             SetFloat("Pres", 42.5f);
         },
         [](Jvp2xrGlobals&) { EXPECT_EQ(GetFloat("Pres"), 0.0f); }},
        {"3 with a pressure sensor", 3,
         [](Jvp2xrGlobals&) {
             BoundBytes("OptionConfig")[0] = 0x02;
             SetFloat("Pres", 42.5f);
         },
         [](Jvp2xrGlobals&) { EXPECT_EQ(GetFloat("Pres"), 42.5f); }},
        {"16 masks the assembly number", 16,
         [](Jvp2xrGlobals& g) { g.boundValues.AssyNumber = 0xAB000001; },
         [](Jvp2xrGlobals& g) { EXPECT_EQ(g.boundValues.AssyNumber, 1U); }},
        {"154 online keeps the setpoints", 154,
         [](Jvp2xrGlobals& g) {
             g.boundValues.PosSetpoint = 40.0f;
             g.boundValues.SigSetpoint = 12.0f;
         },
         [](Jvp2xrGlobals& g) {
             // The position setpoint goes to index 0 and the signal setpoint to index 1; the two
             // different numbers would show a swap.
             EXPECT_EQ(g.frameworkGlobals.SetpointSnapshot[0], 40.0f);
             EXPECT_EQ(g.frameworkGlobals.SetpointSnapshot[1], 12.0f);
         }},
        {"173 rounds the dead zone to its steps", 173,
         [](Jvp2xrGlobals& g) { g.frameworkGlobals.DeadZonePercent = 1.0f; },
         [](Jvp2xrGlobals& g) { EXPECT_EQ(g.boundValues.DeadZone, 164); }},
        {"210 takes the characterization", 210,
         [](Jvp2xrGlobals&) { *BoundBytes("ConfigFlags2") = 0xDA; },
         [](Jvp2xrGlobals& g) { EXPECT_EQ(g.characterizationIndex, 5); }},
        {"211 compacts the custom points", 211,
         [](Jvp2xrGlobals& g) {
             // The first pair, 10 and 20, is kept and the other 18 bytes become 255, even 30 and
             // 40, which come after the 0, 0 pair.
             g.boundValues.Custom = {10, 20, 0, 0, 255, 7, 30, 40, 1, 2,
                                     3,  4,  5, 6, 7,   8, 9,  10, 11, 12};
         },
         [compacted](Jvp2xrGlobals& g) { EXPECT_EQ(g.boundValues.Custom, compacted); }},
        {"216 with a damping of -1000", 216,
         [](Jvp2xrGlobals& g) {
             // 16384 stands for 100 percent. The 173 case goes the other way: 1 percent is 163.84
             // steps, rounded to 164.
             g.boundValues.DeadZone = 16384;
             // The field is unsigned, so -1000 is stored as 64536 and the check casts it back to a
             // signed number.
             g.boundValues.Damping = static_cast<std::uint16_t>(-1000);
         },
         [](Jvp2xrGlobals& g) {
             EXPECT_FLOAT_EQ(g.frameworkGlobals.DeadZonePercent, 100.0f);
             EXPECT_EQ(static_cast<std::int16_t>(g.boundValues.Damping), -1001);
         }},
        {"216 keeps another damping", 216,
         [](Jvp2xrGlobals& g) { g.boundValues.Damping = static_cast<std::uint16_t>(-999); },
         [](Jvp2xrGlobals& g) {
             // The neighbouring value -999 stays as it is, while -1000 above moves to -1001.
             EXPECT_EQ(static_cast<std::int16_t>(g.boundValues.Damping), -999);
         }},
    };
    for (const PostProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, values such as the multiplexer type would carry over from one case
        // to the next.
        ResetJvp2xr();
        c.before(Jvp2xr());
        PostProcessCommandData(c.command);
        c.check(Jvp2xr());
    }
}

// The expected level equals the top three bits of option0: 0x20 gives 1, 0x40 gives 2 and 0xE0
// gives 7.
struct Param3Case {
    const char* name;
    std::uint16_t firmware;
    std::uint8_t option0;
    std::uint8_t option1;
    const char* param3;  // after command 200, from "7"
    std::uint8_t level;
};

TEST_F(Jvp2xrCommandRulesTest, Command200SetsTheOptionLevelAndThePressureParameter) {
    const Param3Case cases[] = {
        {"firmware before the parameter", 30104, 0x20, 0x00, "0", 1},
        {"two sensors", 30105, 0x40, 0x00, "1", 2},
        {"one sensor keeps the user's choice", 30105, 0xE0, 0x02, "7", 7},
    };
    for (const Param3Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since command 200 may have replaced the "7" in the case
        // before.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", "PARAM3", "7",
                                                            df::GetSettingsPath()));
        ResetJvp2xr();
        Jvp2xr().firmwareNumber = c.firmware;
        BoundBytes("OptionConfig")[0] = c.option0;
        BoundBytes("OptionConfig")[1] = c.option1;
        PostProcessCommandData(200);
        EXPECT_EQ(Jvp2xr().diagOptionLevel, c.level);
        EXPECT_EQ(Param3(), c.param3);
    }
}

// The cases come mostly in pairs on either side of a limit, such as firmware 40100 and 40101, so a
// limit moved by one fails.
struct SupportCase {
    const char* name;
    std::uint8_t deviceType;
    std::uint16_t firmware;
    std::uint8_t level;
    std::uint8_t option0;
    std::uint8_t option1;
    int command;
    int supported;
};

TEST_F(Jvp2xrCommandRulesTest, IsCommandSupportedFollowsTypeFirmwareLevelAndOptions) {
    // 0x18: the option-dependent and the extended commands; 0x10: the option-dependent only.
    const SupportCase cases[] = {
        {"HART 6 command before 40101", 202, 40100, 0, 0x18, 0, 7, 0},
        {"HART 6 command from 40101", 202, 40101, 0, 0x18, 0, 7, 1},
        {"HART 6 command on device type 206", 206, 30000, 0, 0x18, 0, 243, 1},
        {"223 before 30203", 202, 30202, 0, 0x18, 0, 223, 0},
        {"223 from 30203", 202, 30203, 0, 0x18, 0, 223, 1},
        {"level 1 refuses 139", 202, 40101, 1, 0x18, 0, 139, 0},
        {"level 1 refuses 201", 202, 40101, 1, 0x18, 0, 201, 0},
        {"level 2 allows 139", 202, 40101, 2, 0x18, 0, 139, 1},
        {"level 2 refuses 192", 202, 40101, 2, 0x18, 0, 192, 0},
        {"option bit 4 clear refuses 207", 202, 40101, 0, 0x08, 0, 207, 0},
        {"option bit 4 set allows 207", 202, 40101, 0, 0x18, 0, 207, 1},
        {"no extended bit refuses 134", 202, 40101, 0, 0x10, 0, 134, 0},
        {"extended bit of byte 1 allows 142", 202, 40101, 0, 0x10, 0x20, 142, 1},
        {"no extended bit allows another command", 202, 40101, 0, 0x10, 0, 50, 1},
    };
    // Level 0 does not refuse 139 or 201 the way level 1 does, so the cases about firmware and
    // option bits use level 0 to keep the level rule out of the result.
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJvp2xr();
        *BoundBytes("DeviceType") = c.deviceType;
        Jvp2xr().firmwareNumber = c.firmware;
        Jvp2xr().diagOptionLevel = c.level;
        BoundBytes("OptionConfig")[0] = c.option0;
        BoundBytes("OptionConfig")[1] = c.option1;
        EXPECT_EQ(IsCommandSupported(c.command), c.supported);
    }
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_command_rules_test
