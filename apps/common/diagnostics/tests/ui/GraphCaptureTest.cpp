// The report's picture of the diagnostic graph offscreen: the graph control alone (not its
// window) on a white background goes to the clipboard at its size, and the report reads it back
// as a PNG picture group.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/GraphCapture.h"
#include "report/ReportPicture.h"

namespace kv::appkit::graph_capture_test {

TEST(GraphCaptureTest, TheGraphAloneGoesToTheClipboardOnWhiteAndComesBackAsPng) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addSpacing(120);  // the dialog around the graph must not be in the picture
    auto* graph = new DiagGraphWidget(&window);
    layout->addWidget(graph);
    window.resize(DiagGraphWidget::kWidth + 200, DiagGraphWidget::kHeight + 200);
    window.show();
    const float x[] = {10, 20, 30};
    const float y[] = {0, 50, 100};
    graph->SetScale({0, 40, 0, 100});
    graph->SetCurve(0, x, y);
    QGuiApplication::clipboard()->clear();

    std::vector<int> waits;
    ASSERT_TRUE(CaptureGraphToClipboard(*graph, [&waits](int ms) {
        waits.push_back(ms);
        QApplication::processEvents();
    }));
    EXPECT_EQ(waits, std::vector<int>{1000});

    const auto picture = ClipboardPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, graph->width());
    EXPECT_EQ(picture->height, graph->height());
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(picture->png), "PNG"));
    EXPECT_EQ(image.size(), graph->size());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    const std::string group = PictureGroup(*picture);
    EXPECT_EQ(group.rfind("{\\pict\\pngblip\\picw" + std::to_string(graph->width()), 0), 0U);
}

TEST(GraphCaptureTest, AGraphWithoutAPictureLeavesNoOlderPictureForTheReport) {
    DiagGraphWidget graph;
    graph.setFixedSize(0, 0);
    QImage older(4, 4, QImage::Format_RGB32);
    older.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(older);
    EXPECT_FALSE(CaptureGraphToClipboard(graph, [](int) {}));
    EXPECT_FALSE(ClipboardPicture().has_value());
}

TEST(GraphCaptureTest, AnEmptyClipboardGivesNoPicture) {
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardPicture().has_value());
}

}  // namespace kv::appkit::graph_capture_test
