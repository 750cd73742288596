#pragma once
// Opening the program's help with the desktop: pages go through Qt's desktop services, which use
// the desktop portal where the program runs confined and the desktop's opener elsewhere. UI
// thread only.

#include <string>
#include <string_view>

namespace kv::ui {

// Opens a local file in the desktop's program for it (the browser for a page); false when no
// program could be started.
bool OpenWithDesktopServices(const std::string& path);

// The program's help from now on: its pages from "Help/<book>" beside the executable (see
// CKvHelp), opened with OpenWithDesktopServices.
void UseProgramHelp(std::string_view book);

}  // namespace kv::ui
