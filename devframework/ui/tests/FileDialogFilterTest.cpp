/*
 * Checks two helpers: the conversion of filter strings made of text and pattern pairs, split by
 * bars, into Qt name filters, and the copying of a window's picture to the clipboard. The filter
 * cases are a table run through one loop; the clipboard test reads the picture's size back.
 */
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
        bool bothCases;
        const char* want;
    };
    // A text that already names its patterns must not get them twice, while one without them has
    // them appended. With bothCases set, each extension is wanted in lower and then upper case, so
    // *.Dp1 becomes *.dp1 *.DP1, but *.* stays single.
    const Case cases[] = {
        {"texts with patterns", "Device list files (*.dev)|*.dev|All files (*)|*||", false,
         "Device list files (*.dev);;All files (*)"},
        {"text without a pattern", "Orlent Pallas Trend Data Files (*.tre) |*.tre|ALL Files|*.*||",
         false, "Orlent Pallas Trend Data Files (*.tre);;ALL Files (*.*)"},
        {"several patterns", "Data|*.dp1;*.dp2||", false, "Data (*.dp1 *.dp2)"},
        {"a text without its pattern is dropped", "Lonely|", false, ""},
        {"empty", "", false, ""},
        // Extensions in both cases, as a Windows dialog matches them.
        {"one extension", "38900 Dump Files | *.dp1|All Files |*.*||", true,
         "38900 Dump Files (*.dp1 *.DP1);;All Files (*.*)"},
        {"a text with its patterns", "Data (*.Dp1)|*.Dp1;*.dp2||", true,
         "Data (*.dp1 *.DP1 *.dp2 *.DP2)"},
        {"upper case written", "Trend|*.TRE||", true, "Trend (*.tre *.TRE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileDialogFilter(c.filter, c.bothCases).toStdString(), c.want);
    }
}

TEST(ClipboardCaptureTest, PutsTheWindowPictureOnTheClipboardScaled) {
    QLabel window(QStringLiteral("captured"));
    window.resize(120, 40);
    // Emptied first, so that the size read below can only come from this test's own copy.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(CopyWindowToClipboard(window));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 40));
    ASSERT_TRUE(CopyWindowToClipboard(window, 0.5));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(60, 20));
    // A scale of 0 would leave a picture without pixels, so the call must report failure.
    EXPECT_FALSE(CopyWindowToClipboard(window, 0.0));
}

}  // namespace
}  // namespace kv::ui
