/*
 * Pins down the rules applied around device commands: which numbers depend on an option bit, and
 * how received or outgoing values are reworked for a given command number. The tests fill a
 * BoundDeviceValues and an ApplicationGlobals, call PostProcessCommandData with the command
 * number, and read the results back from the same two objects. Most cases therefore start from
 * fresh objects, since the function changes them in place. The last test covers the short form,
 * which takes both objects from the application registry and so needs RegisterApplication first.
 */
#include "helpers/CommandRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "helpers/ApplicationGlobals.h"
#include "helpers/BoundDeviceValues.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {
namespace {

// Bit 0x10 alone decides for these commands: 0xEF has every other bit set and is still refused,
// while 0x10 by itself is enough.
TEST(CommandRulesTest, OptionCommandsNeedTheOptionBit) {
    for (int command : {35, 40, 45, 46, 207}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(IsCommandAllowed(command, 0x00));
        EXPECT_FALSE(IsCommandAllowed(command, 0xEF));
        EXPECT_TRUE(IsCommandAllowed(command, 0x10));
        EXPECT_TRUE(IsCommandAllowed(command, 0xFF));
    }
    // Mostly direct neighbours of the restricted numbers, to catch a rule written as a range
    // instead of single values.
    for (int command : {0, 3, 34, 36, 41, 206, 208}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(IsCommandAllowed(command, 0x00));
        EXPECT_TRUE(IsCommandAllowed(command, 0x10));
    }
}

// The revision is normally shifted right by 3, so 0xA8 becomes 21. Only connection state 2 with
// multiplexer type 3 or 5 shifts by 6, which gives 2. The first and last rows show that the type
// has no influence in other states.
TEST(CommandRulesTest, IdentityCommandsShiftTheHardwareRevisionAndCutTheDeviceId) {
    struct Case {
        const char* name;
        int command;
        int connectionState;
        int muxType;
        std::uint8_t wantHWRev;
    };
    const Case cases[] = {
        {"command 0 on a modem", 0, 0, 3, 0xA8 >> 3},
        {"command 11 on a modem", 11, 0, 0, 0xA8 >> 3},
        {"multiplexer type 3", 0, 2, 3, 0xA8 >> 6},
        {"multiplexer type 5", 11, 2, 5, 0xA8 >> 6},
        {"multiplexer type 0", 0, 2, 0, 0xA8 >> 3},
        {"multiplexer type 1", 0, 2, 1, 0xA8 >> 3},
        {"multiplexer type 4", 0, 2, 4, 0xA8 >> 3},
        {"other state with type 5", 0, 100, 5, 0xA8 >> 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundDeviceValues values;
        values.HWRev = 0xA8;
        values.DeviceID = 0xAB123456;
        ApplicationGlobals globals;
        globals.ConnectionState = c.connectionState;
        globals.MuxType = c.muxType;
        PostProcessCommandData(c.command, values, globals);
        EXPECT_EQ(values.HWRev, c.wantHWRev);
        // Only the low 24 bits stay: the top byte 0xAB is cut off, whichever shift the revision
        // got.
        EXPECT_EQ(values.DeviceID, 0x123456u);
    }
}

TEST(CommandRulesTest, Command16CutsTheAssemblyNumberTo24Bits) {
    BoundDeviceValues values;
    values.AssyNumber = 0xFF654321;
    ApplicationGlobals globals;
    PostProcessCommandData(16, values, globals);
    EXPECT_EQ(values.AssyNumber, 0x654321u);
}

// Element 0 takes the position setpoint and element 1 the signal setpoint.
TEST(CommandRulesTest, Command154SnapshotsTheSetpointsUnlessOffline) {
    BoundDeviceValues values;
    values.PosSetpoint = 42.5f;
    values.SigSetpoint = 12.25f;
    ApplicationGlobals globals;
    PostProcessCommandData(154, values, globals);
    EXPECT_EQ(globals.SetpointSnapshot[0], 42.5f);
    EXPECT_EQ(globals.SetpointSnapshot[1], 12.25f);

    ApplicationGlobals offline;
    offline.Offline = 1;
    // Values that differ from the setpoints, so that a snapshot taken in spite of the offline flag
    // would show.
    offline.SetpointSnapshot = {1.0f, 2.0f};
    PostProcessCommandData(154, values, offline);
    EXPECT_EQ(offline.SetpointSnapshot[0], 1.0f);
    EXPECT_EQ(offline.SetpointSnapshot[1], 2.0f);
}

// A dead zone of 100 percent equals 16384 steps. The result is rounded to the nearest step and
// limited to the 16-bit range: 1 percent is 163.84 and gives 164, 0.003 percent is 0.49 and gives
// 0, and 1000 percent would be 163840 and stops at 32767.
TEST(CommandRulesTest, Command173TurnsTheDeadZonePercentIntoSteps) {
    struct Case {
        float percent;
        std::int16_t want;
    };
    const Case cases[] = {
        {0.0f, 0},   {1.0f, 164},      {0.5f, 82},       {100.0f, 16384},
        {0.003f, 0}, {199.99f, 32766}, {1000.0f, 32767}, {-1000.0f, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        BoundDeviceValues values;
        ApplicationGlobals globals;
        globals.DeadZonePercent = c.percent;
        PostProcessCommandData(173, values, globals);
        EXPECT_EQ(values.DeadZone, c.want);
    }
}

// The curve is ten pairs of bytes. Pairs of two zeros are dropped, the others move up, a 0xFF in
// either half ends the curve, and the remainder is filled with 0xFF. In the first row (10, 20) and
// (30, 40) survive, the empty pair between them goes, and the 5 behind the end mark is lost.
TEST(CommandRulesTest, Command211PacksTheCustomCurve) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> custom;
        std::vector<std::uint8_t> want;
    };
    // Expected result when no pair survives: a curve made of end marks only.
    const std::vector<std::uint8_t> ends(20, 0xFF);
    const Case cases[] = {
        {"end mark after an empty pair",
         {10, 20, 0, 0, 30, 40, 0xFF, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {10,   20,   30,   40,   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"full curve stays",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"empty pairs dropped, zero in one half kept",
         {0, 0, 0, 5, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0,    5,    6,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"end mark in the second byte",
         {1, 0xFF, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {1,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"all empty", std::vector<std::uint8_t>(20, 0), ends},
        {"end mark last",
         {1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0xFF},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundDeviceValues values;
        // The copy does not check the size of the target, so a new row must not hold more bytes
        // than Custom; the present rows have twenty each.
        std::copy(c.custom.begin(), c.custom.end(), values.Custom.begin());
        ApplicationGlobals globals;
        PostProcessCommandData(211, values, globals);
        EXPECT_EQ(std::vector<std::uint8_t>(values.Custom.begin(), values.Custom.end()), c.want);
    }
}

// The reverse of command 173: steps times 100 divided by 16384, with the sign kept. 164 steps give
// 1.0009765625, not the 1 percent that 173 rounds to 164. For the damping, the single value 0xFC18
// is turned into 0xFC17, while its neighbours on both sides pass unchanged.
TEST(CommandRulesTest, Command216ReadsTheDeadZoneAndMendsTheDamping) {
    struct Case {
        std::int16_t deadZone;
        std::uint16_t damping;
        float wantPercent;
        std::uint16_t wantDamping;
    };
    const Case cases[] = {
        {16384, 0xFC18, 100.0f, 0xFC17},
        {164, 0x0010, 1.0009765625f, 0x0010},
        {-164, 0xFC17, -1.0009765625f, 0xFC17},
        {0, 0xFC19, 0.0f, 0xFC19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadZone);
        BoundDeviceValues values;
        values.DeadZone = c.deadZone;
        values.Damping = c.damping;
        ApplicationGlobals globals;
        PostProcessCommandData(216, values, globals);
        // Exact comparison works here because the division is by a power of two, so these expected
        // values have exact float forms.
        EXPECT_EQ(globals.DeadZonePercent, c.wantPercent);
        EXPECT_EQ(values.Damping, c.wantDamping);
    }
}

TEST(CommandRulesTest, OtherCommandsChangeNothing) {
    BoundDeviceValues values;
    values.HWRev = 0xA8;
    values.DeviceID = 0xAB123456;
    values.AssyNumber = 0xFF654321;
    values.Damping = 0xFC18;
    // Zeros are what command 211 would replace with 0xFF, so an untouched first byte shows that
    // the packing did not run.
    values.Custom.fill(0);
    ApplicationGlobals globals;
    globals.DeadZonePercent = 3.0f;
    // Chosen next to the handled numbers, plus -1 and 255. The objects are shared by all passes,
    // so a change made by one command would also fail the passes after it.
    for (int command : {1, 3, 12, 153, 155, 172, 174, 210, 212, 215, 217, 255, -1}) {
        SCOPED_TRACE(command);
        PostProcessCommandData(command, values, globals);
        EXPECT_EQ(values.HWRev, 0xA8);
        EXPECT_EQ(values.DeviceID, 0xAB123456u);
        EXPECT_EQ(values.AssyNumber, 0xFF654321u);
        EXPECT_EQ(values.Damping, 0xFC18);
        EXPECT_EQ(values.Custom[0], 0);
        EXPECT_EQ(globals.DeadZonePercent, 3.0f);
    }
}

TEST(CommandRulesTest, TheShortFormUsesTheRegisteredObjects) {
    // An empty registration removes whatever was registered earlier in the same process. The short
    // form then has no objects to work on and throws instead of doing nothing.
    RegisterApplication({});
    EXPECT_THROW(PostProcessCommandData(16), std::logic_error);

    BoundDeviceValues values;
    values.AssyNumber = 0xFF000001;
    ApplicationGlobals globals;
    RegisterApplication({"PALLAS", "Orlent PALLAS", &globals, &values, nullptr});
    PostProcessCommandData(16);
    EXPECT_EQ(values.AssyNumber, 1u);
    // The registry was given the addresses of two local objects, so it must be cleared before they
    // go out of scope.
    RegisterApplication({});
}

}  // namespace
}  // namespace kv::devframework
