// The diagnostic report end to end offscreen: a graph with a step test, its result lines and its
// picture taken from the real clipboard, written to the report file by Print Report. The graph's
// picture is decoded from the report and kept for people to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "ReportTestSupport.h"
#include "Screenshots.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphReportOwner.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/GraphCapture.h"
#include "report/PrintDiagReport.h"

namespace kv::appkit::diag_report_print_ui_test {

// Stops right after the width's control word, so a test can append the expected digits.
constexpr const char* kPictureStart = "{\\pict\\pngblip\\picw";

// The last picture group of the report: its size and PNG.
QImage LastPicture(const std::string& report) {
    const std::size_t start = report.rfind(kPictureStart);
    if (start == std::string::npos) {
        return {};
    }
    // The first blank ends the picture's control words; the hex digits run from there to the
    // closing brace.
    const std::size_t hex = report.find(' ', start) + 1;
    const std::size_t end = report.find('}', hex);
    QImage image;
    // fromHex() skips characters that are not hex digits, so line breaks in the data do no harm.
    // Data that is not a PNG leaves the image null, which the caller checks for.
    image.loadFromData(
        QByteArray::fromHex(QByteArray::fromStdString(report.substr(hex, end - hex))), "PNG");
    return image;
}

TEST(DiagReportPrintUiTest, AStepGraphIsReportedWithItsLinesAndItsOwnPicture) {
    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    diag_test::FakeDiagDevice device;
    device.bytes["Pressure Units"] = {6};
    device.texts["Tag"] = "VALVE-7";
    diag_test::FakeGraphDialogs dialogs;
    QWidget window;
    // The layout and the graph belong to the window. It is declared before the model and the
    // report owner, so it outlives both of them.
    auto* layout = new QVBoxLayout(&window);
    auto* graph = new DiagGraphWidget(&window);
    layout->addWidget(graph);
    // Showing the window lets the layout give the graph its real size, which the report's picture
    // is compared with later.
    window.show();

    // The curve is in place before Initialise() runs. The step is 60 wide, so the peak of 83
    // overshoots 80 by 3, or 5 percent, and 86 percent of the way is 20 + 0.86 * 60 = 71.6, a
    // level the samples approach slowly. The report line checked below shows both results.
    Diagnostics().diagCurves = diag_test::OneStep(
        20, 80, {20, 30, 40, 50, 60, 65, 70, 71, 71.5F, 71.55F, 71.58F, 71.59F, 71.6F, 72, 83});
    DiagGraphModel model(device, *graph, dialogs);
    model.Slot(0).kind = 2;
    model.Initialise();
    QApplication::processEvents();

    // Handles pending events in place of a timed wait and ignores the length asked for, so the
    // test does not sleep.
    const auto settle = [](int) { QApplication::processEvents(); };
    // The capture function holds settle by reference, so settle must be declared before the owner.
    // Only group 0 gets a heading text; the others get an empty one.
    DiagGraphReportOwner owner(
        model, {6, false}, [graph, &settle] { CaptureGraphToClipboard(*graph, settle); },
        [](int group) { return group == 0 ? std::string("VALVE-7 - 03/05/2024 09:07") : ""; });
    std::vector<std::vector<std::string>> started;
    DiagReportPrintOptions options;
    // A fixed clock keeps the writer's time independent of the day the test runs.
    options.writer.localTime = reporttest::ExampleTime;
    options.writer.waitWithMessages = settle;
    // Records the command line and claims success without starting anything, which lets the print
    // end as Opened.
    options.wordPad.start = [&started](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return StartOutcome::Started;
    };
    options.findWordPad = [] { return std::string("/usr/bin/wordpad"); };
    options.reportPath = scratch.Folder() / "Temp.rtf";
    ASSERT_EQ(PrintDiagReport(owner, options), PrintReportOutcome::Opened);
    ASSERT_EQ(started.size(), 1U);

    const std::string report = reporttest::ReadAll(options.reportPath);
    EXPECT_NE(report.find("\\cf1\\fs20 \tStep Test\\par \r\n"), std::string::npos);
    EXPECT_NE(report.find("\\cf1\\fs20   VALVE-7 - 03/05/2024 09:07\\par \r\n"), std::string::npos);
    EXPECT_NE(report.find("\\cf1\\fs20 \tStep 20.000  to 80.000     T86=1.300   sec.    "
                          "Overshoot=5.000   %\\par \r\n"),
              std::string::npos);
    // The size written in the picture's head must be the widget's own.
    EXPECT_NE(report.find(std::string(kPictureStart) + std::to_string(graph->width()) + "\\pich" +
                          std::to_string(graph->height())),
              std::string::npos);
    const QImage picture = LastPicture(report);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), graph->size());
    // A white pixel just inside the corner shows that the graph's background was painted; a black
    // or transparent picture fails here.
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));
    const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("diagreport"));
    QDir().mkpath(folder);
    picture.save(folder + QStringLiteral("/step-report-graph.png"));
}

}  // namespace kv::appkit::diag_report_print_ui_test
