#pragma once
// The Tools and context menus of the Maintenance and Check pages as data: each item with its
// command id, the symbol of its text in the program's text library and whether it is greyed.
// One function turns a list into a menu. UI thread only (the menu); the lists are pure.

#include <functional>
#include <iosfwd>
#include <vector>

class QMenu;

namespace kv::pallas {

inline constexpr int kPageMenuSeparator = 0;

struct PageMenuItem {
    int id;                  // kPageMenuSeparator for a separator
    const char* textSymbol;  // nullptr for a separator
    bool greyed = false;
};
// Items are equal when their ids, texts and greying are.
bool operator==(const PageMenuItem& a, const PageMenuItem& b);
std::ostream& operator<<(std::ostream& out, const PageMenuItem& item);

// Empties `menu` and fills it with `items`; a chosen item calls `run` with its id.
void FillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items,
                  const std::function<void(int)>& run);

}  // namespace kv::pallas
