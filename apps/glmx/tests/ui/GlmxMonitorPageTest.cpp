// Orlent GLMX's Monitor page offscreen: what the model's view calls put on the page and on the
// sheet (identity and caption, level and current with two decimals, the status text and lamp,
// the units and the scale, the mode's text and lamp), with pictures in Operating,
// Configuration and while the transmitter does not answer.

#include "monitor/GlmxMonitorPage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "GlmxShots.h"
#include "kv/platform/Notifier.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "ui/IndicatorLamp.h"

namespace kv::glmx::glmx_monitor_page_test {
namespace {

// The program's pages with the real Monitor page.
class MonitorPages final : public GlmxPages {
public:
    // The base part is complete before the member is initialised, so the page can take *this as
    // its GlmxPages. Place then puts that same page in the Monitor slot, and `monitor` keeps it
    // reachable by its own type.
    MonitorPages() : monitor(new GlmxMonitorPage(*this)) { Place(GlmxPage::Monitor, monitor); }
    GlmxMonitorPage* monitor;
};

using test::GlmxSaveShot;

template <class T>
T* Child(const QWidget& page, const char* name) {
    T* child = page.findChild<T*>(QString::fromUtf8(name));
    // A fatal assertion needs a function returning void, so a miss is recorded here with the
    // child's name and the null pointer is still returned.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class GlmxMonitorPageTest : public ::testing::Test {
protected:
    GlmxMonitorPageTest() {
        // The mode lives in program-wide state that outlasts a test, so the reset comes first and
        // Operating is set on top of it.
        ResetGlmx();
        *BoundBytes("Mode") = kOperatingMode;
    }
    ~GlmxMonitorPageTest() override {
        // Objects given to deleteLater wait for an event loop, which these tests never enter. The
        // null receiver flushes them for every object, while the globals are still as the test
        // left them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetGlmx();
    }

    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(GlmxMonitorPageTest, TheViewCallsFillThePageAndTheSheetsModeRow) {
    // Declared before the sheet that takes it by reference, so the sheet is destroyed first.
    MonitorPages pages;
    GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
    sheet.Create();
    sheet.AddPages();
    GlmxMonitorPage& page = *pages.monitor;
    GlmxMonitorView& view = page;

    view.ShowDeviceName(kDeviceName);
    // The first five strings land in the page's edits; the sixth becomes the sheet's window title.
    view.ShowIdentity(
        {"14/12/2026", "LT-101", "DISPLACER", "TANK 3", "1234", "Orlent GLMX - LT-101"});
    EXPECT_EQ(Child<QLineEdit>(page, "tag")->text(), "LT-101");
    EXPECT_EQ(Child<QLineEdit>(page, "descriptor")->text(), "DISPLACER");
    EXPECT_EQ(Child<QLineEdit>(page, "message")->text(), "TANK 3");
    EXPECT_EQ(Child<QLineEdit>(page, "date")->text(), "14/12/2026");
    EXPECT_EQ(Child<QLineEdit>(page, "assemblyNumber")->text(), "1234");
    EXPECT_EQ(sheet.windowTitle(), "Orlent GLMX - LT-101");

    view.SetLevelScale({0.0f, 120.0f, "(in)"});
    EXPECT_EQ(Child<QLabel>(page, "levelUnits")->text(), "(in)");
    // Values are rounded, not cut: 47.256 gives "47.26". Trailing zeros stay: 10.301 gives
    // "10.30".
    view.ShowReadouts(47.256f, 10.301f);
    EXPECT_EQ(Child<QLineEdit>(page, "level")->text(), "47.26");
    EXPECT_EQ(Child<QLineEdit>(page, "signal")->text(), "10.30");

    view.ShowStatus("More status available\r\n", true);
    // The text edit turns the "\r\n" it was given into a single line break, read back as "\n".
    EXPECT_EQ(Child<QPlainTextEdit>(page, "statusText")->toPlainText(), "More status available\n");
    EXPECT_TRUE(Child<kv::ui::IndicatorLamp>(page, "statusLamp")->IsLit());
    // An empty text must replace the earlier one and the false flag must put the lamp out again.
    view.ShowStatus("", false);
    EXPECT_TRUE(Child<QPlainTextEdit>(page, "statusText")->toPlainText().isEmpty());
    EXPECT_FALSE(Child<kv::ui::IndicatorLamp>(page, "statusLamp")->IsLit());

    // The two looks have opposite flags: false, true lights the lamp and true, false leaves it
    // dark.
    view.ShowMode({"Operating", 0x00FF00, false, true});
    EXPECT_EQ(sheet.ModeText()->text(), "Operating");
    EXPECT_TRUE(sheet.Lamp()->IsLit());
    view.ShowMode({"Communication Lost", 0x0000FF, true, false});
    EXPECT_EQ(sheet.ModeText()->text(), "Communication Lost");
    EXPECT_FALSE(sheet.Lamp()->IsLit());
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(GlmxMonitorPageTest, TheMonitorLooksRightByMode) {
    struct Shot {
        const char* file;
        GlmxModeLook look;
        const char* status;
        bool more;
    };
    const Shot shots[] = {
        {"glmx-monitor-operating.png", {"Operating", 0x00FF00, false, true}, "", false},
        {"glmx-monitor-configuration.png",
         {"Configuration", 0x00FFFF, false, true},
         "More status available\r\n",
         true},
        {"glmx-monitor-nocomm.png", {"Communication Lost", 0x0000FF, true, false}, "", false},
    };
    // Each picture gets its own pages and sheet, so no status text or lamp carries over from the
    // one before.
    for (const Shot& shot : shots) {
        MonitorPages pages;
        GlmxSheet sheet(QStringLiteral("Orlent GLMX - "), pages);
        sheet.Create();
        sheet.AddPages();
        GlmxMonitorView& view = *pages.monitor;
        view.ShowDeviceName(kDeviceName);
        view.ShowIdentity(
            {"14/12/2026", "LT-101", "DISPLACER", "TANK 3", "1234", "Orlent GLMX - LT-101"});
        view.SetLevelScale({0.0f, 120.0f, "(in)"});
        view.ShowReadouts(47.256f, 10.301f);
        view.ShowStatus(shot.status, shot.more);
        view.ShowDevicePicture(kDevicePictureBitmap);
        view.ShowMode(shot.look);
        // One fixed size keeps the three pictures comparable.
        sheet.resize(820, 560);
        GlmxSaveShot(sheet, QString::fromUtf8(shot.file));
    }
}

}  // namespace
}  // namespace kv::glmx::glmx_monitor_page_test
