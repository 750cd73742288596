#pragma once
// Helpers over value storages shared by the variables and the range checkers. Private to the
// variables folder.

#include <cstdint>

class CVarValue;
class KvVariant;

namespace kv::hartcmds {

// Applies a display format to a storage: the format itself, hexadecimal input when it holds
// "x"/"X", character mode when it holds "c"/"C" (neither mark is ever cleared), and the
// precision read from it.
void ApplyDisplayFormat(CVarValue& storage, const char* format);
// Gives target the display state of source: format, both marks and precision.
void CopyDisplayFormat(CVarValue& target, const CVarValue& source);

// The element count n of a "+n" HART code (100 + n, 150 + n, 200 + n); the bare codes 100, 150
// and 200, and every other code, give count.
std::int32_t ElementsOfCode(std::int32_t code, std::int32_t count);

// The bytes of a VARIANT's value field as the storages read it: the value in its own kind,
// least significant byte first, zero-padded. A text, an array or an empty VARIANT gives zeros.
struct VariantBytes {
    alignas(8) unsigned char bytes[8] = {};
};
VariantBytes ValueFieldOf(const KvVariant& value);

}  // namespace kv::hartcmds
