// PostProcessCommandData: each command's rule over the bound variables and the derived values.
#include "helpers/Jvp2CommandData.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "helpers/Jvp2Bound.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_command_data_test {
namespace {

// Each row prepares the globals in `before`, and `after` checks what
// PostProcessCommandData(command) made of them. SetBound and Bound reach a variable by its name,
// so rows that use nothing else ignore the globals argument.
struct Jvp2DataRow {
    const char* name;
    int command;
    std::function<void(Jvp2Globals&)> before;
    std::function<void(const Jvp2Globals&)> after;
};

using Custom = std::array<std::uint8_t, 20>;

const Jvp2DataRow kJvp2DataRows[] = {
    {"0: hardware revision and 24-bit id", 0,
     [](Jvp2Globals& g) {
         // The revision is the byte shifted right by three: 0x0B >> 3 = 1 here, and 0xF8 >> 3 = 31
         // in the next row. The low three bits must not reach hwRevisionNumber.
         g.boundValues.HWRev = 0x0B;
         // The id has 24 bits, so the top byte 0xAB has to be cleared: 0xAB00C901 becomes
         // 0x00C901.
         g.boundValues.DeviceID = 0xAB00C901;
     },
     [](const Jvp2Globals& g) {
         EXPECT_EQ(g.hwRevisionNumber, 1);
         EXPECT_EQ(g.boundValues.HWRev, 0x0B) << "the device's byte stays";
         EXPECT_EQ(g.boundValues.DeviceID, 0x00C901U);
     }},
    {"11: the same", 11, [](Jvp2Globals& g) { g.boundValues.HWRev = 0xF8; },
     [](const Jvp2Globals& g) { EXPECT_EQ(g.hwRevisionNumber, 31); }},
    {"3 at 10201 with a sensor keeps the pressure", 3,
     [](Jvp2Globals& g) {
         g.firmwareNumber = 10201;
         // Pres survives command 3 when both the firmware and the option byte allow it. This row
         // meets both conditions; the next one lowers the firmware to 10105, the one after clears
         // the low option bits, and either change must give 0.
         SetBound("OptionConfig", std::uint8_t{1});
         SetBound("Pres", 12.5F);
         SetBound("Pres2", 30.0F);
     },
     [](const Jvp2Globals&) { EXPECT_EQ(Bound<float>("Pres"), 12.5F); }},
    {"3 at 10105", 3,
     [](Jvp2Globals& g) {
         g.firmwareNumber = 10105;
         SetBound("OptionConfig", std::uint8_t{3});
         SetBound("Pres", 12.5F);
         SetBound("Pres2", 30.0F);
     },
     [](const Jvp2Globals&) {
         EXPECT_EQ(Bound<float>("Pres"), 0.0F);
         EXPECT_EQ(Bound<float>("Pres2"), 30.0F) << "only Pres";
     }},
    {"3 with OptionConfig 0", 3,
     [](Jvp2Globals& g) {
         g.firmwareNumber = 10204;
         // 0x40 is nonzero although its low bits are clear, so a rule that tested the whole byte
         // for nonzero would keep 12.5 and fail here.
         SetBound("OptionConfig", std::uint8_t{0x40});
         SetBound("Pres", 12.5F);
     },
     [](const Jvp2Globals&) { EXPECT_EQ(Bound<float>("Pres"), 0.0F); }},
    {"16: 24-bit assembly number", 16, [](Jvp2Globals& g) { g.boundValues.AssyNumber = 0xFF123456; },
     [](const Jvp2Globals& g) { EXPECT_EQ(g.boundValues.AssyNumber, 0x123456U); }},
    {"134 copies switch 1 to switch 2 before the write", 134,
     [](Jvp2Globals&) {
         // The type must be copied whole: 0x85 has its top bit set, and a copy of the function
         // number alone would leave 5.
         SetBound("Switch1Type", std::uint8_t{0x85});
         SetBound("Switch1Value", 12.5F);
         SetBound("Switch2Type", std::uint8_t{3});
         SetBound("Switch2Value", 99.0F);
     },
     [](const Jvp2Globals&) {
         EXPECT_EQ(Bound<std::uint8_t>("Switch2Type"), 0x85);
         EXPECT_EQ(Bound<float>("Switch2Value"), 12.5F);
     }},
    {"137 copies switch 2 to switch 1 after the read", 137,
     [](Jvp2Globals&) {
         SetBound("Switch2Type", std::uint8_t{6});
         SetBound("Switch2Value", 80.0F);
         // After the read the copy runs from switch 2 to switch 1 and takes the switch state
         // along, which the copy before the write is not checked for.
         SetBound("Switch2", std::uint8_t{1});
         SetBound("Switch1Type", std::uint8_t{0});
     },
     [](const Jvp2Globals&) {
         EXPECT_EQ(Bound<std::uint8_t>("Switch1Type"), 6);
         EXPECT_EQ(Bound<float>("Switch1Value"), 80.0F);
         EXPECT_EQ(Bound<std::uint8_t>("Switch1"), 1);
     }},
    {"216: DeadZone 100 is 0.61 %", 216, [](Jvp2Globals& g) { g.boundValues.DeadZone = 100; },
     [](const Jvp2Globals& g) { EXPECT_FLOAT_EQ(g.frameworkGlobals.DeadZonePercent, 0.61F); }},
    {"173: 0.61 % is DeadZone 100", 173,
     [](Jvp2Globals& g) { g.frameworkGlobals.DeadZonePercent = 0.61F; },
     [](const Jvp2Globals& g) { EXPECT_EQ(g.boundValues.DeadZone, 100); }},
    {"173: a percent past the field holds at its end", 173,
     [](Jvp2Globals& g) { g.frameworkGlobals.DeadZonePercent = 1.0e6F; },
     [](const Jvp2Globals& g) {
         // 1.0e6 * 163.84 is far above 32767, and converting a float that does not fit into
         // int16_t is undefined in C++, so the value has to be limited before the conversion.
         EXPECT_EQ(g.boundValues.DeadZone, std::numeric_limits<std::int16_t>::max());
     }},
    {"212: PositionTime 30 is 1.25 s", 212,
     [](Jvp2Globals&) {
         // One second is 24 counts: 30 / 24 = 1.25, and 7 / 24 = 0.2917 is rounded to 0.29. The
         // rounding survives the way back, since 0.29 * 24 + 0.5 = 7.46 is cut to 7.
         SetBound("PositionTime1", std::int16_t{30});
         SetBound("PositionTime2", std::int16_t{7});
     },
     [](const Jvp2Globals& g) {
         EXPECT_FLOAT_EQ(g.positionTime1Sec, 1.25F);
         EXPECT_FLOAT_EQ(g.positionTime2Sec, 0.29F);
     }},
    {"175: 1.25 s is PositionTime 30", 175,
     [](Jvp2Globals& g) {
         g.positionTime1Sec = 1.25F;
         g.positionTime2Sec = 0.1F;
     },
     [](const Jvp2Globals&) {
         EXPECT_EQ(Bound<std::int16_t>("PositionTime1"), 30);
         EXPECT_EQ(Bound<std::int16_t>("PositionTime2"), 2) << "2.4 + 0.5 cut to 2";
     }},
    {"210: characterization bits 4..6", 210,
     [](Jvp2Globals&) { SetBound("ConfigFlags2", std::uint8_t{0xD3}); },
     [](const Jvp2Globals& g) { EXPECT_EQ(g.characterizationCode, 5); }},
    {"211: the list ends at the first 255", 211,
     [](Jvp2Globals& g) {
         // What follows the 255 at index 2 is leftover and must become 255 too, although 7, 8 and
         // 9 look like entries.
         g.boundValues.Custom = Custom{10, 20, 255, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5};
     },
     [](const Jvp2Globals& g) {
         Custom expected{};
         expected.fill(255);
         expected[0] = 10;
         expected[1] = 20;
         EXPECT_EQ(g.boundValues.Custom, expected);
     }},
    {"211: a list without 255 stays", 211,
     [](Jvp2Globals& g) {
         // All 20 entries are in use, so the search for an end mark has to stop at the end of the
         // array.
         g.boundValues.Custom = Custom{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
     },
     [](const Jvp2Globals& g) {
         EXPECT_EQ(g.boundValues.Custom,
                   (Custom{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
     }},
};

TEST(Jvp2CommandDataTest, EachCommandAppliesItsRule) {
    for (const Jvp2DataRow& row : kJvp2DataRows) {
        SCOPED_TRACE(row.name);
        // The rows share one set of globals. Without this reset a value left by an earlier row
        // could satisfy or spoil a later check.
        ResetJvp2();
        row.before(Jvp2());
        PostProcessCommandData(row.command);
        row.after(Jvp2());
    }
    ResetJvp2();
}

TEST(Jvp2CommandDataTest, TheProductsAreTakenInFloat) {
    // 163.84 as a float is 163.83999633789062: 0.5 % is 81.9199981689453 + 0.5, cut to 82, and a
    // dead zone whose double product would reach the next step does not in float.
    EXPECT_EQ(static_cast<double>(163.84F), 163.83999633789062);
    ResetJvp2();
    Jvp2().frameworkGlobals.DeadZonePercent = 0.5F;
    PostProcessCommandData(173);
    EXPECT_EQ(Jvp2().boundValues.DeadZone, 82);
    // Compared without a tolerance, because the factor of 1/24 s per count has to be the exact
    // float; a neighbouring value could move a result across a rounding step.
    EXPECT_EQ(static_cast<double>(0.041666668F), static_cast<double>(1.0F / 24.0F));
    ResetJvp2();
}

TEST(Jvp2CommandDataTest, ACommandWithoutARuleChangesNothing) {
    ResetJvp2();
    Jvp2Globals& g = Jvp2();
    // These values are picked so that a rule applied by mistake would show: 0x0B would give
    // revision 1, the id would lose its top byte, the 3 behind a 255 would become 255, Pres would
    // drop to 0 at firmware 10105, and Switch1Type would be copied to Switch2Type.
    g.boundValues.HWRev = 0x0B;
    g.boundValues.DeviceID = 0xFFFFFFFF;
    g.boundValues.Custom.fill(255);
    g.boundValues.Custom[5] = 3;
    g.firmwareNumber = 10105;
    SetBound("Pres", 3.0F);
    SetBound("Switch1Type", std::uint8_t{1});
    // The state is set once and carried through the whole list. The numbers include neighbours of
    // commands with rules, such as 12 and 174, and values outside a byte, -1 and 1000.
    for (const int command : {1, 2, 12, 13, 48, 135, 136, 174, 213, 249, 255, -1, 1000}) {
        SCOPED_TRACE(command);
        PostProcessCommandData(command);
        EXPECT_EQ(g.hwRevisionNumber, 0);
        EXPECT_EQ(g.boundValues.DeviceID, 0xFFFFFFFFU);
        EXPECT_EQ(g.boundValues.Custom[5], 3);
        EXPECT_EQ(Bound<float>("Pres"), 3.0F);
        EXPECT_EQ(Bound<std::uint8_t>("Switch2Type"), 0);
        EXPECT_EQ(g.frameworkGlobals.DeadZonePercent, 0.0F);
    }
    ResetJvp2();
}

}  // namespace
}  // namespace kv::jvp2::jvp2_command_data_test
