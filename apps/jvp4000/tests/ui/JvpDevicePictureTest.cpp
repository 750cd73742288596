/*
 * Shows the device picture dialog with the positioner's options and checks where its picture lies
 * and how large it is. The picture keeps its own size, and the placeholder marks its top left
 * corner and grows when the picture is larger. Corners are compared in the dialog's coordinates,
 * after show() has laid the dialog out. No device or server is needed, since the bitmap is a
 * resource of the program.
 */
#include "dialogs/CDevicePictureDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "Screenshots.h"
#include "dialogs/JvpDialogHelp.h"

namespace kv::jvp4000::jvp_device_picture_test {
namespace {

TEST(JvpDevicePictureTest, ThePositionersPictureSitsAtThePlaceholdersCornerAtItsOwnSize) {
    kv::pallas::CDevicePictureDlg dialog(JvpDevicePictureOptions(), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Orlent JVp4000");
    const CBitmapWnd& picture = dialog.Picture();
    ASSERT_FALSE(picture.Bitmap().isNull()) << "bitmap 134 is a resource of the program";
    // Loaded separately from the same resource, so the expected size does not come from the dialog
    // under test.
    QImage own(QStringLiteral(":/bitmaps/134.png"));
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(picture.size(), own.size()) << "never scaled";
    EXPECT_TRUE(picture.isVisible());
    EXPECT_EQ(picture.mapTo(&dialog, QPoint(0, 0)),
              dialog.Placeholder()->mapTo(&dialog, QPoint(0, 0)));
    EXPECT_EQ(dialog.Placeholder()->objectName(), "idc1355");
    EXPECT_GE(dialog.Placeholder()->width(), own.width()) << "the count below stays clear";

    // The count is text below the picture, which is why the placeholder had to be at least as wide
    // as the bitmap.
    dialog.ShowRemaining(3);
    EXPECT_EQ(dialog.RemainingText()->text(), "3 operations remaining");
    // Fitted to its contents first, as the pending layout request would.
    EXPECT_TRUE(kv::ui::test::SaveRendered(dialog,
                                           kv::ui::test::ArtifactsDir(QStringLiteral("jvp4000")),
                                           QStringLiteral("device_picture.png")));
}

TEST(JvpDevicePictureTest, APictureLargerThanThePlaceholderKeepsItsCorner) {
    kv::pallas::CDevicePictureDlg dialog(JvpDevicePictureOptions(), nullptr);
    // Taken before show(), while the placeholder still has its original size; afterwards it has
    // grown to fit the picture.
    const QSize placeholder = dialog.Placeholder()->size();
    dialog.show();
    const QImage own(QStringLiteral(":/bitmaps/134.png"));
    // Guards the premise: with a picture that fits, the checks below would hold without any
    // growing.
    ASSERT_TRUE(own.width() > placeholder.width() || own.height() > placeholder.height())
        << "the positioner's picture is larger than its 85 x 65 placeholder";
    EXPECT_EQ(dialog.Picture().mapTo(&dialog, QPoint(0, 0)),
              dialog.Placeholder()->mapTo(&dialog, QPoint(0, 0)));
    EXPECT_GE(dialog.Placeholder()->width(), own.width()) << "the picture is not cut";
    EXPECT_GE(dialog.Placeholder()->height(), own.height());
    EXPECT_EQ(dialog.Picture().size(), own.size());
}

TEST(JvpDevicePictureTest, AMissingPictureLeavesTheDialogWithoutOne) {
    // No bitmap has the number 987654, so loading yields a null image. The dialog must still open,
    // with the picture hidden.
    kv::pallas::CDevicePictureDlg dialog({"Orlent JVp4000", 987654, 1355, QSize(136, 106)},
                                         nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.Picture().Bitmap().isNull());
    EXPECT_FALSE(dialog.Picture().isVisible());
}

}  // namespace
}  // namespace kv::jvp4000::jvp_device_picture_test
