/*
 * Gives element readers their access to attributes and text in a pugixml tree. Lookups by name go
 * through a cache built on first use and dropped when the attribute element changes, while the
 * static walk and the single-name search read the tree directly. Number readers build on the texts
 * found, and failures are raised with the current m_name in the message. Cached names and values
 * point into the document, which must therefore outlive their use.
 */
#include "definitions/CXmlHart.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>

#include "definitions/DefinitionErrors.h"

CXmlHart::~CXmlHart() = default;

const std::string& CXmlHart::ReadName() {
    // While the name itself is read the message names no element yet.
    m_name.clear();
    const char* value = FindAttribute("Name", true);
    m_name.assign(value != nullptr ? value : "");
    return m_name;
}

namespace {

// Elements of a definition carry a handful of attributes: room for them in one allocation.
constexpr std::size_t kUsualAttributes = 8;

// A bit per name from its length and its first and last letters: most names a reader asks for
// and an element lacks ("Default" beside "DataType", "NumBits" beside "Name") differ in one of
// the three, so their bit is not among those of the element's names.
std::uint64_t NameBit(std::string_view name) {
    if (name.empty()) {
        return 1u;
    }
    // "Name" gives 78*7 + 101*3 + 4 = 853, bit 21; "NumBits" gives 78*7 + 115*3 + 7 = 898, bit 2.
    // Different names may share a bit, so a set bit proves nothing.
    const unsigned mix = static_cast<unsigned char>(name.front()) * 7u +
                         static_cast<unsigned char>(name.back()) * 3u +
                         static_cast<unsigned>(name.size());
    return std::uint64_t{1} << (mix % 64);
}

}  // namespace

void CXmlHart::CacheAttributes() const {
    m_cache.clear();
    m_cache.reserve(kUsualAttributes);
    // Bits left from the previous element would not hide a name, but would make the quick test
    // pass needlessly.
    m_nameBits = 0;
    for (pugi::xml_attribute it = m_attributes.first_attribute(); it; it = it.next_attribute()) {
        const std::string_view name = it.name();
        m_cache.emplace_back(name, it.value());
        m_nameBits |= NameBit(name);
    }
    m_cached = true;
}

const char* CXmlHart::FindAttribute(std::string_view name, bool required) const {
    // Must come before the bit test, since this call fills m_nameBits along with the cache.
    const auto& attributes = Attributes();
    // Most names a reader asks for are absent; the bits of most of those are not among the
    // bits of the element's names.
    if ((m_nameBits & NameBit(name)) != 0) {
        for (const auto& [candidate, value] : attributes) {
            if (candidate == name) {
                return value;
            }
        }
    }
    if (required) {
        MissingAttribute(name);
    }
    return nullptr;
}

// Keeps one bit in open per name still wanted: three names start as binary 111. A full set of 32
// has its own case because shifting a 32-bit value by 32 is undefined.
void CXmlHart::FindAttributesOf(const pugi::xml_node& node, const AttributeNameSet& names,
                                const char** values) {
    std::fill(values, values + names.count, nullptr);
    // The names not found yet: a name given twice keeps its first text.
    std::uint32_t open = names.count >= AttributeNameSet::kMaxNames
                             ? ~std::uint32_t{0}
                             : (std::uint32_t{1} << names.count) - 1;
    for (pugi::xml_attribute it = node.first_attribute(); it && open != 0;
         it = it.next_attribute()) {
        const char* text = it.name();
        // The slot drops the upper bits of the letter, so "N" (78) and "n" (110) both land in slot
        // 14; the full comparison below tells them apart.
        std::uint32_t candidates = names.byFirst[AttributeNameSet::Slot(text[0])] & open;
        if (candidates == 0) {
            continue;
        }
        const std::string_view candidate = text;
        while (candidates != 0) {
            const int i = std::countr_zero(candidates);
            // Clears the lowest set bit, the one just taken as i: 0110 becomes 0100.
            candidates &= candidates - 1;
            if (names.names[i] == candidate) {
                values[i] = it.value();
                // A closed name is no candidate for later attributes, and the walk ends early once
                // none is open.
                open &= ~(std::uint32_t{1} << i);
                break;
            }
        }
    }
}

// ReadName searches the current attribute element, so value should come from that same element for
// a null to raise the error.
void CXmlHart::TakeName(const char* value) {
    if (value == nullptr) {
        ReadName();  // raises the missing name's error
        return;
    }
    m_name.assign(value);
}

const char* CXmlHart::AttributeText(const pugi::xml_node& node, const char* name) {
    // An absent attribute gives an empty handle, which becomes null and so stays distinct from a
    // present but empty text.
    const pugi::xml_attribute found = node.attribute(name);
    return found ? found.value() : nullptr;
}

const char* CXmlHart::FindAttributeOf(const pugi::xml_node& node, const char* name,
                                      bool required) const {
    if (const char* text = AttributeText(node, name)) {
        return text;
    }
    if (required) {
        MissingAttribute(name);
    }
    return nullptr;
}

void CXmlHart::MissingAttribute(std::string_view name) const {
    // The view need not end in a zero byte, which %s relies on, hence the copy.
    const std::string text(name);
    kv::hartcmds::RaiseXmlError(10104, "Could not find %s attribute, for %s", text.c_str(),
                                m_name.c_str());
}

std::string CXmlHart::GetAttribute(std::string_view name, bool required) const {
    const char* value = FindAttribute(name, required);
    return value != nullptr ? std::string(value) : std::string();
}

std::int32_t CXmlHart::GetIntAttribute(std::string_view name, bool required, bool& given) const {
    return IntOf(FindAttribute(name, required), given);
}

// Null and "" both leave given false, while "abc" sets it and reads as 0.
std::int32_t CXmlHart::IntOf(const char* value, bool& given) {
    // Most attributes a reader asks for are absent.
    given = value != nullptr && *value != '\0';
    return given ? ToInt(value) : 0;
}

std::int32_t CXmlHart::GetIntAttributeOr(std::string_view name, std::int32_t fallback,
                                         bool required, bool& given) const {
    // Being required raises an error for an absent attribute only; an empty one still gets the
    // fallback.
    const std::int32_t value = GetIntAttribute(name, required, given);
    return given ? value : fallback;
}

std::int32_t CXmlHart::GetCountAttributeOr(std::string_view name, std::int32_t fallback,
                                           bool required, bool& given) const {
    return CountOf(name, FindAttribute(name, required), fallback, given);
}

std::int32_t CXmlHart::CountOf(std::string_view name, const char* value, std::int32_t fallback,
                               bool& given) const {
    const std::int32_t read = IntOf(value, given);
    // The fallback passes through the same range check as a read value. "70000" is above 65535 and
    // raises 10105, whereas "0" is accepted.
    const std::int32_t count = given ? read : fallback;
    if (count < 0 || count > kMaxCount) {
        const std::string text(name);
        kv::hartcmds::RaiseXmlError(10105, "Invalid %s, %s for variable named %s", text.c_str(),
                                    value != nullptr ? value : "", m_name.c_str());
    }
    return count;
}

std::string CXmlHart::GetNodeValue(const pugi::xml_attribute& attribute) {
    return attribute.value();
}

std::int32_t CXmlHart::ToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One above the largest 32-bit value, 2147483648, so that the smallest negative number can be
    // held before its sign is applied.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps the 64-bit product from overflowing, however long the text
        // is.
        if (value > kLimit) {
            value = kLimit;
        }
        ++i;
    }
    if (negative) {
        value = -value;
    }
    // Only a positive value can still be too large here: "99999999999" ends as 2147483647, while
    // "-2147483648" is kept exactly.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        value = std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

namespace {

bool IsTextRun(const pugi::xml_node& child) {
    return child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata;
}

bool IsBlankChar(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The result is a view into the given text and lives no longer than that text.
std::string_view TrimmedText(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankChar(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Nearly every element holds one run of text (or none): it is trimmed where it lies.
std::optional<std::string_view> OnlyTextRun(const pugi::xml_node& node) {
    const pugi::xml_node only = node.first_child();
    if (!only) {
        return std::string_view();
    }
    if (IsTextRun(only) && !only.next_sibling()) {
        return TrimmedText(only.value());
    }
    // No value means that the children need joining, as in text followed by a child element; an
    // element without children has returned an empty view above.
    return std::nullopt;
}

// Takes the direct text children and skips text nested in child elements. Trimming comes after
// joining, so blanks between runs survive: "a " and " b" give "a  b".
std::string JoinedTextRuns(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        if (IsTextRun(child)) {
            text += child.value();
        }
    }
    return std::string(TrimmedText(text));
}

}  // namespace

std::string CXmlHart::ElementText(const pugi::xml_node& node) {
    if (const auto run = OnlyTextRun(node)) {
        return std::string(*run);
    }
    return JoinedTextRuns(node);
}

std::string_view CXmlHart::ElementTextView(const pugi::xml_node& node,
                                           std::deque<std::string>& joined) {
    if (const auto run = OnlyTextRun(node)) {
        return *run;
    }
    // Appending to a deque leaves its existing strings where they are, so views returned earlier
    // stay valid while joined grows. The caller must keep joined as long as the views.
    return joined.emplace_back(JoinedTextRuns(node));
}
