/*
 * Checks the arithmetic between the raw device variables, reached by name, and the derived values
 * in Jvp1().derived. Read commands turn raw counts into derived values and write commands turn
 * derived values back into counts, so a case fills one side, runs PostProcessCommandData with a
 * command number and looks at the result. These tests work on the one state behind Jvp1(), which
 * the fixture resets before each of its tests but not between the cases inside one. Separate tests
 * cover the variable table, the characterization curves, the rounding helpers and the default
 * folders.
 */
#include "binding/Jvp1Conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "ScratchEnvironment.h"
#include "binding/Jvp1Parameters.h"
#include "kv/platform/Paths.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_conversions_test {
namespace {

TEST(Jvp1ParametersTest, The159NamesAreDistinctWithTheServersWidths) {
    const auto table = Jvp1Parameters();
    // Asserted rather than expected, so that front() and back() further down have elements to
    // return.
    ASSERT_EQ(table.size(), 159U);
    std::set<std::string_view> names;
    for (const auto& p : table) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
    }
    struct Width {
        const char* name;
        std::size_t width;
    };
    // One of each kind: char, uint24, float, int16, ASCII, bytes.
    const Width widths[] = {{"Dummy", 1},       {"DeviceID", 4},   {"Pos", 4},
                            {"PositionTime1", 2}, {"Message", 33}, {"Tag", 9},
                            {"Descriptor", 17}, {"Date", 3},       {"Custom", 20},
                            {"SignatureIn", 18}, {"Data22", 22},   {"Data24", 24},
                            {"Data21", 21},     {"CtrlEnable", 1}, {"Deadband", 4},
                            {"PWMLRV", 4}};
    // DeviceID carries 24 bits but takes four bytes, so a spare top byte exists that the
    // conversions must clear. Message, Tag and Descriptor are each one byte longer than HART's 32,
    // 8 and 16 characters.
    for (const Width& w : widths) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(Jvp1().parameters.Width(w.name), w.width);
    }
    EXPECT_EQ(table.front().name, "Dummy");
    EXPECT_EQ(table.back().name, "PWMLRV");
    // The bindings hand the server each variable in the table's order and width.
    const auto bindings = DeviceBindings();
    // Ends the test on a length mismatch, because the loop indexes both sequences by the table's
    // size.
    ASSERT_EQ(bindings.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(bindings[i].name, table[i].name);
        EXPECT_EQ(bindings[i].size, table[i].width);
    }
}

class Jvp1ConversionsTest : public ::testing::Test {
protected:
    // Runs before each TEST_F body, so values one test leaves in the shared state cannot decide
    // the outcome of the next.
    Jvp1ConversionsTest() { ResetJvp1(); }
};

// One conversion: given prepares the shared state, command goes to PostProcessCommandData, and
// check reads the state afterwards. Whatever given leaves unset still holds the value of the case
// before it.
struct Jvp1PostCase {
    const char* name;
    std::function<void()> given;
    int command;
    std::function<void()> check;
};

TEST_F(Jvp1ConversionsTest, PostProcessCommandDataConvertsByCommand) {
    Jvp1Derived& d = Jvp1().derived;
    const Jvp1PostCase cases[] = {
        {"0: hardware revision from HWRev bits 3..7, device id 24 bits",
         [] {
             // 0x5A is 01011010 in binary; without its low three bits 01011 is left, which is 11.
             SetBoundValue<std::uint8_t>("HWRev", 0x5A);
             // The top byte 0xFF lies outside the 24-bit id and must be gone after the conversion.
             SetBoundValue<std::uint32_t>("DeviceID", 0xFF00C801);
         },
         kCmdReadUniqueId,
         [&] {
             EXPECT_EQ(d.g_HardwareRevision, 11);
             EXPECT_EQ(BoundValue<std::uint32_t>("DeviceID"), 0x00C801U);
         }},
        {"16: assembly number 24 bits",
         [] { SetBoundValue<std::uint32_t>("AssyNumber", 0x12345678); }, kCmdReadAssemblyNumber,
         [] { EXPECT_EQ(BoundValue<std::uint32_t>("AssyNumber"), 0x345678U); }},
        {"191: response times in 0.1 s, signed",
         [] {
             SetBoundValue<std::int16_t>("ResponseOpen", 12);
             SetBoundValue<std::int16_t>("ResponseClosed", -5);
         },
         kCmdReadDiagData,
         [&] {
             EXPECT_FLOAT_EQ(d.g_ResponseOpenSec, 1.2F);
             EXPECT_FLOAT_EQ(d.g_ResponseClosedSec, -0.5F);
         }},
        {"210: characterization code and controller switch",
         [] {
             // 0xC5 is 11000101: bits 4 to 6 hold 100, the expected code 4. Bit 7 is set as well,
             // so counting it into the code would give 12.
             SetBoundValue<std::uint8_t>("ConfigFlags2", 0xC5);
             // Only bit 5 is set, so this bit alone has to turn the controller switch on.
             SetBoundValue<std::uint8_t>("ConfigFlags1", 0x20);
         },
         kCmdReadConfigData,
         [&] {
             EXPECT_EQ(d.g_CharacterizationCode, 4);
             EXPECT_EQ(d.g_ControllerOn, 1);
         }},
        {"212: times in 0.01 s",
         [] {
             SetBoundValue<std::int16_t>("PositionTime1", 150);
             SetBoundValue<std::int16_t>("PositionTime2", 5);
             SetBoundValue<std::int16_t>("PressureTime", 1000);
         },
         kCmdReadErrorLimits,
         [&] {
             EXPECT_FLOAT_EQ(d.g_PositionTime1Sec, 1.5F);
             EXPECT_FLOAT_EQ(d.g_PositionTime2Sec, 0.05F);
             EXPECT_FLOAT_EQ(d.g_PressureTimeSec, 10.0F);
         }},
        {"175: seconds to the nearest hundredth; past the field held at its end",
         [&] {
             // 0.29F lies slightly below 0.29, so its exact hundredfold is just under 29; rounding
             // to the nearest count gives 29 where a plain cut could give 28.
             d.g_PositionTime1Sec = 0.29F;
             d.g_PositionTime2Sec = 1.5F;
             // 1000 s would be 100000 hundredths, more than an int16 holds, so the count stops at
             // 32767 instead of wrapping.
             d.g_PressureTimeSec = 1000.0F;
         },
         kCmdWriteErrorLimits,
         [] {
             EXPECT_EQ(BoundValue<std::int16_t>("PositionTime1"), 29);
             EXPECT_EQ(BoundValue<std::int16_t>("PositionTime2"), 150);
             EXPECT_EQ(BoundValue<std::int16_t>("PressureTime"), 32767);
         }},
        {"216 at revision 4: dead zone in percent",
         [&] {
             d.g_HardwareRevision = 4;
             // One count is 100/16384 percent, so 164 counts come to about 1.001 percent.
             SetBoundValue<std::int16_t>("DeadZone", 164);
         },
         kCmdReadPid, [&] { EXPECT_FLOAT_EQ(d.g_DeadZonePercent, 164 * 0.006103515625F); }},
        {"216 below revision 4 keeps the last percent",
         [&] {
             d.g_HardwareRevision = 3;
             // A marker value: below revision 4 the read must not touch the percent, so 7 has to
             // survive.
             d.g_DeadZonePercent = 7.0F;
             SetBoundValue<std::int16_t>("DeadZone", 164);
         },
         kCmdReadPid, [&] { EXPECT_FLOAT_EQ(d.g_DeadZonePercent, 7.0F); }},
        {"173 at revision 4: percent back to counts, cut",
         [&] {
             d.g_HardwareRevision = 4;
             // 1.0 / 0.006103515625 is 163.84, which is cut to 163, not rounded to 164. The raw
             // count is still 164 from the earlier cases, so 163 also proves that the command
             // wrote it.
             d.g_DeadZonePercent = 1.0F;
         },
         kCmdWritePid, [] { EXPECT_EQ(BoundValue<std::int16_t>("DeadZone"), 163); }},
        {"173 below revision 4 leaves the counts",
         [&] {
             d.g_HardwareRevision = 3;
             d.g_DeadZonePercent = 1.0F;
             SetBoundValue<std::int16_t>("DeadZone", 55);
         },
         kCmdWritePid, [] { EXPECT_EQ(BoundValue<std::int16_t>("DeadZone"), 55); }},
        {"218: rate limit per controller period, rounded",
         [] {
             SetBoundValue<std::int16_t>("PCount", 4);
             // 330 / (4 x 8.2) is about 10.06; adding 0.5 and cutting leaves 10.
             SetBoundValue<std::int16_t>("OutRateLimit", 330);
         },
         kCmdReadLoopParam, [&] { EXPECT_EQ(d.g_OutputRateLimit, 10); }},
        {"218 with a zero period converts as with 1",
         [] {
             // The period is a divisor, so zero is replaced by 1: 82 / 8.2 gives 10.
             SetBoundValue<std::int16_t>("PCount", 0);
             SetBoundValue<std::int16_t>("OutRateLimit", 82);
         },
         kCmdReadLoopParam, [&] { EXPECT_EQ(d.g_OutputRateLimit, 10); }},
        {"176: back to counts",
         [&] {
             SetBoundValue<std::int16_t>("PCount", 4);
             // 10 x 4 x 8.2 gives the 328 counts expected, two fewer than the 330 that read as 10:
             // the rounding of the read is not undone.
             d.g_OutputRateLimit = 10;
         },
         kCmdWriteLoopParam, [] { EXPECT_EQ(BoundValue<std::int16_t>("OutRateLimit"), 328); }},
        {"176 with a negative period keeps the limit read with it",
         [&] {
             // A negative period also counts as 1 on the way back, so 10 x 1 x 8.2 gives 82 rather
             // than a negative count.
             SetBoundValue<std::int16_t>("PCount", -3);
             d.g_OutputRateLimit = 10;
         },
         kCmdWriteLoopParam, [] { EXPECT_EQ(BoundValue<std::int16_t>("OutRateLimit"), 82); }},
        {"another number changes nothing", [] { SetBoundValue<std::int16_t>("DeadZone", 99); }, 3,
         [] { EXPECT_EQ(BoundValue<std::int16_t>("DeadZone"), 99); }},
    };
    for (const Jvp1PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: given must run before the command, and the cases run in table order
        // on the same state.
        c.given();
        EXPECT_EQ(PostProcessCommandData(c.command), 0);
        c.check();
    }
}

TEST_F(Jvp1ConversionsTest, CharacterizationUsesTheJvpCurvesTheCustomPairsAndTheirInverses) {
    struct Case {
        const char* name;
        float x;
        std::int8_t code;
        float want;
    };
    // Pairs of input and output in 1/256 steps, closed by 255, 255. The sixteen bytes not listed
    // are zero, and all twenty are copied.
    const std::uint8_t custom[20] = {64, 32, 255, 255};
    std::memcpy(BoundBytes("Custom"), custom, sizeof custom);
    const Case cases[] = {
        {"code 0", 0.5F, 0, 0.5F},
        {"x 0", 0.0F, 1, 0.0F},
        {"x 1", 1.0F, -3, 1.0F},
        {"code 1 between (117,26) and (132,34)", 0.5F, 1, (26.0F + 8.0F * 11.0F / 15.0F) / 256.0F},
        {"code -1 back", (26.0F + 8.0F * 11.0F / 15.0F) / 256.0F, -1, 0.5F},
        {"code 2 on (136,45)", 136.0F / 256.0F, 2, 45.0F / 256.0F},
        {"code 3 below its first pair", 5.0F / 256.0F, 3, 5.0F / 256.0F * 37.0F / 10.0F},
        {"custom on (64,32)", 0.25F, 4, 0.125F},
        {"custom inverse", 0.125F, -4, 0.25F},
        {"code 5 is no curve", 0.5F, 5, 0.5F},
    };
    // A positive code applies a curve and the negative code its inverse. For code 1, x 0.5 is 128
    // steps, 11 of the 15 between 117 and 132, so the output is 26 + 8 x 11 / 15, about 31.87
    // steps or 0.1245. Ends 0 and 1 map to themselves, and an unknown code returns x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ApplyCharacterization(c.x, c.code), c.want, 2e-3F);
    }
    // The same point as in the table, held to a tolerance twenty times tighter.
    EXPECT_NEAR(ApplyCharacterization(0.5F, 1), 0.1245F, 1e-4F);
    // No 255 pair closes this list. Used as a curve, the pair (128, 64) would turn 0.5 into 0.25;
    // the expected 0.5 shows that the input passes through unchanged.
    const std::uint8_t open[20] = {64, 32, 128, 64};
    std::memcpy(BoundBytes("Custom"), open, sizeof open);
    EXPECT_FLOAT_EQ(ApplyCharacterization(0.5F, 4), 0.5F) << "custom pairs without an end";
}

TEST(Jvp1RoundingTest, RoundsAndCountsDecimalsForARange) {
    EXPECT_DOUBLE_EQ(RoundToPlaces(2.345F, 2), 2.35);
    // Half a step is added before the cut toward zero, for negative numbers too: -12.6 + 0.5 is
    // -12.1, cut to -12, hence -1.2.
    EXPECT_NEAR(RoundToPlaces(-1.26F, 1), -1.2, 1e-9);
    struct Span {
        float a;
        float b;
        int decimals;
    };
    // Wider spans get fewer decimals, but not below one: 500 and 5000 both give 1. The order of
    // the ends does not matter, and an empty span such as 3 to 3 gives 3.
    const Span spans[] = {{0, 500, 1}, {0, 50, 2}, {0, 5, 3},     {0, 0.5F, 4},
                          {50, 0, 2},  {0, 5000, 1}, {3, 3, 3}};
    for (const Span& s : spans) {
        SCOPED_TRACE(std::to_string(s.a) + ".." + std::to_string(s.b));
        EXPECT_EQ(DecimalsForSpan(s.a, s.b), s.decimals);
    }
}

TEST(Jvp1ProductFolderTest, TheJvpKeysDefaultToTheDataAndReportFolders) {
    kv::hartio::test::ScratchEnvironment scratch;
    namespace df = kv::devframework;
    df::RegisterApplication({kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
    // The key passed last is the one that resolves to the Report folder; the other two resolve to
    // Data.
    df::SetProductFolders(kProductFolder, kDataFolder, kReportTemplateKey);
    df::SetSettingsPath(df::DefaultSettingsPath());
    const std::filesystem::path product =
        kv::platform::CommonAppDataFolder() / "Brokmar" / "Orlent" / "JVP";
    EXPECT_EQ(df::GetProductFolder(kDeviceDataKey), (product / "Data").string());
    EXPECT_EQ(df::GetProductFolder(kDiagnosticDataKey), (product / "Data").string());
    EXPECT_EQ(df::GetProductFolder(kReportTemplateKey), (product / "Report").string());
    // A stored setting takes precedence over the default folder, and since it names a file, only
    // its directory part is returned.
    ASSERT_TRUE(df::WriteProductSetting(kDeviceDataKey, "/srv/jvp/valve7.dp1"));
    EXPECT_EQ(df::GetProductFolder(kDeviceDataKey), "/srv/jvp");
    // The folder names are set through free functions and outlive this test, so they are emptied
    // for the tests that follow.
    df::SetProductFolders({}, {});
}

}  // namespace
}  // namespace kv::jvp::jvp1_conversions_test
