#pragma once
// Texts the positioner reports share whatever their variables are: the line breaks of a template
// kind, the display of pressures kept as raw counts, the signature table, the characterization
// table and the Monitor's option description laid out for a report. Pure apart from reading the
// program's texts; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "report/TemplateCopy.h"

namespace kv::appkit {

// "\par " (RTF), "<br>" (HTML) or "\r\n" (text).
const char* ReportLineBreak(TemplateKind kind);
// The line break of the option description, which indents each line by five blanks.
const char* ReportIndentedLineBreak(TemplateKind kind);

// A pressure kept as raw counts is shown as counts x factor with the format of its unit.
struct ScaledPressureDisplay {
    double factor = 0.004;
    const char* format = "%7.2f";
};
// bar (7): 0.0002758 "%7.3f"; kPa (12): 0.02758 "%7.1f"; any other (psi): 0.004 "%7.2f".
ScaledPressureDisplay ScaledPressureDisplayFor(std::uint8_t unitsCode);
// "%6.3f" in bar, "%6.2f" otherwise: the format of pressures the device sends as floats.
const char* FloatPressureFormat(std::uint8_t unitsCode);

// The device mode as the reports name it: 1 manual (sCL5_55), 3 normal (sCL5_56), other than 0
// unknown (sCL5_59); mode 0 (setup) by the submode: bits 1 and 3 "Failure", bit 1 fail safe
// (sCL5_58), bit 0 "Low Power", else setup (sCL5_57).
std::string PositionerModeText(std::uint8_t mode, std::uint8_t submode);
// The device mode of a program that reads it as its display state: 4 manual (sCL5_55), 3 normal
// (sCL5_56), 5 setup (sCL5_57), 8 failure (sCL5_58), any other unknown (sCL5_59).
std::string DisplayStateModeText(std::uint8_t mode);

inline constexpr std::size_t kSignaturePoints = 18;
inline constexpr std::size_t kStrokePoints = 9;

// The twelve lines of a signature: three heading lines (sDG22a..d, sDG16a), then travel 10 % to
// 90 % with the point of the first stroke (0..8) and of the second (9..17) as `shown` makes them.
std::string SignatureTableText(TemplateKind kind,
                               const std::function<std::string(std::size_t point)>& shown);

inline constexpr std::size_t kCurveBytes = 20;
inline constexpr std::uint8_t kCurveEnd = 255;

// How a program lays out the custom curve's table.
struct CurveTableLayout {
    std::size_t points = 9;  // the most points a row lists
    // False: each row ends after its own first end mark (255). True: the output row lists as
    // many points as the input row, so that the two rows stay pairs.
    bool pairsEndWithInput = false;
    const char* lineBreak = nullptr;  // null: ReportLineBreak of the template kind
};

// The custom curve: a line break, sCL5_70 and the input points (even bytes), a line break,
// sCL5_71 and the output points (odd bytes), a line break. The input row stops after an end mark
// (255) or `layout.points` points, the output row as the layout says; each point is byte x
// percentPerCount, "%6.1f".
std::string CurveTableText(TemplateKind kind, std::span<const std::uint8_t, kCurveBytes> curve,
                           double percentPerCount, const CurveTableLayout& layout = {});

// The option description as the report shows it: cut to the buffer of `capacity` characters
// (terminator included), "\r\n" appended and put in front, each line break indented.
std::string IndentedOptionText(std::string text, std::size_t capacity, TemplateKind kind);

}  // namespace kv::appkit
