#pragma once
// Where a word processor is installed. The machine-wide application-path register of the original
// platform is a section of the settings file here: key = the program's file name ("winword.exe",
// "wordpad.exe"), value = its full path, e.g.
//   [App Paths]
//   wordpad.exe=/usr/bin/abiword
// UI thread (reads the settings file).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::appkit {

constexpr const char* kAppPathsSection = "App Paths";

// The registered path of `programFile` in [App Paths] of `settingsFile`: blanks and double quotes
// trimmed from both ends; a value that begins with "%NAME%" has it replaced by the value of the
// environment variable NAME. Empty when the program is not registered.
std::string FindWordProcessor(std::string_view programFile,
                              const std::filesystem::path& settingsFile);
// The same in the program's settings file.
std::string FindWordProcessor(std::string_view programFile);

// The registered value of `programFile` in the program's settings file as it is written, for an
// application that trims it its own way: at most capacity - 1 characters (0: the whole value);
// empty when the program is not registered.
std::string RegisteredProgramValue(std::string_view programFile, std::size_t capacity = 0);

// The expansion alone: "%NAME%rest" gives the value of NAME (empty when unset) followed by rest;
// leading blanks and percent signs of NAME are dropped. Other texts are returned unchanged.
std::string ExpandLeadingVariable(const std::string& value);

}  // namespace kv::appkit
