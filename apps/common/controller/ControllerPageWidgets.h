#pragma once
// Widget pieces both older controller pages build the same way: the menus from the models' items,
// the pop-up at a right click, the identity group with its badge, and texts of the program's
// library as QString. UI thread only.

#include <array>
#include <functional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QString;
class QWidget;

namespace kv::appkit {

struct CheckMenuItem;
struct ControllerIdentity;

// Adds the items (texts from the program's library, separators, greying) to `menu`; choosing one
// calls `run` with its id, guarded against exceptions.
void AddControllerMenuItems(QMenu& menu, const std::vector<CheckMenuItem>& items,
                            std::function<void(int)> run);
// A right-button release on `page`: the menu that `build` fills, right-aligned at the click.
void ShowControllerPopup(QWidget& page, const QMouseEvent& event,
                         const std::function<void(QMenu&)>& build);
QString ControllerQText(const char* symbol);
// The identity group (five read-only fields and the product badge; null: none) of the
// controller pages.
QGroupBox* AddControllerIdentity(QWidget& page, const std::array<const char*, 5>& labels,
                                 std::array<QLineEdit*, 5>& fields, const char* badge = "GLMX");
void ShowControllerIdentity(const std::array<QLineEdit*, 5>& fields,
                            const ControllerIdentity& identity);

}  // namespace kv::appkit
