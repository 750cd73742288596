/*
 * Turns a variant into text by its type tag: whole numbers in decimal, floating values through a
 * format, strings as they are. A type without a case of its own gives an empty text.
 */
#include "kv/hartcmds/support/VariantToString.h"

#include "kv/hartcmds/support/TextFunctions.h"
#include "kv/hartcmds/support/ValueFormat.h"
#include "kv/platform/KvVariant.h"

namespace {

constexpr const char* kDefaultFloatFormat = "%.4f";
// Six decimals, so 1.5 gives "1.500000"; the width of 5 matters only for short results such as
// inf.
constexpr const char* kDoubleFormat = "%#5.6f";

}  // namespace

std::string VariantToString(const KvVariant& value, const char* floatFormat) {
    using kv::hartcmds::FormatArg;
    using kv::hartcmds::FormatValue;
    switch (value.Type()) {
        case VT_I2:
            return LongToString(value.I2());
        case VT_BOOL:
            return LongToString(value.Bool());
        case VT_I4:
            return LongToString(value.I4());
        case VT_R4:
            // The caller's format applies to VT_R4 alone; one that FormatValue refuses gives way
            // to four decimals.
            return FormatValue(floatFormat != nullptr ? floatFormat : kDefaultFloatFormat,
                               FormatArg::Floating(value.R4()), kDefaultFloatFormat);
        case VT_R8:
            return FormatValue(kDoubleFormat, FormatArg::Floating(value.R8()), nullptr);
        case VT_DATE:
            return FormatValue(kDoubleFormat, FormatArg::Floating(value.Date()), nullptr);
        case VT_BSTR:
            return value.Bstr();
        case VT_I1:
            return LongToString(value.I1());
        case VT_UI1:
            return LongToString(value.UI1());
        case VT_UI2:
            return LongToString(value.UI2());
        case VT_UI4:
            // LongToString takes a signed 32-bit value and would show numbers above 2147483647 as
            // negative.
            return std::to_string(value.UI4());
        default:
            return {};
    }
}
