// Orlent JVP II XR as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "Jvp2XrModel.h"
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <mutex>

#include "PositionerTour.h"
#include "SheetTour.h"
#include "sheet/StartupReads.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/Jvp2xrProgram.h"

namespace kv::jvp2xr::jvp2xr_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

class Jvp2xrProgramTourTest
    : public kv::appkit::test::PositionerTourTest<Jvp2xrProgram, kv::hartsim::Jvp2XrModel,
                                                  kv::hartsim::Jvp2XrOptions> {};

TEST_F(Jvp2xrProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    TourPositioner({"orlent-jvp2xr", "TOUR-XR", "tour-jvp2xr",
                    {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status",
                     "Check"}},
                   &kv::hartsim::Jvp2XrDeviceState);
}

// What the window showed when the line heard a request.
struct LookAtRequest {
    bool windowShown = false;
    QString progress;
    bool busyCursor = false;
};

// The window opens first and shows that it reads while its start-up reads run (the first of
// them after the modem's settle time); the normal look returns once they are done.
TEST_F(Jvp2xrProgramTourTest, TheWindowShowsThatItReadsUntilTheStartUpReadsEnd) {
    kv::hartsim::Jvp2XrOptions options;
    kv::hartsim::DeviceState state = kv::hartsim::Jvp2XrDeviceState(options, 0);
    SetTourIdentity(state, "TOUR-XR");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Jvp2XrModel::Install(m_line, 0, options);
    std::mutex looksMutex;
    std::vector<LookAtRequest> looks;
    RecordRequests();
    // Runs on the line's thread while the UI thread waits for the request's reply (the reads
    // run on it): it only reads the windows, which nothing changes meanwhile.
    SetRequestHook([&](std::size_t) {
        LookAtRequest look;
        MainSheet* sheet = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<MainSheet*>(window)) {
                sheet = main;
            }
        }
        if (sheet != nullptr) {
            look.windowShown = sheet->isVisible();
            look.progress = sheet->StartupProgress()->isVisible()
                                ? sheet->StartupProgress()->text()
                                : QString();
        }
        const QCursor* cursor = QApplication::overrideCursor();
        look.busyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        const std::lock_guard guard(looksMutex);
        looks.push_back(look);
    });
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-jvp2xr", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        QLabel* progress = sheet.StartupProgress();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !progress->isVisible(); }, kTourWaitMs));
        SetRequestHook(nullptr);
        EXPECT_TRUE(progress->text().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    const std::lock_guard guard(looksMutex);
    ASSERT_FALSE(looks.empty());
    // The first request (after the settle time) and every start-up read found the window open,
    // reading.
    EXPECT_TRUE(looks.front().windowShown);
    EXPECT_EQ(looks.front().progress.toStdString(), kv::appkit::kStartupReadsText);
    EXPECT_TRUE(looks.front().busyCursor);
    EXPECT_GE(looks.size(), 10u);
    for (std::size_t i = 0; i < 10 && i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].progress.toStdString(), kv::appkit::kStartupReadsText) << "request " << i;
    }
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_program_tour_test
