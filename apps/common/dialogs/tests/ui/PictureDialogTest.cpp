#include "dialogs/CPictureDlg.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QWidget>

namespace kv::appkit::picture_dialog_test {
namespace {

// The programs' own pictures are tested with their resources; here no program's bitmaps are
// linked in, so the window has to come up without its picture and keep the placeholder's room.
TEST(PictureDialogTest, AMissingPictureLeavesThePlaceholderEmptyUnderTheCaption) {
    CPictureDlg dialog(1183, 4242, "Orlent JVP", nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Orlent JVP");
    EXPECT_EQ(dialog.objectName(), "devicePictureDialog");
    EXPECT_EQ(dialog.BitmapId(), 4242);
    EXPECT_TRUE(dialog.Picture().Bitmap().isNull());
    ASSERT_NE(dialog.Placeholder(), nullptr);
    EXPECT_EQ(dialog.Placeholder()->objectName(), "idc1183");
    EXPECT_EQ(dialog.Placeholder()->minimumSize(), QSize(150, 120));
    EXPECT_EQ(dialog.Placeholder()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
        << "without a picture the placeholder is not fixed to a size";
}

}  // namespace
}  // namespace kv::appkit::picture_dialog_test
