#pragma once
// The report keywords of Orlent Pallas: each names one or two device variables of the adapter,
// read by name from the device object's current variable map and formatted, enumerated settings
// through fixed text tables. Names compare exactly (case-sensitive); an unknown name, a missing
// variable or a short date gives "?????" (the last two are logged) and the report goes on.
// UI thread (reads the device object's variables).

#include <string>

namespace kv::pallas {

// The text for names without a keyword and for keywords that cannot be made.
constexpr const char* kUnknownKeywordText = "?????";

// The keyword's text; the index is not used by any keyword of this program.
std::string PallasKeywordText(const std::string& name, int index);

}  // namespace kv::pallas
