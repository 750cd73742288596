// Orlent JVP2 as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "Jvp2Model.h"
#include "SheetTour.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/Jvp2Program.h"

namespace kv::jvp2::jvp2_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

class Jvp2ProgramTourTest : public ProgramTourTest<Jvp2Program> {};

TEST_F(Jvp2ProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    kv::hartsim::Jvp2Options options;
    options.signalMa = kTourSignalMa;
    kv::hartsim::DeviceState state = kv::hartsim::Jvp2DeviceState(options, 0);
    SetTourIdentity(state, "TOUR-J2");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Jvp2Model::Install(m_line, 0, options);
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-jvp2", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 3);
        EXPECT_EQ(CheckAllSheetPages(sheet, QStringLiteral("tour-jvp2"), QString(), device,
                                     ExpectTourSignal),
                  (QStringList{"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics",
                               "Status", "Check"}));
    });
}

}  // namespace
}  // namespace kv::jvp2::jvp2_program_tour_test
