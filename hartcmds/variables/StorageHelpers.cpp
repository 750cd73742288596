/*
 * Holds small conversions around value storages: display settings, element counts read from type
 * codes, and the raw bytes of a variant's value.
 */
#include "variables/StorageHelpers.h"

#include <cstring>
#include <string>

#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartcmds {

namespace {

template <class T>
void PutBytes(VariantBytes& out, T value) {
    static_assert(sizeof(T) <= sizeof(out.bytes));
    // Copies only the value's own size and leaves the remaining bytes zero, without sign
    // extension: a 16-bit -1 gives two FF bytes and six zeros.
    std::memcpy(out.bytes, &value, sizeof(T));
}

}  // namespace

void ApplyDisplayFormat(CVarValue& storage, const char* format) {
    storage.SetDisplayFormat(format);
}

// Sets both marks to the source's state, so a mark the source lacks is cleared in the target,
// which applying the format text alone would not do.
void CopyDisplayFormat(CVarValue& target, const CVarValue& source) {
    target.SetFormat(source.GetFormat().c_str());
    target.SetHex(source.IsHex());
    target.SetCharMode(source.IsCharMode());
    target.SetPrecision(source.GetPrecision());
}

// The comparisons are strict, so a bare code leaves n at zero and falls back to count. Code 104
// gives 4 and 150 gives count; 299 gives 99, while 300 is past the last range and gives count.
std::int32_t ElementsOfCode(std::int32_t code, std::int32_t count) {
    std::int32_t n = 0;
    if (code > H_ARRAY && code < H_INTARR) {
        n = code - H_ARRAY;
    } else if (code > H_INTARR && code < H_ASCII) {
        n = code - H_INTARR;
    } else if (code > H_ASCII && code < H_ASCII + 100) {
        n = code - H_ASCII;
    }
    return n == 0 ? count : n;
}

VariantBytes ValueFieldOf(const KvVariant& value) {
    VariantBytes out;
    switch (value.Type()) {
        case VT_I1:
            PutBytes(out, value.I1());
            break;
        case VT_UI1:
            PutBytes(out, value.UI1());
            break;
        case VT_I2:
            PutBytes(out, value.I2());
            break;
        case VT_UI2:
            PutBytes(out, value.UI2());
            break;
        case VT_I4:
            PutBytes(out, value.I4());
            break;
        case VT_UI4:
            PutBytes(out, value.UI4());
            break;
        case VT_R4:
            PutBytes(out, value.R4());
            break;
        case VT_R8:
            PutBytes(out, value.R8());
            break;
        case VT_DATE:
            PutBytes(out, value.Date());
            break;
        case VT_BOOL:
            PutBytes(out, value.Bool());
            break;
        case VT_ERROR:
            PutBytes(out, value.Scode());
            break;
        default:
            break;  // texts and arrays carry no value field of their own here
    }
    return out;
}

}  // namespace kv::hartcmds
