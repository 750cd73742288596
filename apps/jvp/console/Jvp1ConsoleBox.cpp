#include "console/Jvp1ConsoleBox.h"

#include <cstring>
#include <utility>

#include "console/ConsoleBox.h"
#include "console/Jvp1Console.h"
#include "dialogs/CCustomCharDlg.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

kv::appkit::ConsoleBox* CreateJvp1ConsoleBox(QWidget* page, std::function<void()> refreshPages) {
    auto run = [page, refresh = std::move(refreshPages)](const std::string& line) {
        Jvp1ConsoleHooks hooks;
        kv::appkit::SetConsoleDialogs(hooks, page);
        hooks.refreshPages = refresh;
        hooks.showCustomCurve = [page] {
            // A copy: the dialog shows the curve the device gave and writes nothing back.
            kv::appkit::CustomCurve curve{};
            std::memcpy(curve.data(), BoundBytes("Custom"), curve.size());
            kv::appkit::CCustomCharDlg dialog(curve, page);
            (void)dialog.DoModal();
        };
        return RunJvp1ConsoleLine(line, hooks);
    };
    auto* box = new kv::appkit::ConsoleBox(Jvp1ConsoleLines(), std::move(run), page);
    box->setObjectName(QStringLiteral("consoleBox"));
    return box;
}

}  // namespace kv::jvp
