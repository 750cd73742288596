#pragma once
// The HART console's box on Orlent JVP's Monitor page: the shared console box over the
// console's lines, each run with the console's dialogs over the box; after 211 the custom
// characterization of the bound "Custom", read-only. UI thread only.

#include <functional>

#include "console/ConsoleBox.h"

namespace kv::jvp {

struct Jvp1ConsoleBoxLinks {
    // After an accepted 17, 18 or 19: the sheet's pages and caption.
    std::function<void()> refreshPages;
    // After 211; absent: the bound curve in the custom characterization dialog, read-only.
    std::function<void()> showCustomCurve;
};

class Jvp1ConsoleBox final : public kv::appkit::ConsoleBox {
public:
    explicit Jvp1ConsoleBox(Jvp1ConsoleBoxLinks links, QWidget* parent = nullptr);
};

}  // namespace kv::jvp
