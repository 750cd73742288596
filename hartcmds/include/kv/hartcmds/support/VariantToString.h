#pragma once

#include <string>

class KvVariant;

// The text of a VARIANT's value by its kind: integers and BOOL in decimal (VARIANT_TRUE is
// "-1"), VT_R4 with floatFormat ("%.4f" when null), VT_R8 and VT_DATE with "%#5.6f", VT_BSTR as
// it is; every other kind (empty, error, arrays) gives "".
std::string VariantToString(const KvVariant& value, const char* floatFormat);
