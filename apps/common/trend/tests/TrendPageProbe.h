#pragma once
// What the programs' trend page tests look at on a shown trend page: its check boxes and entries
// by control number, a point of the plot by its fractions, and whether a pen's colour was drawn
// inside the plot in the page's last paint. Offscreen window tests only.

#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QString>

#include "trend/CTrendPage.h"

namespace kv::appkit::test {

inline QCheckBox* TrendCheck(CTrendPage& page, int id) {
    return page.findChild<QCheckBox*>(QStringLiteral("check%1").arg(id));
}

inline QLineEdit* TrendEdit(CTrendPage& page, int id) {
    return page.findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
}

// The point `fx` of the plot's width from its left and `fy` of its height from its top.
inline QPoint TrendPlotPoint(const CTrendPage& page, float fx, float fy) {
    const TrendRect r = page.Model().Chart().GetPlotRect();
    return {r.left + static_cast<int>(static_cast<float>(r.right - r.left) * fx),
            r.top + static_cast<int>(static_cast<float>(r.bottom - r.top) * fy)};
}

// Some pixel inside the plot's frame has `color` in the page's last paint.
inline bool TrendPainted(const CTrendPage& page, const QColor& color) {
    const QImage& image = page.LastPaint();
    const TrendRect r = page.Model().Chart().GetPlotRect();
    for (int x = r.left + 1; x < r.right; ++x) {
        for (int y = r.top + 1; y < r.bottom; ++y) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// Paints the page now, so that LastPaint shows what it holds.
inline void TrendRepaint(CTrendPage& page) {
    page.repaint();
    QCoreApplication::processEvents();
}

}  // namespace kv::appkit::test
