/*
 * Checks which of three pictures the program shows for a device. The first test asks PictureFor
 * directly with two option bytes and a firmware number. The second puts such values into the
 * program's globals, opens the dialog and checks that it arrives at the expected picture and lays
 * it over its placeholder. The globals are shared by the whole program, so they are reset before
 * each case and after the last.
 */
#include "dialogs/CDevicePictureDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "Screenshots.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr::jvp2xr_device_picture_test {
namespace {

struct PictureCase {
    const char* name;
    std::uint8_t option0;
    std::uint8_t option1;
    std::uint16_t firmware;
    int bitmap;
};

TEST(Jvp2xrDevicePictureTest, ThePictureFollowsOptionLevelFirmwareAndSensors) {
    // Option level 1 decides first: 0x20 with 0x02 and firmware 30000 still gives the other
    // housing, although the old firmware and the single sensor both point to two gauges. Without
    // it, 30104 gives two gauges and 30105 three, unless the 0x02 bit is set.
    const PictureCase cases[] = {
        {"option level 1 (0x3F)", 0x3F, 0x00, 40101, kPictureOtherHousing},
        {"option level 1, old firmware", 0x20, 0x02, 30000, kPictureOtherHousing},
        {"firmware 30104", 0x00, 0x00, 30104, kPictureTwoGauges},
        {"one pressure sensor", 0x40, 0x02, 30105, kPictureTwoGauges},
        {"firmware 30105, two sensors", 0x00, 0x00, 30105, kPictureThreeGauges},
        {"option level 2", 0x5F, 0x00, 40101, kPictureThreeGauges},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureFor(c.option0, c.option1, c.firmware), c.bitmap);
    }
}

TEST(Jvp2xrDevicePictureTest, TheDialogShowsTheVariantsPictureAtThePlaceholdersCorner) {
    const PictureCase cases[] = {
        {"three gauges", 0x00, 0x00, 30105, kPictureThreeGauges},
        {"two gauges", 0x00, 0x02, 30105, kPictureTwoGauges},
        {"other housing", 0x3F, 0x00, 30105, kPictureOtherHousing},
    };
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2xr"));
    QDir().mkpath(dir);
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJvp2xr();
        BoundBytes("OptionConfig")[0] = c.option0;
        BoundBytes("OptionConfig")[1] = c.option1;
        Jvp2xr().firmwareNumber = c.firmware;
        CDevicePictureDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.BitmapId(), c.bitmap);
        const QImage own(QStringLiteral(":/bitmaps/%1.png").arg(c.bitmap));
        ASSERT_FALSE(own.isNull()) << "the picture is a resource of the program";
        ASSERT_FALSE(dialog.Picture().Bitmap().isNull());
        EXPECT_EQ(dialog.Picture().size(), own.size()) << "never scaled";
        EXPECT_TRUE(dialog.Picture().isVisible());
        // Both corners are turned into dialog coordinates, so the comparison holds even if the two
        // widgets have different parents.
        EXPECT_EQ(dialog.Picture().mapTo(&dialog, QPoint(0, 0)),
                  dialog.Placeholder()->mapTo(&dialog, QPoint(0, 0)));
        EXPECT_EQ(dialog.Placeholder()->objectName(), "idc1320");
        dialog.adjustSize();
        EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                        .save(dir + QStringLiteral("/i70-picture-%1.png").arg(c.bitmap)));
    }
    ResetJvp2xr();
}

}  // namespace
}  // namespace kv::jvp2xr::jvp2xr_device_picture_test
