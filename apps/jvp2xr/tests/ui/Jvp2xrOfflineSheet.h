#pragma once
// The program's sheet offline for the window tests: the globals a device data file leaves
// (offline, full access, the sheet's title) with the recording server answering, and the sheet
// shown at a size with its queued start run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <memory>

#include "RecordingHartServer.h"
#include "io/ProcessHartIO.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::test {

inline void StartOfflineProgram(kv::launcher::test::RecordingHartServer& server) {
    ResetJvp2xr();
    ResetMonitorState();
    server.AnswerCommands(true);
    kv::devframework::SetProcessHartIO(&server);
    Jvp2xrGlobals& g = Jvp2xr();
    g.frameworkGlobals.Offline = 1;
    g.launch.userLevel = 9;
    g.sheetTitle = "Orlent JVP2XR - Offline ";
}

// The program's Monitor page in `pages`, as the program puts it there.
inline void UseProgramMonitor(Jvp2xrPages& pages) {
    auto* monitor = new Jvp2xrMonitorPage(pages);
    pages.UseMonitorPage(monitor, monitor,
                         [monitor](QMenu& menu) { monitor->BuildMonitorMenu(menu, true); });
}

// Closes the sheet and lets the server go.
inline void CloseOfflineSheet(std::unique_ptr<kv::appkit::MainSheet>& sheet) {
    sheet.reset();
    kv::devframework::SetProcessHartIO(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sheet over `pages`, created and shown; null (with a test failure) when it was not made.
inline std::unique_ptr<kv::appkit::MainSheet> ShowOfflineSheet(Jvp2xrPages& pages, int width,
                                                               int height) {
    std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp2xrSheet(pages, [](int) {});
    EXPECT_NE(sheet, nullptr);
    if (sheet == nullptr) {
        return sheet;
    }
    sheet->resize(width, height);
    sheet->Create();
    sheet->show();
    // The Monitor's start is a queued call.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    return sheet;
}

}  // namespace kv::jvp2xr::test
