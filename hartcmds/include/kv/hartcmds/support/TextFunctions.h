#pragma once
// Small text helpers shared by the library and the applications.

#include <cstdint>
#include <string>
#include <string_view>

// The byte as an unsigned value printed with format ("%d" when null). A format that cannot take
// a number prints it with "%d".
std::string FormatByteAsString(std::uint8_t value, const char* format);
std::string LongToString(std::int32_t value);
// Splits at the last '/': folder = the text before it, name = the text after it. Without a '/'
// the name is the whole path and folder is left as it was.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
// Removes the last '.' and everything after it; no '.' leaves the text unchanged.
void RemoveExtension(std::string& text);
// The text after the last '.' (a view into text); empty when there is none.
std::string_view GetExtension(std::string_view text);
// Removes trailing blanks and tabs.
void TrimRight(std::string& text);
