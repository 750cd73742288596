#pragma once
// Saves a window's picture for the GLMX window tests: into the test artifacts, and into
// KV_SHOTS_DIR when it is set.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include "Screenshots.h"

namespace kv::glmx::test {

inline void GlmxSaveShot(QWidget& window, const QString& name) {
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("glmx"));
    QDir().mkpath(dir);
    const QImage image = kv::ui::test::Render(window, 1.0);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/") + name));
    const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(image.save(shots + QStringLiteral("/") + name));
    }
}

}  // namespace kv::glmx::test
