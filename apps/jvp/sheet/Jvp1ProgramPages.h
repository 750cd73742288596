#pragma once
// The pages of Orlent JVP that the program has built, put in the places of their placeholders in
// the main sheet, with their menus and their hooks for the sheet's routines. UI thread only.

#include <optional>

namespace kv::jvp {

class Jvp1Pages;

// The Monitor's displayed mode, or the bound "Mode" while the program has no Monitor page.
int DisplayedMode(Jvp1Pages& pages);
// Before the sheet is created over `pages`, which outlive the pages.
void InstallJvp1Pages(Jvp1Pages& pages);
// The Monitor page, which identifies the device once the sheet runs; also before the sheet.
void InstallJvp1MonitorPage(Jvp1Pages& pages);
// The offline start's device data file through the program's file dialog: true loaded, false
// cancelled.
std::optional<bool> LoadStartDataFile();

}  // namespace kv::jvp
