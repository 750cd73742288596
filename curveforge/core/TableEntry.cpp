#include "TableEntry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "PointList.h"

namespace kv::curveforge {
namespace {

constexpr float kEntryMin = 0.1f;
constexpr float kEntryMax = 99.9f;

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<float> ReadNumber(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    const std::string_view number = text.substr(pos);
    std::string_view body = number;
    if (!body.empty() && body.front() == '-') {
        body.remove_prefix(1);
    }
    const bool onlyDigitsAndPoints =
        std::all_of(body.begin(), body.end(), [](char c) { return IsDigit(c) || c == '.'; });
    if (!onlyDigitsAndPoints || std::none_of(body.begin(), body.end(), IsDigit)) {
        return std::nullopt;
    }
    float value = 0.0f;
    // from_chars reads the leading number and stops at a second point; a text that starts with
    // two points has no leading number and reads as 0, as a C conversion would.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc{}) {
        return 0.0f;
    }
    return value;
}

std::optional<TypedPoint> PointFromRow(float inputPercent, float positionPercent,
                                       bool emptyRowIgnored) {
    if (emptyRowIgnored && inputPercent < kEntryMin && positionPercent < kEntryMin) {
        return std::nullopt;
    }
    // Scaled in double, so that a whole percentage lands on its exact curve value (25 % is 64).
    auto scale = [](float percent) {
        return static_cast<float>(std::clamp(percent, kEntryMin, kEntryMax) * kUnitsPerPercent);
    };
    return TypedPoint{scale(inputPercent), scale(positionPercent)};
}

std::string CellText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(value * kPercentPerUnit));
    return text;
}

}  // namespace kv::curveforge
