#pragma once
// For the restore tests of every program: a whole device data file and the damaged copies an
// engineer meets (a copy cut inside a line, after the header, after half the keys; a key whose
// number is garbled; a file that is no data file at all). Each copy is named for the test's
// trace and says whether a restore may write from it; the whole file comes last, so that what
// the damaged copies must leave alone is still the device's own.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::appkit::test {

struct DataFileVariant {
    std::string name;
    std::string text;
    bool whole = false;
};

namespace data_file_variants {

// The offsets just after each line end.
inline std::vector<std::size_t> LineStarts(const std::string& text) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        starts.push_back(at + 1);
    }
    return starts;
}

inline std::string LineName(std::string_view line) {
    const std::size_t equals = line.find('=');
    std::string_view name = line.substr(0, equals == std::string_view::npos ? 0 : equals);
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return std::string(name);
}

}  // namespace data_file_variants

// The whole file and its damaged copies. The header ends with the "[DATA]" line (or, in a file
// without one, where the first "name = value" line starts); `numberKey` names a key whose value
// is a number of the device; `cutKey` one whose line the cut copy ends inside (a text value,
// such as the tag: the copy then holds a shortened tag).
inline std::vector<DataFileVariant> DataFileVariants(const std::string& whole,
                                                     std::string_view numberKey,
                                                     std::string_view cutKey) {
    namespace v = data_file_variants;
    const std::vector<std::size_t> starts = v::LineStarts(whole);
    std::size_t bodyStart = 0;
    std::size_t cutLineStart = std::string::npos;
    std::size_t numberLine = std::string::npos;
    std::vector<std::size_t> keyLines;
    bool inHeader = !whole.empty() && whole.front() == '[';
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string line = whole.substr(starts[i], starts[i + 1] - starts[i]);
        if (line.rfind("[DATA]", 0) == 0) {
            bodyStart = starts[i + 1];
            inHeader = false;
            continue;
        }
        if (inHeader && line.front() == '[') {
            continue;
        }
        const std::string name = v::LineName(line);
        if (inHeader && !name.empty() && bodyStart == 0 && line.find(" = ") != std::string::npos) {
            inHeader = false;  // a body without a "[DATA]" line after a header
        }
        if (inHeader || name.empty()) {
            continue;
        }
        if (keyLines.empty() && bodyStart == 0) {
            bodyStart = starts[i];
        }
        keyLines.push_back(i);
        if (name == cutKey) {
            cutLineStart = starts[i];
        }
        if (name == numberKey) {
            numberLine = i;
        }
    }
    std::vector<DataFileVariant> variants;
    if (cutLineStart != std::string::npos) {
        const std::size_t lineEnd = whole.find('\n', cutLineStart);
        const std::size_t equals = whole.find('=', cutLineStart);
        // Two characters into the value: a tag "PV-101" leaves "PV" (a quoted one '"P').
        const std::size_t cut = std::min(lineEnd, equals + 3);
        variants.push_back({"cut inside the line of " + std::string(cutKey),
                            whole.substr(0, cut), false});
    }
    variants.push_back({"cut after the header", whole.substr(0, bodyStart), false});
    if (keyLines.size() >= 2) {
        const std::size_t half = keyLines[keyLines.size() / 2];
        variants.push_back({"cut after half the keys", whole.substr(0, starts[half]), false});
    }
    if (numberLine != std::string::npos) {
        const std::size_t equals = whole.find('=', starts[numberLine]);
        const std::size_t end = whole.find_first_of("\r\n", equals);
        std::string garbled = whole;
        garbled.replace(equals + 1, end - equals - 1, " 1x5");
        variants.push_back({"a bad number in " + std::string(numberKey), garbled, false});
    }
    static const char kGarbage[] = "\x7f" "ELF\x02\x01\x01\0\0\0 not a data file\n";
    variants.push_back({"garbage", std::string(kGarbage, sizeof kGarbage - 1), false});
    variants.push_back({"whole", whole, true});
    return variants;
}

}  // namespace kv::appkit::test
