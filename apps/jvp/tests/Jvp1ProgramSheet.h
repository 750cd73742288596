#pragma once
// For window tests of Orlent JVP on a line: the program's sheet over the program's own pages, as
// the program runs it (to be called inside the start-up's sheet step), shown at `size`. `body`
// runs once the Monitor shows Normal mode when `untilNormal` is set, at once otherwise; the
// Monitor's poll stops afterwards. UI thread only.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSize>
#include <QTest>
#include <functional>
#include <memory>

#include "monitor/Jvp1MonitorModel.h"
#include "monitor/Jvp1MonitorPage.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"

namespace kv::jvp::test {

inline constexpr int kProgramSheetWaitMs = 20000;

inline void RunJvp1ProgramSheet(
    const QSize& size, bool untilNormal,
    const std::function<void(kv::appkit::MainSheet&, Jvp1Pages&)>& body) {
    Jvp1Pages pages;
    InstallJvp1MonitorPage(pages);
    InstallJvp1Pages(pages);
    const std::unique_ptr<kv::appkit::MainSheet> sheet = CreateJvp1Sheet(pages);
    ASSERT_NE(sheet, nullptr);
    sheet->resize(size);
    sheet->Create();
    sheet->show();
    if (untilNormal) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sheet->StatusText()->text() == QStringLiteral("Normal"); },
                            kProgramSheetWaitMs));
    }
    body(*sheet, pages);
    if (auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor))) {
        monitor->Model().StopPollTimer();
    }
}

}  // namespace kv::jvp::test
