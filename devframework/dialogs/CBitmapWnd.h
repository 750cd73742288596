#pragma once
// A child window that shows a picture at its own size, never scaled, with the pixels of the key
// colour RGB(236, 233, 216) cut out of its shape so that the parent shows through them. The
// parent holds it as a member and calls ShowBitmap once, usually while it initialises. The
// window keeps its own copy of the picture; loading another replaces it. UI thread.

#include <QImage>
#include <QRect>
#include <QWidget>

class CBitmapWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 1000;
    static constexpr QRgb kKeyColor = 0xFFECE9D8;  // RGB(236, 233, 216)

    CBitmapWnd();

    // The bitmap resource `id` (the Qt resource ":/bitmaps/<id>" as .bmp or .png) at (x, y) of
    // the parent's client area. True when the window was visible before. A missing resource
    // leaves the window hidden (false), after a line to the debug output.
    bool ShowBitmap(QWidget* parent, int id, int x, int y);
    // The same with a picture the caller has loaded already.
    bool ShowBitmap(QWidget* parent, const QImage& bitmap, int x, int y);

    const QImage& Bitmap() const { return m_Bitmap; }
    QRect m_WindowRect;  // in screen coordinates, taken when the picture was placed

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_Bitmap;
};
