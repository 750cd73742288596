// Orlent GLMX as the user runs it: the program's own start-up and sheet with the launcher's
// command line, against the simulated transmitter in each mode's page set and with its
// controller on and off, offscreen. Every page is visited at the size the window opens with:
// the values come from the device, the buttons have captions, no widget is squeezed or lies
// outside the window, and each page leaves its picture in the artifacts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "GlmxModel.h"
#include "SheetTour.h"
#include "kv/hartsim/LineSimulator.h"
#include "sheet/GlmxPageHooks.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgram.h"

namespace kv::glmx::glmx_program_tour_test {
namespace {

using kv::appkit::MainSheet;
using namespace kv::appkit::test;

struct GlmxTourCase {
    const char* name;
    std::uint8_t mode;
    const char* modeText;
    bool controller;
};

class GlmxProgramTourTest
    : public ProgramTourTest<GlmxProgram, ::testing::TestWithParam<GlmxTourCase>> {
protected:
    void SetUp() override { ResetGlmx(); }
    void TearDown() override { ResetGlmx(); }

    // The user types the tag and the descriptor in small letters on the Configuration page and
    // applies them: every write is answered (the transmitter keeps capitals), so the page holds
    // no change any more.
    static void ApplyAnEntry(GlmxSheet& sheet) {
        kv::ui::PropertyPage* page = nullptr;
        for (int i = 0; i < sheet.GetPageCount() && page == nullptr; ++i) {
            if (sheet.GetPage(i)->findChild<QLineEdit*>(QStringLiteral("failsafe")) != nullptr) {
                page = sheet.GetPage(i);
            }
        }
        ASSERT_NE(page, nullptr) << "no Configuration page";
        ASSERT_TRUE(sheet.SetActivePage(page));
        for (const auto& [name, text] :
             {std::pair{"tag", "tour-gx"}, {"descriptor", "toured device"}}) {
            auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr) << name;
            ASSERT_TRUE(edit->isEnabled()) << name;
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QAbstractButton* apply = nullptr;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Apply")) {
                apply = button;
            }
        }
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !apply->isEnabled(); }, kTourWaitMs));
        const auto* ops = dynamic_cast<const GlmxPageOps*>(page);
        ASSERT_NE(ops, nullptr);
        EXPECT_FALSE(ops->IsModified());
    }
};

TEST_P(GlmxProgramTourTest, EveryPageShowsTheDeviceAndFitsTheWindow) {
    const GlmxTourCase& c = GetParam();
    kv::hartsim::GlmxOptions options;
    options.mode = c.mode;
    options.controllerOption = c.controller;
    options.controllerOn = c.controller;
    kv::hartsim::DeviceState state = kv::hartsim::GlmxDeviceState(options, 0);
    SetTourIdentity(state, "TOUR-GX");
    m_line.AddDevice(state);
    const auto model = kv::hartsim::GlmxModel::Install(m_line, 0, options);
    ASSERT_NO_FATAL_FAILURE(ServeLine());
    RunTour("orlent-glmx", [&](MainSheet& sheet) {
        auto& glmx = dynamic_cast<GlmxSheet&>(sheet);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return glmx.ModeText()->text() == c.modeText; }, kTourWaitMs))
            << glmx.ModeText()->text().toStdString();
        ASSERT_TRUE(AwaitPageCount(sheet, 2));
        const std::vector<ShownValue> device = TourIdentity(state);
        EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 3);
        const QStringList visited =
            CheckAllSheetPages(sheet, QStringLiteral("tour-glmx"),
                               QString::fromLatin1(c.name) + QLatin1Char('-'), device);
        EXPECT_GE(visited.size(), 2) << visited.join(QLatin1Char(',')).toStdString();
        if (c.mode == kConfigureMode) {
            ASSERT_NO_FATAL_FAILURE(ApplyAnEntry(glmx));
            // Leaving the mode looks at every page of the mode, not only the one applied: none
            // may still hold a change, so no question is asked and the pages are left.
            EXPECT_EQ(glmx.LeaveConfigurationMode(), 1);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        }
    });
}

const GlmxTourCase kGlmxTourCases[] = {
    {"Operating", kOperatingMode, "Operating", false},
    {"OperatingController", kOperatingMode, "Operating", true},
    {"Configuration", kConfigureMode, "Configuration", false},
    {"Calibration", kCalibrateMode, "Calibration", false},
};

INSTANTIATE_TEST_SUITE_P(PageSets, GlmxProgramTourTest, ::testing::ValuesIn(kGlmxTourCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_program_tour_test
