#pragma once
// The report keywords of Orlent JVp4000: 103 names, compared exactly (case-sensitive) in their
// table order, each made from the positioner's device variables, the signature records and the
// program's texts; the line breaks of the tables follow the template's kind. A name without a
// keyword, an index outside the data and a keyword that cannot be made (a missing variable, an
// "OptionConfig" of fewer than two values, a "Date" of fewer than three) give "?????", the last
// logged, and the report goes on. UI thread (reads the device object's variables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/TemplateCopy.h"

namespace kv::jvp4000 {

inline constexpr char kUnknownKeywordText[] = "?????";
inline constexpr std::size_t kJvpKeywordCount = 103;

// The keyword names in the order they are compared.
const std::array<std::string_view, kJvpKeywordCount>& JvpKeywordNames();

// One valve signature as the report reads it: 18 points (points 0 to 8 the first stroke at 10 %
// to 90 % travel, 9 to 17 the second), the spring range in raw counts and the speed byte.
struct SignatureRecord {
    std::array<std::uint8_t, 18> points{};
    std::int16_t lowerSpring = 0;
    std::int16_t upperSpring = 0;
    std::uint8_t speed = 0;
};

enum class SignatureSlot { Current, Saved, Baseline };

// The record a signature keyword reads: the current one is the signature read last with the
// spring range and speed of that read; the saved and baseline ones are the offline copies.
SignatureRecord ReportSignature(SignatureSlot slot);

// The keyword's text; `index` is kv::appkit::kNoKeywordIndex without brackets.
std::string JvpKeywordText(const std::string& name, int index, kv::appkit::TemplateKind kind);

}  // namespace kv::jvp4000
