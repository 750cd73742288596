/*
 * Turns the notes of a lever calculation and the issues of curve segments into user texts, and
 * edits the byte curve the caller owns. A note or issue is mapped to a symbol, the symbol is
 * looked up in the program's text library, and a text that carries a number then passes through a
 * small formatter that accepts a single floating-point conversion. The curve functions change the
 * caller's bytes in place, and nothing is kept between calls.
 */
#include "positioner/CurveDialogs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {
namespace {

using curveforge::LeverNoteKind;
using curveforge::SegmentIssue;

// printf's flags, at most two digits of width and of precision: enough for any message, and a
// bounded output.
constexpr std::string_view kFloatFlags = "-+ #0";
constexpr std::string_view kFloatConversions = "fFgGeE";
constexpr std::size_t kMaxSpecDigits = 2;

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    const std::size_t start = pos;
    // The cast keeps isdigit defined for bytes above 127, which are negative where char is signed.
    while (pos < text.size() && pos - start < kMaxSpecDigits &&
           std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        ++pos;
    }
    return pos;
}

// The length of the floating-point conversion starting at `pos` (a '%'), 0 when there is none.
std::size_t FloatSpecLength(std::string_view text, std::size_t pos) {
    std::size_t end = pos + 1;
    while (end < text.size() && kFloatFlags.find(text[end]) != std::string_view::npos) {
        ++end;
    }
    end = SkipDigits(text, end);
    if (end < text.size() && text[end] == '.') {
        end = SkipDigits(text, end + 1);
    }
    // "%5.1f" gives 5. "%123f" gives 0 because the third digit is no conversion letter, and "%lf"
    // or "%*f" fail the same way, so snprintf never looks for an argument that was not passed.
    if (end < text.size() && kFloatConversions.find(text[end]) != std::string_view::npos) {
        return end + 1 - pos;
    }
    return 0;
}

}  // namespace

const char* LeverTextSymbol(LeverNoteKind kind) {
    switch (kind) {
        case LeverNoteKind::Stroke:
            return "sLin1";
        case LeverNoteKind::Horizontal:
            return "sLin2";
        case LeverNoteKind::Lever:
            return "sLin3";
        case LeverNoteKind::Rotation:
            return "sLin4";
        case LeverNoteKind::Lever1:
            return "sLin5";
        case LeverNoteKind::Lever2:
            return "sLin6";
        case LeverNoteKind::Lever3:
            return "sLin7";
        case LeverNoteKind::Linkage:
            // Leaves the switch so that a value outside the enumeration gets a symbol too; the
            // result is never null.
            break;
    }
    return "sLin8";
}

const char* SegmentTextSymbol(SegmentIssue issue) {
    switch (issue) {
        case SegmentIssue::SameX:
            return "sCUS1";
        case SegmentIssue::SlopeTooLow:
            return "sCUS2";
        case SegmentIssue::SlopeTooHigh:
            return "sCUS3";
        case SegmentIssue::SlopeChanges:
            break;
    }
    return "sCUS4";
}

std::string FormatTextWithFloat(std::string_view format, double value) {
    std::string result;
    bool filled = false;
    for (std::size_t pos = 0; pos < format.size(); ++pos) {
        if (format[pos] != '%') {
            result += format[pos];
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            result += '%';
            ++pos;
            continue;
        }
        // There is one value to print, so later conversions are treated as plain text. Just their
        // '%' is added here, and the loop copies the remaining characters.
        const std::size_t length = filled ? 0 : FloatSpecLength(format, pos);
        if (length == 0) {
            result += '%';
            continue;
        }
        const std::string spec(format.substr(pos, length));
        std::array<char, 64> number{};
        // Output longer than 63 characters is cut, so a width such as 99 cannot overrun the
        // buffer.
        std::snprintf(number.data(), number.size(), spec.c_str(), value);
        result += number.data();
        filled = true;
        // The loop adds the last step: "%.1f" has length 4, so pos moves by 3 here and by 1 there.
        pos += length - 1;
    }
    return result;
}

std::string LeverMessageText(const curveforge::LeverNote& note) {
    const std::string_view text = kv::rc::ProgramText(LeverTextSymbol(note.kind));
    if (note.kind == LeverNoteKind::Rotation) {
        return FormatTextWithFloat(text, note.degrees);
    }
    return std::string(text);
}

std::string SegmentMessageText(SegmentIssue issue, float percent) {
    return FormatTextWithFloat(kv::rc::ProgramText(SegmentTextSymbol(issue)), percent);
}

void FillAfterEndPair(CustomCurve& curve) {
    for (std::size_t pair = 0; 2 * pair < curve.size(); ++pair) {
        if (curve[2 * pair] == curveforge::kEndMark) {
            // Filling starts after the pair's second byte, which is kept: an end mark in byte 14
            // fills from byte 16. Without an end mark the curve stays as it is.
            std::fill(curve.begin() + static_cast<std::ptrdiff_t>(2 * pair + 2), curve.end(),
                      curveforge::kEndMark);
            return;
        }
    }
}

LeverCalcOutcome CalculateLeverInto(const curveforge::LeverInput& input, CustomCurve& curve) {
    curveforge::LeverOutcome outcome = curveforge::CalculateLeverCurve(input);
    // The notes are handed over whether or not a curve was produced, so a failed calculation can
    // still explain itself.
    LeverCalcOutcome result{std::move(outcome.notes), false};
    if (outcome.curve) {
        std::copy(outcome.curve->begin(), outcome.curve->end(), curve.begin());
        result.written = true;
    }
    return result;
}

}  // namespace kv::appkit
