/*
 * Draws a parent widget with the bitmap window on it into an image and reads single pixels back,
 * to tell where the picture covers the parent and where the parent shows through. Each test builds
 * its own parent and window, and calls ShowBitmap with a picture or a resource number and a
 * position in the parent. The return value tells whether the window was visible before the call,
 * so a first call gives false even when it makes the window appear.
 */
#include "dialogs/CBitmapWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace kv::dialogs::test {
namespace {

// Three clearly different colours, so that one pixel tells parent, picture and uncut key colour
// apart.
const QColor kParentColor(0x20, 0x60, 0xC0);
const QColor kPictureColor(0xC0, 0x30, 0x30);
const QColor kKey = QColor::fromRgb(CBitmapWnd::kKeyColor);

// A parent that paints itself in one colour, so that cut-out pixels show it.
class Parent : public QWidget {
public:
    Parent() {
        QPalette palette;
        palette.setColor(QPalette::Window, kParentColor);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(120, 80);
    }
};

// 12 by 8 in the picture colour; the key colour in the first column and in the 3 by 2 block at
// (6, 4).
QImage Picture(bool withKey) {
    // This format has no alpha channel, so a see-through pixel can come from the key colour alone.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(kPictureColor);
    if (withKey) {
        for (int y = 0; y < image.height(); ++y) {
            image.setPixelColor(0, y, kKey);
        }
        for (int x = 6; x < 9; ++x) {
            for (int y = 4; y < 6; ++y) {
                image.setPixelColor(x, y, kKey);
            }
        }
    }
    return image;
}

// The image has the parent's size, so a pixel is addressed in parent coordinates: picture position
// plus offset.
QImage Rendered(QWidget& parent) {
    QPixmap pixmap(parent.size());
    parent.render(&pixmap);
    return pixmap.toImage();
}

TEST(CBitmapWndTest, KeyColourPixelsShowTheParentAndTheRestTheUnscaledPicture) {
    Parent parent;
    CBitmapWnd picture;
    EXPECT_FALSE(picture.ShowBitmap(&parent, Picture(true), 30, 20)) << "not visible before";
    parent.show();
    QApplication::processEvents();

    EXPECT_EQ(picture.objectName(), "idc1000");
    EXPECT_EQ(picture.geometry(), QRect(30, 20, 12, 8)) << "the picture's own size";
    const QImage seen = Rendered(parent);
    struct Probe {
        const char* name;
        QPoint at;  // in the picture
        QColor want;
    };
    // The block covers x 6 to 8 and y 4 to 5, so (5, 4) and (7, 6) touch it from outside and catch
    // a mask that is one pixel too large. With the offset, (7, 5) is read at (37, 25).
    const Probe probes[] = {
        {"key column", {0, 3}, kParentColor},        {"key block", {7, 5}, kParentColor},
        {"picture left", {1, 0}, kPictureColor},     {"picture right", {11, 7}, kPictureColor},
        {"beside the block", {5, 4}, kPictureColor}, {"below the block", {7, 6}, kPictureColor},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(seen.pixelColor(p.at + QPoint(30, 20)), p.want);
    }
    // The picture's last column is 30 + 11 = 41, so 42 is the first one beside it.
    EXPECT_EQ(seen.pixelColor(QPoint(42, 20)), kParentColor) << "nothing drawn beyond the picture";
}

TEST(CBitmapWndTest, APictureWithoutKeyPixelsIsAWholeRectangleThatNeverStretches) {
    Parent parent;
    CBitmapWnd picture;
    picture.ShowBitmap(&parent, Picture(false), 4, 4);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(picture.mask(), QRegion(0, 0, 12, 8));
    // Neither a direct resize nor a growing parent may change the window's size.
    picture.resize(60, 40);
    parent.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(picture.size(), QSize(12, 8)) << "the window keeps the picture's size";
    const QImage seen = Rendered(parent);
    // (15, 11) is the picture's last pixel; (16, 12) is the first one diagonally beyond it.
    EXPECT_EQ(seen.pixelColor(QPoint(4 + 11, 4 + 7)), kPictureColor);
    EXPECT_EQ(seen.pixelColor(QPoint(4 + 12, 4 + 8)), kParentColor);
}

TEST(CBitmapWndTest, ASecondPictureReplacesTheFirstAndReportsTheWindowWasVisible) {
    Parent parent;
    parent.show();
    CBitmapWnd picture;
    EXPECT_FALSE(picture.ShowBitmap(&parent, Picture(true), 0, 0));
    // The second picture has no key pixels, so a mask left over from the first would fail the
    // whole-rectangle check below.
    EXPECT_TRUE(picture.ShowBitmap(&parent, Picture(false).scaled(20, 10), 5, 6));
    EXPECT_EQ(picture.geometry(), QRect(5, 6, 20, 10));
    EXPECT_EQ(picture.Bitmap().size(), QSize(20, 10));
    EXPECT_EQ(picture.mask(), QRegion(0, 0, 20, 10));
}

TEST(CBitmapWndTest, APictureAllInTheKeyColourShowsNothing) {
    Parent parent;
    CBitmapWnd picture;
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(kKey);
    picture.ShowBitmap(&parent, image, 8, 8);
    parent.show();
    QApplication::processEvents();
    const QImage seen = Rendered(parent);
    // The picture covers x 8 to 17 and y 8 to 13: both opposite corners and a point inside.
    for (const QPoint at : {QPoint(8, 8), QPoint(12, 10), QPoint(17, 13)}) {
        EXPECT_EQ(seen.pixelColor(at), kParentColor) << at.x() << "," << at.y();
    }
}

TEST(CBitmapWndTest, AMissingResourceLeavesTheWindowHidden) {
    Parent parent;
    // With the parent on screen, a hidden window is hidden by its own state and not by its
    // parent's.
    parent.show();
    CBitmapWnd picture;
    EXPECT_FALSE(picture.ShowBitmap(&parent, 987654, 0, 0));
    EXPECT_FALSE(picture.isVisible());
    EXPECT_TRUE(picture.Bitmap().isNull());
}

}  // namespace
}  // namespace kv::dialogs::test
