#pragma once
// The program's sheet over its own pages for the GLMX window tests: shown and started, and handed
// to a test body once the Monitor shows the transmitter's mode; the Monitor's poll stops before
// the sheet goes. Runs inside GlmxLineTest::RunProgram.

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QTest>
#include <functional>

#include "monitor/GlmxMonitorPage.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxProgramPages.h"

namespace kv::glmx::test {

// The Monitor's start and ticks run on real timers.
inline constexpr int kProgramSheetWaitMs = 20000;

inline void RunGlmxProgramSheet(const QString& modeText,
                                const std::function<void(GlmxSheet&, GlmxProgramPages&)>& body) {
    GlmxProgramPages pages;
    GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
    sheet.resize(820, 560);
    sheet.show();
    sheet.Create();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet.ModeText()->text() == modeText; }, kProgramSheetWaitMs))
        << sheet.ModeText()->text().toStdString();
    body(sheet, pages);
    pages.Monitor()->Model().StopPolling();
}

}  // namespace kv::glmx::test
