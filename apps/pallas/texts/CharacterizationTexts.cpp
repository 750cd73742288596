// Orlent Pallas's texts of the lever calculator and the Custom Characterization dialog.

// The lever calculator: the range checks, the total rotation (one number, degrees) and a compound
// linkage that cannot be assembled.
extern "C" const char sLin1[] = "The stroke length (S) must be between 0.1 and 20.";
extern "C" const char sLin2[] =
    "The valve position at horizontal (T) must be 0 or between 1 and 100 %.";
extern "C" const char sLin3[] = "The lever arm length (L1) must be between 0.1 and 20.";
extern "C" const char sLin4[] = "The lever turns through %.1f degrees over the stroke.";
extern "C" const char sLin5[] = "The lever arm length (L1) must be between 0.1 and 20.";
extern "C" const char sLin6[] = "The lever arm 2 length (L2) must be between 0.1 and 20.";
extern "C" const char sLin7[] =
    "The offset length (L3) must be between 0.1 and twice the lever arm length (L1).";
extern "C" const char sLin8[] = "The compound linkage cannot be assembled with these lengths.";

// The characterization curve's questionable segments, each at its end point's input (%).
extern "C" const char sCUS1[] = "Two points have the same input signal at %.1f %%.";
extern "C" const char sCUS2[] = "The curve is too flat before %.1f %%.";
extern "C" const char sCUS3[] = "The curve is too steep before %.1f %%.";
extern "C" const char sCUS4[] = "The slope of the curve changes too much at %.1f %%.";
