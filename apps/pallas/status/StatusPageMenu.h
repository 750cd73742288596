#pragma once
// The menus of the Status, Communication, Alerts and Battery pages: the sheet's Tools menu while
// one of them is active, their right-click menus, and the commands those menus run through the
// main sheet. UI thread only.

class QContextMenuEvent;
class QMenu;

namespace kv::ui {
class PropertyPage;
}

namespace kv::pallas {

inline constexpr int kCmdIdHelp = 57670;

// The Tools menu of the Communication, Alerts and Battery pages: Update Configured Data, a
// separator, Detach Trend (greyed while the trend window is detached) and Help.
void BuildStatusPageToolsMenu(QMenu& menu, kv::ui::PropertyPage& page);
// A menu of the single item Help (the Status page's Tools menu and the pages' right-click menus);
// `helpText` is the item's text.
void BuildHelpMenu(QMenu& menu, kv::ui::PropertyPage& page, const char* helpText);
// The right-click menu of `page`: the single item Help, at the click point.
void ShowHelpMenu(kv::ui::PropertyPage& page, const QContextMenuEvent& event, const char* helpText);
// Runs a command of these menus on the sheet that holds `page`.
void RunStatusPageCommand(kv::ui::PropertyPage& page, int id);

}  // namespace kv::pallas
