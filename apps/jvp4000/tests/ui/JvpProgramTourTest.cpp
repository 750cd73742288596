// Orlent JVp4000 as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner, offscreen. Every page is visited at the size
// the window opens with: the values come from the device, the buttons have captions, no widget
// is squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include <string>

#include "Jvp4000Model.h"
#include "SheetTour.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/JvpProgram.h"

namespace kv::jvp4000::jvp_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

constexpr std::uint8_t kTourHardwareByte = 0x48;  // revision 9

class JvpProgramTourTest : public ProgramTourTest<JvpProgram> {
protected:
    JvpProgramTourTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
};

TEST_F(JvpProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    kv::hartsim::DeviceState state = kv::hartsim::Jvp4000DeviceState(0, kTourHardwareByte);
    SetTourIdentity(state, "TOUR-4K");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-jvp4000", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        EXPECT_EQ(ExpectDeviceValues(*sheet.GetPage(0), device), 4);
        EXPECT_EQ(CheckAllSheetPages(sheet, QStringLiteral("tour-jvp4000"), QString(), device),
                  (QStringList{"Monitor", "Trend", "Configure", "Calibrate", "Status", "Check"}));
    });
}

// The window opens before the positioner is connected and says that it connects while the
// modem settles.
TEST_F(JvpProgramTourTest, TheWindowOpensFirstAndShowsThatItConnects) {
    kv::hartsim::DeviceState state = kv::hartsim::Jvp4000DeviceState(0, kTourHardwareByte);
    SetTourIdentity(state, "TOUR-4K");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
    TourLookingAtRequests("orlent-jvp4000", [&](MainSheet& sheet) {
        EXPECT_TRUE(sheet.windowTitle().contains(QStringLiteral("TOUR-4K")))
            << sheet.windowTitle().toStdString();
    });
}

TEST_F(JvpProgramTourTest, AWrongDeviceIsToldOverTheConnectingWindowWhichCloses) {
    m_line.AddDevice(kv::hartsim::DefaultDevice(0));
    ExpectAWrongDeviceToldOnTheConnectingWindow("orlent-jvp4000");
}

}  // namespace
}  // namespace kv::jvp4000::jvp_program_tour_test
