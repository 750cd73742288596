/*
 * Produces the text blocks that positioner reports put in place of keywords: mode names, pressure
 * formats, the signature and curve tables, and option texts. The functions keep no state; they
 * work from raw device bytes and the template kind, which decides how a line break is written.
 * Wording comes mostly from the program texts, looked up by symbol.
 */
#include "report/PositionerReportText.h"

#include "hart/PressureUnits.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "report/TextBufferEdits.h"

namespace kv::appkit {

namespace {

constexpr const char* kOptionLineEnd = "\r\n";
constexpr std::uint8_t kReportModeSetup = 0;
constexpr std::uint8_t kReportModeManual = 1;
constexpr std::uint8_t kReportModeNormal = 3;
constexpr std::uint8_t kSubmodeFailure = 0x0A;  // bits 1 and 3
constexpr std::uint8_t kSubmodeFailSafe = 0x02;
constexpr std::uint8_t kSubmodeLowPower = 0x01;
// The display states of the programs that read the mode as one.
constexpr std::uint8_t kStateOperating = 3;
constexpr std::uint8_t kStateManual = 4;
constexpr std::uint8_t kStateSetup = 5;
constexpr std::uint8_t kStateFailure = 8;

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The points a row of the curve lists: up to and including its first end mark, at most `most`.
std::size_t CurveRowLength(std::span<const std::uint8_t, kCurveBytes> curve, std::size_t first,
                           std::size_t most) {
    std::size_t points = 0;
    while (points < most && first + 2 * points < curve.size()) {
        // Inputs and outputs alternate in the curve, so a row steps by two from its first byte.
        // The count goes up before the comparison, which makes the end mark part of the row: two
        // values followed by the mark give 3 points.
        if (curve[first + 2 * points++] == kCurveEnd) {
            break;
        }
    }
    return points;
}

std::string CurveRow(std::span<const std::uint8_t, kCurveBytes> curve, std::size_t first,
                     std::size_t points, const char* caption, double percentPerCount) {
    std::string text = Rc(caption);
    for (std::size_t i = 0; i < points; ++i) {
        // The fixed width keeps the input and output rows aligned: a count of 50 at 0.5 percent
        // per count prints as 25.0, padded to six characters.
        text += kv::hartcmds::StringPrintf("%6.1f", curve[first + 2 * i] * percentPerCount);
    }
    return text;
}

}  // namespace

const char* ReportLineBreak(TemplateKind kind) {
    switch (kind) {
        case TemplateKind::Rtf:
            // The blank ends the RTF control word; without it, letters that follow would be taken
            // as part of its name.
            return "\\par ";
        case TemplateKind::Html:
            return "<br>";
        case TemplateKind::Text:
            break;
    }
    return "\r\n";
}

const char* ReportIndentedLineBreak(TemplateKind kind) {
    switch (kind) {
        case TemplateKind::Rtf:
            // One blank more than in the other kinds, because RTF consumes the first as the end of
            // the control word and five remain as the indent.
            return "\\par      ";
        case TemplateKind::Html:
            return "<br>     ";
        case TemplateKind::Text:
            break;
    }
    return "\r\n     ";
}

// The submode matters only in mode 0; the other modes are named without looking at it.
std::string PositionerModeText(std::uint8_t mode, std::uint8_t submode) {
    if (mode == kReportModeManual) {
        return Rc("sCL5_55");
    }
    if (mode == kReportModeNormal) {
        return Rc("sCL5_56");
    }
    if (mode != kReportModeSetup) {
        return Rc("sCL5_59");
    }
    // Tested first because it needs both bits of 0x0A, one of which is the fail-safe bit. Submode
    // 0x0A gives "Failure", while 0x02 and 0x03 give the sCL5_58 text, ahead of the low power
    // test.
    if ((submode & kSubmodeFailure) == kSubmodeFailure) {
        return "Failure";
    }
    if ((submode & kSubmodeFailSafe) != 0) {
        return Rc("sCL5_58");
    }
    if ((submode & kSubmodeLowPower) != 0) {
        return "Low Power";
    }
    return Rc("sCL5_57");
}

// The numbering differs from PositionerModeText: manual is 4 here and 1 there, and setup is 5
// instead of 0, so the two functions cannot stand in for each other.
std::string DisplayStateModeText(std::uint8_t mode) {
    switch (mode) {
        case kStateManual:
            return Rc("sCL5_55");
        case kStateOperating:
            return Rc("sCL5_56");
        case kStateSetup:
            return Rc("sCL5_57");
        case kStateFailure:
            return Rc("sCL5_58");
        default:
            break;
    }
    return Rc("sCL5_59");
}

// The bar and kPa factors differ by 100, as the units do, and bar gets two more decimals to show
// the same resolution. Any other unit code takes the last pair.
ScaledPressureDisplay ScaledPressureDisplayFor(std::uint8_t unitsCode) {
    if (unitsCode == kPressureUnitBar) {
        return {0.0002758, "%7.3f"};
    }
    if (unitsCode == kPressureUnitKpa) {
        return {0.02758, "%7.1f"};
    }
    return {0.004, "%7.2f"};
}

const char* FloatPressureFormat(std::uint8_t unitsCode) {
    return unitsCode == kPressureUnitBar ? "%6.3f" : "%6.2f";
}

std::string SignatureTableText(TemplateKind kind,
                               const std::function<std::string(std::size_t point)>& shown) {
    const std::string b = ReportLineBreak(kind);
    const std::string blanks(8, ' ');
    std::string text = b + blanks + Rc("sDG22a") + Rc("sDG22a") + b;
    text += Rc("sDG16a") + Rc("sDG22b") + Rc("sDG22b") + b;
    text += blanks + Rc("sDG22c") + Rc("sDG22d") + b;
    // Row i is labelled (i + 1) * 10, and `shown` is asked for points i and kStrokePoints + i. It
    // must therefore be set and accept indexes up to 2 * kStrokePoints - 1.
    for (std::size_t i = 0; i < kStrokePoints; ++i) {
        text += kv::hartcmds::StringPrintf("%8.0f", (i + 1) * 10.0);
        text += shown(i);
        text += shown(kStrokePoints + i);
        text += b;
    }
    return text;
}

std::string CurveTableText(TemplateKind kind, std::span<const std::uint8_t, kCurveBytes> curve,
                           double percentPerCount, const CurveTableLayout& layout) {
    constexpr std::size_t kInput = 0;
    constexpr std::size_t kOutput = 1;
    const std::string b = layout.lineBreak != nullptr ? layout.lineBreak : ReportLineBreak(kind);
    const std::size_t inputs = CurveRowLength(curve, kInput, layout.points);
    // With pairsEndWithInput the output row takes the input row's length, so both have the same
    // number of columns and an end mark among the outputs is not looked for.
    const std::size_t outputs =
        layout.pairsEndWithInput ? inputs : CurveRowLength(curve, kOutput, layout.points);
    return b + CurveRow(curve, kInput, inputs, "sCL5_70", percentPerCount) + b +
           CurveRow(curve, kOutput, outputs, "sCL5_71", percentPerCount) + b;
}

std::string IndentedOptionText(std::string text, std::size_t capacity, TemplateKind kind) {
    // Without this test, capacity - 1 would wrap around to the largest size and nothing would be
    // cut.
    if (capacity == 0) {
        return {};
    }
    // The capacity counts a terminator, so 10 allows 9 characters. A text that already fills them
    // loses the line end appended below to the second cut.
    if (text.size() > capacity - 1) {
        text.resize(capacity - 1);
    }
    text += kOptionLineEnd;
    if (text.size() > capacity - 1) {
        text.resize(capacity - 1);
    }
    // Inserted before the replacement, so that the leading break is converted together with those
    // in the text.
    InsertTextAt(text, capacity, 0, kOptionLineEnd);
    ReplaceLineBreaks(text, capacity, ReportIndentedLineBreak(kind));
    return text;
}

}  // namespace kv::appkit
