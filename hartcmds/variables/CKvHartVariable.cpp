/*
 * Gives a variable its HART type: a type code decides the storage, the byte size, the display text
 * and the limits that input is checked against. For arrays and ASCII the count may be added to the
 * code; CreateCVarValue builds the storage and reduces such a code to a bare one with the count in
 * m_maxCount, and CodeWithCount restores it for copies. A working value for comparisons is made
 * later, on first use. Type checks run on checkers shared between variables of equal state, so
 * they hold the storages' lock. Requests and responses have separate minimum counts beside one
 * maximum.
 */
#include "kv/hartcmds/variables/CKvHartVariable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/CStringToken.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CAscii.h"
#include "kv/hartcmds/values/CChar.h"
#include "kv/hartcmds/values/CDate.h"
#include "kv/hartcmds/values/CFloat.h"
#include "kv/hartcmds/values/CInt.h"
#include "kv/hartcmds/values/CUnsigned.h"
#include "kv/hartcmds/variables/CHartAsciiChecker.h"
#include "kv/hartcmds/variables/CHartDateChecker.h"
#include "kv/hartcmds/variables/CHartNoCompressAsciiChecker.h"
#include "kv/hartcmds/variables/CHartTypeRangeChecker.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/platform/KvVariant.h"
#include "variables/StorageHelpers.h"
#include "variables/TypeCheckerCache.h"

using kv::hartcmds::StringPrintf;

namespace {

// One row of the type table for the codes a variable holds after construction.
struct HartTypeInfo {
    std::int32_t code;
    std::string_view token;  // literals: data() is null-terminated
    const char* text;
    // Bytes of one element in the HART size; the 3-byte integers are stored in 32 bits.
    std::int32_t bytes;
};

constexpr std::array<HartTypeInfo, 12> kHartTypes{{
    {H_CHAR, "H_CHAR", "char", 1},
    {H_INT, "H_INT", "int2", 2},
    {H_INT3, "H_INT3", "int3", 3},
    {H_FLOAT, "H_FLOAT", "float", 4},
    {H_INT4, "H_INT4", "int4", 4},
    {H_UCHAR, "H_UCHAR", "uchar", 1},
    {H_UINT, "H_UINT", "uint2", 2},
    {H_UINT3, "H_UINT3", "uint3", 3},
    {H_UINT4, "H_UINT4", "uint4", 4},
    {H_ARRAY, "H_ARRAY", "uchar", 1},
    {H_INTARR, "H_INTARR", "int2", 2},
    {H_ASCII, "H_ASCII", "ascii", 1},
}};

const HartTypeInfo* FindType(std::int32_t code) {
    // Exact match on bare codes: H_ARRAY + 16 finds nothing here, so callers fall back to an empty
    // text, 0 or null.
    for (const auto& info : kHartTypes) {
        if (info.code == code) {
            return &info;
        }
    }
    return nullptr;
}

// Largest count of a "+n" token: a larger one would fall into the next type's codes.
constexpr std::int32_t kMaxArrayCount = 49;
constexpr std::int32_t kMaxAsciiCount = 99;

// A HART date is held in a 3-byte array; the 16-byte array keeps its own code as well.
constexpr std::int32_t kDateBytes = 3;
constexpr std::int32_t kSixteenBytes = 16;

bool IsArrayCode(std::int32_t code) {
    // Codes from H_ARRAY up to just below H_INTARR carry an array count, so H_ARRAY + 5 counts as
    // an array of 5; the order H_ARRAY, H_INTARR, H_ASCII must be kept.
    return code >= H_ARRAY && code < H_INTARR;
}
bool IsIntArrayCode(std::int32_t code) {
    return code >= H_INTARR && code < H_ASCII;
}
bool IsAsciiCode(std::int32_t code) {
    return code >= H_ASCII && code < H_ASCII + 100;
}

// The leading decimal number of a token ("16" of "H_ARRAY+16"), as atoi reads it; -1 when it
// is beyond limit.
std::int32_t CountOf(const std::string& token, std::int32_t limit) {
    // strtol sets errno only on failure, so an old ERANGE would otherwise make a good number look
    // too large. An empty token reads as 0, which leaves the bare code.
    errno = 0;
    const long n = std::strtol(token.c_str(), nullptr, 10);
    if (errno == ERANGE || n < 0 || n > limit) {
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

}  // namespace

CKvHartVariable::CKvHartVariable(const char* name, std::int32_t type, std::int32_t count)
    : CKvVariable(name),
      m_type(type),
      m_minCountReq(count),
      m_minCountRsp(count),
      m_minCountReqFirmware(count),
      m_minCountRspFirmware(count) {
    m_maxCount = std::max(count, 0);
    CreateCVarValue();
    // Has to follow CreateCVarValue, which may rewrite both arguments: H_ARRAY + 5 becomes H_UCHAR
    // with five elements and maps to VT_UI1, while the counted code would give VT_EMPTY.
    m_variantType = HartToVariantType(m_type, m_maxCount);
}

CKvHartVariable::CKvHartVariable() = default;

// Rebuilds the storage from the source's type and count instead of sharing it, while the map
// pointer is shared. The value is copied only when the source is initialized; the display format
// is copied either way, to the value and to the working value.
CKvHartVariable::CKvHartVariable(const CKvHartVariable& source)
    : CKvVariable(source),
      m_type(CodeWithCount(source)),
      m_map(source.m_map),
      m_littleEndian(source.m_littleEndian),
      m_minCountReq(source.m_minCountReq),
      m_minCountRsp(source.m_minCountRsp),
      m_minCountReqFirmware(source.m_minCountReqFirmware),
      m_minCountRspFirmware(source.m_minCountRspFirmware) {
    CreateCVarValue();
    if (m_value && source.m_value) {
        kv::hartcmds::CopyDisplayFormat(*m_value, *source.m_value);
        kv::hartcmds::CopyDisplayFormat(*TempValue(), *source.m_value);
        if (source.IsInitialized()) {
            m_value->Assign(*source.m_value);
        }
    }
    SetInitialized(source.IsInitialized());
}

// Takes over type, map, display format and value; the minimum counts are left to
// AssignMembersFrom. A null source or self-assignment changes nothing.
CKvHartVariable& CKvHartVariable::operator=(const CKvHartVariable* source) {
    if (source == nullptr || source == this) {
        return *this;
    }
    CKvVariable::operator=(source);
    m_type = CodeWithCount(*source);
    m_littleEndian = source->m_littleEndian;
    m_map = source->m_map;
    CreateCVarValue();
    if (m_value && source->m_value) {
        kv::hartcmds::CopyDisplayFormat(*m_value, *source->m_value);
    }
    SetValue(source);
    return *this;
}

CKvHartVariable::~CKvHartVariable() = default;

void CKvHartVariable::AssignMembersFrom(const CKvHartVariable& source) {
    if (&source == this) {
        return;
    }
    CKvHartVariable::operator=(&source);
    // Set after the assignment so the flag is the source's, whatever SetValue left behind.
    SetInitialized(source.IsInitialized());
    m_minCountReq = source.m_minCountReq;
    m_minCountRsp = source.m_minCountRsp;
    m_minCountReqFirmware = source.m_minCountReqFirmware;
    m_minCountRspFirmware = source.m_minCountRspFirmware;
    CKvVariable::SetBitNumber(source.GetBitNumber());
    SetNumberOfBits(source.GetNumberOfBits());
}

std::unique_ptr<CKvVariable> CKvHartVariable::Clone() const {
    return std::make_unique<CKvHartVariable>(*this);
}

std::unique_ptr<CKvHartVariable> CKvHartVariable::CloneHartVariable() const {
    // The static cast relies on every override of Clone returning a CKvHartVariable or a type
    // derived from it.
    return std::unique_ptr<CKvHartVariable>(static_cast<CKvHartVariable*>(Clone().release()));
}

// Undoes the reduction made by CreateCVarValue so that the copy gets the same storage class:
// H_ARRAY with 16 elements becomes H_ARRAY + 16 again. An array of 5 already has the code H_UCHAR
// and is returned as it is.
std::int32_t CKvHartVariable::CodeWithCount(const CKvHartVariable& source) {
    const std::int32_t code = source.m_type;
    const std::int32_t count = source.m_maxCount;
    // A count beyond the "+n" range stays with the bare code, which takes the count as well.
    if (((code == H_ARRAY || code == H_INTARR) && count <= kMaxArrayCount) ||
        (code == H_ASCII && count <= kMaxAsciiCount)) {
        return code + count;
    }
    return code;
}

// ---- storage creation

void CKvHartVariable::CreateCVarValue() {
    // Keeps the code as given, since the switch may rewrite m_type while CreateTempValue still
    // needs the original.
    const std::int32_t created = m_type;
    std::int32_t capacity = m_maxCount;
    std::unique_ptr<CVarValue> value;
    switch (m_type) {
        case H_CHAR:
            value = std::make_unique<CChar<char>>(capacity);
            break;
        case H_INT:
            value = std::make_unique<CInt<short>>(capacity);
            break;
        // Three-byte integers have no C++ type of their own and use 32-bit storage.
        case H_INT3:
        case H_INT4:
            value = std::make_unique<CInt<std::int32_t>>(capacity);
            break;
        case H_FLOAT:
            value = std::make_unique<CFloat<float>>(capacity);
            break;
        case H_UCHAR:
            value = std::make_unique<CUnsigned<unsigned char>>(capacity);
            break;
        case H_UINT:
            value = std::make_unique<CUnsigned<unsigned short>>(capacity);
            break;
        case H_UINT3:
        case H_UINT4:
            value = std::make_unique<CUnsigned<std::uint32_t>>(capacity);
            break;
        default:
            capacity = kv::hartcmds::ElementsOfCode(m_type, m_maxCount);
            if (IsArrayCode(m_type)) {
                // Three elements mean a date and become a CDate; 16 keep H_ARRAY with byte
                // storage; other sizes become plain H_UCHAR. The code H_ARRAY alone therefore does
                // not tell a date from 16 bytes, which is why IsDate looks at the storage class.
                if (capacity == kDateBytes) {
                    value = std::make_unique<CDate>();
                    m_type = H_ARRAY;
                } else {
                    value = std::make_unique<CUnsigned<unsigned char>>(capacity);
                    m_type = capacity == kSixteenBytes ? H_ARRAY : H_UCHAR;
                }
            } else if (IsIntArrayCode(m_type)) {
                value = std::make_unique<CUnsigned<short>>(capacity);
                m_type = H_UINT;
            } else if (IsAsciiCode(m_type)) {
                value = std::make_unique<CAscii>(capacity);
                m_type = H_ASCII;
            } else {
                return;  // not a HART type: no storage (the loader refuses such codes)
            }
            // Only for codes handled in this branch: m_maxCount now holds the real number of
            // elements, and the bare code in m_type goes with it.
            m_maxCount = capacity;
            break;
    }
    value->SetUpNew(HartToVariantType(m_type, 1), IsNotCompressAscii());
    if (m_type == H_ASCII) {
        value->Update("");
    }
    // Replaced only when the new storage is fully set up; pointers to the old storage end here.
    m_value = std::move(value);
    // The storage was made with this capacity (a negative one counts as 0): asking it would
    // take the storages' lock once more for every variable a definition declares.
    m_tempValue.reset();
    // H_ARRAY + 5 has become H_UCHAR in m_type, yet its working value must be a byte array, not
    // the 32-bit integers used for a plain H_UCHAR.
    m_tempCode = created;
    m_tempCount = std::max(capacity, 0);
}

CVarValue* CKvHartVariable::TempValue() const {
    // A code of 0 means that no storage was created, so there is nothing to compare with.
    if (m_tempCode == 0) {
        return nullptr;
    }
    CMutexLock lock(m_Mutex, true);
    // Made once and kept until CreateCVarValue resets it, so the returned pointer must not be held
    // across a change of type or an assignment.
    if (!m_tempValue) {
        m_tempValue = CreateTempValue(m_tempCode, m_tempCount);
    }
    return m_tempValue.get();
}

std::unique_ptr<CVarValue> CKvHartVariable::CreateTempValue(std::int32_t code,
                                                            std::int32_t count) const {
    switch (code) {
        case H_CHAR:
        case H_INT:
        case H_INT3:
        case H_INT4:
            return std::make_unique<CInt<std::int32_t>>(count);
        case H_FLOAT:
            return std::make_unique<CFloat<float>>(count);
        case H_UCHAR:
        case H_UINT:
        case H_UINT3:
        case H_UINT4:
            // Integers are widened to 32 bits, so a text of 300 for an H_UCHAR keeps its value
            // instead of wrapping to 44 in one byte.
            return std::make_unique<CUnsigned<std::uint32_t>>(count);
        default:
            break;
    }
    const std::int32_t n = kv::hartcmds::ElementsOfCode(code, count);
    if (IsArrayCode(code)) {
        if (n == kDateBytes) {
            return std::make_unique<CDate>();
        }
        return std::make_unique<CUnsigned<unsigned char>>(n);
    }
    if (IsIntArrayCode(code)) {
        return std::make_unique<CUnsigned<short>>(n);
    }
    if (IsAsciiCode(code)) {
        // count is the capacity the value storage was made with.
        return std::make_unique<CAscii>(count);
    }
    return nullptr;
}

bool CKvHartVariable::IsDate() const {
    return m_type == H_ARRAY && dynamic_cast<const CDate*>(m_value.get()) != nullptr;
}

// ---- the type table

std::int32_t CKvHartVariable::GetHartTypeFromStr(const char* text) {
    // Most tokens are a bare name, or a name, one separator and a count of one or two digits
    // ("H_ASCII+8"): those need no cutting into pieces.
    if (text != nullptr) {
        // Fast path for plain tokens; a token that fits none of its cases falls through to the
        // tokenizer below, which gives the final answer.
        const std::string_view whole(text);
        // One pass over the few characters, not a search per separator.
        const auto separator = std::find_if(whole.begin(), whole.end(), [](char c) {
            return c == ',' || c == '+' || c == ' ' || c == '\t' || c == '\r';
        });
        const std::size_t cut = separator == whole.end()
                                    ? std::string_view::npos
                                    : static_cast<std::size_t>(separator - whole.begin());
        const std::string_view name = whole.substr(0, cut);
        const std::string_view count =
            cut == std::string_view::npos ? std::string_view() : whole.substr(cut + 1);
        // A space, tab or carriage return also ends the name, but only + and , introduce a count
        // that the fast path accepts.
        const bool separated =
            cut != std::string_view::npos && (whole[cut] == '+' || whole[cut] == ',');
        const bool countPlain =
            separated && !count.empty() && count.size() <= 2 &&
            std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
        for (const auto& info : kHartTypes) {
            if (name != info.token) {
                continue;
            }
            // Simple types are answered only when nothing follows the name; H_FLOAT+2 goes to the
            // tokenizer, which ignores the count.
            if (cut == std::string_view::npos && info.code < H_ARRAY) {
                return info.code;
            }
            if (countPlain && info.code >= H_ARRAY) {
                std::int32_t n = 0;
                for (const char c : count) {
                    n = n * 10 + (c - '0');
                }
                const std::int32_t limit = info.code == H_ASCII ? kMaxAsciiCount : kMaxArrayCount;
                // H_ASCII+8 gives H_ASCII + 8, while H_ARRAY+50 gives -1 because 50 is above the
                // limit of 49.
                return n > limit ? -1 : info.code + n;
            }
            break;
        }
    }
    // Reached by a bare H_ARRAY, by counts of more than two digits and by other irregular tokens.
    NameKvJmzDb::CStringToken tokens(text, ",+");
    const std::string first = tokens.NextToken();
    for (const auto& info : kHartTypes) {
        if (first != info.token) {
            continue;
        }
        if (info.code < H_ARRAY) {
            return info.code;
        }
        const std::string countToken = tokens.HasMoreTokens() ? tokens.NextToken() : "";
        const std::int32_t n =
            CountOf(countToken, info.code == H_ASCII ? kMaxAsciiCount : kMaxArrayCount);
        // A bare H_ARRAY has an empty count token, which reads as 0 and returns H_ARRAY itself;
        // CreateCVarValue then takes the count passed beside the code.
        return n < 0 ? -1 : info.code + n;
    }
    return -1;
}

const char* CKvHartVariable::GetHartTypeFor(std::int32_t code) {
    const auto* info = FindType(code);
    return info != nullptr ? info->text : "";
}

VARTYPE CKvHartVariable::HartToVariantType(std::int32_t code, std::int32_t count) {
    switch (code) {
        case H_CHAR:
            return VT_I1;
        case H_INT:
        case H_INTARR:
            return VT_I2;
        case H_INT3:
        case H_INT4:
            return VT_I4;
        case H_FLOAT:
            return VT_R4;
        case H_UCHAR:
        case H_ARRAY + kSixteenBytes:
            return VT_UI1;
        case H_UINT:
            return VT_UI2;
        case H_UINT3:
        case H_UINT4:
            return VT_UI4;
        case H_ARRAY:
            // CreateCVarValue passes a count of 1 for the storage, so that call gets VT_UI1 even
            // for a date; the constructor passes the real count and gets VT_DATE.
            return count == kDateBytes ? VT_DATE : VT_UI1;
        case H_ARRAY + kDateBytes:
            return VT_DATE;
        case H_ASCII:
        case H_ASCII + 8:
        case H_ASCII + 16:
        case H_ASCII + 32:
            return VT_BSTR;
        default:
            return VT_EMPTY;
    }
}

std::int32_t CKvHartVariable::GetNumBytesForType(std::int32_t code) {
    const auto* info = FindType(code);
    return info != nullptr ? info->bytes : 0;
}

void CKvHartVariable::GetMaxValueForType(std::int32_t code, KvVariant& out) {
    switch (code) {
        case H_CHAR:
        case H_ASCII:
            out = KvVariant(std::int8_t{127});
            break;
        case H_INT:
            out = KvVariant(std::int16_t{32767});
            break;
        case H_INT3:
            // Limit of a signed 24-bit number, 2^23 - 1, although the storage could hold more.
            out = KvVariant(std::int32_t{8388607});
            break;
        case H_FLOAT:
            out = KvVariant(3.402823466e38);
            break;
        case H_INT4:
            out = KvVariant(std::uint32_t{2147483647});
            break;
        case H_UCHAR:
        case H_ARRAY:
            out = KvVariant(std::uint8_t{255});
            break;
        case H_UINT:
        case H_INTARR:
            out = KvVariant(std::uint16_t{65535});
            break;
        case H_UINT3:
            out = KvVariant(std::uint32_t{16777215});
            break;
        case H_UINT4:
            out = KvVariant(std::uint32_t{4294967295u});
            break;
        default:
            // An unknown or counted code yields a default-constructed variant rather than a limit.
            out = KvVariant();
            break;
    }
}

void CKvHartVariable::GetMinValueForType(std::int32_t code, KvVariant& out) {
    switch (code) {
        case H_CHAR:
        case H_ASCII:
            out = KvVariant(std::int8_t{-128});
            break;
        case H_INT:
            out = KvVariant(std::int16_t{-32768});
            break;
        case H_INT3:
            out = KvVariant(std::int32_t{-8388608});
            break;
        case H_FLOAT:
            out = KvVariant(-3.402823466e38);
            break;
        case H_INT4:
            // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its
            // negation would not be an int constant.
            out = KvVariant(std::int32_t{-2147483647 - 1});
            break;
        case H_UCHAR:
        case H_ARRAY:
        case H_UINT:
        case H_INTARR:
        case H_UINT3:
        case H_UINT4:
            out = KvVariant(std::int32_t{0});
            break;
        default:
            out = KvVariant();
            break;
    }
}

// ---- the variable's own type

VARTYPE CKvHartVariable::GetVariantType() const {
    return m_variantType;
}

std::int32_t CKvHartVariable::GetHartTypeSize() const {
    // Sizes follow the HART type, not the storage: two H_INT3 elements count 6 bytes though they
    // occupy two 32-bit integers.
    const std::int32_t c = m_maxCount;
    switch (m_type) {
        case H_CHAR:
        case H_UCHAR:
        case H_ARRAY:
            return c;
        case H_INT:
        case H_UINT:
        case H_INTARR:
            return 2 * c;
        case H_INT3:
        case H_UINT3:
            return 3 * c;
        case H_FLOAT:
        case H_INT4:
        case H_UINT4:
            return 4 * c;
        case H_ASCII:
            // Packed ASCII: four characters in three bytes.
            return IsNotCompressAscii() ? c : (3 * c) / 4 + (3 * c) % 4;
        default:
            return 0;
    }
}

std::int32_t CKvHartVariable::GetSpecialArkVarLength() const {
    return m_type == H_ASCII ? GetHartTypeSize() : m_maxCount;
}

std::int32_t CKvHartVariable::StructMaxCount() const {
    // A text counts as one element of a struct, however many characters it holds.
    return m_type == H_ASCII ? 1 : m_maxCount;
}

std::int32_t CKvHartVariable::GetNumOfMembers() const {
    return 1;
}

CKvHartVariable* CKvHartVariable::GetVariableAt(std::int32_t) {
    // A plain variable acts as its own single member, so the index is not checked.
    return this;
}

const char* CKvHartVariable::GetHartRawTypeStr() const {
    const auto* info = FindType(m_type);
    // Null for a type without a table row, unlike GetHartTypeFor, which returns an empty text.
    return info != nullptr ? info->token.data() : nullptr;
}

std::string CKvHartVariable::GetHartTypeStrNoSize() const {
    std::string text = GetHartTypeFor(m_type);
    if (m_value && m_value->IsHex()) {
        text += "(h)";
    }
    return text;
}

std::string CKvHartVariable::GetHartTypeStr(ReqOrRsp side) const {
    CMutexLock lock(m_Mutex);
    std::string text = GetHartTypeFor(m_type);
    if (m_maxCount > 1) {
        text += GetHartMaxSizeStr(side);
    }
    // Hex wins over character mode, so at most one mark is added: eight hex bytes read
    // uchar[8](h).
    if (m_value && m_value->IsHex()) {
        text += "(h)";
    } else if (m_value && m_value->IsCharMode()) {
        text += "(c)";
    }
    return text;
}

std::string CKvHartVariable::GetHartMaxSizeStr(ReqOrRsp side) const {
    CMutexLock lock(m_Mutex);
    const bool variable = IsVariableCount(side);
    // A single fixed element needs no size, but the array and ASCII codes show one even for a
    // count of 1.
    if (m_type != H_ARRAY && m_type != H_INTARR && m_type != H_ASCII && m_maxCount <= 1 &&
        !variable) {
        return {};
    }
    if (variable) {
        return StringPrintf("[%d-%d]", GetMinCount(side), m_maxCount);
    }
    return StringPrintf("[%d]", m_maxCount);
}

std::string CKvHartVariable::GetFormatStr() const {
    return m_value && m_value->IsHex() ? "(h)" : "";
}

std::string CKvHartVariable::GetAsStringFormat() const {
    return m_value ? m_value->GetFormat() : std::string();
}

void CKvHartVariable::SetAsStringFormat(const char* format) {
    if (m_value) {
        kv::hartcmds::ApplyDisplayFormat(*m_value, format);
    }
    // Comparison operands are read the way the value itself reads texts.
    if (auto* operand = TempValue()) {
        kv::hartcmds::ApplyDisplayFormat(*operand, format);
    }
    if (auto* checker = GetRangeChecker()) {
        checker->SetAsStringFormat(format);
    }
}

// ---- counts

std::int32_t CKvHartVariable::GetMinCountReqFirmware() const {
    // When the count is already variable, the firmware minimum is not used: with a maximum of 10,
    // a minimum of 4 and a firmware minimum of 7 the result is 4; with a minimum of 10 it is 7.
    return IsVariableCountReq() ? m_minCountReq : m_minCountReqFirmware;
}

std::int32_t CKvHartVariable::GetMinCountRspFirmware() const {
    return IsVariableCountRsp() ? m_minCountRsp : m_minCountRspFirmware;
}

bool CKvHartVariable::IsVariableCountReq() const {
    return m_maxCount != m_minCountReq;
}

bool CKvHartVariable::IsVariableCountRsp() const {
    return m_maxCount != m_minCountRsp;
}

bool CKvHartVariable::IsVariableCountReqFirmware() const {
    return IsVariableCountReq() || m_maxCount != GetMinCountReqFirmware();
}

bool CKvHartVariable::IsVariableCountRspFirmware() const {
    return IsVariableCountRsp() || m_maxCount != GetMinCountRspFirmware();
}

std::int32_t CKvHartVariable::GetMinCount(ReqOrRsp side) const {
    return side == kResponseSide ? GetMinCountRsp() : GetMinCountReq();
}

void CKvHartVariable::SetMinCount(std::int32_t count, ReqOrRsp side) {
    if (side == kResponseSide) {
        SetMinCountRsp(count);
    } else {
        SetMinCountReq(count);
    }
}

std::int32_t CKvHartVariable::GetMinCountFirmware(ReqOrRsp side) const {
    return side == kResponseSide ? GetMinCountRspFirmware() : GetMinCountReqFirmware();
}

void CKvHartVariable::SetMinCountFirmware(std::int32_t count, ReqOrRsp side) {
    if (side == kResponseSide) {
        SetMinCountRspFirmware(count);
    } else {
        SetMinCountReqFirmware(count);
    }
}

bool CKvHartVariable::IsVariableCount(ReqOrRsp side) const {
    return side == kResponseSide ? IsVariableCountRsp() : IsVariableCountReq();
}

bool CKvHartVariable::IsVariableCountFirmware(ReqOrRsp side) const {
    return side == kResponseSide ? IsVariableCountRspFirmware() : IsVariableCountReqFirmware();
}

void CKvHartVariable::ResizeVarValue(std::int32_t count) {
    // An unchanged count keeps the minimums; a new one resets all four, which makes the count
    // fixed until a smaller minimum is set again.
    if (count == m_maxCount) {
        return;
    }
    CKvVariable::ResizeVarValue(count);
    m_minCountReq = count;
    m_minCountRsp = count;
    m_minCountReqFirmware = count;
    m_minCountRspFirmware = count;
}

void CKvHartVariable::AutoFillToEnd() {
    // Filling up a request of variable length would hide how many elements were really given.
    if (!IsVariableCount(kRequestSide)) {
        CKvVariable::AutoFillToEnd();
    }
}

// ---- map and units

CKvHartVariable* CKvHartVariable::GetVarNamed(const char* name, bool missingIsError) const {
    // Without a map the result is null even when missingIsError is set, so callers must test it.
    return m_map != nullptr ? m_map->FindVariableByName(name, missingIsError) : nullptr;
}

const char* CKvHartVariable::GetUnitsStr() {
    // Calls the base version by name: the override below would return a display name when the
    // units name a variable, and the lookup by that text could fail.
    const char* units = CKvVariable::GetUnitsStrDoc();
    if (*units == '\0') {
        return units;
    }
    if (auto* unitsVariable = GetVarNamed(units, false)) {
        // Kept in a member because AsString returns a temporary; the returned pointer is good
        // until the next call or the end of the variable.
        m_unitsCache = unitsVariable->AsString(nullptr);
        return m_unitsCache.c_str();
    }
    return units;
}

const char* CKvHartVariable::GetUnitsStrDoc() {
    const char* units = CKvVariable::GetUnitsStrDoc();
    if (*units == '\0') {
        return units;
    }
    if (auto* unitsVariable = GetVarNamed(units, false)) {
        return unitsVariable->GetDisplayName();
    }
    return units;
}

// ---- text input and type checks

bool CKvHartVariable::UpdateAt(std::int32_t index, const char* text) {
    if (m_type == H_ASCII) {
        // A text is one value, so the index is ignored and the whole text is replaced.
        return Update(text);
    }
    return CKvVariable::UpdateAt(index, text);
}

std::unique_ptr<CRangeChecker> CKvHartVariable::MakeTypeChecker(bool wholeValue) const {
    std::unique_ptr<CRangeChecker> checker;
    if (IsDate()) {
        // The limits of a date are those of a date: its text is not a list of numbers.
        checker = std::make_unique<CHartDateChecker>(m_type, 1);
    } else if (m_type == H_ASCII && wholeValue) {
        if (IsNotCompressAscii()) {
            checker = std::make_unique<CHartNoCompressAsciiChecker>(H_ASCII, m_maxCount);
        } else {
            checker = std::make_unique<CHartAsciiChecker>(H_ASCII, m_maxCount);
        }
    } else {
        // Also used for a single character of a text, when wholeValue is false.
        checker = std::make_unique<CHartTypeRangeChecker>(m_type, m_maxCount);
    }
    if (wholeValue) {
        checker->Parent(const_cast<CKvHartVariable*>(this));
    }
    if (m_value) {
        // The value's display state, including marks a later format did not clear.
        checker->SetAsStringFormat(m_value->GetFormat().c_str());
        for (auto* storage :
             {checker->GetTempValue(), checker->GetMinValue(), checker->GetMaxValue()}) {
            if (storage != nullptr) {
                // The marks are only added, never cleared, so one set by the format above
                // survives.
                storage->SetHex(m_value->IsHex() || storage->IsHex());
                storage->SetCharMode(m_value->IsCharMode() || storage->IsCharMode());
            }
        }
    }
    return checker;
}

CRangeChecker& CKvHartVariable::TypeChecker(bool wholeValue) const {
    // Created on the first check, so variables that are never checked carry no cache.
    if (!m_typeCheckers) {
        m_typeCheckers = std::make_unique<kv::hartcmds::TypeCheckerCache>();
    }
    auto& cached = wholeValue ? m_typeCheckers->wholeValue : m_typeCheckers->element;
    // Collects what MakeTypeChecker depends on; anything new that it reads has to be added to this
    // state, or variables would share a checker built for another setup.
    kv::hartcmds::TypeCheckerState state;
    state.type = m_type;
    state.maxCount = m_maxCount;
    state.wholeValue = wholeValue;
    state.date = IsDate();
    state.noAsciiCompression = IsNotCompressAscii();
    state.hasValue = m_value != nullptr;
    if (m_value) {
        m_value->GetDisplayState(state.format, state.hex, state.charMode);
    }
    // An unchanged state reuses the slot without asking the shared store again. A changed type,
    // count or display state picks another checker.
    if (cached.checker == nullptr || cached.state != state) {
        cached.checker =
            &kv::hartcmds::SharedTypeChecker(state, [&] { return MakeTypeChecker(wholeValue); });
        // Moved last, since the call above still reads state.
        cached.state = std::move(state);
    }
    if (wholeValue) {
        // Set on each use, because the shared checker may last have served another variable.
        cached.checker->Parent(const_cast<CKvHartVariable*>(this));
    }
    return *cached.checker;
}

// The storages' lock is held for the whole check: the checker is shared by every variable of
// the same state, whatever thread checks.
bool CKvHartVariable::IsValueOutOfType(const char* text) const {
    CMutexLock lock(CVarValue::m_Mutex);
    return TypeChecker(true).IsValueOutOfRange(text);
}

bool CKvHartVariable::IsValueOutOfTypeAt(const char* text, std::int32_t index) const {
    // Needed here as well, since the element checker is shared in the same way.
    CMutexLock lock(CVarValue::m_Mutex);
    return TypeChecker(false).IsValueOutOfRangeAt(text, index);
}
