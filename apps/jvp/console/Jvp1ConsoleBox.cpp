#include "console/Jvp1ConsoleBox.h"

#include <cstring>
#include <string>
#include <utility>

#include "configure/Jvp1CurveDialogs.h"
#include "console/Jvp1Console.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_console_box {

void ShowBoundCurve(QWidget* parent) {
    // A copy: the dialog shows the curve the device gave and writes nothing back.
    kv::appkit::CustomCurve curve{};
    std::memcpy(curve.data(), BoundBytes("Custom"), curve.size());
    (void)RunJvp1CustomCharacterization(curve, false, parent);
}

// The box is still being built when its runner is made: it is taken as a widget only when a
// line runs.
kv::appkit::ConsoleBox::RunLine Runner(Jvp1ConsoleBox* box, Jvp1ConsoleBoxLinks links) {
    return [box, links = std::move(links)](const std::string& line) {
        QWidget* parent = box;
        Jvp1ConsoleHooks hooks;
        kv::appkit::SetConsoleDialogs(hooks, parent);
        hooks.refreshPages = links.refreshPages;
        hooks.showCustomCurve =
            links.showCustomCurve ? links.showCustomCurve : [parent] { ShowBoundCurve(parent); };
        return RunJvp1ConsoleLine(line, hooks);
    };
}

}  // namespace jvp1_console_box

Jvp1ConsoleBox::Jvp1ConsoleBox(Jvp1ConsoleBoxLinks links, QWidget* parent)
    : kv::appkit::ConsoleBox(Jvp1ConsoleLines(), jvp1_console_box::Runner(this, std::move(links)),
                             parent) {
    setObjectName(QStringLiteral("consoleBox"));
}

}  // namespace kv::jvp
