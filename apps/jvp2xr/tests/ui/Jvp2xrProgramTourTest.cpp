// Orlent JVP II XR as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "Jvp2XrModel.h"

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

// The window opens first and shows that it reads while its start-up reads run (the first of
// them after the modem's settle time); the normal look returns once they are done.
TEST_F(Jvp2xrProgramTourTest, TheWindowShowsThatItReadsUntilTheStartUpReadsEnd) {
    kv::hartsim::Jvp2XrOptions options;
    kv::hartsim::DeviceState state = kv::hartsim::Jvp2XrDeviceState(options, 0);
    SetTourIdentity(state, "TOUR-XR");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Jvp2XrModel::Install(m_line, 0, options);
    TourLookingAtRequests("orlent-jvp2xr", [](MainSheet&) {});
    // Every start-up read found the window open, reading.
    const std::vector<WindowAtRequest> looks = Looks();
    EXPECT_GE(looks.size(), 10u);
    for (std::size_t i = 0; i < 10 && i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].progress.toStdString(), kv::appkit::kStartupReadsText) << "request " << i;
    }
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_program_tour_test
