#pragma once
// The symbol names under which a program text library exports the texts the framework looks up.
// A library defines them with C linkage (so the names are exactly these); the loader finds them
// by name. Every program library carries them: they come from the framework texts that
// kv_add_rc_library compiles in.

namespace kv::rc::symbol {

// 13 entries of 4 characters: January to December, then the unknown month. An entry is three
// capital letters and either a blank or a fourth capital letter.
constexpr const char* kMonthCodes = "sMonthCodes";
// HART engineering-unit codes that have a name (unsigned bytes), ended by 255.
constexpr const char* kUnitCodes = "cPossible";
// Names of the codes of kUnitCodes, at the same positions (array of const char*).
constexpr const char* kUnitNames = "sUnitName";
// Number of names (signed 16 bits); kUnitCodes holds one more element, the closing 255.
constexpr const char* kUnitCount = "nUtilNumNames";

// Refusals of a tag, descriptor or message holding a character HART packed ASCII cannot carry,
// and of a date entry that does not read as a date.
constexpr const char* kTagCharsRefused = "sCF3_16a";
constexpr const char* kDescriptorCharsRefused = "sCF3_17a";
constexpr const char* kMessageCharsRefused = "sCF3_18a";
constexpr const char* kDateRefused = "sUTIL5";

}  // namespace kv::rc::symbol
