/*
 * Keeps a text value in a character buffer bounded by m_capacity and read up to its first zero
 * byte. Assign, SetFromVariant and Update with non-empty text build a std::string and pass it to
 * Store, which cuts, compares and writes it. The helpers StoredText, Store and FillToEnd take no
 * lock and rely on their caller holding m_Mutex. The format "trimr" is a mode and not a print
 * format: it strips the right end in Update, Assign and AsString.
 */
#include "kv/hartcmds/values/CAscii.h"

#include <cstring>
#include <new>

#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/support/TextFunctions.h"
#include "kv/hartcmds/support/ValueFormat.h"
#include "kv/platform/KvVariant.h"

namespace {

constexpr const char* kTrimRight = "trimr";
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;

// Cuts the text to at most capacity bytes without splitting a UTF-8 character.
void CutToCapacity(std::string& text, std::int32_t capacity) {
    auto size = static_cast<std::size_t>(capacity);
    if (text.size() <= size) {
        return;
    }
    // Looks at the first byte that would be cut off. With capacity 4, "abcé" has 5 bytes and byte
    // 4 continues the é, so the cut moves back to 3 and leaves "abc".
    while (size > 0 &&
           (static_cast<unsigned char>(text[size]) & kUtf8ContinuationMask) == kUtf8Continuation) {
        --size;
    }
    text.resize(size);
}

}  // namespace

CAscii::CAscii(std::int32_t capacity) : CTVarValue<char>(capacity) {
    m_format = "%s";
}

CAscii::~CAscii() = default;

// The bound stops the search at m_capacity when the text fills the buffer.
std::string CAscii::StoredText() const {
    return std::string(Elements(), strnlen(Elements(), static_cast<std::size_t>(m_capacity)));
}

bool CAscii::IsTrimR() const {
    return m_format == kTrimRight;
}

bool CAscii::Store(std::string text) {
    CutToCapacity(text, m_capacity);
    // Compared before the copy overwrites the old text, and after the cut, so a text that differs
    // only beyond the capacity counts as unchanged.
    const bool changed = StoredText() != text;
    std::memcpy(Elements(), text.data(), text.size());
    // A text of full length puts its zero at index m_capacity, so the buffer must hold one char
    // more than the capacity.
    Elements()[text.size()] = '\0';
    m_count = static_cast<std::int32_t>(text.size());
    return changed;
}

std::string CAscii::AsString(const char* format) const {
    CMutexLock lock(m_Mutex);
    const std::string used = format != nullptr ? format : m_format;
    if (used == kTrimRight) {
        std::string text = StoredText();
        TrimRight(text);
        return text;
    }
    const std::string text = StoredText();
    return kv::hartcmds::FormatValue(used.c_str(), kv::hartcmds::FormatArg::Text(text.c_str()),
                                     "%s");
}

std::string CAscii::AsStringAt(std::int32_t, const char* format) const {
    return AsString(format);
}

bool CAscii::Update(const char* text) {
    CMutexLock lock(m_Mutex);
    if (text == nullptr || *text == '\0') {
        // Nothing to trim or cut (every ASCII variable a definition declares starts so): the
        // stored text ends at its start.
        const bool changed = m_capacity > 0 && Elements()[0] != '\0';
        Elements()[0] = '\0';
        m_count = 0;
        return changed;
    }
    std::string value = text != nullptr ? text : "";
    if (IsTrimR()) {
        TrimRight(value);
    }
    return Store(std::move(value));
}

bool CAscii::UpdateAt(std::int32_t, const char*) {
    return false;
}

// The element is read as a zero-terminated string; null clears the value through Update.
void CAscii::SetValue(const void* element) {
    Update(static_cast<const char*>(element));
}

void CAscii::AutoFillToEnd() {
    CMutexLock lock(m_Mutex);
    FillToEnd();
}

void CAscii::FillToEnd() {
    const char fill = m_noAsciiCompression ? '\0' : ' ';
    // With capacity 5, "ab" becomes "ab" and three blanks, or three zeros when
    // m_noAsciiCompression is set. The count is 5 either way, but with zeros StoredText still
    // gives "ab".
    for (std::int32_t i = std::min(m_count, m_capacity); i < m_capacity; ++i) {
        Elements()[i] = fill;
    }
    m_count = m_capacity;
    Elements()[m_capacity] = '\0';
}

// Compares the other value's raw bytes up to their first zero, without looking at its type or
// format.
bool CAscii::Equals(const CVarValue& other) const {
    CMutexLock lock(m_Mutex);
    const auto* buffer = static_cast<const char*>(other.GetBuffer());
    if (buffer == nullptr) {
        return false;
    }
    return StoredText() == std::string(buffer, strnlen(buffer, other.GetBufferBytes()));
}

bool CAscii::Equals(const void* element) const {
    CMutexLock lock(m_Mutex);
    const auto* text = static_cast<const char*>(element);
    return StoredText() == (text != nullptr ? text : "");
}

// Texts have no order here: neither less nor greater holds.
bool CAscii::IsLessAt(const CVarValue&, std::int32_t) const {
    return false;
}

bool CAscii::IsGreaterAt(const CVarValue&, std::int32_t) const {
    return false;
}

void CAscii::Assign(const CVarValue& other) {
    CMutexLock lock(m_Mutex);
    const auto* buffer = static_cast<const char*>(other.GetBuffer());
    // A longer source is refused silently, not cut as Store would do, and the old text stays.
    if (buffer == nullptr || other.GetCount() > m_capacity ||
        other.GetElementSize() != GetElementSize()) {
        return;
    }
    std::string text(buffer, strnlen(buffer, other.GetBufferBytes()));
    if (IsTrimR()) {
        TrimRight(text);
    }
    Store(std::move(text));
}

// Reads only the first variant. Null changes nothing, while a failed conversion stores an empty
// text.
void CAscii::SetFromVariant(const KvVariant* values, std::int32_t) {
    CMutexLock lock(m_Mutex);
    if (values == nullptr) {
        return;
    }
    std::string text;
    if (values->Type() == VT_BSTR) {
        text = values->Bstr();
    } else {
        KvVariant converted;
        if (SUCCEEDED(KvVariantChangeType(converted, *values, VT_BSTR))) {
            text = converted.Bstr();
        }
    }
    Store(std::move(text));
}

// Returns the number of variants written, which is 1 even when the variant carries the
// out-of-memory error.
std::int32_t CAscii::GetVariant(KvVariant* out, std::int32_t) const {
    CMutexLock lock(m_Mutex);
    if (out == nullptr) {
        return 0;
    }
    try {
        *out = KvVariant(StoredText());
    } catch (const std::bad_alloc&) {
        *out = KvVariant::FromError(E_OUTOFMEMORY);
    }
    return 1;
}
