/*
 * Builds the function that runs one console line for a page, and the console box that is given it.
 * Each run fills a fresh set of hooks, so only the page pointer and the refresh function carry
 * over from line to line.
 */
#include "console/Jvp2ConsoleBox.h"

#include <utility>

#include "console/Jvp2Console.h"
#include "console/TableConsole.h"
#include "dialogs/CCustomCharDlg.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

kv::appkit::ConsoleBox::RunLine Jvp2ConsoleRunner(QWidget* page,
                                                  std::function<void()> refreshPages) {
    // The page is captured as a plain pointer, so it must outlive the returned function and its
    // copies.
    return [page, refresh = std::move(refreshPages)](const std::string& line) {
        kv::appkit::TableConsoleHooks hooks;
        kv::appkit::SetConsoleDialogs(hooks, page);
        hooks.refreshPages = refresh;
        hooks.showCustomCurve = [page] {
            // Read-only: the dialog shows the curve the device gave and writes nothing back.
            kv::appkit::CustomCurve curve = Jvp2().boundValues.Custom;
            kv::appkit::CCustomCharDlg dialog(curve, page);
            (void)dialog.DoModal();
        };
        return RunJvp2ConsoleLine(line, hooks);
    };
}

kv::appkit::ConsoleBox* CreateJvp2ConsoleBox(QWidget* page, std::function<void()> refreshPages) {
    return new kv::appkit::ConsoleBox(Jvp2ConsoleLines(),
                                      Jvp2ConsoleRunner(page, std::move(refreshPages)), page);
}

}  // namespace kv::jvp2
