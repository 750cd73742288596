/*
 * Checks that the text shown for a float is both readable and lossless. Short decimals must appear
 * as a user would type them, and every text, read back through the number entry parser, must give
 * the float it came from. Fixed edge values cover neighbouring floats and the ends of the float
 * range, and a seeded random run covers -1000 to 1000.
 */
#include <gtest/gtest.h>

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "helpers/NumericEntry.h"
#include "positioner/ConfigurePageParts.h"

namespace kv::appkit {
namespace {

// The text the pages show, read back as the pages read their entries.
std::optional<float> ReadBack(float value) {
    // Empty when the entry parser refuses the text, so callers assert a value before
    // dereferencing.
    return kv::devframework::ParseNumberEntry(ConfigureFloatText(value).toStdString());
}

struct ShownCase {
    float value;
    const char* shown;
};

TEST(ConfigureFloatText, ShortDecimalsAreShownAsTyped) {
    const ShownCase cases[] = {
        {12.5F, "12.5"},   {0.1F, "0.1"},           {100.0F, "100"}, {0.0F, "0"},
        {-5.0F, "-5"},     {1.2F, "1.2"},           {0.35F, "0.35"}, {-250.38368F, "-250.38368"},
        {20.06F, "20.06"}, {1234567.0F, "1234567"},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ConfigureFloatText(c.value).toStdString(), c.shown);
    }
}

TEST(ConfigureFloatText, EveryShownValueReadsBackAsTheSameFloat) {
    const float cases[] = {
        -250.38368F,
        std::nextafter(0.1F, 1.0F),
        std::nextafter(100.0F, 0.0F),
        std::nextafter(-25.0F, -100.0F),
        1.0e20F,  // beyond seven digits, without an exponent the entries would refuse
        -3.0e-7F,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(),
    };
    for (const float value : cases) {
        SCOPED_TRACE(ConfigureFloatText(value).toStdString());
        // The entries refuse exponents, so even the largest and smallest floats must be written
        // out in plain digits.
        EXPECT_FALSE(ConfigureFloatText(value).contains(QLatin1Char('e')));
        const std::optional<float> back = ReadBack(value);
        ASSERT_TRUE(back.has_value());
        // Comparing bit patterns demands the identical float, down to the last bit and the sign of
        // zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(value));
    }
}

TEST(ConfigureFloatText, RandomValuesOfThePagesRangesReadBack) {
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 random(20261215U);
    std::uniform_real_distribution<float> values(-1000.0F, 1000.0F);
    for (int n = 0; n < 20000; ++n) {
        const float value = values(random);
        const std::optional<float> back = ReadBack(value);
        ASSERT_TRUE(back.has_value()) << ConfigureFloatText(value).toStdString();
        ASSERT_EQ(*back, value) << ConfigureFloatText(value).toStdString();
    }
}

}  // namespace
}  // namespace kv::appkit
