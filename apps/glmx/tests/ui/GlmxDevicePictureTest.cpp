// Orlent GLMX's device picture window (dialog 151) offscreen: its caption and text, bitmap 130 of
// the program drawn at its own size at the top-left corner of placeholder 1026; and its picture.

#include "dialogs/GlmxDevicePictureDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "GlmxShots.h"

namespace kv::glmx::glmx_device_picture_test {
namespace {

TEST(GlmxDevicePictureTest, ShowsTheTransmitterAtItsPlaceholder) {
    GlmxDevicePictureDlg picture;
    picture.show();
    EXPECT_EQ(picture.windowTitle(), "Orlent GLMX");
    const auto* text = picture.findChild<QLabel*>(QStringLiteral("pictureText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Reading data from GLMX");
    EXPECT_EQ(picture.Placeholder()->objectName(), QStringLiteral("idc1026"));
    const QImage own(QStringLiteral(":/bitmaps/130.png"));
    ASSERT_FALSE(own.isNull()) << "bitmap 130 is a resource of the program";
    ASSERT_FALSE(picture.Picture().Bitmap().isNull());
    EXPECT_EQ(picture.Picture().size(), own.size()) << "never scaled";
    EXPECT_EQ(picture.Picture().mapTo(&picture, QPoint(0, 0)),
              picture.Placeholder()->mapTo(&picture, QPoint(0, 0)));
    test::GlmxSaveShot(picture, QStringLiteral("glmx-device-picture.png"));
}

}  // namespace
}  // namespace kv::glmx::glmx_device_picture_test
