/*
 * Converts a characterization curve between its byte pairs and editable columns. Load fills the
 * interior columns from a point list and ends in Normalise, which restores order and rise;
 * Validate and WriteTo then read the result. Validate relies on free slots sitting left of the
 * used points as 0 / 0, so code that changes columns through operator[] has to call Normalise
 * first. Doubtful segments are put to the caller through a callback, which decides whether
 * checking goes on.
 */
#include "CurveColumns.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace kv::curveforge {
namespace {

constexpr float kMaxInterior = 254.0f;  // 255 would read as the end mark
constexpr float kSlopeMin = 0.08f;
constexpr float kSlopeMax = 12.0f;
constexpr float kRatioMax = 3.0f;
constexpr float kRatioMin = 0.3f;
constexpr int kPairs = 10;
constexpr int kLastCarriedPair = 8;
constexpr std::uint8_t kMidpoint = 128;

// Cuts off fractions, so 127.9 gives 127. The limits are tested before the cast because converting
// a float outside the byte range is undefined.
std::uint8_t ToByte(float v) {
    if (v >= 255.0f) {
        return 255;
    }
    return v <= 0.0f ? 0 : static_cast<std::uint8_t>(v);
}

}  // namespace

std::string SegmentText(SegmentIssue issue, float percent) {
    const char* reason = "Slope changes too much.";
    switch (issue) {
        case SegmentIssue::SameX:
            reason = "Two X values the same.";
            break;
        case SegmentIssue::SlopeTooLow:
            reason = "Slope too low.";
            break;
        case SegmentIssue::SlopeTooHigh:
            reason = "Slope too high.";
            break;
        case SegmentIssue::SlopeChanges:
            break;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Invalid Segment at X=%5.1f\r\n%s",
                  static_cast<double>(percent), reason);
    return text;
}

CurveColumns::CurveColumns() {
    Clear();
}

void CurveColumns::Clear() {
    m_columns.fill(CurveColumn{});
    m_columns[kTop] = CurveColumn{kFullScale, kFullScale, false};
}

void CurveColumns::Load(const PointList& list) {
    Clear();
    for (int i = kFirstInterior; i <= kLastInterior; ++i) {
        const std::uint8_t x = list[2 * (i - 1)];
        if (x == kEndMark) {
            break;
        }
        m_columns[i].x = x;
        m_columns[i].y = list[2 * (i - 1) + 1];
    }
    Normalise();
}

void CurveColumns::Normalise() {
    auto& c = m_columns;
    // Free slots (x = 0) gather directly after column 0.
    for (int i = kFirstInterior; i <= kLastInterior; ++i) {
        for (int j = i + 1; j <= kTop; ++j) {
            if (c[j].x < c[i].x) {
                std::swap(c[i], c[j]);
            }
        }
    }
    // Only points flagged as placed give way to their neighbours. Without this pass a typed y of
    // 200 between neighbours at 40 and 60 would stay, and the next loop would push the right one
    // up to 201; with it the point drops to 60 and the neighbour only moves to 61.
    for (int i = kFirstInterior; i <= kLastInterior; ++i) {
        if (!c[i].placed) {
            continue;
        }
        if (c[i].x == c[i - 1].x && c[i].x != 0.0f) {
            c[i].x += 1.0f;
        }
        if (c[i].y < c[i - 1].y) {
            c[i].y = c[i - 1].y;
        }
        if (c[i].y > c[i + 1].y) {
            c[i].y = c[i + 1].y;
        }
        c[i].placed = false;
    }
    for (int i = kFirstInterior; i <= kLastInterior; ++i) {
        if (c[i].x == 0.0f) {
            c[i].y = 0.0f;
            continue;
        }
        c[i].y = std::min(c[i].y, kMaxInterior);
        if (c[i].x == c[i - 1].x) {
            c[i].x += 1.0f;
        }
        c[i].x = std::min(c[i].x, kMaxInterior);
        // The left column is already final here, so the loop must run upwards: y values 50, 50, 50
        // become 50, 51, 52.
        if (c[i - 1].y >= c[i].y) {
            c[i].y = c[i - 1].y + 1.0f;
        }
    }
}

bool CurveColumns::Validate(const AskIssue& ask) const {
    const auto& c = m_columns;
    // A free slot on the left of a segment is the point 0 / 0, as free slots sit after column 0.
    std::optional<float> reference;
    for (int i = 1; i <= kTop; ++i) {
        if (c[i].x == 0.0f) {
            continue;
        }
        const float dx = c[i].x - c[i - 1].x;
        if (dx == 0.0f) {
            // A vertical step has no slope: report it and keep the reference for the next one.
            if (!ask(SegmentIssue::SameX, c[i].x * kPercentPerUnit)) {
                return false;
            }
            continue;
        }
        const float slope = (c[i].y - c[i - 1].y) / dx;
        // The first segment is compared with itself and so never counts as a change.
        const float ref = reference.value_or(slope);
        reference = slope;
        std::optional<SegmentIssue> issue;
        if (slope < kSlopeMin) {
            issue = SegmentIssue::SlopeTooLow;
        } else if (slope > kSlopeMax) {
            issue = SegmentIssue::SlopeTooHigh;
        }
        // One segment can raise two questions. After a slope of 1, going from 64 / 64 to 128 / 67
        // gives about 0.047, which is below the minimum of 0.08 and also below 0.3 times the slope
        // before it.
        if (issue && !ask(*issue, c[i].x * kPercentPerUnit)) {
            return false;
        }
        // A level reference segment has no ratio; only a rising one after it counts as a change.
        const bool changes =
            ref == 0.0f ? slope != 0.0f : slope / ref > kRatioMax || slope / ref < kRatioMin;
        if (changes && !ask(SegmentIssue::SlopeChanges, c[i].x * kPercentPerUnit)) {
            return false;
        }
    }
    return true;
}

void CurveColumns::WriteTo(PointList& list) const {
    int k = 0;
    // The top column is included: its 256 / 256 is written as 255 / 255 and so already ends the
    // list.
    for (int i = kFirstInterior; i <= kTop && k < 2 * kPairs; ++i) {
        if (m_columns[i].x == 0.0f) {
            continue;
        }
        list[k] = ToByte(m_columns[i].x);
        list[k + 1] = ToByte(m_columns[i].y);
        k += 2;
    }
    // With nine points used, the top column fills the tenth pair and k reaches 20; the limit takes
    // it back to 18, so the end mark stays in that pair.
    k = std::min(k, 2 * (kPairs - 1));
    list[k] = kEndMark;
    list[k + 1] = kEndMark;
    if (list[0] == kEndMark) {
        list[0] = kMidpoint;
        list[1] = kMidpoint;
        list[2] = kEndMark;
        list[3] = kEndMark;
    }
    // x and y are carried separately, and ascending order lets one end mark spread through all the
    // pairs behind it.
    for (int pair = 1; pair <= kLastCarriedPair; ++pair) {
        for (int part = 0; part < 2; ++part) {
            if (list[2 * (pair - 1) + part] == kEndMark) {
                list[2 * pair + part] = kEndMark;
            }
        }
    }
}

}  // namespace kv::curveforge
