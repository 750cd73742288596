#pragma once
// Rounding of values for display and entry, and the hold of a whole number to a 16-bit device
// field. Pure; any thread.

#include <cstdint>

namespace kv::devframework {

// The value rounded to 0 to 3 decimals by adding a half and cutting toward zero, for either sign
// (2.345 gives 2.35, -2.345 gives -2.34, -2.344 gives -2.33, -0.6 with 0 decimals gives 0). Any
// other number of decimals returns the value as it is; so does a value too large to hold a
// fraction, infinity or NaN.
double RoundToDecimals(float value, int decimals);

// A whole number (already rounded or cut as the caller's field wants) for a signed 16-bit field:
// a value past the field's range is held at its end instead of wrapping round to a value of the
// other sign; NaN gives 0.
std::int16_t SaturateToInt16(double whole);

}  // namespace kv::devframework
