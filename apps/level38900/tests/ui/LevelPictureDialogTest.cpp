/*
 * Shows the dialog with the transmitter's picture and checks its title, its text, the bitmap and
 * its size, and that the picture is visible, then saves a rendering.
 */
#include "dialogs/LevelPictureDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>

#include "Screenshots.h"
#include "dialogs/DialogBase.h"

namespace kv::level38900::level_picture_dialog_test {
namespace {

TEST(LevelPictureDialogTest, ShowsTheTransmittersPictureTitledByTheProgram) {
    const auto dialog = MakeLevelPictureDialog(nullptr);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Orlent 38900"));
    EXPECT_EQ(dialog->RemainingText()->text(), QStringLiteral("Reading data from 38900"));
    // Fatal, unlike the checks around it: without a bitmap the size check and the saved picture
    // would tell nothing.
    ASSERT_FALSE(dialog->Picture().Bitmap().isNull()) << "bitmap 22 is in the program";
    EXPECT_EQ(dialog->Picture().Bitmap().size(), QSize(96, 112));
    EXPECT_EQ(dialog->Placeholder()->objectName(), kv::dialogs::ControlName(kLevelPicturePlace));
    EXPECT_TRUE(dialog->Picture().isVisible());
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*dialog, 1.0).save(dir + QStringLiteral("/picture.png")));
    dialog->close();
}

}  // namespace
}  // namespace kv::level38900::level_picture_dialog_test
