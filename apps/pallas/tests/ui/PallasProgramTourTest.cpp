// Orlent Pallas as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated adapter, offscreen. Every page is visited at the size the
// window opens with: the values come from the device, the buttons have captions, no widget is
// squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include <QLabel>

#include "PallasModel.h"
#include "SheetTour.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/PallasProgram.h"

namespace kv::pallas::pallas_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

class PallasProgramTourTest : public ProgramTourTest<PallasProgram> {
protected:
    PallasProgramTourTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
};

TEST_F(PallasProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    const kv::hartsim::PallasOptions options;
    kv::hartsim::DeviceState state =
        kv::hartsim::PallasDeviceState(kv::hartsim::PallasOptions::Variant::Pallas, 0);
    SetTourIdentity(state, "TOUR-PA");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::PallasModel::Install(m_line, 0, options);
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-pallas", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 3);
        EXPECT_EQ(CheckAllSheetPages(sheet, QStringLiteral("tour-pallas"), QString(), device),
                  (QStringList{"Overview", "Trend", "Configure", "Maintenance", "Status",
                               "Communication", "Alerts", "Battery"}));
    });
}

// The window opens before the adapter is connected and says that it connects while the modem
// settles; the connected adapter then names it (a Lancet here, not the Pallas it opened as).
TEST_F(PallasProgramTourTest, TheWindowOpensFirstAndShowsThatItConnects) {
    kv::hartsim::PallasOptions options;
    options.variant = kv::hartsim::PallasOptions::Variant::Lancet;
    kv::hartsim::DeviceState state = kv::hartsim::PallasDeviceState(options.variant, 0);
    SetTourIdentity(state, "TOUR-LA");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::PallasModel::Install(m_line, 0, options);
    TourLookingAtRequests("orlent-pallas", [&](MainSheet& sheet) {
        EXPECT_EQ(sheet.ProductTitle(), "Orlent LANCET");
        EXPECT_TRUE(sheet.windowTitle().contains(QStringLiteral("LANCET")))
            << sheet.windowTitle().toStdString();
        EXPECT_TRUE(sheet.windowTitle().contains(QStringLiteral("TOUR-LA")));
        const auto* name = sheet.findChild<QLabel*>(QStringLiteral("deviceNameLabel"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text().toStdString(), "LANCET");
    });
}

TEST_F(PallasProgramTourTest, AWrongDeviceIsToldOverTheConnectingWindowWhichCloses) {
    m_line.AddDevice(
        kv::hartsim::PallasDeviceState(kv::hartsim::PallasOptions::Variant::WrongIdentity, 0));
    ExpectAWrongDeviceToldOnTheConnectingWindow("orlent-pallas");
}

}  // namespace
}  // namespace kv::pallas::pallas_program_tour_test
