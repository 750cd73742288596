// Orlent 38900 as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated level transmitter without and with its controller option
// (the standard and the controller page set), offscreen. Every page is visited at the size the
// window opens with: the values come from the device, the buttons have captions, no widget is
// squeezed or lies outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include <QTabWidget>
#include <string>

#include "Level38900Model.h"
#include "SheetTour.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "startup/LevelProgram.h"

namespace kv::level38900::level_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

struct LevelTourCase {
    const char* name;
    bool controller;
};

class LevelProgramTourTest
    : public ProgramTourTest<LevelProgram, ::testing::TestWithParam<LevelTourCase>> {
protected:
    LevelProgramTourTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
};

TEST_P(LevelProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    const LevelTourCase& c = GetParam();
    kv::hartsim::Level38900Options options;
    options.controller = c.controller;
    options.discreteOutputs = c.controller;
    options.secondOutput = c.controller;
    kv::hartsim::DeviceState state = kv::hartsim::Level38900DeviceState(options, 0);
    SetTourIdentity(state, "TOUR-LT");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Level38900Model::Install(m_line, 0, options);
    // A setpoint of its own: the Controller Monitor shows it.
    model->SetFloatLocally("Local Setpoint", 40.0F);
    // The device scales its setpoint to the level range ("LC Flags" bit 5): the box beside the
    // level gauge shows the setpoint in the gauge's units.
    ASSERT_EQ(model->Value("LC Flags").at(0) & 0x20U, 0x20U);
    const float scale = (state.upperRangeValue - state.lowerRangeValue) /
                        (model->FloatValue("Upper SP") - model->FloatValue("Lower SP"));
    const float level = model->FloatValue("Local Setpoint") * scale + state.lowerRangeValue -
                        model->FloatValue("Lower SP") * scale;
    const std::string levelText =
        QString::number(static_cast<double>(level), 'f', 2).toStdString();
    ASSERT_NE(levelText, "40.00");
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-38900", [&](MainSheet& sheet) {
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        // The first page shows the tag at least (the other captions are the device's names).
        EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 1);
        const QStringList visited =
            CheckAllSheetPages(sheet, QStringLiteral("tour-38900"),
                               QString::fromLatin1(c.name) + QLatin1Char('-'), device,
                               [&](const QString& caption, kv::ui::PropertyPage& page) {
                                   if (caption == QStringLiteral("Controller Monitor")) {
                                       EXPECT_TRUE(AwaitShown(page, "edit1053", "40.00"))
                                           << ShownText(page, "edit1053");
                                       EXPECT_TRUE(AwaitShown(page, "edit1072", levelText))
                                           << ShownText(page, "edit1072") << " for "
                                           << levelText;
                                   }
                               });
        EXPECT_EQ(visited.contains(QStringLiteral("Controller Monitor")), c.controller)
            << visited.join(QLatin1Char(',')).toStdString();
    });
}

const LevelTourCase kLevelTourCases[] = {{"Standard", false}, {"Controller", true}};

INSTANTIATE_TEST_SUITE_P(PageSets, LevelProgramTourTest, ::testing::ValuesIn(kLevelTourCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LevelStartupWindowTest : public ProgramTourTest<LevelProgram> {
protected:
    LevelStartupWindowTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
};

// The window opens before the transmitter is connected (its first page reads while the sheet
// is set up) and says that it connects while the modem settles; the controller read at the
// connection still brings its pages.
TEST_F(LevelStartupWindowTest, TheWindowOpensFirstAndShowsThatItConnects) {
    kv::hartsim::Level38900Options options;
    options.controller = true;
    kv::hartsim::DeviceState state = kv::hartsim::Level38900DeviceState(options, 0);
    SetTourIdentity(state, "TOUR-LT");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::Level38900Model::Install(m_line, 0, options);
    TourLookingAtRequests("orlent-38900", [&](MainSheet& sheet) {
        QStringList captions;
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            captions << sheet.Tabs()->tabText(i).remove(QLatin1Char('&'));
        }
        EXPECT_TRUE(captions.contains(QStringLiteral("Controller Monitor")))
            << captions.join(QLatin1Char(',')).toStdString();
    });
}

TEST_F(LevelStartupWindowTest, AWrongDeviceIsToldOverTheConnectingWindowWhichCloses) {
    m_line.AddDevice(kv::hartsim::DefaultDevice(0));
    ExpectAWrongDeviceToldOnTheConnectingWindow("orlent-38900");
}

}  // namespace
}  // namespace kv::level38900::level_program_tour_test
