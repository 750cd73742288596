/*
 * Computes a seven-point characterization curve from the dimensions of a simple or compound lever.
 * CalculateLeverCurve checks the lengths first, takes the lever's angles at both ends of the
 * stroke, and then expresses the angle at seven stem positions as a fraction of that rotation.
 * Errors and the rotation are reported as notes, which LeverText turns into messages. The curve is
 * assigned only after every point has succeeded.
 */
#include "LeverCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "PointList.h"

namespace kv::curveforge {
namespace {

constexpr float kLengthMin = 0.1f;
constexpr float kLengthMax = 20.0f;
constexpr float kHorizontalMin = 1.0f;  // percent; 0 is also accepted
constexpr float kHorizontalMax = 100.0f;
constexpr double kDegreesPerRadian = 57.30659;
// Added before the fraction is cut off, so that a product of 63.999 still counts as 64.
constexpr double kTruncationBias = 0.002;
constexpr double kScale = 256.0;
// Cannot collide with a computed angle: an arctangent and an arccosine together stay within about
// 4.72 radians of zero.
constexpr double kFailedAngle = -999.0;
// A point byte above 254 would read as the end mark (255) or, cut to 8 bits, as a free slot.
constexpr int kMaxPointByte = 254;
constexpr std::size_t kPoints = 7;

bool OutOfRange(float v, float max) {
    return v < kLengthMin || v > max;
}

// The first failing range check, or nothing when every length is acceptable.
std::optional<LeverNoteKind> RangeError(const LeverInput& in) {
    const bool compound = in.type == LeverType::Compound;
    const float max = compound ? in.compoundMaxLength : kLengthMax;
    if (OutOfRange(in.stroke, max)) {
        return LeverNoteKind::Stroke;
    }
    if ((in.horizontal != 0.0f && in.horizontal < kHorizontalMin) ||
        in.horizontal > kHorizontalMax) {
        return LeverNoteKind::Horizontal;
    }
    if (!compound) {
        return OutOfRange(in.lever1, max) ? std::optional(LeverNoteKind::Lever) : std::nullopt;
    }
    if (OutOfRange(in.lever1, max)) {
        return LeverNoteKind::Lever1;
    }
    if (OutOfRange(in.lever2, max)) {
        return LeverNoteKind::Lever2;
    }
    if (in.offset < kLengthMin || in.offset > 2.0f * in.lever1) {
        return LeverNoteKind::Lever3;
    }
    return std::nullopt;
}

// The compound lever's angle at stem position v (fraction of the stroke), with the precision the
// instruments' own tables were computed in: the intermediate lengths are single precision.
double LinkageAngle(const LeverInput& in, double v, float t) {
    const float l2Squared = in.lever2 * in.lever2;
    const float offsetGap = in.offset - in.lever1;
    // At v = t the lever stands at angle 0, and m is the link's offset along the stem there. With
    // lever1 3, lever2 5 and offset 6, the gap is 3 and m is 4. A gap longer than lever2 gives
    // NaN, which runs on through the lengths to the check of alpha.
    double m = std::sqrt(static_cast<double>(l2Squared - offsetGap * offsetGap));
    const bool below = in.side == LinkSide::Below;
    if (below) {
        m = -m;
    }
    const float o = static_cast<float>((v - t) * in.stroke + m);
    const float dist =
        static_cast<float>(std::sqrt(static_cast<double>(o * o + in.offset * in.offset)));
    // Law of cosines in the triangle of dist, lever1 and lever2. In the same example at v = t,
    // dist is about 7.21 and alpha about 0.588, equal to atan(4 / 6), so the returned angle is 0.
    double alpha = std::acos(static_cast<double>((dist * dist + in.lever1 * in.lever1 - l2Squared) /
                                                 (2.0f * dist * in.lever1)));
    if (below) {
        alpha = -alpha;
    }
    // NaN means that the lengths form no triangle, 0 that they lie in one line; both count as
    // failure.
    if (alpha == 0.0 || std::isnan(alpha)) {
        return kFailedAngle;
    }
    return std::atan(static_cast<double>(o / in.offset)) - alpha;
}

double SimpleAngle(const LeverInput& in, double v, float t) {
    return std::atan((v - t) * in.stroke / in.lever1);
}

std::uint8_t PointByte(double value, PointBytes rule) {
    const double truncated = std::trunc(value * kScale + kTruncationBias);
    if (rule == PointBytes::LowBits) {
        // Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255; the other rule limits the
        // value instead.
        return static_cast<std::uint8_t>(static_cast<int>(truncated) & 0xFF);
    }
    return static_cast<std::uint8_t>(std::clamp(truncated, 0.0, double{kMaxPointByte}));
}

}  // namespace

LeverOutcome CalculateLeverCurve(const LeverInput& in) {
    LeverOutcome out;
    if (const auto error = RangeError(in)) {
        out.notes.push_back({*error});
        return out;
    }
    const bool compound = in.type == LeverType::Compound;
    const float t = in.horizontal / 100.0f;
    bool failed = false;
    // Each failed angle adds its own note, so one calculation can return several Linkage notes.
    // Once set, failed is not cleared again.
    auto angle = [&](double v) {
        if (!compound) {
            return SimpleAngle(in, v, t);
        }
        const double a = LinkageAngle(in, v, t);
        if (a == kFailedAngle) {
            out.notes.push_back({LeverNoteKind::Linkage});
            failed = true;
        }
        return a;
    };
    const double theta0 = angle(0.0);
    const double theta1 = angle(1.0);
    if (failed) {
        return out;
    }
    const double rotation = theta1 - theta0;
    if (rotation == 0.0) {
        // No rotation leaves nothing to normalise the angles by.
        out.notes.push_back({LeverNoteKind::Linkage});
        return out;
    }
    // Reported before the points are computed, so the note remains even when a point fails later.
    // A simple lever with stroke 2, lever1 2 and horizontal 50 turns from atan(-0.5) to atan(0.5),
    // about 53.1 degrees.
    out.notes.push_back(
        LeverNote{LeverNoteKind::Rotation, compound ? std::fabs(rotation * kDegreesPerRadian)
                                                    : rotation * kDegreesPerRadian});
    // The quarter steps on either side of the horizontal position, and that position itself: t =
    // 0.4 gives 0.1, 0.2, 0.3, 0.4, 0.55, 0.7 and 0.85.
    const std::array<double, kPoints> positions{t / 4.0,
                                                t / 2.0,
                                                3.0 * t / 4.0,
                                                t,
                                                t + (1.0 - t) / 4.0,
                                                t + (1.0 - t) / 2.0,
                                                t + 3.0 * (1.0 - t) / 4.0};
    LeverResult curve{};
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double theta = angle(positions[i]);
        const double fraction = (theta - theta0) / rotation;
        // The negated form also catches a fraction that is NaN, for which both comparisons are
        // false.
        if (in.bytes == PointBytes::LowBits && !failed && !(fraction >= 0.0 && fraction <= 1.0)) {
            // A position outside the stroke's ends would wrap into a wrong point.
            out.notes.push_back({LeverNoteKind::Linkage});
            failed = true;
        }
        // For the simple lever that turns 53.1 degrees, the first position 0.125 has the fraction
        // 0.113, giving the bytes 32 and 28.
        curve[2 * i] = PointByte(positions[i], in.bytes);
        curve[2 * i + 1] = PointByte(fraction, in.bytes);
    }
    // A linkage that cannot be assembled between the ends gives no curve rather than a wrong one.
    if (failed) {
        return out;
    }
    curve[2 * kPoints] = kEndMark;
    curve[2 * kPoints + 1] = kEndMark;
    out.curve = curve;
    return out;
}

std::string LeverText(const LeverNote& note) {
    switch (note.kind) {
        case LeverNoteKind::Stroke:
            return "data error-stroke.";
        case LeverNoteKind::Horizontal:
            return "data error-horizontal.";
        case LeverNoteKind::Lever:
            return "data error-lever.";
        case LeverNoteKind::Lever1:
            return "data error-lever1.";
        case LeverNoteKind::Lever2:
            return "data error-lever2.";
        case LeverNoteKind::Lever3:
            return "data error-lever3.";
        case LeverNoteKind::Linkage:
            return "data error-exceeds constraints of linkage.";
        case LeverNoteKind::Rotation:
            break;
    }
    // Only the Rotation note gets here; the other kinds have fixed texts and leave the degrees
    // unused.
    char text[64];
    std::snprintf(text, sizeof text, "Rotation Angle is %5.1f.", note.degrees);
    return text;
}

}  // namespace kv::curveforge
