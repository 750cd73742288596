#pragma once
// The Check page's Tools and pop-up menu as widgets: the model's items with their texts from the
// program's text library, greyed as the model says. UI thread only.

#include <functional>
#include <vector>

#include "check/CheckPageModel.h"

class QMenu;
class QObject;

namespace kv::appkit {

// Empties `menu` and fills it with `items`; each item runs `run` with its id while `context`
// lives.
void FillCheckMenu(QMenu& menu, const std::vector<CheckMenuItem>& items, QObject* context,
                   const std::function<void(int id)>& run);

}  // namespace kv::appkit
