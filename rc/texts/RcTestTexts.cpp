// The test library's own text, beside the framework texts every library carries.

extern "C" const char sRcTestText[] = "Text from the test library";
