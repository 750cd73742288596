#pragma once
// Base of the definition-file element readers: the element being read, the element whose
// attributes are being read (a reader points it at a child to read the child's attributes),
// and the "Name" value once read. Attribute values are texts; integers read the way atoi
// reads them. A required attribute that is absent raises CKvXmlException 10104.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

// The names a reader asks an element for, with, per first letter, which of them start with
// it: an attribute's first letter leaves one to four names to compare with it.
struct AttributeNameSet {
    const std::string_view* names = nullptr;
    std::size_t count = 0;
    // Bit i: names[i] starts with a character whose low five bits are the index.
    std::array<std::uint32_t, 32> byFirst{};

    static constexpr std::size_t kMaxNames = 32;
    static constexpr std::size_t Slot(char first) {
        return static_cast<unsigned char>(first) & 31u;
    }
};

// The set of a reader's names (a constant array of non-empty names, at most 32).
template <std::size_t N>
constexpr AttributeNameSet MakeAttributeNameSet(const std::array<std::string_view, N>& names) {
    static_assert(N <= AttributeNameSet::kMaxNames, "a reader asks for at most 32 attributes");
    AttributeNameSet set;
    set.names = names.data();
    set.count = N;
    for (std::size_t i = 0; i < N; ++i) {
        set.byFirst[AttributeNameSet::Slot(names[i].front())] |= std::uint32_t{1} << i;
    }
    return set;
}

class CXmlHart {
public:
    CXmlHart() = default;
    explicit CXmlHart(const pugi::xml_node& node) : m_node(node), m_attributes(node) {}
    virtual ~CXmlHart();
    CXmlHart(const CXmlHart&) = default;
    CXmlHart& operator=(const CXmlHart&) = default;

    // Reads the required "Name" attribute into the name.
    const std::string& ReadName();
    const std::string& GetName() const { return m_name; }
    // The element named in the messages of later attribute reads.
    void SetName(const std::string& name) { m_name = name; }
    // The attribute's text; "" when absent and not required.
    std::string GetAttribute(std::string_view name, bool required) const;
    // The attribute's number; given tells whether its text was not empty.
    std::int32_t GetIntAttribute(std::string_view name, bool required, bool& given) const;
    // The number, or fallback when the attribute is absent or empty.
    std::int32_t GetIntAttributeOr(std::string_view name, std::int32_t fallback, bool required,
                                   bool& given) const;
    // An element count ("MaxSize"): as GetIntAttributeOr, but a value below 0 or above
    // kMaxCount raises CKvXmlException 10105 instead of sizing storage from it.
    std::int32_t GetCountAttributeOr(std::string_view name, std::int32_t fallback, bool required,
                                     bool& given) const;
    static std::string GetNodeValue(const pugi::xml_attribute& attribute);

    // No HART frame carries more than 255 data bytes; far larger counts are typing errors that
    // would otherwise allocate without bound.
    static constexpr std::int32_t kMaxCount = 65535;

    // atoi's reading: leading blanks, a sign, digits to the first other character; no digits
    // read as 0; values beyond 32 bits saturate.
    static std::int32_t ToInt(std::string_view text);
    // The number of an attribute's text (null when absent) as GetIntAttribute reads it.
    static std::int32_t IntOf(const char* value, bool& given);
    // The element's text without surrounding white space.
    static std::string ElementText(const pugi::xml_node& node);
    // The same text, viewed where the document holds it when the element holds one run of text
    // (nearly every element), else in a string appended to joined, which keeps it in place.
    static std::string_view ElementTextView(const pugi::xml_node& node,
                                            std::deque<std::string>& joined);
    // Calls visit with each child element of node in order, walking from sibling to sibling:
    // the range of node.children() took a few more calls into the parser library for each
    // element a load reads.
    template <class Visit>
    static void ForEachElementOf(const pugi::xml_node& node, Visit&& visit) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                visit(child);
            }
        }
    }

protected:
    void SetNode(const pugi::xml_node& node) {
        m_node = node;
        SetAttributeNode(node);
    }
    // Further attribute reads take their values from node.
    void SetAttributeNode(const pugi::xml_node& node) {
        m_attributes = node;
        m_cached = false;
        m_cache.clear();
    }
    const pugi::xml_node& Node() const { return m_node; }
    // The attribute's text in the document, null when absent (after the error when required):
    // most reads want a number, a test or a copy into storage they already have.
    const char* FindAttribute(std::string_view name, bool required) const;
    // The texts of names (null for an absent one, the first of a name given twice) from one
    // walk over node's own attributes without collecting them, for a reader that asks for each
    // name of the element once.
    // values holds names.count texts.
    static void FindAttributesOf(const pugi::xml_node& node, const AttributeNameSet& names,
                                 const char** values);
    // value, an attribute's text found by such a walk, once an absent one that is required
    // has raised what FindAttribute raises for it.
    const char* Required(std::string_view name, const char* value, bool required) const {
        if (value == nullptr && required) {
            MissingAttribute(name);
        }
        return value;
    }
    // The name from the "Name" attribute's text found by such a walk; null raises what ReadName
    // raises for a missing name.
    void TakeName(const char* value);
    // GetCountAttributeOr's reading of name's text value (null when absent).
    std::int32_t CountOf(std::string_view name, const char* value, std::int32_t fallback,
                         bool& given) const;
    // As FindAttribute, on another element than the one whose attributes are read, without
    // collecting that element's attributes (for an element that is asked for one).
    const char* FindAttributeOf(const pugi::xml_node& node, const char* name,
                                bool required) const;
    // The text of node's first attribute of the name; null when it has none. For an element
    // asked for one or two names: the parser library's own search compares the names, where a
    // walk of ours took a call into the library for each name, each value and each step.
    static const char* AttributeText(const pugi::xml_node& node, const char* name);
    // The attribute's text into target, reusing its storage; "" when absent.
    void ReadAttributeInto(std::string& target, std::string_view name) const {
        AssignText(target, FindAttribute(name, false));
    }
    // An attribute's text (null when absent: "") into target, reusing its storage.
    static void AssignText(std::string& target, const char* value) {
        if (value == nullptr) {
            target.clear();  // most attributes a reader asks for are absent
        } else {
            target.assign(value);
        }
    }

private:
    // A reader asks for a dozen or more attributes of an element that has a few: the names and
    // values are collected once. They point into the document, so they are dropped whenever the
    // attribute element changes (a stored definition ends with an empty node).
    // The names carry their lengths: a reader asks by literal, whose length the compiler knows,
    // so most misses end at a test of one bit (see m_nameBits) or a length compare.
    using Attribute = std::pair<std::string_view, const char*>;
    const std::vector<Attribute>& Attributes() const {
        if (!m_cached) {
            CacheAttributes();
        }
        return m_cache;
    }
    void CacheAttributes() const;
    // Raises CKvXmlException 10104 for the required attribute that is absent.
    [[noreturn]] void MissingAttribute(std::string_view name) const;

    pugi::xml_node m_node;
    pugi::xml_node m_attributes;
    std::string m_name;
    mutable std::vector<Attribute> m_cache;
    mutable std::uint64_t m_nameBits = 0;  // a bit per cached name: length, first, last letter
    mutable bool m_cached = false;
};
