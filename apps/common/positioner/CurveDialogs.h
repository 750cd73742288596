#pragma once
// What the applications' lever calculator and Custom Characterization dialog decide beyond
// curveforge's core (the lever calculation, the columns and their editing): the texts they take
// from the program's text library and the lever result written into the caller's curve. Plain
// functions, no widgets.

#include <string>
#include <string_view>
#include <vector>

#include "CurveColumns.h"
#include "LeverCurve.h"
#include "positioner/Characterization.h"

namespace kv::appkit {

// The program-library symbol of a lever message: "sLin1" (stroke) to "sLin8" (linkage), "sLin4"
// the total rotation.
const char* LeverTextSymbol(curveforge::LeverNoteKind kind);
// The symbol of a questionable segment's message: "sCUS1" (same input) to "sCUS4" (slope change).
const char* SegmentTextSymbol(curveforge::SegmentIssue issue);

// `format` with its first floating-point conversion ("%.1f", "%5.1f", "%g" ...) filled with
// `value` and "%%" read as "%". Any other conversion stays as written: a library's text is never
// handed to printf.
std::string FormatTextWithFloat(std::string_view format, double value);

// The texts the user sees, from the program's library: sLin4 with the rotation in degrees, the
// segment messages with the segment's end in percent.
std::string LeverMessageText(const curveforge::LeverNote& note);
std::string SegmentMessageText(curveforge::SegmentIssue issue, float percent);

// Sets every byte after the curve's first end pair (an input byte of 255) to 255.
void FillAfterEndPair(CustomCurve& curve);

struct LeverCalcOutcome {
    std::vector<curveforge::LeverNote> notes;  // to show in order, each with OK only
    bool written = false;                      // the curve holds the new points
};

// Calculates the lever curve and, on success only, writes its seven points and the end mark into
// bytes 0..15 of `curve`; bytes 16..19 keep what the caller had there.
LeverCalcOutcome CalculateLeverInto(const curveforge::LeverInput& input, CustomCurve& curve);

}  // namespace kv::appkit
