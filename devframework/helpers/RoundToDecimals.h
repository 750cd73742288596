#pragma once
// Rounding of values for display and entry. Pure; any thread.

namespace kv::devframework {

// The value rounded to 0 to 3 decimals by adding a half and cutting toward zero, for either sign
// (2.345 gives 2.35, -2.345 gives -2.34, -2.344 gives -2.33, -0.6 with 0 decimals gives 0). Any
// other number of decimals returns the value as it is; so does a value too large to hold a
// fraction, infinity or NaN.
double RoundToDecimals(float value, int decimals);

}  // namespace kv::devframework
