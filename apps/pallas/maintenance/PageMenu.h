#pragma once
// What the Maintenance and Check pages share: their Tools and context menus as data: each item with its
// command id, the symbol of its text in the program's text library and whether it is greyed.
// One function turns a list into a menu. UI thread only (the menu); the lists are pure.

#include <array>
#include <functional>
#include <iosfwd>
#include <vector>

class QLineEdit;
class QMenu;

namespace kv::ui {
class PropertyPage;
}

namespace kv::pallas {

inline constexpr int kPageMenuSeparator = 0;

struct PageMenuItem {
    int id;                  // kPageMenuSeparator for a separator
    const char* textSymbol;  // nullptr for a separator
    bool greyed = false;
    bool literal = false;  // textSymbol is the item's fixed text, not a symbol
};
// Items are equal when their ids, texts, text kinds and greying are.
bool operator==(const PageMenuItem& a, const PageMenuItem& b);
std::ostream& operator<<(std::ostream& out, const PageMenuItem& item);

// The commands both pages hand to their sheet; nothing when the page is on no main sheet.
enum class SheetCommand { DetachTrend, Help, UpdateConfiguredData };
void ForwardToSheet(kv::ui::PropertyPage& page, SheetCommand command);

// Tag, Descriptor, Message, Date and Assembly Number into the pages' information fields.
void ShowInfoFields(const std::array<QLineEdit*, 5>& fields);

// Empties `menu` and fills it with `items`; a chosen item calls `run` with its id.
void FillPageMenu(QMenu& menu, const std::vector<PageMenuItem>& items,
                  const std::function<void(int)>& run);

}  // namespace kv::pallas
