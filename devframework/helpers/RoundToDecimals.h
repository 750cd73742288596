#pragma once
// Rounding of values for display and entry. Pure; any thread.

namespace kv::devframework {

// The value rounded to 0 to 3 decimals, halves away from zero (2.345 gives 2.35, -2.346 gives
// -2.35, -0.6 with 0 decimals gives -1). Any other number of decimals returns the value as it
// is; so does a value too large to hold a fraction, infinity or NaN.
double RoundToDecimals(float value, int decimals);

}  // namespace kv::devframework
