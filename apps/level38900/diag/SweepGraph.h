#pragma once
// What the transmitter's Diagnostic Graph draws: the AO1 sweep's read-back currents over the set
// currents (curve 0), the extent of both pairs of series, and the window the graph shows after
// scaling to it. Drives a DiagGraphSurface; pure apart from it. UI thread only.

#include <string>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagGraphSurface.h"

namespace kv::level38900 {

struct SweepExtent {
    float xMin = 0.0F;
    float xMax = 0.0F;
    float yMin = 0.0F;
    float yMax = 0.0F;
    bool operator==(const SweepExtent&) const = default;
};

// The smallest and largest x and y over both pairs (A1/A2 and A3/A4), each pair as far as the
// shorter of its two series goes; all 0 when the first pair is empty.
SweepExtent SweepDataExtent(const kv::appkit::DiagCurveSet& series);

// The colours of a pair's two curves (0: the sweep), bright or dark.
void SetCurveColours(kv::appkit::DiagGraphSurface& surface, int pair, bool bright);

// Draws the first pair as curve 0 (curves 0 and 1 cleared when all set currents are equal),
// scales the graph to the extent and returns the window it then shows.
kv::appkit::GraphWindow DrawSweep(kv::appkit::DiagGraphSurface& surface,
                                  const kv::appkit::DiagCurveSet& series, const std::string& xTitle,
                                  const std::string& yTitle);

}  // namespace kv::level38900
