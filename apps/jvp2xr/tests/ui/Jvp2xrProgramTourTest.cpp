// Orlent JVP II XR as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "Jvp2XrModel.h"
#include "PositionerTour.h"
#include "startup/Jvp2xrProgram.h"

namespace kv::jvp2xr::jvp2xr_program_tour_test {
namespace {

class Jvp2xrProgramTourTest
    : public kv::appkit::test::PositionerTourTest<Jvp2xrProgram, kv::hartsim::Jvp2XrModel,
                                                  kv::hartsim::Jvp2XrOptions> {};

TEST_F(Jvp2xrProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    TourPositioner({"orlent-jvp2xr", "TOUR-XR", "tour-jvp2xr",
                    {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status",
                     "Check"}},
                   &kv::hartsim::Jvp2XrDeviceState);
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_program_tour_test
