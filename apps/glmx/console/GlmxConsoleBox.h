#pragma once
// The HART console's box on Orlent GLMX's Monitor page: the shared console box over the
// console's lines, each run with the console's dialogs over the box. UI thread only.

#include <functional>

#include "console/ConsoleBox.h"

namespace kv::glmx {

class GlmxConsoleBox final : public kv::appkit::ConsoleBox {
public:
    // `updateTagData` runs after an answered 17, 18 or 19: every page shows the new identity.
    explicit GlmxConsoleBox(std::function<void()> updateTagData, QWidget* parent = nullptr);
};

}  // namespace kv::glmx
