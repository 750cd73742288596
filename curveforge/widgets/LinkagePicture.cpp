/*
 * Paints a fixed schematic of a lever linkage from constant coordinates, without reading any
 * dimensions from the dialog. The flag given at construction selects the simple or the compound
 * form and also sets the object name.
 */
#include "LinkagePicture.h"

#include <QPainter>

namespace kv::curveforge {

LinkagePicture::LinkagePicture(bool compound, QWidget* parent)
    : QWidget(parent), m_compound(compound) {
    setObjectName(compound ? QStringLiteral("compoundPicture") : QStringLiteral("simplePicture"));
    setFixedSize(192, 192);
}

void LinkagePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 2));
    const QPointF pivot(30, 96);
    // The compound stem stands 20 pixels further right to make room for the link.
    const double stemX = m_compound ? 160 : 140;
    // The stem with its stroke marks.
    p.drawLine(QPointF(stemX, 20), QPointF(stemX, 175));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(QPointF(stemX + 6, 56), QPointF(stemX + 22, 56));
    p.drawLine(QPointF(stemX + 6, 136), QPointF(stemX + 22, 136));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(stemX + 14, 58), QPointF(stemX + 14, 134));
    p.drawText(QPointF(stemX + 18, 100), QStringLiteral("S"));
    // The lever from the pivot.
    p.setPen(QPen(Qt::black, 3));
    // A simple lever reaches the stem itself; a compound one stops at x = 100, where the link
    // takes over.
    const QPointF leverEnd = m_compound ? QPointF(100, 96) : QPointF(stemX, 96);
    p.drawLine(pivot, leverEnd);
    p.setBrush(Qt::black);
    p.drawEllipse(pivot, 5, 5);
    p.setPen(QPen(Qt::black, 1));
    p.drawText(QPointF(60, 88), QStringLiteral("L1"));
    if (m_compound) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(leverEnd, QPointF(stemX, 60));
        p.setPen(QPen(Qt::black, 1));
        p.drawText(QPointF(122, 70), QStringLiteral("L2"));
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // L3 is the horizontal distance from pivot to stem, here from x = 30 to 160, drawn below
        // the linkage.
        p.drawLine(QPointF(pivot.x(), 160), QPointF(stemX, 160));
        p.setPen(QPen(Qt::black, 1));
        p.drawText(QPointF(90, 155), QStringLiteral("L3"));
    }
}

}  // namespace kv::curveforge
