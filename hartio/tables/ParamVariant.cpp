#include "tables/ParamVariant.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "kv/platform/KvVariant.h"
#include "line/PackedAscii.h"
#include "tables/ParamAddressTable.h"
#include "tables/ParamType.h"

namespace kv::hartio {

namespace {

constexpr int kInt8 = 1;
constexpr int kUInt8 = 9;
constexpr int kInt16 = 2;
constexpr int kUInt16 = 10;
constexpr int kInt24 = 3;
constexpr int kFloat = 4;
constexpr int kInt32 = 5;
constexpr int kUInt24 = 11;
constexpr int kHartDate = 103;
constexpr int kByteArray16 = 116;
constexpr int kTextCodes[] = {200, 208, 216, 232};

// HART dates count years from 1900, DOS dates from 1980 in 7 bits; the HART year goes through
// the DOS year field as the older applications read it, so years wrap within 1980..2107.
constexpr int kHartYearBase = 1900;
constexpr int kDosYearBase = 1980;
constexpr int kDosYearSpan = 128;
constexpr int kDosYearFromHart = 48;  // (HART year + 48) mod 128 is the DOS year field
constexpr int kDosDateLastYear = kDosYearBase + kDosYearSpan - 1;
constexpr std::size_t kDay = 0;
constexpr std::size_t kMonth = 1;
constexpr std::size_t kYear = 2;
// Element numbers beyond this cannot name anything; parsing stops here.
constexpr std::size_t kElementCeiling = 1'000'000;

struct Resolved {
    ParamAddressTable::Found found;
    std::size_t element = 0;
};

// The name as given, or the name before its trailing digits with the element they number.
std::optional<Resolved> Resolve(const ParamAddressTable* table, std::string_view name) {
    if (!table) {
        return std::nullopt;
    }
    if (auto found = table->FindNoCase(name)) {
        return Resolved{*found, 0};
    }
    const auto front = std::find_if_not(name.rbegin(), name.rend(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    const auto digits = static_cast<std::size_t>(front - name.rbegin());
    if (name.size() < 2 || digits == 0) {
        return std::nullopt;
    }
    std::size_t element = 0;
    for (char c : name.substr(name.size() - digits)) {
        element = std::min(element * 10 + static_cast<std::size_t>(c - '0'), kElementCeiling);
    }
    if (element == 0) {
        return std::nullopt;
    }
    if (auto found = table->FindNoCase(name.substr(0, name.size() - digits))) {
        return Resolved{*found, element};
    }
    return std::nullopt;
}

// Elements the bound variable holds: the bytes of a byte array (no more than the binding's
// storage), one for every other type.
std::size_t ElementCount(const ParamAddressTable::Found& found) {
    if (found.type != kByteArray16) {
        return 1;
    }
    const std::size_t width = StorageSize(found.type);
    return found.size ? std::min(*found.size, width) : width;
}

// A resolved name with a variable bound, and an element the variable has.
bool Usable(const std::optional<Resolved>& resolved) {
    return resolved && resolved->found.address && resolved->element < ElementCount(resolved->found);
}

bool IsText(int code) {
    return std::ranges::find(kTextCodes, code) != std::end(kTextCodes);
}

// Characters the bound text may hold: its type's length, within the binding's storage.
std::size_t TextCapacity(const ParamAddressTable::Found& found) {
    const std::size_t characters = DecodeParamType(found.type).count;
    return found.size && *found.size > 0 ? std::min(characters, *found.size - 1) : characters;
}

template <class T>
T LoadAs(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    constexpr unsigned char kAsciiEnd = 0x80;
    std::string text;
    for (char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kAsciiEnd) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

KvVariant DateVariant(const std::uint8_t* bytes) {
    kv::platform::DateTime time;
    time.day = bytes[kDay];
    time.month = bytes[kMonth];
    time.year = kDosYearBase + (bytes[kYear] + kDosYearFromHart) % kDosYearSpan;
    DATE date = 0;
    if (!kv::platform::DateTimeToOleDate(time, date)) {
        return {};
    }
    return KvVariant::FromDate(date);
}

KvVariant ToVariant(const Resolved& resolved) {
    const void* address = resolved.found.address;
    const int code = resolved.found.type;
    switch (code) {
        case kInt8:
        case kUInt8:
            return KvVariant(LoadAs<std::uint8_t>(address));
        case kInt16:
        case kUInt16:
            return KvVariant(LoadAs<std::int16_t>(address));
        case kInt24:
        case kInt32:
        case kUInt24:
            return KvVariant(LoadAs<std::int32_t>(address));
        case kFloat:
            return KvVariant(LoadAs<float>(address));
        case kHartDate:
            return DateVariant(static_cast<const std::uint8_t*>(address));
        case kByteArray16:
            return KvVariant(static_cast<const std::uint8_t*>(address)[resolved.element]);
        default:
            break;
    }
    if (IsText(code)) {
        const char* text = static_cast<const char*>(address);
        return KvVariant(Latin1ToUtf8({text, strnlen(text, TextCapacity(resolved.found))}));
    }
    return {};
}

// The 32 bits an integer kind holds, extended from narrower kinds by their sign; VT_R4 only
// where the caller accepts a float's bits.
std::optional<std::uint32_t> RawBits(const KvVariant& value, bool floatAllowed) {
    switch (value.Type()) {
        case VT_I1:
            return static_cast<std::uint32_t>(value.I1());
        case VT_UI1:
            return value.UI1();
        case VT_I2:
            return static_cast<std::uint32_t>(value.I2());
        case VT_UI2:
            return value.UI2();
        case VT_BOOL:
            return static_cast<std::uint32_t>(value.Bool());
        case VT_I4:
            return static_cast<std::uint32_t>(value.I4());
        case VT_UI4:
            return value.UI4();
        case VT_ERROR:
            return static_cast<std::uint32_t>(value.Scode());
        case VT_R4:
            if (floatAllowed) {
                return std::bit_cast<std::uint32_t>(value.R4());
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

HRESULT WriteBits(const KvVariant& value, void* address, std::size_t bytes, bool floatAllowed) {
    const auto bits = RawBits(value, floatAllowed);
    if (!bits) {
        return DISP_E_TYPEMISMATCH;
    }
    // The low bytes of the value, in the variable's own (host) order.
    if (bytes == sizeof(std::uint8_t)) {
        const auto low = static_cast<std::uint8_t>(*bits);
        std::memcpy(address, &low, bytes);
    } else if (bytes == sizeof(std::uint16_t)) {
        const auto low = static_cast<std::uint16_t>(*bits);
        std::memcpy(address, &low, bytes);
    } else {
        std::memcpy(address, &*bits, sizeof *bits);
    }
    return S_OK;
}

HRESULT WriteDate(const KvVariant& value, std::uint8_t* bytes) {
    if (value.Type() != VT_DATE) {
        return DISP_E_TYPEMISMATCH;
    }
    kv::platform::DateTime time;
    // A date the DOS date cannot hold is not written.
    if (!kv::platform::OleDateToDateTime(value.Date(), time) || time.year < kDosYearBase ||
        time.year > kDosDateLastYear) {
        return S_OK;
    }
    bytes[kDay] = static_cast<std::uint8_t>(time.day);
    bytes[kMonth] = static_cast<std::uint8_t>(time.month);
    bytes[kYear] = static_cast<std::uint8_t>(time.year - kHartYearBase);
    return S_OK;
}

HRESULT WriteText(const KvVariant& value, const ParamAddressTable::Found& found) {
    if (value.Type() != VT_BSTR) {
        return DISP_E_TYPEMISMATCH;
    }
    // A longer text is cut to the variable's length; the terminating zero always fits.
    const std::string text = ToLatin1(value.Bstr());
    const std::size_t n = std::min(text.size(), TextCapacity(found));
    char* variable = static_cast<char*>(found.address);
    std::memcpy(variable, text.data(), n);
    variable[n] = '\0';
    return S_OK;
}

HRESULT Write(const Resolved& resolved, const KvVariant& value) {
    void* address = resolved.found.address;
    const int code = resolved.found.type;
    switch (code) {
        case kInt8:
        case kUInt8:
            return WriteBits(value, address, 1, false);
        case kInt16:
        case kUInt16:
            return WriteBits(value, address, 2, false);
        case kInt24:
        case kFloat:
        case kInt32:
        case kUInt24:
            return WriteBits(value, address, 4, true);
        case kHartDate:
            return WriteDate(value, static_cast<std::uint8_t*>(address));
        case kByteArray16:
            return WriteBits(value, static_cast<std::uint8_t*>(address) + resolved.element, 1,
                             false);
        default:
            break;
    }
    return IsText(code) ? WriteText(value, resolved.found) : S_OK;
}

}  // namespace

HRESULT ReadParamAsVariant(const ParamAddressTable* table, std::string_view name, KvVariant& out) {
    const auto resolved = Resolve(table, name);
    if (!Usable(resolved)) {
        out.Clear();
        return S_FALSE;
    }
    out = ToVariant(*resolved);
    return S_OK;
}

HRESULT WriteParamFromVariant(const ParamAddressTable* table, std::string_view name,
                              const KvVariant& value) {
    if (value.Type() == VT_EMPTY) {
        return S_OK;
    }
    const auto resolved = Resolve(table, name);
    if (!Usable(resolved)) {
        return S_FALSE;
    }
    return Write(*resolved, value);
}

}  // namespace kv::hartio
