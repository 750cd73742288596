#include "ui/FileDialogFilter.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>

#include "ui/ClipboardCapture.h"

namespace kv::ui {
namespace {

TEST(FileDialogFilterTest, PairsBecomeNameFilters) {
    struct Case {
        const char* name;
        const char* filter;
        const char* want;
    };
    const Case cases[] = {
        {"texts with patterns", "Device list files (*.dev)|*.dev|All files (*)|*||",
         "Device list files (*.dev);;All files (*)"},
        {"text without a pattern", "Orlent Pallas Trend Data Files (*.tre) |*.tre|ALL Files|*.*||",
         "Orlent Pallas Trend Data Files (*.tre);;ALL Files (*.*)"},
        {"several patterns", "Data|*.dp1;*.dp2||", "Data (*.dp1 *.dp2)"},
        {"a text without its pattern is dropped", "Lonely|", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileDialogFilter(c.filter).toStdString(), c.want);
    }
}

TEST(ClipboardCaptureTest, PutsTheWindowPictureOnTheClipboardScaled) {
    QLabel window(QStringLiteral("captured"));
    window.resize(120, 40);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(CopyWindowToClipboard(window));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 40));
    ASSERT_TRUE(CopyWindowToClipboard(window, 0.5));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(60, 20));
    EXPECT_FALSE(CopyWindowToClipboard(window, 0.0));
}

}  // namespace
}  // namespace kv::ui
