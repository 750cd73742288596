#include "positioner/Characterization.h"

#include <gtest/gtest.h>

namespace kv::appkit::characterization_test {

// Custom curve through (0, 0), (8192, 4096) and the end point.
constexpr CustomCurve kThreePointCurve = {0, 0, 128, 64, 255, 255};
// Custom curve without an end point.
constexpr CustomCurve kOpenCurve = {0, 0, 128, 64, 200, 100};
// Custom curve whose first point is the end point: the line to (16384, 8192).
constexpr CustomCurve kEndFirstCurve = {255, 128, 10, 10};

struct CharacterizeCase {
    const char* name;
    float x;
    std::int8_t code;
    CustomCurve custom;
    float want;
};

TEST(CharacterizationTest, MapsTheFractionThroughTheCodesCurve) {
    const CharacterizeCase cases[] = {
        {"code 0 passes", 0.5F, 0, {}, 0.5F},
        {"0 passes", 0.0F, 1, {}, 0.0F},
        {"1 passes", 1.0F, 1, {}, 1.0F},
        {"1.2 passes unclamped", 1.2F, 1, {}, 1.2F},
        {"a negative fraction passes", -0.3F, 2, {}, -0.3F},
        {"unknown code 6 passes", 0.5F, 6, {}, 0.5F},
        {"unknown code -7 passes", 0.5F, -7, {}, 0.5F},
        // (705 x 1042 / 1200 + 1928) / 16384
        {"code 1 between (7150,1928) and (8350,2633)", 0.5F, 1, {}, 0.155039F},
        // swapped table: (1350 x 320.4 / 610 + 5800) / 16384
        {"code -1 between (1318,5800) and (1928,7150)", 0.1F, -1, {}, 0.397280F},
        // below the first point: the line through the origin, 0.1 x 303 / 2700 x 16384 / 16384
        {"code 2 below its first point", 0.1F, 2, {}, 0.1F * 303.0F / 2700.0F},
        // exactly on a table point
        {"code 5 on (8724,3932)", 8724.0F / 16384.0F, 5, {}, 3932.0F / 16384.0F},
        {"code 3 on its last inner point", 13684.0F / 16384.0F, 3, {}, 16081.0F / 16384.0F},
        {"code -3 inverts code 3", 16081.0F / 16384.0F, -3, {}, 13684.0F / 16384.0F},
        {"custom on (8192,4096)", 0.5F, 4, kThreePointCurve, 0.25F},
        {"custom between (8192,4096) and the end", 0.75F, 4, kThreePointCurve, 0.625F},
        {"inverse custom", 0.25F, -4, kThreePointCurve, 0.5F},
        {"custom without an end passes", 0.5F, 4, kOpenCurve, 0.5F},
        {"custom ending at its first point", 0.5F, 4, kEndFirstCurve, 0.25F},
    };
    for (const CharacterizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ApplyCharacterization(c.x, c.code, c.custom), c.want, 1e-5F);
    }
}

TEST(CharacterizationTest, MappedValuesStayWithinZeroToOne) {
    // A custom curve whose points fall back below the previous ones extrapolates under 0
    // between them; the result is clamped.
    constexpr CustomCurve falling = {64, 200, 128, 0, 255, 255};
    for (float x = 0.01F; x < 1.0F; x += 0.01F) {
        for (const std::int8_t code : {1, 2, 3, 4, 5, -1, -2, -3, -4, -5}) {
            const float y = ApplyCharacterization(x, code, falling);
            EXPECT_GE(y, 0.0F) << "x " << x << " code " << int(code);
            EXPECT_LE(y, 1.0F) << "x " << x << " code " << int(code);
        }
    }
}

struct SignalCase {
    const char* name;
    float signal;
    SignalScaling scaling;
    float want;
};

TEST(CharacterizationTest, SignalToSetpointPercent) {
    const SignalScaling linear{};
    SignalScaling reverse{};
    reverse.airAction = 0;
    SignalScaling curve1{};
    curve1.characterization = 1;
    SignalScaling custom{};
    custom.characterization = 4;
    custom.custom = kThreePointCurve;
    SignalScaling noSpan{};
    noSpan.highSignal = noSpan.lowSignal;
    SignalScaling splitRange{};
    splitRange.lowSignal = 12.0F;
    const SignalCase cases[] = {
        {"linear mid", 12.0F, linear, 50.0F},
        {"linear low end", 4.0F, linear, 0.0F},
        {"air action 0 inverts", 8.0F, reverse, 75.0F},
        {"air action 1 keeps", 8.0F, linear, 25.0F},
        {"code 1 at 12 mA", 12.0F, curve1, 15.5039F},
        {"custom at 12 mA", 12.0F, custom, 25.0F},
        {"above the span passes through", 23.2F, curve1, 120.0F},
        {"split range", 16.0F, splitRange, 50.0F},
        {"clamped at -200", -36.0F, linear, -200.0F},
        {"clamped at 200", 60.0F, linear, 200.0F},
        {"no span gives 0", 12.0F, noSpan, 0.0F},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SignalToSetpointPercent(c.signal, c.scaling), c.want, 1e-3F);
    }
}

// Byte curves: one built-in curve (the line to (128, 64), then to the end pair) and custom
// lists in 256ths.
constexpr ByteCurve kHalfSlopeCurve = {128, 64, 255, 255};
constexpr CustomCurve kByteCustom = {10, 20, 100, 200, 255, 255};
constexpr CustomCurve kByteEndOnly = {255, 128};

TEST(CharacterizationTest, MapsThroughByteCurvesAndTheirInverses) {
    const ByteCurve builtIn[] = {kHalfSlopeCurve};
    const CharacterizeCase cases[] = {
        {"code 0 passes", 0.5F, 0, kByteCustom, 0.5F},
        {"1 passes", 1.0F, -4, kByteCustom, 1.0F},
        {"code 2 beyond the built-in curves passes", 0.5F, 2, kByteCustom, 0.5F},
        {"custom without an end pair passes", 0.5F, 4, kOpenCurve, 0.5F},
        // below the first point: the line through the origin
        {"code 1 below its first point", 0.25F, 1, {}, 0.125F},
        // (255 - 64) x (192 - 128) / (255 - 128) + 64, in 256ths
        {"code 1 between (128,64) and the end", 0.75F, 1, {}, (191.0F * 64.0F / 127.0F + 64.0F) / 256.0F},
        {"code -1 on the swapped point (64,128)", 0.25F, -1, {}, 0.5F},
        // (55 x 28 / 155 + 200) / 256
        {"custom between (100,200) and the end", 0.5F, 4, kByteCustom, (55.0F * 28.0F / 155.0F + 200.0F) / 256.0F},
        {"custom inverse maps it back", (55.0F * 28.0F / 155.0F + 200.0F) / 256.0F, -4, kByteCustom, 0.5F},
        // past 255/256 a list that is only its end pair keeps its line through the origin
        {"custom end pair alone near full scale", 0.999F, 4, kByteEndOnly, 0.999F * 128.0F / 255.0F},
    };
    for (const CharacterizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ApplyByteCharacterization(c.x, c.code, builtIn, c.custom), c.want, 1e-4F);
    }
}

} // namespace kv::appkit::characterization_test
