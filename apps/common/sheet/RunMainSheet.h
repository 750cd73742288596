#pragma once
// Runs a program's main sheet modally as the program's main window: while it runs, the sheet is
// the owner of the program's message boxes that name no window and the target of close requests
// that name none. UI thread only.

namespace kv::ui {
class PropertySheet;
}

namespace kv::appkit {

void RunMainSheet(kv::ui::PropertySheet& sheet);

}  // namespace kv::appkit
