/*
 * Checks how a damping magnitude and its direction share one 16-bit word. Both directions store
 * the magnitude itself, open stores it negated and closed stores -1000 minus it, so 5 becomes 5,
 * -5 or -1005. Decoding picks the direction by range: -1 to -250 is open, -1001 to -1250 is
 * closed, and other words count as both.
 */
#include "positioner/DampingDirection.h"

#include <gtest/gtest.h>

#include <utility>

namespace kv::appkit {
namespace {

struct DampingCase {
    const char* name;
    int magnitude;
    int direction;
    std::int16_t damping;
    bool decodesBack;  // the word decodes to the same magnitude and direction
};

const DampingCase kDampingCases[] = {
    {"zero closed is both", 0, kDampingClosed, 0, false},
    {"zero open is both", 0, kDampingOpen, 0, false},
    {"five both", 5, kDampingBoth, 5, true},
    {"five open", 5, kDampingOpen, -5, true},
    {"five closed", 5, kDampingClosed, -1005, true},
    {"longest both", 250, kDampingBoth, 250, true},
    {"longest open", 250, kDampingOpen, -250, true},
    {"longest closed", 250, kDampingClosed, -1250, true},
    {"one open", 1, kDampingOpen, -1, true},
    {"one closed", 1, kDampingClosed, -1001, true},
};

TEST(DampingDirection, EncodesAndDecodes) {
    for (const DampingCase& c : kDampingCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeDamping(c.magnitude, c.direction), c.damping);
        const DirectedDamping back = DecodeDamping(c.damping);
        if (c.decodesBack) {
            EXPECT_EQ(back, (DirectedDamping{c.magnitude, c.direction}));
        } else {
            // Zero has no sign to carry a direction, so it comes back as both.
            EXPECT_EQ(back, (DirectedDamping{0, kDampingBoth}));
        }
    }
}

TEST(DampingDirection, WordsOutsideTheRangesDecodeAsBothDirections) {
    // The word itself becomes the magnitude, sign included, so a decoded magnitude can be
    // negative.
    const std::pair<std::int16_t, DirectedDamping> cases[] = {
        {-251, {-251, kDampingBoth}},    // below the open range, above the closed one
        {-1000, {-1000, kDampingBoth}},  // between the two ranges
        {-1251, {-1251, kDampingBoth}},  // below the closed range
        {251, {251, kDampingBoth}},
    };
    for (const auto& [damping, expected] : cases) {
        SCOPED_TRACE(damping);
        EXPECT_EQ(DecodeDamping(damping), expected);
    }
}

}  // namespace
}  // namespace kv::appkit
