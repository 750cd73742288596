#include "console/GlmxConsoleBox.h"

#include <string>
#include <utility>

#include "console/GlmxConsole.h"

namespace kv::glmx {

namespace glmx_console_box {

// The box is still being built when its runner is made: it is taken as a widget only when a
// line runs.
kv::appkit::ConsoleBox::RunLine Runner(GlmxConsoleBox* box, std::function<void()> updateTagData) {
    return [box, updateTagData = std::move(updateTagData)](const std::string& line) {
        GlmxConsoleHooks hooks;
        kv::appkit::SetConsoleDialogs(hooks, box);
        hooks.refreshPages = updateTagData;
        return RunGlmxConsoleLine(line, hooks);
    };
}

}  // namespace glmx_console_box

GlmxConsoleBox::GlmxConsoleBox(std::function<void()> updateTagData, QWidget* parent)
    : kv::appkit::ConsoleBox(GlmxConsoleLines(),
                             glmx_console_box::Runner(this, std::move(updateTagData)), parent) {}

}  // namespace kv::glmx
