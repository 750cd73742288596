#pragma once
// Opens a written report in the word processor: the program found for "WORDPAD.exe" with the
// report as its one argument, or, when none is registered, the desktop's program for the file.
// The report stays where it is: the started program reads it after this returns, and the next
// report overwrites it. UI thread (the boxes go through the notifier).

#include <cstdint>
#include <string>

#include "report/ProgramStarter.h"
#include "settings/DesktopOpen.h"

namespace kv::appkit {

inline constexpr const char* kWordPadProgram = "WORDPAD.exe";

struct WordPadOptions {
    ProgramStarter start = SpawnProgram;
    kv::devframework::OpenFunction openWithDesktop = kv::devframework::OpenWithDesktop;
    std::string caption;  // of the boxes
    std::uintptr_t owner = 0;
};

enum class WordPadOutcome { Started, OpenedWithDesktop, NotFound, StartFailed };

// Starts {program, file}; "Unknown Error!" when it cannot be started. An empty program: the
// desktop opens the file, and "Printing program not found.\r\nSelect 'Other' and browse to path"
// when it cannot.
WordPadOutcome OpenInWordPad(const std::string& program, const std::string& file,
                             const WordPadOptions& options = {});

}  // namespace kv::appkit
