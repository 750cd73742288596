#pragma once
// The HART console's box on Orlent JVP's Monitor page: the shared console box over the
// console's lines, each run with the console's dialogs over the page; after 211 the custom
// characterization of the bound "Custom", read-only. UI thread only.

#include <functional>

class QWidget;

namespace kv::appkit {
class ConsoleBox;
}

namespace kv::jvp {

// The box, a child of `page`; `refreshPages` refreshes the sheet's pages and caption after an
// accepted 17, 18 or 19.
kv::appkit::ConsoleBox* CreateJvp1ConsoleBox(QWidget* page, std::function<void()> refreshPages);

}  // namespace kv::jvp
