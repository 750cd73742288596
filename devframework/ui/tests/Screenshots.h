#pragma once
// Where the window tests put the pictures they render for people to look at, and the rendering
// itself: <build>/artifacts/<folder> (or $KV_TEST_ARTIFACTS/<folder>).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kv::ui::test {

// Made when missing: which test of a binary renders first depends on how ctest shards it.
inline QString ArtifactsDir(const QString& folder) {
    const QString fromEnv = qEnvironmentVariable("KV_TEST_ARTIFACTS");
    const QString root =
        fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../artifacts")
                          : fromEnv;
    const QString dir = QDir::cleanPath(root + QStringLiteral("/") + folder);
    QDir().mkpath(dir);
    return dir;
}

// The folder of the pictures the programs' window tests render for review, made when missing:
// <build>/artifacts/shots (or $KV_TEST_ARTIFACTS/shots).
inline QString ShotsDir() {
    return ArtifactsDir(QStringLiteral("shots"));
}

// Renders `widget` at `ratio` device pixels per logical pixel, on the window background.
inline QImage Render(QWidget& widget, qreal ratio) {
    QPixmap pixmap(widget.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(widget.palette().color(QPalette::Window));
    widget.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap.toImage();
}

// Renders `widget`, first fitted to its contents, into `dir` (made when missing) as `name`; false
// when the picture could not be saved.
inline bool SaveRendered(QWidget& widget, const QString& dir, const QString& name) {
    widget.adjustSize();
    QDir().mkpath(dir);
    return Render(widget, 1.0).save(dir + QStringLiteral("/") + name);
}

}  // namespace kv::ui::test
