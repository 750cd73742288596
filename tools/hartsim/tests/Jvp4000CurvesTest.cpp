// The JVp4000 model's setpoint characterization: each curve, its inverse and the custom points.

#include <gtest/gtest.h>

#include <cmath>

#include "Jvp4000Curves.h"

namespace kv::hartsim::jvp4000 {
namespace jvp4000_curves_test {

// Runs a table of input and expected percentages through Characterize, one test per row, with
// every row sharing the same pair of custom point lists.
struct CurveCase {
    const char* name;
    // The sign picks the direction: 5 squares the percentage (50 gives 25), and -5 undoes it (25
    // gives 50).
    std::int8_t code;
    float in;
    float want;
};

// Custom points: (64, 32) then the end point (255, 255).
const CurvePoints kXs{64, 255};
// Points are in 255ths of full scale, so dividing by 2.55 gives percent: 64 in is about 25.1 %, 32
// out about 12.5 %.
const CurvePoints kYs{32, 255};

// Between custom points the curve is a straight line: 50 % in lies 33.2 % of the way from 25.1 to
// 100, giving about 41.6 %.
const CurveCase kCurveCases[] = {
    {"linear", 0, 30.0F, 30.0F},
    {"linear_clamped_high", 0, 120.0F, 100.0F},
    {"linear_clamped_low", 0, -5.0F, 0.0F},
    {"equal_30_mid", 1, 50.0F, (std::sqrt(30.0F) - 1.0F) / 29.0F * 100.0F},
    {"equal_30_ends", 1, 100.0F, 100.0F},
    {"equal_50_mid", 2, 50.0F, (std::sqrt(50.0F) - 1.0F) / 49.0F * 100.0F},
    {"quick_open_mid", 3, 50.0F, 100.0F - (std::sqrt(50.0F) - 1.0F) / 49.0F * 100.0F},
    {"custom_on_a_point", 4, 64.0F / 2.55F, 32.0F / 2.55F},
    {"custom_between", 4, 50.0F, 32.0F / 2.55F + (50.0F - 64.0F / 2.55F) * (100.0F - 32.0F / 2.55F) /
                                                    (100.0F - 64.0F / 2.55F)},
    {"parabolic", 5, 50.0F, 25.0F},
    {"unknown_code_is_linear", 9, 42.0F, 42.0F},
    {"inverse_parabolic", -5, 25.0F, 50.0F},
    {"inverse_equal_30", -1, (std::sqrt(30.0F) - 1.0F) / 29.0F * 100.0F, 50.0F},
    {"inverse_custom", -4, 32.0F / 2.55F, 64.0F / 2.55F},
};

class Jvp4000CurvesTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Jvp4000CurvesTest, Characterizes) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(Characterize(c.code, c.in, kXs, kYs), c.want, 1e-3F);
}

// The row name becomes the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Curves, Jvp4000CurvesTest, ::testing::ValuesIn(kCurveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace jvp4000_curves_test
}  // namespace kv::hartsim::jvp4000
