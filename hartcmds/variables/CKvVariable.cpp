/*
 * Implements the common base of the variables: an optional typed storage in m_value, surrounded by
 * names, limits, flags and a range checker. Typed, text and VARIANT access all end in that
 * storage, and without it they do nothing or return a default. Writing a value sets m_initialized,
 * which AsString requires before it prints. Text given to Update passes the range or type check
 * before the storage is touched. Comparisons with text parse the operand into m_tempValue, and
 * arithmetic goes through variants in the type of the left operand.
 */
#include "kv/hartcmds/variables/CKvVariable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CRangeChecker.h"
#include "kv/platform/KvVariant.h"
#include "variables/StorageHelpers.h"
#include "variables/VariableArena.h"

// Turning this off disables the range checkers of all variables, whatever their own flags say. The
// type checks then take over.
std::atomic<bool> CKvVariable::s_enableRangeCheck{true};
CKvMutex CKvVariable::m_Mutex;

namespace {

// Room for one element of any storage kind (the widest is 4 bytes) with margin.
constexpr std::size_t kElementRoom = 8;

// Starts zeroed, so a storage that reads more bytes than the argument had finds zeros and not
// leftovers. The alignment lets the bytes be read as a wider type.
struct ElementBuffer {
    alignas(8) unsigned char bytes[kElementRoom] = {};
};

// Copies size bytes of an argument into a zeroed element buffer, at most its room.
ElementBuffer ToElement(const void* value, std::size_t size) {
    ElementBuffer element;
    std::memcpy(element.bytes, value, std::min(size, kElementRoom));
    return element;
}

// The codes are 0 for minus, 1 for plus, 2 for times and anything else for divide. The result
// wraps to the width of T: as unsigned 8-bit values 250 + 10 is 260 and comes back as 4, and as
// signed ones 100 + 100 comes back as -56.
template <class T>
KvVariant ComputeInteger(T left, T right, int op) {
    // Computed in 64 unsigned bits, where wrap-around is defined, then cut to the width of T.
    using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
    const auto a = static_cast<std::uint64_t>(static_cast<Wide>(left));
    const auto b = static_cast<std::uint64_t>(static_cast<Wide>(right));
    std::uint64_t result = 0;
    switch (op) {
        case 0:
            result = a - b;
            break;
        case 1:
            result = a + b;
            break;
        case 2:
            result = a * b;
            break;
        default:
            // Both would trap in hardware: no result.
            if (right == 0) {
                return KvVariant();
            }
            if constexpr (std::is_signed_v<T>) {
                // In 8 bits, -128 / -1 would be 128, one more than the type can hold.
                if (left == std::numeric_limits<T>::min() && right == T(-1)) {
                    return KvVariant();
                }
                // Division depends on the sign, so it cannot use the unsigned copies a and b as
                // the other operations do: -6 / 3 must give -2.
                result = static_cast<std::uint64_t>(static_cast<std::int64_t>(left) /
                                                    static_cast<std::int64_t>(right));
            } else {
                result = static_cast<std::uint64_t>(left) / static_cast<std::uint64_t>(right);
            }
            break;
    }
    return KvVariant(static_cast<T>(result));
}

template <class T>
KvVariant ComputeFloating(T left, T right, int op) {
    switch (op) {
        case 0:
            return KvVariant(left - right);
        case 1:
            return KvVariant(left + right);
        case 2:
            return KvVariant(left * right);
        default:
            // Zero is not tested here as it is for integers; under IEEE rules the quotient becomes
            // an infinity or NaN.
            return KvVariant(left / right);
    }
}

// Only the left type selects the case, so the caller must already have converted right to that
// type, as Calculate does.
KvVariant Compute(const KvVariant& left, const KvVariant& right, int op) {
    switch (left.Type()) {
        case VT_I1:
            return ComputeInteger(left.I1(), right.I1(), op);
        case VT_UI1:
            return ComputeInteger(left.UI1(), right.UI1(), op);
        case VT_I2:
            return ComputeInteger(left.I2(), right.I2(), op);
        case VT_UI2:
            return ComputeInteger(left.UI2(), right.UI2(), op);
        case VT_I4:
            return ComputeInteger(left.I4(), right.I4(), op);
        case VT_UI4:
            return ComputeInteger(left.UI4(), right.UI4(), op);
        case VT_R4:
            return ComputeFloating(left.R4(), right.R4(), op);
        case VT_R8:
            return ComputeFloating(left.R8(), right.R8(), op);
        default:
            return KvVariant();  // texts, dates and arrays have no arithmetic
    }
}

}  // namespace

bool kv::hartcmds::VariableName::operator==(const char* text) const {
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

void kv::hartcmds::VariableName::Assign(const char* text) {
    const char* const source = text != nullptr ? text : "";
    const std::size_t length = std::strlen(source);
    // Strictly less, because the terminating NUL needs a place as well.
    if (length < kInline) {
        // memmove: the text may be this name's own, in m_inline or in m_heap.
        std::memmove(m_inline, source, length + 1);
        // Freed only after the copy, since the text may lie in this very block.
        m_heap.reset();
        return;
    }
    // The new block is filled before it replaces the old one. That keeps a text from the old block
    // readable, and a failed allocation leaves the name unchanged.
    auto block = std::make_unique_for_overwrite<char[]>(length + 1);
    std::memcpy(block.get(), source, length + 1);
    m_heap = std::move(block);
}

CKvVariable::CKvVariable() = default;

// With the flag set, m_displayName stays empty and the name serves as the display name too.
CKvVariable::CKvVariable(const char* name) : m_name(name), m_displayNameIsName(true) {}

// Copies the settings but neither m_value nor m_tempValue, so at this level the copy has no
// storage, even though m_initialized is taken over. This is why the accessors test m_value as well
// as the flag.
CKvVariable::CKvVariable(const CKvVariable& source)
    : m_maxCount(source.m_maxCount),
      m_variantType(source.m_variantType),
      m_polled(source.m_polled.load()),
      m_unitsStr(source.m_unitsStr),
      m_description(source.m_description),
      m_displayName(source.m_displayName),
      m_name(source.m_name),
      m_displayNameIsName(source.m_displayNameIsName),
      m_rangeCheckEnabled(source.m_rangeCheckEnabled),
      m_initialized(source.m_initialized.load()),
      m_noAsciiCompression(source.m_noAsciiCompression) {
    if (source.m_rangeChecker) {
        // Cloned with this as the parent, so that the copied checker belongs to the copy and not
        // to the source.
        m_rangeChecker = source.m_rangeChecker->Clone(this);
    }
}

CKvVariable& CKvVariable::operator=(const CKvVariable* source) {
    if (source == nullptr || source == this) {
        return *this;
    }
    m_polled = source->m_polled.load();
    m_unitsStr = source->m_unitsStr;
    m_description = source->m_description;
    m_displayName = source->m_displayName;
    m_name = source->m_name;
    m_displayNameIsName = source->m_displayNameIsName;
    m_maxCount = source->m_maxCount;
    m_variantType = source->m_variantType;
    m_rangeCheckEnabled = source->m_rangeCheckEnabled;
    m_initialized = source->m_initialized.load();
    m_noAsciiCompression = source->m_noAsciiCompression;
    m_rangeChecker = source->m_rangeChecker ? source->m_rangeChecker->Clone(this) : nullptr;
    // The old storage was made for the former type and count, so it cannot stay. The source's
    // value is not copied; until new storage is set, reads return their defaults.
    m_value.reset();
    return *this;
}

CKvVariable::~CKvVariable() {
    // The order the storages were designed to go in: value, checker, temporary.
    m_value.reset();
    m_rangeChecker.reset();
    m_tempValue.reset();
}

// Pairs with operator delete below: memory taken from VariableArena has to go back there. The
// Clone methods come through here as well, since make_unique uses the class's own operator new.
void* CKvVariable::operator new(std::size_t size) {
    return kv::hartcmds::VariableArena::Allocate(size);
}

void CKvVariable::operator delete(void* object) noexcept {
    kv::hartcmds::VariableArena::Free(object);
}

std::unique_ptr<CKvVariable> CKvVariable::Clone() const {
    return std::make_unique<CKvVariable>(*this);
}

void CKvVariable::SetName(const char* name) {
    const char* const text = name != nullptr ? name : "";
    // A variable created as "A" and renamed to "B" is still displayed as "A". From then on the
    // flag is false, and further renames leave the display name alone.
    if (m_displayNameIsName && !(m_name == text)) {
        // The display name stays the old name.
        m_displayName = m_name.c_str();
        m_displayNameIsName = false;
    }
    // Runs last, because the old name has to be saved as the display name before it is
    // overwritten.
    m_name.Assign(text);
}

void CKvVariable::SetDisplayName(const char* name) {
    const char* const text = name != nullptr ? name : "";
    // A display name equal to the name is not stored a second time; the flag records it instead.
    m_displayNameIsName = m_name == text;
    if (m_displayNameIsName) {
        m_displayName.clear();
    } else {
        m_displayName = text;
    }
}

void CKvVariable::SetDescription(const char* description) {
    m_description = description != nullptr ? description : "";
}

void CKvVariable::SetUnitsStr(const char* units) {
    m_unitsStr = units != nullptr ? units : "";
}

const char* CKvVariable::GetUnitsStr() {
    return m_unitsStr.c_str();
}

const char* CKvVariable::GetUnitsStrDoc() {
    return m_unitsStr.c_str();
}

void CKvVariable::SetNoAsciiCompression(bool noCompression) {
    m_noAsciiCompression = noCompression;
    if (m_value) {
        m_value->SetNoAsciiCompression(noCompression);
    }
}

// ---- counts and raw access

std::int32_t CKvVariable::ActualCount() const {
    return m_value ? m_value->GetCount() : 0;
}

void CKvVariable::SetActualCount(std::int32_t count) {
    if (m_value) {
        m_value->SetCount(count);
    }
}

void CKvVariable::ResizeVarValue(std::int32_t count) {
    if (!m_value) {
        return;
    }
    // Raising the error here leaves m_maxCount and the checker at the old count.
    if (m_value->Resize(count) == nullptr) {
        CKvHartException error(10012);
        error.Format("Out of Memory!!!");
        kv::hartcmds::RaiseLogged(error);
    }
    // Has to follow the storage, because CheckIndex and CheckIndexRange test against m_maxCount.
    // The checker is resized with it so that its limits cover the same elements.
    m_maxCount = count;
    if (m_rangeChecker) {
        m_rangeChecker->ResizeVarValue(count);
    }
}

void CKvVariable::AutoFillToEnd() {
    if (m_value) {
        m_value->AutoFillToEnd();
    }
}

void* CKvVariable::ValuePtr() const {
    return m_value ? m_value->GetBuffer() : nullptr;
}

std::unique_ptr<std::byte[]> CKvVariable::GetBuffer() const {
    return m_value ? m_value->AllocateArray() : nullptr;
}

void* CKvVariable::ValuePtrAt(std::int32_t index) const {
    // Tested before the storage, so a bad index throws even when there is no value. A good index
    // without storage gives null.
    CheckIndex(index);
    void* element = nullptr;
    if (m_value) {
        m_value->GetElementPtr(&element, index);
    }
    return element;
}

void CKvVariable::CheckIndex(std::int32_t index) const {
    // The limit is the maximum count, not the count in use, so elements past ActualCount can still
    // be reached.
    if (index < 0 || index >= m_maxCount) {
        throw CKvHartRspOvrException();
    }
}

void CKvVariable::CheckIndexRange(std::int32_t index, std::int32_t n) const {
    // The sum is formed in 64 bits because a large index plus n could overflow 32. With a maximum
    // of 4, index 2 and n 2 pass, index 3 and n 2 throw, and index 4 with n 0 is allowed.
    if (index < 0 || n < 0 || static_cast<std::int64_t>(index) + n > m_maxCount) {
        throw CKvHartRspOvrException();
    }
}

// ---- typed access

void CKvVariable::ReadElement(void* out, std::size_t size, std::int32_t index) const {
    // Nothing is written to out in this case, so the caller has to give it a default first.
    if (!m_value) {
        return;
    }
    ElementBuffer element;
    m_value->GetValuesAt(element.bytes, index, 1);
    // Goes through the zeroed buffer because the widths may differ: the bytes that a narrow
    // element does not fill arrive as zeros, without sign extension.
    std::memcpy(out, element.bytes, std::min(size, kElementRoom));
}

void CKvVariable::WriteFirstElement(const void* value, std::size_t size) {
    if (!m_value) {
        return;
    }
    // Typed writes like this one do not ask the range checker; only the text updates do.
    const ElementBuffer element = ToElement(value, size);
    m_value->SetValue(element.bytes);
    m_initialized = true;
}

void CKvVariable::WriteElementAt(const void* value, std::size_t size, std::int32_t index) {
    if (!m_value) {
        return;
    }
    const ElementBuffer element = ToElement(value, size);
    m_value->SetValuesAt(element.bytes, index, 1);
    m_initialized = true;
}

void CKvVariable::WriteElements(const void* source, std::size_t size, std::int32_t n) {
    // A count beyond the capacity is ignored as a whole; no part of it is written.
    if (!m_value || source == nullptr || n < 0 || n > m_value->GetCapacity()) {
        return;
    }
    // Each argument element becomes one storage element, whatever the two widths are.
    const auto elementSize = static_cast<std::size_t>(m_value->GetElementSize());
    // The extra room keeps the vector from being empty when n is 0, so data() still points to real
    // memory.
    std::vector<unsigned char> staged(static_cast<std::size_t>(n) * elementSize + kElementRoom);
    const auto* from = static_cast<const unsigned char*>(source);
    for (std::int32_t i = 0; i < n; ++i) {
        // Source and target advance by their own widths. Two 4-byte values going into 2-byte
        // elements are read at offsets 0 and 4 and written at 0 and 2, with two bytes copied each
        // time.
        std::memcpy(staged.data() + static_cast<std::size_t>(i) * elementSize,
                    from + static_cast<std::size_t>(i) * size, std::min(size, elementSize));
    }
    m_value->SetValues(staged.data(), n);
    m_initialized = true;
}

CKvVariable::operator unsigned char() const {
    // Takes the first byte of the buffer as it lies in memory, whereas the two conversions below
    // ask the storage to convert its value.
    const void* buffer = ValuePtr();
    return buffer != nullptr ? *static_cast<const unsigned char*>(buffer) : 0;
}

CKvVariable::operator std::uint32_t() const {
    return m_value ? static_cast<std::uint32_t>(m_value->AsLong()) : 0;
}

CKvVariable::operator float() const {
    return m_value ? m_value->AsFloat() : 0.0f;
}

void CKvVariable::SetValue(const char* value) {
    if (!m_value || value == nullptr) {
        return;
    }
    m_value->SetValue(value);
    m_initialized = true;
}

void CKvVariable::SetValue(const void* source, std::int32_t n) {
    if (!m_value) {
        return;
    }
    m_value->SetValues(source, n);
    m_initialized = true;
}

std::int32_t CKvVariable::GetValue(void* destination, std::int32_t n) const {
    return m_value ? m_value->GetValues(destination, n) : 0;
}

void CKvVariable::GetValueAt(void* destination, std::int32_t index, std::int32_t n) const {
    CheckIndexRange(index, n);
    if (m_value) {
        m_value->GetValuesAt(destination, index, n);
    }
}

void CKvVariable::SetValueAt(const void* source, std::int32_t index, std::int32_t n) {
    CheckIndexRange(index, n);
    if (m_value) {
        m_value->SetValuesAt(source, index, n);
        m_initialized = true;
    }
}

// ---- variable to variable

void CKvVariable::SetValue(const CKvVariable* other) {
    if (!m_value || other == nullptr || !other->m_value) {
        return;
    }
    m_value->Assign(*other->m_value);
    m_initialized = true;
}

void CKvVariable::GetValue(CKvVariable* other) {
    if (!m_value || other == nullptr || !other->m_value) {
        return;
    }
    other->m_value->Assign(*m_value);
}

// ---- text

std::string CKvVariable::AsString(const char* format) const {
    if (!m_initialized || !m_value) {
        return {};
    }
    return m_value->AsString(format);
}

std::string CKvVariable::AsStringAt(std::int32_t index, const char* format) const {
    // Comes before the index check, so a variable that was never written gives an empty text even
    // for a bad index.
    if (!m_initialized) {
        return {};
    }
    CheckIndex(index);
    return m_value ? m_value->AsStringAt(index, format) : std::string();
}

std::string CKvVariable::AsBstr() const {
    // Unlike AsString, this does not look at m_initialized and prints whatever the storage holds.
    return m_value ? m_value->AsString(nullptr) : std::string();
}

bool CKvVariable::Update(const char* text) {
    if (!m_value) {
        return false;
    }
    const char* used = text != nullptr ? text : "";
    // An empty text clears a text variable without a range check. The flag goes back to false, so
    // AsString returns an empty text, and the caller gets false.
    if (*used == '\0' && GetVariantType() == VT_BSTR) {
        m_value->Update(used);
        m_initialized = false;
        m_value->SetCount(0);
        return false;
    }
    // Runs before the storage is touched, so a refused text leaves the old value in place.
    IsValueOutOfRangeThrow(used);
    const bool changed = m_value->Update(used);
    m_initialized = true;
    return changed;
}

bool CKvVariable::Update(std::string& text) {
    if (!m_value) {
        return false;
    }
    // Unlike the const char* form, this one stores the text without the range check and has no
    // special case for an empty text.
    const bool changed = m_value->Update(text.c_str());
    m_initialized = true;
    return changed;
}

bool CKvVariable::UpdateAt(std::int32_t index, const char* text) {
    CheckIndex(index);
    if (!m_value) {
        return false;
    }
    const char* used = text != nullptr ? text : "";
    IsValueOutOfRangeAtThrow(used, index);
    const bool changed = m_value->UpdateAt(index, used);
    m_initialized = true;
    return changed;
}

std::string CKvVariable::MinValueAsString(const char* format) const {
    return m_rangeChecker ? m_rangeChecker->MinValueAsString(format) : std::string();
}

std::string CKvVariable::MaxValueAsString(const char* format) const {
    return m_rangeChecker ? m_rangeChecker->MaxValueAsString(format) : std::string();
}

std::string CKvVariable::RangeStr() const {
    return m_rangeChecker ? m_rangeChecker->RangeStr() : std::string();
}

// ---- VARIANT

VARTYPE CKvVariable::GetVariantType() const {
    // The base class has no element type of its own; the tests for VT_BSTR in this class depend on
    // a derived class returning it.
    return VT_EMPTY;
}

std::int32_t CKvVariable::GetVariantValue(KvVariant* out, std::int32_t n) const {
    return m_value ? m_value->GetVariant(out, n) : 0;
}

void CKvVariable::GetVariantValueAt(KvVariant* out, std::int32_t index) const {
    if (m_value) {
        m_value->GetVariantAt(out, index);
    }
}

bool CKvVariable::SetVariantValue(KvVariant* in, std::int32_t n) {
    if (!m_value || in == nullptr) {
        return false;
    }
    const VARTYPE own = GetVariantType();
    // Only a single value is converted, and that happens inside the caller's variant, which may
    // come back with another type. An empty variant is refused and the old value stays.
    if (n == 1 && in->Type() != own) {
        if (in->Type() == VT_EMPTY) {
            return false;
        }
        // A VARIANT that cannot be converted (an array, for instance) goes on as it is.
        (void)KvVariantChangeType(*in, *in, own);
    }
    bool changed = true;
    // The comparison needs the old value, so it has to come before SetFromVariant. For n other
    // than 1 nothing is compared and the result is true.
    if (n == 1) {
        if (in->Type() == VT_BSTR) {
            changed = !(*this == in->Bstr().c_str());
        } else {
            const auto field = kv::hartcmds::ValueFieldOf(*in);
            changed = !m_value->Equals(field.bytes);
        }
    }
    m_value->SetFromVariant(in, n);
    m_initialized = true;
    return changed;
}

void CKvVariable::SetVariantValueAt(KvVariant* in, std::int32_t index) {
    if (!m_value || in == nullptr) {
        return;
    }
    const VARTYPE own = GetVariantType();
    if (in->Type() != own) {
        if (in->Type() == VT_EMPTY) {
            return;
        }
        (void)KvVariantChangeType(*in, *in, own);
    }
    m_value->SetVariantAt(in, index);
    m_initialized = true;
}

// ---- range, type and precision checks

void CKvVariable::EnRangeCheckAllVariables(bool enable) {
    s_enableRangeCheck = enable;
}

void CKvVariable::SetRangeChecker(std::unique_ptr<CRangeChecker> checker) {
    if (checker) {
        // The checker is tied to this variable before it is stored. A null argument removes the
        // current checker, after which only the type checks remain.
        checker->Parent(this);
    }
    m_rangeChecker = std::move(checker);
}

bool CKvVariable::IsRangeCheckEnabled() const {
    return s_enableRangeCheck && m_rangeCheckEnabled && m_rangeChecker != nullptr;
}

bool CKvVariable::IsValueOutOfRange(const char* text) const {
    if (IsRangeCheckEnabled()) {
        // With checks enabled the checker decides alone; the type check is used only when it is
        // not consulted.
        return m_rangeChecker->IsValueOutOfRange(text);
    }
    return IsValueOutOfType(text);
}

bool CKvVariable::IsValueOutOfRangeAt(const char* text, std::int32_t index) const {
    if (IsRangeCheckEnabled()) {
        return m_rangeChecker->IsValueOutOfRangeAt(text, index);
    }
    return IsValueOutOfTypeAt(text, index);
}

bool CKvVariable::IsValueOutOfTypeAt(const char*, std::int32_t) const {
    // Without a type there is nothing to violate, so the base accepts every text.
    return false;
}

bool CKvVariable::IsValueOutOfType(const char*) const {
    return false;
}

void CKvVariable::ThrowOutOfRange(const char* text, const std::string& rangeText) const {
    CKvHartException error(10006);
    // The range text continues the sentence, so it has to start with a verb, as in "is invalid for
    // its type".
    error.Format("The value %s for variable %s %s", text, GetDisplayName(), rangeText.c_str());
    kv::hartcmds::RaiseLogged(error);
}

void CKvVariable::IsValueOutOfRangeThrow(const char* text) const {
    const char* used = text != nullptr ? text : "";
    if (!IsValueOutOfRange(used)) {
        return;
    }
    // The checker may be null when checks are not enabled, so it is asked for its text only after
    // that test.
    ThrowOutOfRange(used, IsRangeCheckEnabled() ? m_rangeChecker->RangeErrorStr()
                                                : std::string("is invalid for its type"));
}

void CKvVariable::IsValueOutOfRangeAtThrow(const char* text, std::int32_t index) const {
    const char* used = text != nullptr ? text : "";
    if (!IsValueOutOfRangeAt(used, index)) {
        return;
    }
    if (!IsRangeCheckEnabled()) {
        // The code below uses m_rangeChecker, which may be null here, so it relies on this call
        // not returning.
        ThrowOutOfRange(used, "is invalid for its type");
    }
    const std::string rangeText = m_rangeChecker->RangeErrorStr(index);
    // With a single element the index would tell the reader nothing, so the shorter message is
    // used.
    if (m_maxCount == 1) {
        ThrowOutOfRange(used, rangeText);
    }
    CKvHartException error(10006);
    error.Format("The value %s for variable %s at index %d %s", used, GetDisplayName(), index,
                 rangeText.c_str());
    kv::hartcmds::RaiseLogged(error);
}

std::int32_t CKvVariable::GetPrecision() const {
    return m_value ? m_value->GetPrecision() : -1;
}

bool CKvVariable::IsValueOutOfPrecision(const char* text) const {
    // With range checks off or without storage, no text counts as too precise.
    return IsRangeCheckEnabled() && m_value && m_value->IsValueOutOfPrecision(text);
}

int CKvVariable::IsNaN() const {
    return m_value ? m_value->IsNaN() : 0;
}

int CKvVariable::IsNaNat(std::int32_t index) const {
    return m_value ? m_value->IsNaNat(index) : 0;
}

// ---- bits

unsigned char CKvVariable::GetBit(unsigned bit) const {
    if (!m_value || m_value->GetElementSize() <= 0) {
        return 0;
    }
    // Bits are numbered across the whole array. With 2-byte elements the width is 16, so bit 20 is
    // bit 4 of element 1.
    const unsigned width = 8u * static_cast<unsigned>(m_value->GetElementSize());
    const unsigned element = bit / width;
    // A negative maximum count is raised to 0 first; converted to unsigned directly, it would
    // become a huge limit.
    if (element >= static_cast<unsigned>(std::max(m_maxCount, 0))) {
        throw CKvHartRspOvrException();
    }
    // One element is read into these 4 bytes, so this holds only while no storage has wider
    // elements.
    std::uint32_t word = 0;
    m_value->GetValuesAt(&word, static_cast<std::int32_t>(element), 1);
    return static_cast<unsigned char>((word >> (bit % width)) & 1u);
}

void CKvVariable::SetBit(unsigned bit, unsigned char value) {
    if (!m_value || m_value->GetElementSize() <= 0) {
        return;
    }
    const unsigned width = 8u * static_cast<unsigned>(m_value->GetElementSize());
    const unsigned element = bit / width;
    if (element >= static_cast<unsigned>(std::max(m_maxCount, 0))) {
        throw CKvHartRspOvrException();
    }
    // The element is read, changed and written back, so its other bits keep their values. For bit
    // 20 in 2-byte elements the mask is 1 << 4, or 16.
    std::uint32_t word = 0;
    m_value->GetValuesAt(&word, static_cast<std::int32_t>(element), 1);
    const std::uint32_t mask = 1u << (bit % width);
    word = value != 0 ? (word | mask) : (word & ~mask);
    m_value->SetValuesAt(&word, static_cast<std::int32_t>(element), 1);
    m_initialized = true;
}

// ---- comparisons

CVarValue* CKvVariable::TempValue() const {
    return m_tempValue.get();
}

bool CKvVariable::ParseOperand(const char* text) const {
    if (!m_value) {
        return false;
    }
    CVarValue* operand = TempValue();
    if (operand == nullptr) {
        return false;
    }
    // Calls the scratch storage directly, so no range checker runs: a value outside the limits can
    // still be compared. The operand stays in m_tempValue for the caller to use next.
    operand->Update(text != nullptr ? text : "");
    return !operand->HasRangeError() && !operand->HasBadText();
}

bool CKvVariable::operator==(const char* text) const {
    // The order matters: ParseOperand must succeed before m_value and m_tempValue are
    // dereferenced.
    return ParseOperand(text) && m_value->Equals(*m_tempValue);
}

bool CKvVariable::operator!=(const char* text) const {
    // True also for a text that cannot be read, for which ==, < and > all return false.
    return !(*this == text);
}

bool CKvVariable::operator<(const char* text) const {
    return ParseOperand(text) && m_value->IsLess(*m_tempValue);
}

bool CKvVariable::operator>(const char* text) const {
    return ParseOperand(text) && m_value->IsGreater(*m_tempValue);
}

bool CKvVariable::operator==(const CKvVariable* other) const {
    if (other == nullptr || !m_value || !other->m_value) {
        return false;
    }
    // A variable that was written never equals one that was not, even if their storages match.
    // Text is exempt because Update clears the flag for an empty text.
    if (GetVariantType() != VT_BSTR && m_initialized != other->m_initialized) {
        return false;
    }
    return m_value->Equals(*other->m_value);
}

bool CKvVariable::operator<(const CKvVariable* other) const {
    return other != nullptr && m_value && other->m_value && m_value->IsLess(*other->m_value);
}

bool CKvVariable::operator>(const CKvVariable* other) const {
    return other != nullptr && m_value && other->m_value && m_value->IsGreater(*other->m_value);
}

bool CKvVariable::operator==(const KvVariant* value) const {
    if (value == nullptr || !m_value) {
        return false;
    }
    if (value->Type() == VT_BSTR) {
        return *this == value->Bstr().c_str();
    }
    // Types other than text are compared by their bytes with no conversion first, unlike in
    // SetVariantValue.
    const auto field = kv::hartcmds::ValueFieldOf(*value);
    return m_value->Equals(field.bytes);
}

bool CKvVariable::CompareFirstElement(const void* value, std::size_t size, Compare compare) const {
    if (!m_value) {
        return false;
    }
    const ElementBuffer element = ToElement(value, size);
    switch (compare) {
        case Compare::Equal:
            return m_value->Equals(element.bytes);
        case Compare::Less:
            return m_value->IsLess(element.bytes);
        case Compare::Greater:
            return m_value->IsGreater(element.bytes);
    }
    return false;
}

// ---- arithmetic

KvVariant CKvVariable::Calculate(const CKvVariable* other, Arithmetic op) const {
    if (other == nullptr) {
        return KvVariant();
    }
    KvVariant left;
    KvVariant right;
    GetVariantValue(&left, 1);
    other->GetVariantValue(&right, 1);
    // The right operand takes the type of the left: a VT_I4 of 7 divided by a float of 2.0 is
    // computed as 7 / 2 and gives 3. A failed conversion gives an empty variant.
    if (FAILED(KvVariantChangeType(right, right, left.Type()))) {
        return KvVariant();
    }
    // The cast ties the order of Arithmetic to the codes that Compute expects, so the two have to
    // change together.
    return Compute(left, right, static_cast<int>(op));
}

KvVariant CKvVariable::operator-(const CKvVariable* other) const {
    return Calculate(other, Arithmetic::Minus);
}

KvVariant CKvVariable::operator+(const CKvVariable* other) const {
    return Calculate(other, Arithmetic::Plus);
}

KvVariant CKvVariable::operator*(const CKvVariable* other) const {
    return Calculate(other, Arithmetic::Times);
}

KvVariant CKvVariable::operator/(const CKvVariable* other) const {
    // An integer division by zero gives an empty variant, so callers should be ready for a result
    // without a value.
    return Calculate(other, Arithmetic::Divide);
}
