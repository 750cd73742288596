#pragma once
// The HART console of Orlent JVP2's Monitor page in its window: the run of a line with the
// console's dialogs and the read-only Custom Characterization after 211, and the shared console
// box over it. UI thread.

#include <functional>

#include "console/ConsoleBox.h"

class QWidget;

namespace kv::jvp2 {

// `page` parents the dialogs; `refreshPages` is the main sheet's refresh after an answered
// write (17, 18, 19).
kv::appkit::ConsoleBox::RunLine Jvp2ConsoleRunner(QWidget* page,
                                                  std::function<void()> refreshPages);
kv::appkit::ConsoleBox* CreateJvp2ConsoleBox(QWidget* page, std::function<void()> refreshPages);

}  // namespace kv::jvp2
