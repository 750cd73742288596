/*
 * Reads names and counts out of a single table entry, given the whole text and the offset where
 * the entry starts. The name lists and the n-th lookups step through the comma-separated fields
 * with one FieldWalker, while the two counters scan the stretch cut by RestOfEntry. The names
 * handed back are views into the text passed in, so that text must outlive them.
 */
#include "tables/TableEntry.h"

#include <algorithm>

namespace kv::hartio {

namespace {

constexpr char kFieldEnd = ',';
constexpr char kEntryEnd = ';';
constexpr char kNumberEnd = ':';
constexpr char kRequestMarker = '>';
constexpr char kResponseMarker = '<';

char MarkerOf(ParamDirection direction) {
    return direction == ParamDirection::Request ? kRequestMarker : kResponseMarker;
}

std::string_view CutName(std::string_view name) {
    return name.substr(0, std::min(name.size(), kMaxParamNameLength));
}

// Walks the fields after an entry's description: each call gives the next field, until the
// entry ends (";") or the text does.
class FieldWalker {
public:
    // Starts on the separator after the description: in "1:Ab,>x;" at offset 0 the description
    // takes 4 characters and the position is 4, the comma. The outer min keeps an offset past the
    // end at the text's end.
    FieldWalker(std::string_view text, std::size_t offset)
        : m_text(text),
          m_position(std::min(offset + EntryDescription(text, offset).size(), text.size())) {}

    bool Next(std::string_view& field) {
        // The position rests on a separator or at the text's end. A ';' is not stepped over, so
        // further calls keep giving false and EntryClosed can still see it.
        if (m_position >= m_text.size() || m_text[m_position] != kFieldEnd) {
            return false;
        }
        const std::size_t start = m_position + 1;
        const std::size_t end = std::min(m_text.find_first_of(",;", start), m_text.size());
        field = m_text.substr(start, end - start);
        m_position = end;
        return true;
    }
    // After Next gave false: did the entry end with its ";" (else the text ran out)?
    bool EntryClosed() const { return m_position < m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_position;
};

// The name after the marker, when the field of a command entry carries that marker.
bool MarkedName(std::string_view field, char marker, std::string_view& name) {
    // The first marker of either kind decides: ">a<b" is a request named "a<b" and never a
    // response.
    const std::size_t at = field.find_first_of("<>");
    if (at == std::string_view::npos || field[at] != marker) {
        return false;
    }
    name = CutName(field.substr(at + 1));
    return true;
}

std::string_view UpToNumberEnd(std::string_view name) {
    // Without a ':' find gives npos, and the min then keeps the whole name.
    return name.substr(0, std::min(name.find(kNumberEnd), name.size()));
}

NthName Ended(const FieldWalker& walker) {
    return {walker.EntryClosed() ? NthName::Outcome::EntryEnded : NthName::Outcome::TextEnded, {}};
}

// The stretch after the description up to the next ":" or ";".
std::string_view RestOfEntry(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return {};
    }
    // The stretch begins with the ',' after the description, or is empty when the entry ends
    // there.
    const std::size_t start = offset + EntryDescription(text, offset).size();
    const std::size_t end = std::min(text.find_first_of(":;", start), text.size());
    return text.substr(start, end - start);
}

}  // namespace

std::string_view EntryDescription(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        return {};
    }
    const std::size_t end = std::min(text.find_first_of(",;", offset), text.size());
    return text.substr(offset, end - offset);
}

std::vector<std::string_view> EntryParameters(std::string_view text, std::size_t offset,
                                              ParamDirection direction) {
    std::vector<std::string_view> names;
    FieldWalker walker(text, offset);
    std::string_view field;
    std::string_view name;
    while (walker.Next(field)) {
        if (MarkedName(field, MarkerOf(direction), name)) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string_view> EntryValueNames(std::string_view text, std::size_t offset) {
    std::vector<std::string_view> names;
    FieldWalker walker(text, offset);
    std::string_view field;
    while (walker.Next(field)) {
        names.push_back(CutName(field));
    }
    return names;
}

MarkerCount CountMarkers(std::string_view text, std::size_t offset) {
    const std::string_view rest = RestOfEntry(text, offset);
    return {static_cast<int>(std::ranges::count(rest, kRequestMarker)),
            static_cast<int>(std::ranges::count(rest, kResponseMarker))};
}

int CountFields(std::string_view text, std::size_t offset) {
    // For "3:Ab,x,y;" the stretch is ",x,y"; without its first comma one separator is left, which
    // makes 2 values.
    std::string_view rest = RestOfEntry(text, offset);
    // The separator after the description opens the first value; it counts as that value.
    if (!rest.empty() && rest.front() == kFieldEnd) {
        rest.remove_prefix(1);
    }
    return static_cast<int>(std::ranges::count(rest, kFieldEnd)) + 1;
}

NthName NthParameter(std::string_view text, std::size_t offset, ParamDirection direction, int n) {
    FieldWalker walker(text, offset);
    std::string_view field;
    std::string_view name;
    int seen = 0;
    // An n below 1 reads no field, so the outcome comes from the walker's starting position.
    while (n >= 1 && walker.Next(field)) {
        // Only fields with the wanted marker raise the count: in "1:A,>x,<y,>z;" the second
        // request is z, because y is passed over uncounted.
        if (MarkedName(field, MarkerOf(direction), name) && ++seen == n) {
            return {NthName::Outcome::Found, UpToNumberEnd(name)};
        }
    }
    return Ended(walker);
}

NthName NthValueName(std::string_view text, std::size_t offset, int n) {
    FieldWalker walker(text, offset);
    std::string_view field;
    int seen = 0;
    while (n >= 1 && walker.Next(field)) {
        if (++seen == n) {
            return {NthName::Outcome::Found, UpToNumberEnd(CutName(field))};
        }
    }
    return Ended(walker);
}

}  // namespace kv::hartio
