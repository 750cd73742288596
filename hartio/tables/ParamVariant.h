#pragma once
// Reading and writing a bound parameter by name through a VARIANT, for callers that do not hold
// the variable themselves. The name is found without regard to case; a name that is not in the
// table but ends in digits ("InstrStatus3") means that element of the name before the digits.
//
// Conversions by type code: 1 and 9 VT_UI1; 2 and 10 VT_I2; 3, 5 and 11 VT_I4; 4 VT_R4; 103 (HART
// date: day, month, year - 1900) VT_DATE through the DOS date; 116 VT_UI1 of one element; the
// texts 200, 208, 216 and 232 VT_BSTR (UTF-8 here, Latin-1 in the variable). Every other code
// reads as VT_EMPTY and is not written.
//
// Writing takes the value as the caller's VARIANT holds it, without conversion: an integer kind
// gives its low bytes, VT_R4 its 32 bits (to a 32-bit code), VT_DATE a date, VT_BSTR a text. A
// kind that holds no value of that form writes nothing and answers DISP_E_TYPEMISMATCH.
//
// Results: S_OK once the name resolved to a bound variable; S_FALSE when it did not (no such
// name, a name with no variable bound, an element beyond the bound array), VT_EMPTY for reads.

#include <string_view>

#include "kv/platform/HResult.h"

class KvVariant;

namespace kv::hartio {

class ParamAddressTable;

// `table` may be null (no tables selected): nothing resolves.
[[nodiscard]] HRESULT ReadParamAsVariant(const ParamAddressTable* table, std::string_view name,
                                         KvVariant& out);
[[nodiscard]] HRESULT WriteParamFromVariant(const ParamAddressTable* table, std::string_view name,
                                            const KvVariant& value);

}  // namespace kv::hartio
