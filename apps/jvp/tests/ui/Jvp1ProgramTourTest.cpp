// Orlent JVP as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated positioner with and without its controller option,
// offscreen. Every page of the page set is visited at the size the window opens with: the values
// come from the device, the buttons have captions, no widget is squeezed or lies outside the
// window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include "JvpModel.h"
#include "SheetTour.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/Jvp1Program.h"

namespace kv::jvp::jvp1_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

struct Jvp1TourCase {
    const char* name;
    bool controller;
};

class Jvp1ProgramTourTest
    : public ProgramTourTest<Jvp1Program, ::testing::TestWithParam<Jvp1TourCase>> {};

TEST_P(Jvp1ProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    const Jvp1TourCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.controller = c.controller;
    options.signalMa = kTourSignalMa;
    kv::hartsim::DeviceState state = kv::hartsim::JvpDeviceState(options, 0);
    SetTourIdentity(state, "TOUR-J1");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::JvpModel::Install(m_line, 0, options);
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-jvp", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 3);
        const QStringList visited =
            CheckAllSheetPages(sheet, QStringLiteral("tour-jvp"),
                               QString::fromLatin1(c.name) + QLatin1Char('-'), device,
                               ExpectTourSignal);
        EXPECT_EQ(visited.contains(QStringLiteral("Controller Config")), c.controller)
            << visited.join(QLatin1Char(',')).toStdString();
    });
}

const Jvp1TourCase kJvp1TourCases[] = {{"Positioner", false}, {"Controller", true}};

INSTANTIATE_TEST_SUITE_P(PageSets, Jvp1ProgramTourTest, ::testing::ValuesIn(kJvp1TourCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::jvp1_program_tour_test
