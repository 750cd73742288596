// Orlent JVP2 as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "Jvp2Model.h"
#include "PositionerTour.h"
#include "startup/Jvp2Program.h"

namespace kv::jvp2::jvp2_program_tour_test {
namespace {

class Jvp2ProgramTourTest
    : public kv::appkit::test::PositionerTourTest<Jvp2Program, kv::hartsim::Jvp2Model,
                                                  kv::hartsim::Jvp2Options> {};

TEST_F(Jvp2ProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    TourPositioner({"orlent-jvp2", "TOUR-J2", "tour-jvp2",
                    {"Monitor", "Trend", "Configure", "Calibrate", "Diagnostics", "Status",
                     "Check"}},
                   &kv::hartsim::Jvp2DeviceState);
}

}  // namespace
}  // namespace kv::jvp2::jvp2_program_tour_test
